// The segments' right-hand side, four segments a register. Each lane runs
// the arithmetic of one segment's own call (VynSegWrench.h); only the loads
// and stores differ.
#include "VynModelLib/VynSegKernels.h"

#include <cstring>

#include "VynModelLib/VynSegWrench.h"
#include "math/opt/KernelClones.h"

namespace segkernel {

// The branches a segment's wrench takes; a group holds one kind only.
enum class AKind : int { Offset, Diagonal, Full };

struct alignas(32) ASegmentPack::AGroup {
  // Lane l of each row is segment l's; each row on a 32-byte boundary.
  double m[4];
  double s[3][4];
  double J[9][4];
  // The segments' own buffers, which the sweeps write.
  const double* A[4];
  const double* r[4];
  const double* v[4];
  const double* a[4];
  const double* w[4];
  const double* wd[4];
  const double* wL[4];
  const double* wdL[4];
  // Where each segment's wrench starts.
  std::size_t out[4];
  AKind kind;
};

}  // namespace segkernel

namespace {

using segkernel::AKind;
using segwrench::Vec;
using AGroup = segkernel::ASegmentPack::AGroup;

// Four doubles side by side: two registers of the base build, one of the
// x86-64-v3 build (VynSegWrench.h says why the ABI note is off).
using D4 = double __attribute__((vector_size(32)));

AKind KindOf(bool offset, bool diagonal) {
  if (offset) return AKind::Offset;
  return diagonal ? AKind::Diagonal : AKind::Full;
}

[[gnu::always_inline]] inline D4 Lanes(const double* p) {
  D4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline D4 Gather(const double* const* p, int k) {
  return D4{p[0][k], p[1][k], p[2][k], p[3][k]};
}

[[gnu::always_inline]] inline Vec<D4> Gather3(const double* const* p) {
  return {Gather(p, 0), Gather(p, 1), Gather(p, 2)};
}

template <AKind kKind, bool kMoving>
[[gnu::always_inline]] inline void AddGroupWrenches(const AGroup& group, const segwrench::FrameMotion& frame,
                                                    Vec<double> g, double* out) {
  constexpr bool kOffset = kKind == AKind::Offset;
  const D4 m = Lanes(group.m);
  Vec<D4> s{};
  if (kOffset) s = {Lanes(group.s[0]), Lanes(group.s[1]), Lanes(group.s[2])};
  D4 J[9];
  for (int k = 0; k < 9; ++k) J[k] = Lanes(group.J[k]);
  D4 A[9] = {};
  if (kOffset || kMoving)
    for (int k = 0; k < 9; ++k) A[k] = Gather(group.A, k);
  segwrench::Motion<D4> q;
  if (kMoving)
    q = segwrench::RelativeMotion(frame, static_cast<const D4*>(A), Gather3(group.r), Gather3(group.v),
                                  Gather3(group.a), Gather3(group.w), Gather3(group.wd));
  else
    q = {Gather3(group.a), Gather3(group.w), Gather3(group.wd), Gather3(group.wL), Gather3(group.wdL)};
  const segwrench::Wrench<D4> wrench = segwrench::RigidBodyWrench(
      m, kOffset, s, kKind == AKind::Diagonal, static_cast<const D4*>(J), static_cast<const D4*>(A), q, g);
  const D4 parts[6] = {wrench.F.x, wrench.F.y, wrench.F.z, wrench.M.x, wrench.M.y, wrench.M.z};
  for (int l = 0; l < 4; ++l) {
    double* o = out + group.out[l];
    for (int k = 0; k < 6; ++k) o[k] += parts[k][l];
  }
}

template <bool kMoving>
[[gnu::always_inline]] inline void AddAllGroups(const AGroup* groups, std::size_t count,
                                                const segwrench::FrameMotion& frame, Vec<double> g, double* out) {
  for (std::size_t i = 0; i < count; ++i) {
    const AGroup& group = groups[i];
    switch (group.kind) {
      case AKind::Offset:
        AddGroupWrenches<AKind::Offset, kMoving>(group, frame, g, out);
        break;
      case AKind::Diagonal:
        AddGroupWrenches<AKind::Diagonal, kMoving>(group, frame, g, out);
        break;
      case AKind::Full:
        AddGroupWrenches<AKind::Full, kMoving>(group, frame, g, out);
        break;
    }
  }
}

[[gnu::flatten]] OSMIRA_CLONED_KERNEL void AddGroups(const AGroup* groups, std::size_t count,
                                                     const VynSeg::AReferenceMotion& reference, double* out) {
  const Vec<double> g{reference.gravity[0], reference.gravity[1], reference.gravity[2]};
  if (reference.moving)
    AddAllGroups<true>(groups, count, reference.Frame(), g, out);
  else
    AddAllGroups<false>(groups, count, {}, g, out);
}

}  // namespace

namespace segkernel {

ASegmentPack::ASegmentPack() = default;
ASegmentPack::~ASegmentPack() = default;

std::size_t ASegmentPack::GroupedCount() const { return 4 * groups_.size(); }

void ASegmentPack::LayOut(const VynSeg* const* segments, std::size_t n) {
  builtAt_ = epoch_.load(std::memory_order_relaxed);
  segments_ = segments;
  count_ = n;
  groups_.clear();
  single_.clear();
  std::vector<std::size_t>* byKind = byKind_;
  for (int kind = 0; kind < 3; ++kind) byKind[kind].clear();
  for (std::size_t i = 0; i < n; ++i) {
    const VynSeg::AInertiaBlock& b = segments[i]->inertia_;
    byKind[static_cast<int>(KindOf(b.offset, b.diagonal))].push_back(i);
  }
  for (int kind = 0; kind < 3; ++kind) {
    const std::vector<std::size_t>& indices = byKind[kind];
    std::size_t first = 0;
    for (; first + 4 <= indices.size(); first += 4) {
      AGroup& group = groups_.emplace_back();
      group.kind = static_cast<AKind>(kind);
      for (int l = 0; l < 4; ++l) {
        const std::size_t i = indices[first + l];
        const VynSeg& seg = *segments[i];
        const VynSeg::AInertiaBlock& b = seg.inertia_;
        group.m[l] = b.m;
        for (int k = 0; k < 3; ++k) group.s[k][l] = b.s[k];
        for (int k = 0; k < 9; ++k) group.J[k][l] = b.J[k];
        group.A[l] = seg.rot_;
        group.r[l] = seg.pos_;
        group.v[l] = seg.vel_;
        group.a[l] = seg.acc_;
        group.w[l] = seg.omega_;
        group.wd[l] = seg.omegaDot_;
        group.wL[l] = seg.omegaLocal_.data();
        group.wdL[l] = seg.omegaDotLocal_.data();
        group.out[l] = 6 * i;
      }
    }
    for (; first < indices.size(); ++first) single_.emplace_back(segments[indices[first]], 6 * indices[first]);
  }
}

void ASegmentPack::AddInertiaAndGravityWrenches(const VynSeg* const* segments, std::size_t n,
                                                const VynSeg::AReferenceMotion& reference, double* out) {
  if (segments != segments_ || n != count_ || builtAt_ != epoch_.load(std::memory_order_relaxed)) LayOut(segments, n);
  AddGroups(groups_.data(), groups_.size(), reference, out);
  for (const auto& [seg, at] : single_) seg->AddInertiaAndGravityWrench(out + at, reference);
}

}  // namespace segkernel
