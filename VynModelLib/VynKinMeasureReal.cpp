// Measures with values of their own (Pos, Vel, Acc), and the measures
// computed directly from frames: unit-step frame Jacobians, forces at
// frames and the approximate positions.
#include <algorithm>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinMeasure.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/VynValueClasses.h"

// Derivatives with respect to frame motion are found here by experiment: one velocity coordinate
// of a frame is raised by 1, the measure's rate is computed again, and the change is one column of
// the result. This gives the exact derivative, up to rounding, as long as the rate is linear in
// the frame velocities, apart from a constant that cancels. The experiment writes into the frames'
// own buffers and into vel_, so both are put back before the methods return normally. The Pos, Vel
// and Acc members supply the storage behind pos_, vel_ and acc_.
VYN_IMPLEMENT_CLASS(VynKinMeasure)
VYN_IMPLEMENT_CLASS(VynKinMeasureReal)

namespace {

using M = AMemberAttributes;

// Saves a frame's rDot and omega and puts them back on every exit, also
// when the measure's update throws.
class AFrameVelocityProbe {
 public:
  // Keeps pointers into the frame's own buffers, so the frame must outlive the probe.
  explicit AFrameVelocityProbe(VynRefFrame* frame)
      : rDot_(frame->GetVelocityBuffer()), omega_(frame->GetOmegaBuffer()) {
    std::copy(rDot_, rDot_ + 3, saved_);
    std::copy(omega_, omega_ + 3, saved_ + 3);
  }
  ~AFrameVelocityProbe() {
    std::copy(saved_, saved_ + 3, rDot_);
    std::copy(saved_ + 3, saved_ + 6, omega_);
  }
  // A copy would write the saved values back a second time, possibly over newer ones.
  AFrameVelocityProbe(const AFrameVelocityProbe&) = delete;
  AFrameVelocityProbe& operator=(const AFrameVelocityProbe&) = delete;

  /// Coordinate c (0-2 rDot, 3-5 omega) raised by 1.
  void Raise(int c) { (c < 3 ? rDot_[c] : omega_[c - 3]) += 1.0; }
  // Assigns the saved value instead of subtracting 1, which could lose digits: 1e-17 + 1 rounds to
  // 1, and taking 1 away again would leave 0.
  void Restore(int c) { c < 3 ? rDot_[c] = saved_[c] : omega_[c - 3] = saved_[c]; }

 private:
  double* rDot_;
  double* omega_;
  // rDot in the first three places, omega in the last three, the same numbering as c.
  double saved_[6];
};

}  // namespace

VynKinMeasure::VynKinMeasure(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureBase(owner, name, std::move(attributes)),
      framePick_(new VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>(this)) {
  posMember_ = NewVectorMember({this, "Pos", M::Denied, M::PosVar});
  velMember_ = NewVectorMember({this, "Vel", M::Denied, M::VelVar});
  accMember_ = NewVectorMember({this, "Acc", M::Denied, M::AccVar});
  viewKinMeasure_ = NewMember<VynDrawKinMeasure>({this, "viewKinMeasure", M::Optional, M::Const});
  VynRefFrame::HideDrawing(viewKinMeasure_);
  MarkDefaultDrawing(viewKinMeasure_);
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 0, 0, 0);
}

VynKinMeasure::~VynKinMeasure() = default;

// Needs dim_ to be set, since the three value members are sized from it.
void VynKinMeasure::SetUpBuffers() {
  ForgetEntryCopies();
  for (size_t i = 0; i < framePick_->Size(); ++i) {
    VynRefFrame* frame = framePick_->GetAt(i);
    VynConfigFolder::Configure(frame);
    AddConfigDependency(frame);
  }
  const int32_t shape[] = {dim_, -2};
  for (VynVector* member : {posMember_, velMember_, accMember_}) {
    member->GetData()->SetDimensions(shape);
    member->SetAllElements(0.0);
    member->AddDependency(GetTimeVariable());
  }
  // The pointers are taken once the members have their final size, and before the base class sets
  // up its own buffers.
  pos_ = KeepValuesInObject(posMember_, 0);
  vel_ = KeepValuesInObject(velMember_, 1);
  acc_ = KeepValuesInObject(accMember_, 2);
  VynKinMeasureBase::SetUpBuffers();
  VynRefFrame::ShowDefaultDrawingOf(this, viewKinMeasure_, "VynKinMeasureOnOff");
}

void VynKinMeasure::ResetUpdateStamps() {
  VynKinMeasureBase::ResetUpdateStamps();
  ClearApproxPos();
}

asg::ASGCompositeObject* VynKinMeasure::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                        bool flag) {
  return VynFolder::CreateSceneNode(container, parent, flag);
}

void VynKinMeasure::UpdateOutput() {
  VynKinMeasureBase::UpdateOutput();
  // Runs after the base's output step, so the stored approximation is the position at the latest
  // output; ResetUpdateStamps sets it back to zero.
  StoreApproxPos();
}

VynKinMeasureReal::~VynKinMeasureReal() = default;

void VynKinMeasureReal::EvaluatePos() {
  AMechWalkSwitchOff off;
  UpdatePos();
}

void VynKinMeasureReal::EvaluateVel() {
  AMechWalkSwitchOff off;
  UpdateVel();
}

void VynKinMeasureReal::EvaluateAcc() {
  AMechWalkSwitchOff off;
  UpdateAcc();
}

void VynKinMeasureReal::EvaluateFrameJacobians() {
  AMechWalkSwitchOff off;
  const size_t dim = static_cast<size_t>(dim_);
  double* reference = scratch_.data();
  double* jacobians = MutableFrameJacobians();
  UpdateVel();
  // The undisturbed rate is copied to scratch_, because each further UpdateVel overwrites vel_.
  GetVel(reference);
  const std::vector<VynRefFrame*>& frames = GetDependentFrames();
  for (size_t f = 0; f < frames.size(); ++f) {
    // One probe per frame: its end restores this frame before the next one is disturbed.
    AFrameVelocityProbe probe(frames[f]);
    for (int c = 0; c < 6; ++c) {
      probe.Raise(c);
      UpdateVel();
      // Rows of six, grouped by frame and then by component. With dim = 2, frame 1, component 1
      // and c = 4 land at (1 * 2 + 1) * 6 + 4 = 22.
      for (size_t k = 0; k < dim; ++k) jacobians[(f * dim + k) * 6 + c] = vel_[k] - reference[k];
      probe.Restore(c);
    }
  }
  // vel_ still holds the rate of the last raised coordinate, so it is computed once more from the
  // restored velocities.
  UpdateVel();
}

// Appends one record for each dependent frame whose base frame is the given one; out is not
// cleared, and it owns the records. The response to rDot goes into the force table and the
// response to omega into the moment table, since a force does work through velocity and a moment
// through angular velocity.
void VynKinMeasureReal::CollectForceAtPoint(std::vector<std::unique_ptr<AForceAtPointMeasure>>& out,
                                            const VynRefFrame* base) {
  AMechWalkSwitchOff off;
  const size_t dim = static_cast<size_t>(dim_);
  double* reference = scratch_.data();
  for (VynRefFrame* frame : GetDependentFrames()) {
    if (frame->GetBaseFrame() != base) continue;
    auto record = std::make_unique<AForceAtPointMeasure>(dim_, this, const_cast<VynRefFrame*>(base), frame);
    {
      AFrameVelocityProbe probe(frame);
      UpdateVel();
      GetVel(reference);
      for (int c = 0; c < 6; ++c) {
        probe.Raise(c);
        UpdateVel();
        std::vector<double>& table = c < 3 ? record->force : record->moment;
        // Three columns per component in either table: component 1 with c = 5 goes to moment[3 * 1
        // + 2], which is place 5.
        for (size_t k = 0; k < dim; ++k) table[3 * k + c % 3] = vel_[k] - reference[k];
        probe.Restore(c);
      }
    }
    UpdateVel();
    out.push_back(std::move(record));
  }
}

void VynKinMeasureReal::EnsureApproxPos() {
  // At least three places, even for a measure with one component. A buffer that exists keeps its
  // values, and an empty one means that no approximation is kept.
  if (approx_.empty()) approx_.assign(std::max<size_t>(3, static_cast<size_t>(dim_)), 0.0);
}

void VynKinMeasureReal::StoreApproxPos() {
  if (!approx_.empty()) GetPos(approx_.data());
}

void VynKinMeasureReal::ClearApproxPos() { std::fill(approx_.begin(), approx_.end(), 0.0); }

void VynKinMeasureReal::SetApproxPos(double value, int32_t index) {
  // An index outside the buffer is ignored without a message, and so is every index before
  // EnsureApproxPos has made the buffer.
  if (index >= 0 && static_cast<size_t>(index) < approx_.size()) approx_[index] = value;
}
