/*
 * Lets a rotation widget turn either a 3x3 matrix or up to three separate angles held in a float.
 * Validation ties the number of angles to the axes that are defined, and GetNodeSetup describes
 * the matching kind of widget to the scene node. Notify passes drags on to ApplyDrag, which
 * multiplies the matrix by the dragged rotation or adds the dragged angle to one element. In both
 * cases the value is written first, then the widget is updated, the operation runs, and the drag
 * is handed back as used.
 */
#include <algorithm>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/OperationHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DrawWidget.h"
#include "VynStd/FnParamSupport.h"
#include "math/Rotation3x3.h"

VYN_IMPLEMENT_CLASS(VynDrawWidgetRot)

namespace {

using M = AMemberAttributes;

constexpr const char* kNonEditable = "VynDrawWidgetRot has a non-editable WidgetTarget.";

// Axis code of an axis member: its state (0 x, 1 y, 2 z), 3 when the model
// did not define it.
int32_t AxisCode(const VynWidgetAxis* axis) { return axis->IsDefinedInModel() ? fnparam::EnumValueOf(axis) : 3; }

// The first three values of a float, missing ones 0; false without values.
bool FirstThree(const VynFloat* value, std::array<double, 3>& out) {
  const AData* data = value->GetData();
  const int32_t count = data ? data->GetNumberOfElements() : 0;
  if (count < 1 || !data->GetDoubleData()) return false;
  out = {0.0, 0.0, 0.0};
  std::copy_n(data->GetDoubleData(), std::min(count, 3), out.begin());
  return true;
}

void ReportAbout(const VynObject* about, const char* text) {
  VynErrorInObject_IncompleteCppCodedError(about, text, 5).Raise();
}

// The rotation matrix of Euler parameters as written, row by row.
void AxesOfEuler(const std::array<double, 4>& q, double R[9]) {
  // The parameters are expected to have unit length, as nothing is normalised here. For q = (1, 0,
  // 0, 0) the diagonal is 2 * (1 - 0.5) = 1 and the other entries are 0, which is the identity.
  R[0] = 2 * (q[0] * q[0] + q[1] * q[1] - 0.5);
  R[1] = 2 * (q[1] * q[2] - q[0] * q[3]);
  R[2] = 2 * (q[1] * q[3] + q[0] * q[2]);
  R[3] = 2 * (q[1] * q[2] + q[0] * q[3]);
  R[4] = 2 * (q[0] * q[0] + q[2] * q[2] - 0.5);
  R[5] = 2 * (q[2] * q[3] - q[0] * q[1]);
  R[6] = 2 * (q[1] * q[3] - q[0] * q[2]);
  R[7] = 2 * (q[2] * q[3] + q[0] * q[1]);
  R[8] = 2 * (q[0] * q[0] + q[3] * q[3] - 0.5);
}

std::array<double, 4> EulerOf(const double R[9]) {
  std::array<double, 4> euler{1.0, 0.0, 0.0, 0.0};
  AMath::Amatrix2eulerpar(R, euler.data());
  return euler;
}

}  // namespace

VynDrawWidgetRot::VynDrawWidgetRot(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawWidgetBase(owner, name, std::move(attributes)) {
  refFrame_ = NewPointer("RefFrame", M::Obligatory, Vyn3DObject::RuntimeClass());
  target_ = NewPointer("Target", M::Obligatory, VynMat33::RuntimeClass());
  // The target may be a matrix or a float. GetNodeSetup and ApplyDrag ask for the matrix first, so
  // a target that answers both getters is handled as a matrix.
  target_->AddAllowedClass(VynFloat::RuntimeClass());
  relPos_ = NewPointer("RelPos", M::Optional, VynVec3::RuntimeClass());
  const char* names[] = {"Axis1", "Axis2", "Axis3"};
  for (int32_t k = 0; k < 3; ++k) axes_[k] = NewMember<VynWidgetAxis>({this, names[k], M::Optional, M::Const});
  axisOnOff_ = NewAxisOnOff();
}
VynDrawWidgetRot::~VynDrawWidgetRot() = default;

VynMat33* VynDrawWidgetRot::GetTargetMatrix() const { return PointedAs<VynMat33>(target_); }
VynFloat* VynDrawWidgetRot::GetTargetFloat() const { return PointedAs<VynFloat>(target_); }

bool VynDrawWidgetRot::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool answer = VynDrawWidgetBase::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return answer;
  const bool defined[3] = {axes_[0]->IsDefinedInModel(), axes_[1]->IsDefinedInModel(), axes_[2]->IsDefinedInModel()};
  if (const VynFloat* target = GetTargetFloat()) {
    CheckTargetSettable(target, target_, kNonEditable);
    // The element count matters only when the target is not a matrix, because each axis then
    // drives one element of its own.
    if (!GetTargetMatrix()) {
      const int32_t count = target->GetData()->GetNumberOfElements();
      // The highest defined axis decides how many values are needed, hence the order from Axis3
      // down. With Axis1 and Axis2 defined, a float of one value is reported and one of two values
      // passes.
      if (defined[2]) {
        if (count < 3)
          ReportAbout(target_, "When Axis3 is specified, the Target VynFloat must have at least 3 values.");
      } else if (defined[1]) {
        if (count < 2)
          ReportAbout(target_, "When Axis2 is specified, the Target VynFloat must have at least 2 values.");
      } else if (defined[0]) {
        if (count < 1) ReportAbout(target_, "When Axis1 is specified, the Target VynFloat must have at least 1 value.");
      } else {
        ReportAbout(target_, "When Target is an VynFloat, at least Axis1 is required to be specified.");
      }
    }
  }
  if (axisOnOff_->IsDefinedInModel() && axisOnOff_->GetData()->GetNumberOfElements() != 3)
    ReportAbout(axisOnOff_, "AxisOnOff must be of length 3.");
  // Axes must be defined without gaps, because axis k writes element k - 1 of the angles. Axis1
  // with Axis3 is reported here, and Axis2 alone by the next check.
  if (defined[2] && !(defined[1] && defined[0]))
    ReportAbout(axes_[2],
                "Definition of Axis3 requires that Axis1 and Axis2 are also defined for the VynDrawWidgetRot");
  if (defined[1] && !defined[0])
    ReportAbout(axes_[1], "Definition of Axis2 requires that Axis1 is also defined for the VynDrawWidgetRot");
  return answer;
}

asg::AWidgetNodeSetup VynDrawWidgetRot::GetNodeSetup() const {
  asg::AWidgetNodeSetup setup = BaseSetup(true, axisOnOff_);
  if (const VynMat33* matrix = GetTargetMatrix()) {
    // EulerOf reads nine values, so the orientation is taken only from a matrix that holds at
    // least that many.
    setup.hasOrientation = matrix->GetData()->GetNumberOfElements() >= 9;
    if (setup.hasOrientation) setup.orientation = EulerOf(matrix->GetData()->GetDoubleData());
  } else {
    // The axis members count only for a target that is not a matrix. An axis the model leaves out
    // is passed on as code 3, beside 0 to 2 for x, y and z.
    setup.independentAxes = axes_[0]->IsDefinedInModel();
    for (int32_t k = 0; k < 3; ++k) setup.axisCodes[k] = AxisCode(axes_[k]);
    if (const VynFloat* target = GetTargetFloat()) setup.hasAngles = FirstThree(target, setup.angles);
  }
  if (relPos_->IsDefinedInModel()) {
    setup.setOffset = true;
    setup.offset = PointedAs<VynVec3>(relPos_);
  }
  return setup;
}

void VynDrawWidgetRot::Notify(asg::ASGSubject* subject) {
  auto* manipulator = dynamic_cast<asg::AWidgetManipulator*>(subject);
  if (!manipulator || manipulator->GetKind() != asg::AWidgetManipulator::kRotate) return;
  const int32_t event = manipulator->GetEventKind();
  if (event == asg::AWidgetManipulator::kPressed) {
    StartOperation();
  } else if (event == asg::AWidgetManipulator::kReleased) {
    // As in the translation widget, 1002 writes on release and 1001 while dragging, so one drag is
    // not written by both branches.
    if (GetUpdateEvent() == 1002) ApplyDrag(*manipulator);
  } else if (event == asg::AWidgetManipulator::kDragged) {
    if (GetUpdateEvent() == 1001) ApplyDrag(*manipulator);
  }
}

bool VynDrawWidgetRot::ApplyDrag(asg::AWidgetManipulator& manipulator) {
  VynMat33* matrix = GetTargetMatrix();
  VynFloat* angles = GetTargetFloat();
  // The drag is read once, before anything is written, and the same q, axis and angle are handed
  // back at the end. What the manipulator is told to consume is therefore exactly what went into
  // the target.
  const std::array<double, 4> q = matrix ? manipulator.GetDragRotation() : std::array<double, 4>{1.0, 0.0, 0.0, 0.0};
  const int32_t axis = angles ? manipulator.GetDragAxis() : 0;
  const double angle = axis != 0 ? manipulator.GetDragAngle() : 0.0;
  if (!ReadyToWrite()) return false;
  AOperationHost& host = GetOperationHost();
  if (matrix) {
    // The new matrix is built in a clone and set in one step, so a refused SetValue returns before
    // the widget changes or the operation runs.
    std::unique_ptr<AData> edited = matrix->CloneData();
    if (!edited || edited->GetNumberOfElements() < 9) return false;
    double C[9], R[9], N[9];
    std::copy_n(matrix->GetData()->GetDoubleData(), 9, C);
    AxesOfEuler(q, R);
    // N = C * R with both stored row by row. The drag has to stay the right-hand factor, since
    // rotations do not commute and R * C would turn about other axes.
    for (int32_t i = 0; i < 3; ++i)
      for (int32_t j = 0; j < 3; ++j)
        N[3 * i + j] = C[3 * i] * R[j] + C[3 * i + 1] * R[3 + j] + C[3 * i + 2] * R[6 + j];
    for (int32_t k = 0; k < 9; ++k) edited->SetDouble(N[k], k);
    if (matrix->SetValue(edited.get(), false) != 0) return false;
    // The orientation comes from the matrix after SetValue and not from N, so the widget follows
    // the stored value.
    manipulator.SetOrientation(EulerOf(matrix->GetData()->GetDoubleData()));
    host.RunOperation();
    manipulator.ConsumeRotation(q);
    return true;
  }
  if (!angles) return false;
  // No ring was dragged (axis 0) or the axis has no element: nothing is
  // written and the operation does not run.
  const int32_t index = axis - 1;
  if (index < 0 || index >= angles->GetData()->GetNumberOfElements()) return false;
  std::unique_ptr<AData> edited = angles->CloneData();
  if (!edited) return false;
  // Axes count from 1 and elements from 0: with angles (0.1, 0.2, 0.3), axis 2 and angle 0.05,
  // element 1 becomes 0.25 and the others keep their values.
  edited->SetDouble(edited->GetDoubleData()[index] + angle, index);
  if (angles->SetValue(edited.get(), false) != 0) return false;
  std::array<double, 3> values;
  if (FirstThree(angles, values)) manipulator.SetAngles(values);
  host.RunOperation();
  manipulator.ConsumeAxisAngle(axis, angle);
  return true;
}
