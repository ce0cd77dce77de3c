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

/// Open addressing from a 64-bit key to a corner index, with an equality
/// test supplied by the caller.
class CornerTable {
 public:
  explicit CornerTable(size_t expected) {
    size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    slots_.assign(capacity, Slot{0, -1});
  }
  /// The slot of the key: either the entry that matches or an empty one.
  template <class Same>
  int32_t& Find(uint64_t key, Same same) {
    size_t mask = slots_.size() - 1;
    for (size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.value < 0 || (s.key == key && same(s.value))) {
        if (s.value < 0) s.key = key;
        return s.value;
      }
    }
  }
  void Grew() {
    if (++used_ * 2 <= slots_.size()) return;
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, Slot{0, -1});
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.value < 0) continue;
      size_t i = Mix(s.key) & mask;
      while (slots_[i].value >= 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

 private:
  struct Slot {
    uint64_t key;
    int32_t value;
  };
  std::vector<Slot> slots_;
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

/// Coarse cell keys; a coordinate in no cell (not a number) keeps the
/// previous corner's cell along that axis.
std::vector<int32_t> CoarseKeys(const std::vector<double>& corners, const MergeGrid& grid) {
  std::vector<int32_t> keys(corners.size() / 3);
  int previous[3] = {0, 0, 0};
  for (size_t i = 0; i < keys.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      const int cell = CellAlong(corners[3 * i + k], grid.lo[k], grid.hi[k], grid.width[k], grid.g);
      if (cell >= 0) previous[k] = cell;
    }
    keys[i] = previous[1] + grid.g * (previous[0] + grid.g * previous[2]);
  }
  return keys;
}

/// Representative corner of each corner.
std::vector<int32_t> FindRepresentatives(const std::vector<double>& corners, const MergeGrid& grid) {
  const int32_t n = int32_t(corners.size() / 3);
  std::vector<int32_t> rep(n);
  for (int32_t i = 0; i < n; ++i) rep[i] = i;
  const double t = grid.tolerance;
  if (!(t > 0) || !std::isfinite(t)) return rep;
  const std::vector<int32_t> keys = CoarseKeys(corners, grid);
  const double* p = corners.data();
  const double cell = t * 1.001;  // a little wider, so rounding cannot hide a neighbour two cells away
  CornerTable exact(size_t(n) / 4), fine(size_t(n) / 4);
  std::vector<int32_t> nextInCell(n, -1);
  auto fineKey = [&](int32_t key, const int64_t* f) {
    return ((uint64_t(key) * 32768 + uint64_t(f[0])) * 32768 + uint64_t(f[1])) * 32768 + uint64_t(f[2]);
  };
  for (int32_t j = 0; j < n; ++j) {
    const double* pj = p + 3 * j;
    if (!std::isfinite(pj[0]) || !std::isfinite(pj[1]) || !std::isfinite(pj[2])) continue;
    const uint64_t exactKey = Bits(pj[0]) ^ Mix(Bits(pj[1]) ^ Mix(Bits(pj[2]) ^ Mix(uint64_t(keys[j]))));
    int32_t& same = exact.Find(
        exactKey, [&](int32_t i) { return keys[i] == keys[j] && std::memcmp(p + 3 * i, pj, 3 * sizeof(double)) == 0; });
    if (same >= 0) {  // the earlier corner at this very spot already found the answer
      rep[j] = rep[same];
      continue;
    }
    same = j;
    exact.Grew();
    int64_t f[3], probe[3];
    for (int k = 0; k < 3; ++k) f[k] = int64_t(std::floor((pj[k] - grid.lo[k]) / cell)) + 1;
    int32_t best = n;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          probe[0] = f[0] + dx, probe[1] = f[1] + dy, probe[2] = f[2] + dz;
          int32_t& head = fine.Find(fineKey(keys[j], probe), [](int32_t) { return true; });
          for (int32_t i = head; i >= 0; i = nextInCell[i]) {  // newest first
            const double d[3] = {p[3 * i] - pj[0], p[3 * i + 1] - pj[1], p[3 * i + 2] - pj[2]};
            if (i < best && std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < t) best = i;
          }
        }
    if (best < n) rep[j] = rep[best];
    int32_t& head = fine.Find(fineKey(keys[j], f), [](int32_t) { return true; });
    nextInCell[j] = head;
    const bool newCell = head < 0;
    head = j;
    if (newCell) fine.Grew();
  }
  return rep;
}

}  // namespace

void CVynSurfFile_Implementation::MergeCorners(const std::vector<double>& corners) {
  const int32_t n = int32_t(corners.size() / 3);
  const std::vector<int32_t> rep = FindRepresentatives(corners, FindGrid(corners));
  std::vector<int32_t> vertexOf(n);
  int32_t nV = 0;
  for (int32_t i = 0; i < n; ++i) vertexOf[i] = rep[i] == i ? nV++ : vertexOf[rep[i]];
  Allocate(nV, n / 3);
  for (int32_t i = 0; i < n; ++i) {
    arrays_->triangles[i] = vertexOf[i];
    if (rep[i] == i) std::copy(&corners[3 * i], &corners[3 * i + 3], &arrays_->vertices[3 * vertexOf[i]]);
  }
  for (int32_t t = 0; t < nT_; ++t) {
    const int32_t* c = &arrays_->triangles[3 * t];
    if (c[0] >= nV || c[1] >= nV || c[2] >= nV)
      Log(LogChan::VYNSCRIPT.Error, "ERROR in Triangle %i (%i,%i,%i)\n", t, c[0], c[1], c[2]);
  }
}

}  // namespace AMech
