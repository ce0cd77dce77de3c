/*
 * Provides what the drag widgets share: the two enumerations, the common members, the arming and
 * running of the operation, and the setup for the scene node. StartOperation() selects the
 * operation and arms the widget once the host permits a run; ReadyToWrite() does this on demand
 * and asks the host again. CreateSceneNode() takes its setup from the virtual GetNodeSetup(), for
 * which BaseSetup() fills the shared fields.
 */
#include "VynStd/DrawWidget.h"

#include <chrono>
#include <iterator>
#include <thread>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/OperationHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SceneNodes.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/OperationBase.h"
#include "base/Check.h"

VYN_IMPLEMENT_CLASS(VynUpdateEventType)
VYN_IMPLEMENT_CLASS(VynWidgetAxis)
VYN_IMPLEMENT_CLASS(VynDrawWidgetBase)

namespace {

using M = AMemberAttributes;

constexpr int32_t kScalar[] = {-2};
constexpr const char* kUpdateEventStates[] = {"Off", "OnMouseDrag", "OnMouseRelease", "OnOK"};
constexpr const char* kAxisStates[] = {"x", "y", "z"};
constexpr const char* kBrokenDependency =
    "'Set Value' operation in this value-object has broken symbolic dependencies. ('Reset Value' to re-establish "
    "this dependency)";

// How long a press waits for permission to run the operation: 50 x 20 ms.
constexpr int32_t kRunPolls = 50;
constexpr std::chrono::milliseconds kRunPollInterval{20};

VynFloatVar* NewSize(VynFolder* owner, const char* name, double value) {
  auto* member = NewFloatVarMember({owner, name, M::Optional, M::Const});
  member->GetData()->SetDouble(value, 0);
  return member;
}

}  // namespace

// The global root may be replaced between loads, so each call looks the
// states up again.
VynUpdateEventType::VynUpdateEventType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynEnumVar(owner, name, std::move(attributes)) {
  // During construction the virtual call resolves to this class's own GetStates(), so the table
  // holds these states even if a class derives from it.
  SetStateTable(GetStates());
}
VynUpdateEventType::~VynUpdateEventType() = default;
VynEnumState* const* VynUpdateEventType::GetStates() const {
  // Static storage keeps the returned table valid after the call. It is shared by the objects of
  // this class on one thread and has one slot more than there are names, here 5 for 4.
  static thread_local VynEnumState* states[std::size(kUpdateEventStates) + 1] = {};
  return fnparam::FindGlobalStates(kUpdateEventStates, states);
}

VynWidgetAxis::VynWidgetAxis(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynEnum(owner, name, std::move(attributes), kScalar) {
  SetStateTable(GetStates());
}
VynWidgetAxis::~VynWidgetAxis() = default;
VynEnumState* const* VynWidgetAxis::GetStates() const {
  // The same scheme as for the update events, with 4 slots for the 3 axes.
  static thread_local VynEnumState* states[std::size(kAxisStates) + 1] = {};
  return fnparam::FindGlobalStates(kAxisStates, states);
}

VynDrawWidgetBase::VynDrawWidgetBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObject(owner, name, std::move(attributes)),
      operation_(NewPointer("Operation", M::Optional, VynOperation::RuntimeClass())),
      updateEvent_(NewMember<VynUpdateEventType>({this, "UpdateEvent", M::Optional, M::Const})),
      maxDrawSize_(NewSize(this, "MaxDrawSize", 1.0)),
      minDrawSize_(NewSize(this, "MinDrawSize", 0.0)) {
  // The event starts as Off, so a widget whose model sets no UpdateEvent reports 0.
  fnparam::SetEnumValue(updateEvent_, 0);
}
VynDrawWidgetBase::~VynDrawWidgetBase() = default;

VynObjectPtrVar* VynDrawWidgetBase::NewPointer(const char* name, TInitialisation initialisation,
                                               const VynRuntimeClass* accepted) {
  auto* member = NewMember<VynObjectPtrVar>({this, name, initialisation, M::Const});
  member->AddAllowedClass(accepted);
  return member;
}

VynSwitch* VynDrawWidgetBase::NewAxisOnOff() {
  auto* member = NewMember<VynSwitch>({this, "AxisOnOff", M::Optional, M::Const});
  const int32_t three[] = {3, -2};
  // The switch gets its three elements before the loop writes them; each axis then starts On, so a
  // model needs to name only the axes it wants to change.
  member->GetData()->SetDimensions(three);
  for (int32_t k = 0; k < 3; ++k) fnparam::SetEnumValue(member, 1, k);
  return member;
}

// A null pointer member is accepted, which matters for refFrame_: it stays null until a derived
// class creates it. One reference is followed, and the result may be null, so callers test it as
// PointedAs() does.
VynObject* VynDrawWidgetBase::PointedObject(const VynObjectPtrVar* pointer) {
  const AObjectPtrData* data = pointer ? pointer->GetData() : nullptr;
  if (!data || data->GetNumberOfElements() < 1) return nullptr;
  VynObject* object = data->At(0).object;
  if (object && object->IsRefObject()) object = object->GetReferenceTarget();
  return object;
}

int32_t VynDrawWidgetBase::GetUpdateEvent() const { return fnparam::EnumValueOf(updateEvent_); }
// The fallback values here and in the next getter equal the defaults the constructor gives the
// members; change them together.
double VynDrawWidgetBase::GetMaxDrawSize() const { return fnparam::FloatOf(maxDrawSize_, 1.0); }
double VynDrawWidgetBase::GetMinDrawSize() const { return fnparam::FloatOf(minDrawSize_, 0.0); }

// Blocks the calling thread for up to about one second (50 x 20 ms) while the host is busy. A
// failure returns early and does not touch armed_, so a widget armed before stays armed.
bool VynDrawWidgetBase::StartOperation() {
  VynOperation* operation = PointedAs<VynOperation>(operation_);
  if (!operation) return false;
  AOperationHost& host = GetOperationHost();
  // Zero means the host accepted the selection; with any other result there is no point in
  // waiting.
  if (host.SelectOperation(operation->GetInterface()) != 0) return false;
  // The program may still be finishing what it ran before.
  for (int32_t poll = 0; poll < kRunPolls && !host.CanRunOperation(); ++poll)
    std::this_thread::sleep_for(kRunPollInterval);
  // The loop ends either on permission or after the last poll, so the host is asked once more to
  // tell the two apart.
  if (!host.CanRunOperation()) return false;
  armed_ = true;
  return true;
}

// Does not look at armed_; it runs whatever the host has selected, so callers go through
// ReadyToWrite() or StartOperation() first. A 0 also stands for a run that was not allowed.
int32_t VynDrawWidgetBase::RunOperation() {
  AOperationHost& host = GetOperationHost();
  return host.CanRunOperation() ? host.RunOperation() : 0;
}

bool VynDrawWidgetBase::ReadyToWrite() {
  // An unarmed widget tries to start here, which can wait as StartOperation() does. The host is
  // asked again below because a widget armed earlier may meet a host that has become busy since.
  if (!armed_) StartOperation();
  return armed_ && GetOperationHost().CanRunOperation();
}

asg::ASGCompositeObject* VynDrawWidgetBase::CreateSceneNode(asg::ASGContainer* container,
                                                            asg::ASGCompositeObject* parent, bool flag) {
  asg::ASceneNodeFactory* factory = asg::GetSceneNodeFactory();
  OSMIRA_DEMAND(factory, "scene nodes are made before the scene services are installed");
  asg::ASGCompositeObject* node = factory->CreateDrawWidget(container, parent, flag, this, GetNodeSetup());
  // Without a node nothing is registered and no member nodes are made, as they would have no
  // parent.
  if (!node) return nullptr;
  SetSceneNode(node);
  CreateMemberSceneNodes(container, node);
  return node;
}

std::array<double, 3> VynDrawWidgetBase::GetDefaultPosition() const {
  const Vyn3DObject* frame = PointedAs<Vyn3DObject>(refFrame_);
  // The frame's own default pose is passed on. A RefFrame that is unset, or points to something
  // other than a 3-D object, gives the origin.
  return frame ? frame->GetDefaultPosition() : std::array<double, 3>{0.0, 0.0, 0.0};
}

std::array<double, 4> VynDrawWidgetBase::GetDefaultOrientation() const {
  const Vyn3DObject* frame = PointedAs<Vyn3DObject>(refFrame_);
  return frame ? frame->GetDefaultOrientation() : std::array<double, 4>{1.0, 0.0, 0.0, 0.0};
}

// The index is kept in its place rather than packed: On, Off, On gives {0, -1, 2}. Elements
// missing from a shorter switch count as not enabled, and the switch itself must not be null.
std::array<int32_t, 3> VynDrawWidgetBase::EnabledAxes(const VynSwitch* axisOnOff) {
  std::array<int32_t, 3> axes{-1, -1, -1};
  const int32_t count = axisOnOff->GetData()->GetNumberOfElements();
  for (int32_t i = 0; i < 3 && i < count; ++i)
    if (fnparam::EnumValueOf(axisOnOff, i) == 1) axes[i] = i;
  return axes;
}

// A derived GetNodeSetup() can start from this and add its own fields. The values are read at the
// time of the call, so the setup is a snapshot of the members.
asg::AWidgetNodeSetup VynDrawWidgetBase::BaseSetup(bool rotation, const VynSwitch* axisOnOff) const {
  asg::AWidgetNodeSetup setup;
  setup.rotation = rotation;
  setup.maxDrawSize = GetMaxDrawSize();
  setup.minDrawSize = GetMinDrawSize();
  setup.enabledAxes = EnabledAxes(axisOnOff);
  setup.hidden = !GetVisible()->IsOn();
  return setup;
}

void VynDrawWidgetBase::CheckTargetSettable(const VynValue* target, const VynObjectPtrVar* about,
                                            const char* nonEditable) const {
  // The two cases exclude each other: a settable target with a symbolic dependency gets only a
  // reported warning, while one that cannot be set raises the error. A settable target without a
  // dependency passes silently.
  if (target->CanSetValue() && target->HasSymbolicDependency())
    VynErrorInObject_IncompleteCppCodedError(about, kBrokenDependency, 3).Report();
  if (!target->CanSetValue()) VynErrorInObject_IncompleteCppCodedError(about, nonEditable, 5).Raise();
}
