// The polyline measure: straight segments between consecutive via points.
#include "VynModelLib/VynKinPLine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "math/opt/KernelClones.h"

VYN_IMPLEMENT_CLASS(VynKinPLine)

namespace {

// The rows of a path whose via point j is frame j (rows of 6, count + 1 of
// them): row j is carried_{j-1} - u_j with u_j = d_j / L_j, carried_j =
// +0 + u_j and carried_{-1} = +0, the last row carried_{count-1}, the
// rotational columns +0. spans holds each span's d and L, then its frame
// numbers, stride doubles a span. A span's three quotients are one vector
// division (each lane rounds as the plain one does), not three.
OSMIRA_CLONED_KERNEL void WriteRowsInOrder(const double* spans, size_t stride, int32_t count, double* row) {
  typedef double Quad __attribute__((vector_size(32), aligned(8)));
  typedef long long Order __attribute__((vector_size(32)));
  Quad carried = {0.0, 0.0, 0.0, 0.0};
  const Quad zero = {0.0, 0.0, 0.0, 0.0};
  for (int32_t j = 0; j < count; ++j, row += 6, spans += stride) {
    // d and L side by side: the fourth lane is L / L, never stored.
    Quad d;
    std::memcpy(&d, spans, sizeof d);
    const double length = spans[3];
    const Quad u = d / Quad{length, length, length, length};
    const Quad written = __builtin_shuffle(carried - u, zero, Order{0, 1, 2, 4});
    std::memcpy(row, &written, sizeof written);
    row[4] = row[5] = 0.0;
    carried = zero + u;
  }
  const Quad last = __builtin_shuffle(carried, zero, Order{0, 1, 2, 4});
  std::memcpy(row, &last, sizeof last);
  row[4] = row[5] = 0.0;
}

}  // namespace

VynKinPLine::VynKinPLine(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureReal(owner, name, std::move(attributes)) {
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 2, 0, 0);
}

VynKinPLine::~VynKinPLine() = default;

void VynKinPLine::ComputeDimension() { SetDim(1); }

void VynKinPLine::AfterLoad() {
  SetUpBuffers();
  r_.clear();
  v_.clear();
  a_.clear();
  std::vector<uint32_t> viaFrame;
  segmentCount_ = 0;
  const std::vector<VynRefFrame*> frames = ReadRefFrames();
  bool complete = frames.size() > 1;
  for (const VynRefFrame* frame : frames) complete = complete && frame != nullptr;
  if (complete) {
    segmentCount_ = static_cast<int32_t>(frames.size()) - 1;
    for (VynRefFrame* frame : frames) {
      // Configured first, so that its buffers are the ones it keeps.
      VynConfigFolder::Configure(frame);
      AddDependentFrame(frame);
      const auto& dependent = GetDependentFrames();
      viaFrame.push_back(
          static_cast<uint32_t>(std::find(dependent.begin(), dependent.end(), frame) - dependent.begin()));
      r_.push_back(frame->GetPosition());
      v_.push_back(frame->GetVelocity());
      a_.push_back(frame->GetAcceleration());
      AddConfigDependency(frame);
    }
  }
  const size_t s = static_cast<size_t>(segmentCount_);
  spans_.assign(s, ASpan{});
  for (size_t j = 0; j < s; ++j) {
    spans_[j].start = viaFrame[j];
    spans_[j].end = viaFrame[j + 1];
  }
  for (std::vector<double>* vectors : {&dv_, &da_}) vectors->assign(3 * s, 0.0);
  for (std::vector<double>* scalars : {&L1_, &L2_}) scalars->assign(s, 0.0);
  SetUpJacobianLayout();
}

void VynKinPLine::SetUpJacobianLayout() {
  VynKinMeasureReal::SetUpJacobianLayout();
  frameCount_ = static_cast<uint32_t>(GetDependentFrames().size());
  frameJacobians_ = MutableFrameJacobians();
  inOrder_ = !spans_.empty() && frameCount_ == spans_.size() + 1;
  for (size_t j = 0; j < spans_.size() && inOrder_; ++j) inOrder_ = spans_[j].start == j && spans_[j].end == j + 1;
}

void VynKinPLine::UpdatePos() {
  VynKinMeasureReal::UpdatePos();
  double sum = 0.0;
  for (int32_t j = 0; j < segmentCount_; ++j) {
    ASpan& span = spans_[j];
    double* d = span.d;
    for (int i = 0; i < 3; ++i) d[i] = r_[j + 1][i] - r_[j][i];
    span.length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    sum += span.length;
  }
  pos_[0] = sum;
}

void VynKinPLine::UpdateVel() {
  VynKinMeasureReal::UpdateVel();
  double sum = 0.0;
  for (int32_t j = 0; j < segmentCount_; ++j) {
    const double* d = spans_[j].d;
    double* dv = &dv_[3 * j];
    for (int i = 0; i < 3; ++i) dv[i] = v_[j + 1][i] - v_[j][i];
    L1_[j] = (d[0] * dv[0] + d[1] * dv[1] + d[2] * dv[2]) / spans_[j].length;
    sum += L1_[j];
  }
  vel_[0] = sum;
}

void VynKinPLine::UpdateAcc() {
  VynKinMeasureReal::UpdateAcc();
  double sum = 0.0;
  for (int32_t j = 0; j < segmentCount_; ++j) {
    const double* d = spans_[j].d;
    const double* dv = &dv_[3 * j];
    double* da = &da_[3 * j];
    for (int i = 0; i < 3; ++i) da[i] = a_[j + 1][i] - a_[j][i];
    const double dDotDa = d[0] * da[0] + d[1] * da[1] + d[2] * da[2];
    const double dvDotDv = dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2];
    L2_[j] = (dDotDa + dvDotDv - L1_[j] * L1_[j]) / spans_[j].length;
    sum += L2_[j];
  }
  acc_[0] = sum;
}

// The rate is linear in the via points' velocities, d_j/L_j per segment
// end, and free of their omega: the rows the unit steps of the measure base
// would give, without evaluating the rate again.
void VynKinPLine::EvaluateFrameJacobians() {
  double* const jacobians = frameJacobians_;
  const ASpan* const spans = spans_.data();
  if (inOrder_) {
    // Via point j is frame j and touched by segments j − 1 and j only: each
    // row is written once, with the sums the general case below makes on a
    // cleared row (+0 + u_{j−1} − u_j), and the rows need not be cleared.
    static_assert(offsetof(ASpan, d) == 0 && offsetof(ASpan, length) == 3 * sizeof(double) &&
                  sizeof(ASpan) % sizeof(double) == 0);
    WriteRowsInOrder(reinterpret_cast<const double*>(spans), sizeof(ASpan) / sizeof(double), segmentCount_, jacobians);
    return;
  }
  std::fill(jacobians, jacobians + 6 * size_t{frameCount_}, 0.0);
  for (int32_t j = 0; j < segmentCount_; ++j) {
    const ASpan& span = spans[j];
    double* start = jacobians + 6 * size_t{span.start};
    double* end = jacobians + 6 * size_t{span.end};
    for (int i = 0; i < 3; ++i) {
      const double u = span.d[i] / span.length;
      start[i] -= u;
      end[i] += u;
    }
  }
}
