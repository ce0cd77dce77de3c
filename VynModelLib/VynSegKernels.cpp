// The segments' right-hand side, four segments a register, and their
// mass-matrix blocks. Each lane runs the arithmetic of one segment's own
// call (VynSegWrench.h, VynSeg::GetMassMatrix); only the loads and stores
// differ.
#include "VynModelLib/VynSegKernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "VynModelLib/PairLanes.h"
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

// A segment's block is [[m·I, U], [Uᵀ, J]] with U = −m·A·s̃, whose row i is
// m·(s × aᵢ), aᵢ row i of A. Rows 0 to 2 are written as the pair (m·I)ᵢ₀,
// (m·I)ᵢ₁ and then four numbers from column 2: (m·I)ᵢ₂ and row i of U, made
// in lanes 1 to 3 from s turned by one and two places. Rows 3 to 5 are
// column k of U with Jₖ₀, then the pair Jₖ₁, Jₖ₂.
struct alignas(32) ASegmentPack::AMassBlock {
  double sYzx[4];  // lanes 1 to 3: s_y, s_z, s_x
  double sZxy[4];  // lanes 1 to 3: s_z, s_x, s_y
  // Lanes 1 to 3 all ones with an offset centre of mass, else zero: without
  // one, U is +0 whatever A holds.
  std::uint64_t keep[4];
  double mLane0[4];   // m, 0, 0, 0
  double jColumn[4];  // 0, J₀₀, J₁₀, J₂₀
  double jTail[3][2];
  const double* A;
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

// ---- Mass-matrix blocks ----

using D2 = pairlanes::Pair;
using U4 = std::uint64_t __attribute__((vector_size(32)));
using AMassBlock = segkernel::ASegmentPack::AMassBlock;

[[gnu::always_inline]] inline void Store(double* p, D4 v) { std::memcpy(p, &v, sizeof v); }
using pairlanes::Store;

// Lanes 1 to 3: m·(s × a), each lane the expression of vec3::Cross and the
// product with m that VynSeg::GetMassMatrix takes; lane 0 zero.
[[gnu::always_inline]] inline D4 CouplingRow(const AMassBlock& b, D4 m, D4 aZxy, D4 aYzx) {
  const D4 row = m * (Lanes(b.sYzx) * aZxy - Lanes(b.sZxy) * aYzx);
  U4 bits, keep;
  std::memcpy(&bits, &row, sizeof row);
  std::memcpy(&keep, b.keep, sizeof keep);
  bits &= keep;
  D4 kept;
  std::memcpy(&kept, &bits, sizeof kept);
  return kept;
}

[[gnu::always_inline]] inline D4 Or(D4 a, D4 b) {
  U4 x, y;
  std::memcpy(&x, &a, sizeof a);
  std::memcpy(&y, &b, sizeof b);
  x |= y;
  D4 out;
  std::memcpy(&out, &x, sizeof out);
  return out;
}

[[gnu::flatten]] OSMIRA_CLONED_KERNEL void WriteMassBlocks(const AMassBlock* blocks, std::size_t n, double* M,
                                                           std::size_t ld) {
  for (std::size_t i = 0; i < n; ++i) {
    const AMassBlock& b = blocks[i];
    const double* A = b.A;
    // Rows 0 and 1 of A from their first element, row 2 from one before
    // (lanes 1 to 3), so that no load reads past A.
    const D4 r0 = Lanes(A), r1 = Lanes(A + 3), r2 = Lanes(A + 5);
    const D4 mLane0 = Lanes(b.mLane0);
    const D4 m = __builtin_shufflevector(mLane0, mLane0, 0, 0, 0, 0);
    const D4 w0 =
        CouplingRow(b, m, __builtin_shufflevector(r0, r0, 0, 2, 0, 1), __builtin_shufflevector(r0, r0, 0, 1, 2, 0));
    const D4 w1 =
        CouplingRow(b, m, __builtin_shufflevector(r1, r1, 0, 2, 0, 1), __builtin_shufflevector(r1, r1, 0, 1, 2, 0));
    // Lane 0 is m·I's (2, 2).
    const D4 w2 =
        Or(CouplingRow(b, m, __builtin_shufflevector(r2, r2, 0, 3, 1, 2), __builtin_shufflevector(r2, r2, 0, 2, 3, 1)),
           mLane0);
    double* row = M + 6 * i * (ld + 1);
    const D2 zero = {0.0, 0.0};
    const D2 mFirst = __builtin_shufflevector(mLane0, mLane0, 0, 1);
    Store(row, mFirst);
    Store(row + 2, w0);
    Store(row + ld, __builtin_shufflevector(mFirst, mFirst, 1, 0));
    Store(row + ld + 2, w1);
    Store(row + 2 * ld, zero);
    Store(row + 2 * ld + 2, w2);
    // The columns of U from its rows, with J's first column in lane 3.
    const D4 j = Lanes(b.jColumn);
    const D4 high01 = __builtin_shufflevector(w0, w1, 1, 5, 3, 7);  // U00 U10 U02 U12
    const D4 low01 = __builtin_shufflevector(w0, w1, 0, 4, 2, 6);   // -   -   U01 U11
    const D4 high2 = __builtin_shufflevector(w2, j, 1, 5, 3, 7);    // U20 J00 U22 J20
    const D4 low2 = __builtin_shufflevector(w2, j, 0, 4, 2, 6);     // -   -   U21 J10
    double* lower = row + 3 * ld;
    Store(lower, __builtin_shufflevector(high01, high2, 0, 1, 4, 5));
    Store(lower + 4, pairlanes::Load(b.jTail[0]));
    Store(lower + ld, __builtin_shufflevector(low01, low2, 2, 3, 6, 7));
    Store(lower + ld + 4, pairlanes::Load(b.jTail[1]));
    Store(lower + 2 * ld, __builtin_shufflevector(high01, high2, 2, 3, 6, 7));
    Store(lower + 2 * ld + 4, pairlanes::Load(b.jTail[2]));
  }
}

}  // namespace

namespace segkernel {

ASegmentPack::ASegmentPack() = default;
ASegmentPack::~ASegmentPack() = default;

std::size_t ASegmentPack::GroupedCount() const { return 4 * groups_.size(); }

void ASegmentPack::Refresh(const VynSeg* const* segments, std::size_t n) {
  if (segments != segments_ || n != count_ || builtAt_ != epoch_.load(std::memory_order_relaxed)) LayOut(segments, n);
}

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
  massBlocks_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const VynSeg& seg = *segments[i];
    const VynSeg::AInertiaBlock& b = seg.inertia_;
    AMassBlock& block = massBlocks_.emplace_back();
    const double* s = b.s;
    const double sYzx[4] = {0.0, s[1], s[2], s[0]}, sZxy[4] = {0.0, s[2], s[0], s[1]};
    std::copy(sYzx, sYzx + 4, block.sYzx);
    std::copy(sZxy, sZxy + 4, block.sZxy);
    const std::uint64_t keep = b.offset ? ~std::uint64_t{0} : 0;
    const std::uint64_t keepLanes[4] = {0, keep, keep, keep};
    std::copy(keepLanes, keepLanes + 4, block.keep);
    const double mLane0[4] = {b.m, 0.0, 0.0, 0.0}, jColumn[4] = {0.0, b.J[0], b.J[3], b.J[6]};
    std::copy(mLane0, mLane0 + 4, block.mLane0);
    std::copy(jColumn, jColumn + 4, block.jColumn);
    for (int k = 0; k < 3; ++k) {
      block.jTail[k][0] = b.J[3 * k + 1];
      block.jTail[k][1] = b.J[3 * k + 2];
    }
    block.A = seg.rot_;
  }
}

void ASegmentPack::AddInertiaAndGravityWrenches(const VynSeg* const* segments, std::size_t n,
                                                const VynSeg::AReferenceMotion& reference, double* out) {
  Refresh(segments, n);
  AddGroups(groups_.data(), groups_.size(), reference, out);
  for (const auto& [seg, at] : single_) seg->AddInertiaAndGravityWrench(out + at, reference);
}

void ASegmentPack::GetMassMatrixBlocks(const VynSeg* const* segments, std::size_t n, double* M, std::size_t ld) {
  Refresh(segments, n);
  WriteMassBlocks(massBlocks_.data(), massBlocks_.size(), M, ld);
}

}  // namespace segkernel
