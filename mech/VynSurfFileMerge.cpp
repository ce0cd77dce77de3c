// Merging of coincident STL corners into vertices. A corner joins the vertex
// of the lowest earlier corner that shares its coarse grid cell and lies
// closer than the tolerance; a fine hash of cells a few tolerances wide inside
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

/// Open addressing with linear probing. A slot keeps a key (the hash that
/// placed it, or part of it) beside its entry, -1 when empty, so that
/// neither a probe nor a growth looks at the entries behind other keys.
template <class Key>
class ProbeTable {
 public:
  struct Slot {
    Key key;
    int32_t entry;
  };
  /// Room for about `expected` entries before the table grows.
  explicit ProbeTable(size_t expected) {
    size_t size = 1024;
    while (size < 2 * expected) size *= 2;
    slots_.assign(size, Slot{0, -1});
  }
  /// The first slot from `home` on that `match` accepts, or the empty slot
  /// where that entry would go.
  template <class Match>
  Slot& Find(uint64_t home, Match match) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = home & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.entry < 0 || match(slot)) return slot;
    }
  }
  /// Asks for the first slot of a home ahead of its Find.
  void Prefetch(uint64_t home) const { __builtin_prefetch(&slots_[home & (slots_.size() - 1)]); }
  /// Fills an empty slot that Find returned; homeOf gives the home of a
  /// filled slot when the table grows.
  template <class HomeOf>
  void Add(Slot& slot, Key key, int32_t entry, HomeOf homeOf) {
    slot.key = key;
    slot.entry = entry;
    if (++used_ * 2 <= slots_.size()) return;
    LargeVector<Slot> old(slots_.size() * 2, Slot{0, -1});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.entry < 0) continue;
      size_t i = homeOf(s) & mask;
      while (slots_[i].entry >= 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

 private:
  LargeVector<Slot> slots_;
  size_t used_ = 0;
};

/// The newest entry of each fine cell, keyed by the cell's hash, which is
/// the cell's whole identity.
using CellTable = ProbeTable<uint64_t>;
/// The first entry of each exact position, keyed by 32 bits of a hash of
/// the position.
using PositionTable = ProbeTable<uint32_t>;

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

struct MergeGrid {
  double lo[3], hi[3], width[3];
  int g;
  double tolerance;
};

MergeGrid FindGrid(const LargeVector<double>& corners) {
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

/// The coarse cell of every corner; a coordinate in no cell (not a number)
/// keeps the previous corner's cell along that axis.
void CoarseCells(const double* p, int32_t n, const MergeGrid& grid, LargeVector<int32_t>& cells) {
  int previous[3] = {0, 0, 0};
  for (int32_t j = 0; j < n; ++j) {
    for (int k = 0; k < 3; ++k) {
      const int c = CellAlong(p[3 * j + k], grid.lo[k], grid.hi[k], grid.width[k], grid.g);
      if (c >= 0) previous[k] = c;
    }
    cells[j] = previous[1] + grid.g * (previous[0] + grid.g * previous[2]);
  }
}

/// The vertex of every corner, numbered by first occurrence, and the corner
/// that gives each vertex its position. A corner takes the vertex of the
/// lowest earlier corner in its coarse cell closer than the tolerance; a
/// coordinate in no cell (not a number) keeps the previous corner's cell
/// along that axis.
void FindVertices(const LargeVector<double>& corners, const MergeGrid& grid, LargeVector<int32_t>& vertexOf,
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
  LargeVector<FirstCorner> firsts;
  // Most closed meshes have about one vertex per six corners.
  CellTable fine(size_t(n) / 4);
  PositionTable exact(size_t(n) / 4);
  auto findCell = [&fine](uint64_t h) -> CellTable::Slot& {
    return fine.Find(Mix(h), [h](const CellTable::Slot& s) { return s.key == h; });
  };
  // The coarse cell of a finite corner follows from its position, so the
  // position alone hashes it.
  auto exactHash = [&](const double* q) { return Mix(Bits(q[0]) ^ Mix(Bits(q[1]) ^ Mix(Bits(q[2])))); };
  auto fineCell = [&](const double* q, int64_t* f, double shift = 0.0) {
    for (int k = 0; k < 3; ++k) f[k] = int64_t(std::floor((q[k] + shift - grid.lo[k]) / cell)) + 1;
  };
  auto fineHash = [](int32_t key, const int64_t* f) {
    return ((uint64_t(key) * 32768 + uint64_t(f[0])) * 32768 + uint64_t(f[1])) * 32768 + uint64_t(f[2]);
  };
  // The coarse cells first, kept where the vertices go: a corner's cell is
  // read just before its vertex replaces it.
  CoarseCells(p, n, grid, vertexOf);
  // Table lookups are mostly misses of the cache: the slot of a corner a
  // little further on is asked for ahead.
  constexpr int32_t kAhead = 16;
  for (int32_t j = 0; j < n; ++j) {
    const double* pj = p + 3 * j;
    const double* ahead = j + kAhead < n ? pj + 3 * kAhead : pj;
    int64_t f[3];
    if (std::isfinite(ahead[0]) && std::isfinite(ahead[1]) && std::isfinite(ahead[2])) {
      fineCell(ahead, f);
      fine.Prefetch(Mix(fineHash(vertexOf[(ahead - p) / 3], f)));
      exact.Prefetch(exactHash(ahead));
    }
    const int32_t key = vertexOf[j];
    if (!std::isfinite(pj[0]) || !std::isfinite(pj[1]) || !std::isfinite(pj[2])) {
      newVertex(j);
      continue;
    }
    const uint64_t exactKey = exactHash(pj);
    const uint32_t exactTag = uint32_t(exactKey >> 32);
    PositionTable::Slot& same = exact.Find(exactKey, [&](const PositionTable::Slot& s) {
      const FirstCorner& first = firsts[s.entry];
      return s.key == exactTag && first.key == key && std::memcmp(p + 3 * first.corner, pj, 3 * sizeof(double)) == 0;
    });
    if (same.entry >= 0) {  // the earlier corner at this very spot already found the answer
      vertexOf[j] = vertexOf[firsts[same.entry].corner];
      continue;
    }
    fineCell(pj, f);
    const uint64_t h = fineHash(key, f);
    CellTable::Slot& own = findCell(h);
    const int32_t entry = int32_t(firsts.size());
    int64_t from[3], to[3], probe[3];
    fineCell(pj, from, -reach);
    fineCell(pj, to, reach);
    int32_t best = n;
    for (probe[0] = from[0]; probe[0] <= to[0]; ++probe[0])
      for (probe[1] = from[1]; probe[1] <= to[1]; ++probe[1])
        for (probe[2] = from[2]; probe[2] <= to[2]; ++probe[2]) {
          const bool home = probe[0] == f[0] && probe[1] == f[1] && probe[2] == f[2];
          const int32_t head = home ? own.entry : findCell(fineHash(key, probe)).entry;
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
    firsts.push_back({j, key, own.entry});
    if (own.entry < 0) {
      fine.Add(own, h, entry, [](const CellTable::Slot& s) { return Mix(s.key); });
    } else {
      own.entry = entry;
    }
    exact.Add(same, exactTag, entry,
              [&](const PositionTable::Slot& s) { return exactHash(p + 3 * firsts[s.entry].corner); });
  }
}

}  // namespace

void CVynSurfFile_Implementation::MergeCorners(const LargeVector<double>& corners) {
  LargeVector<int32_t> vertexOf;
  std::vector<int32_t> vertexCorner;
  FindVertices(corners, FindGrid(corners), vertexOf, vertexCorner);
  const int32_t nV = int32_t(vertexCorner.size());
  Allocate(nV, int32_t(vertexOf.size() / 3), false);  // ReadSTL derives everything else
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
