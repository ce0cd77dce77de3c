// Merging of coincident STL corners into vertices. A corner joins the vertex
// of the lowest earlier corner that shares its coarse grid cell and lies
// closer than the tolerance; a fine hash of cells a few tolerances wide inside
// each coarse cell finds those candidates, so the cost stays near-linear.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/LogSystem.h"
#include "mech/STLFile.h"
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

/// The box of the corners, as the grid sees them: a coordinate that is not
/// a number takes no part.
struct CornerBox {
  double lo[3], hi[3];
  CornerBox() {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::numeric_limits<double>::infinity();
      hi[k] = -std::numeric_limits<double>::infinity();
    }
  }
  void Add(const double* p, size_t corners) {
    for (size_t i = 0; i < 3 * corners; i += 3) {
      for (int k = 0; k < 3; ++k) {
        if (p[i + k] < lo[k]) lo[k] = p[i + k];
        if (p[i + k] > hi[k]) hi[k] = p[i + k];
      }
    }
  }
  bool operator==(const CornerBox& other) const {
    return std::memcmp(lo, other.lo, sizeof lo) == 0 && std::memcmp(hi, other.hi, sizeof hi) == 0;
  }
};

MergeGrid GridOfBox(const CornerBox& box) {
  MergeGrid grid;
  double extent[3];
  for (int k = 0; k < 3; ++k) {
    grid.lo[k] = box.lo[k];
    grid.hi[k] = box.hi[k];
    extent[k] = grid.hi[k] - grid.lo[k];
  }
  grid.tolerance = 0.0001 * std::sqrt(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]);
  double c = 1e50;
  if (extent[1] > 0) c = extent[1];
  if (extent[2] > 0 && extent[2] < c) c = extent[2];
  grid.g = 20;
  while (grid.tolerance > c / (double(grid.g) * grid.g) && grid.g > 1) grid.g /= 2;
  for (int k = 0; k < 3; ++k) grid.width[k] = extent[k] / grid.g;
  return grid;
}

/// One position met for the first time: where it is, the vertex it joined
/// or began, and the position before it in its fine cell.
struct FirstCorner {
  double p[3];
  int32_t vertex, nextInCell;
};

/// Corner after corner, the vertex of each: a corner takes the vertex of
/// the lowest earlier corner in its coarse cell closer than the tolerance,
/// else begins a vertex of its own; vertices are numbered by first
/// occurrence. Corners come in runs, so that a file need not be held whole.
class CornerMerger {
 public:
  CornerMerger(const MergeGrid& grid, int32_t corners)
      : grid_(grid),
        merging_(grid.tolerance > 0 && std::isfinite(grid.tolerance)),
        cell_(8 * grid.tolerance),
        reach_(1.001 * grid.tolerance),
        // Most closed meshes have about one vertex per six corners; a
        // table sized for that stays below half full and half as large as
        // one sized for more, which counts once the tables outgrow the
        // caches (a mesh with more vertices grows them once or twice).
        fine_(merging_ ? size_t(corners) / 6 + 1 : 0),
        exact_(merging_ ? size_t(corners) / 6 + 1 : 0) {
    vertexOf_.reserve(size_t(corners));
    positions_.reserve(3 * (size_t(corners) / 5 + 1));
    if (merging_) firsts_.reserve(size_t(corners) / 5 + 1);
  }

  /// The next corners, in runs of any length.
  void Add(const double* p, size_t count) {
    for (size_t done = 0; done < count; done += kPiece) AddPiece(p + 3 * done, std::min(kPiece, count - done));
  }

  /// The vertex of every corner so far, and the position of every vertex.
  LargeVector<int32_t>& VertexOf() { return vertexOf_; }
  LargeVector<double>& VertexPositions() { return positions_; }

 private:
  int32_t NewVertex(const double* q) {
    positions_.insert(positions_.end(), q, q + 3);
    return int32_t(positions_.size() / 3 - 1);
  }
  /// The coarse cell of each corner of a run; a coordinate in no cell (not a
  /// number) keeps the previous corner's cell along that axis.
  void CoarseCells(const double* p, size_t count);
  void FineCell(const double* q, int64_t* f, double shift = 0.0) const {
    for (int k = 0; k < 3; ++k) f[k] = int64_t(std::floor((q[k] + shift - grid_.lo[k]) / cell_)) + 1;
  }
  static uint64_t FineHash(int32_t key, const int64_t* f) {
    return ((uint64_t(key) * 32768 + uint64_t(f[0])) * 32768 + uint64_t(f[1])) * 32768 + uint64_t(f[2]);
  }
  // The coarse cell of a finite corner follows from its position, so the
  // position alone hashes it.
  static uint64_t ExactHash(const double* q) { return Mix(Bits(q[0]) ^ Mix(Bits(q[1]) ^ Mix(Bits(q[2])))); }
  CellTable::Slot& FindCell(uint64_t h) {
    return fine_.Find(Mix(h), [h](const CellTable::Slot& s) { return s.key == h; });
  }

  /// Corners are taken a piece at a time, whose coarse cells are found first.
  static constexpr size_t kPiece = 4096;
  void AddPiece(const double* p, size_t count);

  MergeGrid grid_;
  bool merging_;
  // Fine cells eight tolerances wide: a corner looks only into the cells its
  // tolerance ball (a little widened against rounding) reaches, mostly one.
  double cell_, reach_;
  CellTable fine_;
  PositionTable exact_;
  LargeVector<FirstCorner> firsts_;
  LargeVector<int32_t> vertexOf_;
  LargeVector<double> positions_;
  std::vector<int32_t> keys_;
  int previous_[3] = {0, 0, 0};
};

void CornerMerger::CoarseCells(const double* p, size_t count) {
  keys_.resize(count);
  for (size_t j = 0; j < count; ++j) {
    for (int k = 0; k < 3; ++k) {
      const int c = CellAlong(p[3 * j + k], grid_.lo[k], grid_.hi[k], grid_.width[k], grid_.g);
      if (c >= 0) previous_[k] = c;
    }
    keys_[j] = previous_[1] + grid_.g * (previous_[0] + grid_.g * previous_[2]);
  }
}

void CornerMerger::AddPiece(const double* p, size_t count) {
  if (!merging_) {
    for (size_t j = 0; j < count; ++j) vertexOf_.push_back(NewVertex(p + 3 * j));
    return;
  }
  CoarseCells(p, count);
  const double t = grid_.tolerance;
  auto finite = [](const double* q) { return std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]); };
  // Table lookups are mostly misses of the cache: the slots of a corner a
  // little further on are asked for ahead.
  constexpr size_t kAhead = 16;
  for (size_t j = 0; j < count; ++j) {
    const double* pj = p + 3 * j;
    if (j + kAhead < count && finite(pj + 3 * kAhead)) {
      int64_t f[3];
      FineCell(pj + 3 * kAhead, f);
      fine_.Prefetch(Mix(FineHash(keys_[j + kAhead], f)));
      exact_.Prefetch(ExactHash(pj + 3 * kAhead));
    }
    if (!finite(pj)) {
      vertexOf_.push_back(NewVertex(pj));
      continue;
    }
    const uint64_t exactKey = ExactHash(pj);
    const uint32_t exactTag = uint32_t(exactKey >> 32);
    PositionTable::Slot& same = exact_.Find(exactKey, [&](const PositionTable::Slot& s) {
      return s.key == exactTag && std::memcmp(firsts_[s.entry].p, pj, 3 * sizeof(double)) == 0;
    });
    if (same.entry >= 0) {  // the earlier corner at this very spot already found the answer
      vertexOf_.push_back(firsts_[same.entry].vertex);
      continue;
    }
    const int32_t key = keys_[j];
    int64_t f[3];
    FineCell(pj, f);
    const uint64_t h = FineHash(key, f);
    CellTable::Slot& own = FindCell(h);
    const int32_t entry = int32_t(firsts_.size());
    int64_t from[3], to[3], probe[3];
    FineCell(pj, from, -reach_);
    FineCell(pj, to, reach_);
    // Entries are numbered in corner order: the lowest entry is the lowest corner.
    int32_t best = entry;
    for (probe[0] = from[0]; probe[0] <= to[0]; ++probe[0])
      for (probe[1] = from[1]; probe[1] <= to[1]; ++probe[1])
        for (probe[2] = from[2]; probe[2] <= to[2]; ++probe[2]) {
          const bool home = probe[0] == f[0] && probe[1] == f[1] && probe[2] == f[2];
          const int32_t head = home ? own.entry : FindCell(FineHash(key, probe)).entry;
          for (int32_t e = head; e >= 0; e = firsts_[e].nextInCell) {  // newest first
            const double* q = firsts_[e].p;
            const double d[3] = {q[0] - pj[0], q[1] - pj[1], q[2] - pj[2]};
            if (e < best && std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < t) best = e;
          }
        }
    const int32_t vertex = best < entry ? firsts_[best].vertex : NewVertex(pj);
    vertexOf_.push_back(vertex);
    firsts_.push_back({{pj[0], pj[1], pj[2]}, vertex, own.entry});
    if (own.entry < 0) {
      fine_.Add(own, h, entry, [](const CellTable::Slot& s) { return Mix(s.key); });
    } else {
      own.entry = entry;
    }
    exact_.Add(same, exactTag, entry, [&](const PositionTable::Slot& s) { return ExactHash(firsts_[s.entry].p); });
  }
}

}  // namespace

bool CVynSurfFile_Implementation::MergeCorners(detail::STLCornerReader& reader) {
  // Two passes: the box of all corners sets the grid; the second one merges.
  // A file that changed in between (another box) fails the read.
  CornerBox box;
  const double* run = nullptr;
  while (size_t n = reader.Next(run)) box.Add(run, n);
  if (reader.Failed() || !reader.Rewind()) return false;
  const int32_t corners = int32_t(3 * reader.Facets());
  CornerMerger merger(GridOfBox(box), corners);
  CornerBox again;
  while (size_t n = reader.Next(run)) {
    again.Add(run, n);
    merger.Add(run, n);
  }
  if (reader.Failed() || !(again == box) || merger.VertexOf().size() != size_t(corners)) return false;
  const int32_t nV = int32_t(merger.VertexPositions().size() / 3);
  LeaveGroup();
  Allocate(nV, corners / 3, false);  // ReadSTL derives everything else
  arrays_->triangles.swap(merger.VertexOf());
  arrays_->vertices.swap(merger.VertexPositions());
  for (int32_t t = 0; t < nT_; ++t) {
    const int32_t* c = &arrays_->triangles[3 * t];
    if (c[0] >= nV || c[1] >= nV || c[2] >= nV)
      Log(LogChan::VYNSCRIPT.Error, "ERROR in Triangle %i (%i,%i,%i)\n", t, c[0], c[1], c[2]);
  }
  return true;
}

}  // namespace AMech
