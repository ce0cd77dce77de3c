#pragma once
/// The study's right-hand side and mass-matrix blocks over all its segments
/// in one call each. They run at every step: the right-hand side takes the
/// segments four at a time through one vector register per quantity, the
/// mass matrix one segment's block rows at a time, and both loops are built
/// for wider vector units as well as for the base x86-64
/// (math/opt/KernelClones.h). Every lane and every build rounds as one
/// segment's own call does.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "VynModelLib/VynSeg.h"

namespace segkernel {

/// A study's segments laid out for the right-hand side: what it reads of
/// their inertia, lane by lane in groups of four segments whose wrenches
/// take the same branches, and where each of them keeps its state. The
/// segments that fill no group go one by one. For the mass matrix, each
/// segment's constant entries stand ready in the places its rows take.
class ASegmentPack {
 public:
  ASegmentPack();
  ~ASegmentPack();
  ASegmentPack(const ASegmentPack&) = delete;
  ASegmentPack& operator=(const ASegmentPack&) = delete;

  /// VynSeg::AddInertiaAndGravityWrench of each of the n segments, to the
  /// bit, segment i adding to the six numbers at out + 6·i. The segments are
  /// laid out again first when they are others than at the last call or a
  /// segment's design has changed since.
  void AddInertiaAndGravityWrenches(const VynSeg* const* segments, std::size_t n,
                                    const VynSeg::AReferenceMotion& reference, double* out);
  /// VynSeg::GetMassMatrix of each of the n segments, to the bit: segment
  /// i's 6x6 block written at row and column 6·i of the matrix at M with
  /// leading dimension ld (element (r, c) at r·ld + c); nothing outside the
  /// blocks is written. Lays the segments out again as the call above does.
  void GetMassMatrixBlocks(const VynSeg* const* segments, std::size_t n, double* M, std::size_t ld);
  /// Lays the segments out at the next call: the list was refilled.
  void Forget() { segments_ = nullptr; }

  /// How many segments went into groups at the last lay-out.
  std::size_t GroupedCount() const;

  /// Advanced by every change of what the pack copies of a segment.
  static void SegmentChanged() { epoch_.fetch_add(1, std::memory_order_relaxed); }

  struct AGroup;
  struct AMassBlock;

 private:
  /// Lays the segments out unless they are those of the last lay-out and no
  /// design has changed since.
  void Refresh(const VynSeg* const* segments, std::size_t n);
  void LayOut(const VynSeg* const* segments, std::size_t n);

  std::vector<AGroup> groups_;
  /// Each with the index of its wrench.
  std::vector<std::pair<const VynSeg*, std::size_t>> single_;
  /// One a segment, in the segments' order.
  std::vector<AMassBlock> massBlocks_;
  /// Lay-out scratch, kept so that laying out again allocates nothing.
  std::vector<std::size_t> byKind_[3];
  const VynSeg* const* segments_ = nullptr;
  std::size_t count_ = 0;
  std::uint64_t builtAt_ = 0;
  static inline std::atomic<std::uint64_t> epoch_{1};
};

}  // namespace segkernel
