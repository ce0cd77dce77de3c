// Merging of coincident STL corners into vertices. A corner joins the vertex
// of the lowest earlier corner that shares its coarse grid cell and lies
// closer than the tolerance; a fine hash of cells one tolerance wide inside
// each coarse cell finds those candidates, so the cost stays near-linear.
#include <cmath>
#include <cstring>
#include <limits>

#include "base/LogSystem.h"
#include "mech/VynSurfFile.h"

namespace AMech {
namespace {

/// The first of g closed cells [lo + k w, lo + (k+1) w] holding x, or -1.
/// The last cell ends at hi itself: lo + g w can round below hi, and a corner
/// on the box's upper face would then fall in no cell and borrow the cell of
/// the corner before it, so that one position could get two vertices.
int CellAlong(double x, double lo, double hi, double w, int g) {
  int start = 0;
  const double f = (x - lo) / w;
  if (f >= 2 && f < g) start = int(f) - 2;  // the cells below lie at least one width lower
  for (int k = start; k < g; ++k) {
    const double lower = lo + k * w;
    if (x < lower) break;
    if (x <= (k + 1 == g ? hi : lo + (k + 1) * w)) return k;
  }
  return -1;
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 33);
}

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

/// Open addressing over entry numbers; the caller hashes and compares the
/// entries, so a slot holds only the number.
class EntryTable {
 public:
  /// The slot holding an entry that matches, or the empty slot where one
  /// would go.
  template <class Same>
  int32_t& Find(uint64_t hash, Same same) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = Mix(hash) & mask;; i = (i + 1) & mask) {
      int32_t& slot = slots_[i];
      if (slot < 0 || same(slot)) return slot;
    }
  }
  /// Call after filling an empty slot; rehash takes the hash of an entry.
  template <class HashOf>
  void Added(HashOf hashOf) {
    if (++used_ * 2 <= slots_.size()) return;
    std::vector<int32_t> old(slots_.size() * 2, -1);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (int32_t entry : old) {
      if (entry < 0) continue;
      size_t i = Mix(hashOf(entry)) & mask;
      while (slots_[i] >= 0) i = (i + 1) & mask;
      slots_[i] = entry;
    }
  }

 private:
  std::vector<int32_t> slots_ = std::vector<int32_t>(1024, -1);
  size_t used_ = 0;
};

struct MergeGrid {
  double lo[3], hi[3], width[3];
  int g;
  double tolerance;
};

MergeGrid FindGrid(const std::vector<double>& corners) {
  MergeGrid grid;
  double* hi = grid.hi;
  for (int k = 0; k < 3; ++k) {
    grid.lo[k] = std::numeric_limits<double>::infinity();
    hi[k] = -std::numeric_limits<double>::infinity();
  }
  for (size_t i = 0; i < corners.size(); i += 3) {
    for (int k = 0; k < 3; ++k) {
      if (corners[i + k] < grid.lo[k]) grid.lo[k] = corners[i + k];
      if (corners[i + k] > hi[k]) hi[k] = corners[i + k];
    }
  }
  double extent[3];
  for (int k = 0; k < 3; ++k) extent[k] = hi[k] - grid.lo[k];
  grid.tolerance = 0.0001 * std::sqrt(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]);
  double c = 1e50;
  if (extent[1] > 0) c = extent[1];
  if (extent[2] > 0 && extent[2] < c) c = extent[2];
  grid.g = 20;
  while (grid.tolerance > c / (double(grid.g) * grid.g) && grid.g > 1) grid.g /= 2;
  for (int k = 0; k < 3; ++k) grid.width[k] = extent[k] / grid.g;
  return grid;
}

/// One position (with its coarse cell) met for the first time.
struct FirstCorner {
  int32_t corner, key, nextInCell;
};

/// The vertex of every corner, numbered by first occurrence, and the corner
/// that gives each vertex its position. A corner takes the vertex of the
/// lowest earlier corner in its coarse cell closer than the tolerance; a
/// coordinate in no cell (not a number) keeps the previous corner's cell
/// along that axis.
void FindVertices(const std::vector<double>& corners, const MergeGrid& grid, std::vector<int32_t>& vertexOf,
                  std::vector<int32_t>& vertexCorner) {
  const int32_t n = int32_t(corners.size() / 3);
  const double* p = corners.data();
  const double t = grid.tolerance;
  vertexOf.resize(n);
  vertexCorner.clear();
  auto newVertex = [&](int32_t j) {
    vertexOf[j] = int32_t(vertexCorner.size());
    vertexCorner.push_back(j);
  };
  if (!(t > 0) || !std::isfinite(t)) {
    for (int32_t j = 0; j < n; ++j) newVertex(j);
    return;
  }
  // Fine cells eight tolerances wide: a corner looks only into the cells its
  // tolerance ball (a little widened against rounding) reaches, mostly one.
  const double cell = 8 * t, reach = 1.001 * t;
  std::vector<FirstCorner> firsts;
  EntryTable exact, fine;
  auto fineCell = [&](const double* q, int64_t* f, double shift = 0.0) {
    for (int k = 0; k < 3; ++k) f[k] = int64_t(std::floor((q[k] + shift - grid.lo[k]) / cell)) + 1;
  };
  auto fineHash = [](int32_t key, const int64_t* f) {
    return ((uint64_t(key) * 32768 + uint64_t(f[0])) * 32768 + uint64_t(f[1])) * 32768 + uint64_t(f[2]);
  };
  auto exactHash = [&](const double* q, int32_t key) {
    return Bits(q[0]) ^ Mix(Bits(q[1]) ^ Mix(Bits(q[2]) ^ Mix(uint64_t(key))));
  };
  auto fineHashOf = [&](int32_t e) {
    int64_t f[3];
    fineCell(p + 3 * firsts[e].corner, f);
    return fineHash(firsts[e].key, f);
  };
  int previous[3] = {0, 0, 0};
  for (int32_t j = 0; j < n; ++j) {
    const double* pj = p + 3 * j;
    for (int k = 0; k < 3; ++k) {
      const int c = CellAlong(pj[k], grid.lo[k], grid.hi[k], grid.width[k], grid.g);
      if (c >= 0) previous[k] = c;
    }
    const int32_t key = previous[1] + grid.g * (previous[0] + grid.g * previous[2]);
    if (!std::isfinite(pj[0]) || !std::isfinite(pj[1]) || !std::isfinite(pj[2])) {
      newVertex(j);
      continue;
    }
    int32_t& same = exact.Find(exactHash(pj, key), [&](int32_t e) {
      return firsts[e].key == key && std::memcmp(p + 3 * firsts[e].corner, pj, 3 * sizeof(double)) == 0;
    });
    if (same >= 0) {  // the earlier corner at this very spot already found the answer
      vertexOf[j] = vertexOf[firsts[same].corner];
      continue;
    }
    const int32_t entry = int32_t(firsts.size());
    same = entry;
    int64_t f[3], from[3], to[3], probe[3];
    fineCell(pj, f);
    fineCell(pj, from, -reach);
    fineCell(pj, to, reach);
    int32_t best = n;
    for (probe[0] = from[0]; probe[0] <= to[0]; ++probe[0])
      for (probe[1] = from[1]; probe[1] <= to[1]; ++probe[1])
        for (probe[2] = from[2]; probe[2] <= to[2]; ++probe[2]) {
          const uint64_t h = fineHash(key, probe);
          const int32_t head = fine.Find(h, [&](int32_t e) { return fineHashOf(e) == h; });
          for (int32_t e = head; e >= 0; e = firsts[e].nextInCell) {  // newest first
            const int32_t i = firsts[e].corner;
            const double d[3] = {p[3 * i] - pj[0], p[3 * i + 1] - pj[1], p[3 * i + 2] - pj[2]};
            if (i < best && std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < t) best = i;
          }
        }
    if (best < n) {
      vertexOf[j] = vertexOf[best];
    } else {
      newVertex(j);
    }
    const uint64_t h = fineHash(key, f);
    int32_t& head = fine.Find(h, [&](int32_t e) { return fineHashOf(e) == h; });
    firsts.push_back({j, key, head});
    const bool newCell = head < 0;
    head = entry;
    if (newCell) fine.Added(fineHashOf);
    exact.Added([&](int32_t e) { return exactHash(p + 3 * firsts[e].corner, firsts[e].key); });
  }
}

}  // namespace

void CVynSurfFile_Implementation::MergeCorners(const std::vector<double>& corners) {
  std::vector<int32_t> vertexOf, vertexCorner;
  FindVertices(corners, FindGrid(corners), vertexOf, vertexCorner);
  const int32_t nV = int32_t(vertexCorner.size());
  Allocate(nV, int32_t(vertexOf.size() / 3));
  arrays_->triangles.swap(vertexOf);
  for (int32_t v = 0; v < nV; ++v) {
    const double* q = &corners[3 * size_t(vertexCorner[v])];
    std::copy(q, q + 3, &arrays_->vertices[3 * size_t(v)]);
  }
  for (int32_t t = 0; t < nT_; ++t) {
    const int32_t* c = &arrays_->triangles[3 * t];
    if (c[0] >= nV || c[1] >= nV || c[2] >= nV)
      Log(LogChan::VYNSCRIPT.Error, "ERROR in Triangle %i (%i,%i,%i)\n", t, c[0], c[1], c[2]);
  }
}

}  // namespace AMech
