/*
 * Lets a translation widget move a three-element vector of the model. The constructor declares the
 * members, GetNodeSetup turns their values into the settings of the scene node, and Notify
 * receives the manipulator's events. A press starts the operation; after that either the drag
 * steps or the release lead to ApplyDrag, depending on the update event. ApplyDrag adds the move
 * to the target, runs the operation and only then tells the manipulator how much of the move has
 * been used.
 */
#include <algorithm>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/OperationHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DrawWidget.h"
#include "VynStd/FnParamSupport.h"
#include "math/Rotation3x3.h"

VYN_IMPLEMENT_CLASS(VynDrawWidgetLin)

namespace {

using M = AMemberAttributes;

constexpr const char* kNonEditable = "VynDrawWidgetLin has a non-editable WidgetTarget.";

// d turned by the rotation of the matrix, taken through its unit Euler
// parameters so a slightly skewed matrix still turns without stretching.
std::array<double, 3> Turned(const double M33[9], const std::array<double, 3>& d) {
  double e[4] = {1.0, 0.0, 0.0, 0.0};
  AMath::Amatrix2eulerpar(M33, e);
  // With e = (√½, 0, 0, √½) the rows come out as (0, -1, 0), (1, 0, 0), (0, 0, 1), so d = (1, 0,
  // 0) is returned as (0, 1, 0).
  const double R[9] = {2 * (e[0] * e[0] + e[1] * e[1] - 0.5), 2 * (e[1] * e[2] - e[0] * e[3]),
                       2 * (e[1] * e[3] + e[0] * e[2]),       2 * (e[1] * e[2] + e[0] * e[3]),
                       2 * (e[0] * e[0] + e[2] * e[2] - 0.5), 2 * (e[2] * e[3] - e[0] * e[1]),
                       2 * (e[1] * e[3] - e[0] * e[2]),       2 * (e[2] * e[3] + e[0] * e[1]),
                       2 * (e[0] * e[0] + e[3] * e[3] - 0.5)};
  std::array<double, 3> out;
  for (int32_t i = 0; i < 3; ++i) out[i] = R[3 * i] * d[0] + R[3 * i + 1] * d[1] + R[3 * i + 2] * d[2];
  return out;
}

// Missing elements stay 0: data holding (4, 5) gives (4, 5, 0), and a vector without data gives
// the origin. The pointer itself must not be null.
std::array<double, 3> ThreeOf(const VynVec3* vector) {
  std::array<double, 3> out{0.0, 0.0, 0.0};
  const AData* data = vector->GetData();
  if (data && data->GetDoubleData())
    std::copy_n(data->GetDoubleData(), std::min(data->GetNumberOfElements(), 3), out.begin());
  return out;
}

}  // namespace

VynDrawWidgetLin::VynDrawWidgetLin(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawWidgetBase(owner, name, std::move(attributes)) {
  refFrame_ = NewPointer("RefFrame", M::Obligatory, Vyn3DObject::RuntimeClass());
  target_ = NewPointer("Target", M::Obligatory, VynVec3::RuntimeClass());
  relPos_ = NewPointer("RelPos", M::Optional, VynVec3::RuntimeClass());
  relRotMat_ = NewPointer("RelRotMat", M::Optional, VynMat33::RuntimeClass());
  axisOnOff_ = NewAxisOnOff();
}
VynDrawWidgetLin::~VynDrawWidgetLin() = default;

VynVec3* VynDrawWidgetLin::GetTargetVector() const { return PointedAs<VynVec3>(target_); }

bool VynDrawWidgetLin::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool answer = VynDrawWidgetBase::ValidateValuesOfMoment(moment);
  // The target is checked at moment Const only. The return value is the base class's answer alone;
  // the target check does not change it.
  if (moment != M::Const) return answer;
  if (const VynVec3* target = GetTargetVector()) CheckTargetSettable(target, target_, kNonEditable);
  return answer;
}

asg::AWidgetNodeSetup VynDrawWidgetLin::GetNodeSetup() const {
  asg::AWidgetNodeSetup setup = BaseSetup(false, axisOnOff_);
  if (const VynVec3* target = GetTargetVector()) {
    setup.hasPosition = true;
    setup.position = ThreeOf(target);
  }
  if (relRotMat_->IsDefinedInModel()) {
    setup.setOffset = true;
    setup.offset = PointedAs<VynMat33>(relRotMat_);
  }
  if (relPos_->IsDefinedInModel()) {
    setup.setPositionOffset = true;
    setup.positionOffset = PointedAs<VynVec3>(relPos_);
  }
  return setup;
}

void VynDrawWidgetLin::Notify(asg::ASGSubject* subject) {
  auto* manipulator = dynamic_cast<asg::AWidgetManipulator*>(subject);
  if (!manipulator || manipulator->GetKind() != asg::AWidgetManipulator::kTranslate) return;
  const int32_t event = manipulator->GetEventKind();
  if (event == asg::AWidgetManipulator::kPressed) {
    StartOperation();
  } else if (event == asg::AWidgetManipulator::kReleased) {
    // Update event 1002 writes once, on release, and 1001 writes at each drag step below. Since
    // the two exclude each other, a move is not applied a second time when the button comes up.
    if (GetUpdateEvent() == 1002) ApplyDrag(*manipulator, false);
    Disarm();
  } else if (event == asg::AWidgetManipulator::kDragged) {
    if (GetUpdateEvent() == 1001) ApplyDrag(*manipulator, true);
  }
}

bool VynDrawWidgetLin::ApplyDrag(asg::AWidgetManipulator& manipulator, bool dragging) {
  VynVec3* target = GetTargetVector();
  std::array<double, 3> d{0.0, 0.0, 0.0};
  if (target) d = manipulator.GetTranslationDelta();
  // The drag is measured in the widget's own (turned) frame: what is handed
  // back is that, unturned, or the rest would be written again next step.
  const std::array<double, 3> dragged = d;
  if (relRotMat_->IsDefinedInModel()) {
    // A defined RelRotMat that points to nothing turns nothing.
    const VynMat33* rotation = PointedAs<VynMat33>(relRotMat_);
    const AData* data = rotation ? rotation->GetData() : nullptr;
    if (data && data->GetNumberOfElements() >= 9) d = Turned(data->GetDoubleData(), d);
  }
  if (!ReadyToWrite() || !target) return false;
  const AData* current = target->GetData();
  if (!current || current->GetNumberOfElements() < 3 || !current->GetDoubleData()) return false;
  // The edit buffer is kept between drag steps and cloned again only when the target's type or
  // element count no longer matches it.
  if (!edited_ || edited_->GetTypeCode() != current->GetTypeCode() ||
      edited_->GetNumberOfElements() != current->GetNumberOfElements())
    edited_ = target->CloneData();
  if (!edited_) return false;
  // The sum starts from the target's present values, not from the buffer's: a target of (1, 2, 3)
  // and d = (0.5, 0, 0) give (1.5, 2, 3).
  for (int32_t i = 0; i < 3; ++i) edited_->SetDouble(current->GetDoubleData()[i] + d[i], i);
  if (target->SetValue(edited_.get(), false) != 0) return false;
  // The position is read back from the target, so the widget shows what the model holds after
  // SetValue. The returns above skip ConsumeTranslation, so a move that was not written is not
  // reported as used.
  manipulator.SetPosition(ThreeOf(target));
  GetOperationHost().RunOperation();
  manipulator.ConsumeTranslation(dragged, dragging);
  return true;
}
