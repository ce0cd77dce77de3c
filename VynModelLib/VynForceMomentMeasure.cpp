// The resultant of the selected forces on a frame and the nodes below it,
// about the frame's origin.
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynForceMeasure.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/Parser/ObjectData.h"

// Adds up the selected forces that act on one frame or on the frames below it. AfterLoad lets the
// base class choose the forces and then settles the frame; at output time SumFrameRows does the
// adding, and a filter that climbs the parent frames decides which rows count. A derived measure
// can make another sum and still end in WriteResult.
VYN_IMPLEMENT_CLASS(VynForceMomentMeasure)

namespace {

using M = AMemberAttributes;

}  // namespace

VynForceMomentMeasure::VynForceMomentMeasure(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynForceMeasure(owner, name, std::move(attributes)),
      framePick_(new VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>(this)) {
  refPointMember_ = NewMember<VynObjectPtrVar>({this, "RefPoint", M::Optional, M::Const});
  refPointMember_->AddAllowedClass(VynRefFrame::RuntimeClass());
  f_ = NewVec3Member({this, "F", M::Denied, M::OutputVar});
  m_ = NewVec3Member({this, "M", M::Denied, M::OutputVar});
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 0, 0, 0);
  GetUpdConfig()->AddDependency(refPointMember_);
  f_->AddDependencyAndUpdateSource(GetUpdOutput());
  m_->AddDependencyAndUpdateSource(GetUpdOutput());
}

VynForceMomentMeasure::~VynForceMomentMeasure() = default;

bool VynForceMomentMeasure::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynForceMeasure::OnEvaluationMomentStart(moment);
  if (moment == M::ConfigVar)
    CheckGiven(refPointMember_, VynRefFrame::RuntimeClass(), framePick_->Size(), frameMin_, frameMax_);
  return handled;
}

void VynForceMomentMeasure::AfterLoad() {
  VynForceMeasure::AfterLoad();
  refPoint_ = nullptr;
  framePick_->Refresh();
  // The frame member is taken first and RefPoint then replaces it, so a RefPoint that is empty or
  // holds something other than a frame leaves the member in place.
  if (framePick_->Size() > 0) refPoint_ = framePick_->GetAt(0);
  if (refPointMember_->IsDefinedInModel() && refPointMember_->GetData()->GetNumberOfElements() > 0)
    if (VynRefFrame* frame = AsRefFrameOrNull(refPointMember_->GetData()->At(0).object)) refPoint_ = frame;
}

const double* VynForceMomentMeasure::GetF() const { return f_->GetData()->GetDoubleData(); }
const double* VynForceMomentMeasure::GetM() const { return m_->GetData()->GetDoubleData(); }

void VynForceMomentMeasure::WriteResult(const double force[3], const double moment[3]) {
  double* F = f_->GetData()->GetDoubleData();
  double* Mr = m_->GetData()->GetDoubleData();
  for (int c = 0; c < 3; ++c) {
    F[c] = force[c];
    Mr[c] = moment[c];
  }
}

void VynForceMomentMeasure::UpdateOutput() {
  VynForceMeasure::UpdateOutput();
  // Without a reference frame these zeros are what gets written, so F and M do not keep the values
  // of an earlier step.
  double force[3] = {0.0, 0.0, 0.0}, moment[3] = {0.0, 0.0, 0.0};
  if (refPoint_ != nullptr) {
    const VynRefFrame* R = refPoint_;
    // A contribution counts on R itself or on a node declared below it.
    SumFrameRows(R->GetPosition(), force, moment, [R](const VynRefFrame* frame) {
      // The climb starts at the frame itself and ends at a null parent. With R above a and a above
      // b, a row on b counts after two steps up, while a row on R's own parent does not.
      for (const VynRefFrame* x = frame; x != nullptr; x = x->GetParentFrame())
        if (x == R) return true;
      return false;
    });
  }
  WriteResult(force, moment);
}
