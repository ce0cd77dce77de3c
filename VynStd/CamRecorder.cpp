/*
 * Builds a camera's picture recorder and the symbol that shows the camera in the scene. The
 * recorder creates its members and default values on construction, then checks the pixel sizes and
 * the multisampling level once the Const values are validated. The symbol takes its proportions
 * and default orientation from the camera that owns it, with neutral values when the owner is no
 * camera.
 */
#include "VynStd/CamRecorder.h"

#include <cmath>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SceneNodes.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynScriptApp.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/Camera.h"
#include "VynStd/StyleMembers.h"
#include "base/Check.h"

VYN_IMPLEMENT_CLASS(VynCamRecorder)
VYN_IMPLEMENT_CLASS(VynDrawCamera)

namespace {

using M = AMemberAttributes;

constexpr int32_t kMaxAntiAlias = 16;

// The multisampling level of the global camera settings, 4 without them.
int32_t SettingsAntiAlias() {
  // Any missing link in the chain leaves member null, and the fallback 4 applies.
  VynScriptApp* app = GetVynScriptApp();
  VynFolder* settings = app ? app->GetSettingsRoot() : nullptr;
  const VynObject* camera = settings ? settings->FindMemberByName(ACollectedStr::Get("Camera")) : nullptr;
  const VynObject* member = camera ? camera->FindMemberByName(ACollectedStr::Get("AntiAlias")) : nullptr;
  return fnparam::IntOf(member ? AsVynValue(member) : nullptr, 4);
}

void SetInt(VynIntVar* value, int32_t number) {
  // The list holds just the end mark, which gives a scalar. The shape is set first so that element
  // 0 exists when the number is stored.
  const int32_t scalar[] = {-2};
  value->GetData()->SetDimensions(scalar);
  value->GetData()->SetInt(number, 0);
}

void RequirePositive(VynIntVar* value) {
  // The fallback 0 is itself below 1, so a size without a number is refused like a size of 0.
  if (fnparam::IntOf(value, 0) < 1)
    AErrorInObject_IntegerValueOutOfRange(value, 0, false, false, 0, false, true).Raise();
}

}  // namespace

VynCamRecorder::VynCamRecorder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynModelViewObject(owner, name, std::move(attributes)),
      counter_(NewIntVarMember({this, "Counter", M::Denied, M::ModelSceneVar})),
      fileName_(NewFileVarMember({this, "FileName", M::Obligatory, M::ModelSceneVar})),
      pxWidth_(NewIntVarMember({this, "pxWidth", M::Obligatory, M::Const})),
      pxHeight_(NewIntVarMember({this, "pxHeight", M::Obligatory, M::Const})),
      resetTrig_(NewSwitchVarMember({this, "ResetTrig", M::Optional, M::ModelSceneVar})),
      trig_(NewSwitchVarMember({this, "Trig", M::Optional, M::ModelSceneVar})),
      antiAlias_(NewIntVarMember({this, "AntiAlias", M::Optional, M::Const})) {
  // Counter is denied to the model, so its starting value has to come from here.
  SetInt(counter_, 0);
  SetInt(antiAlias_, SettingsAntiAlias());
  GetAcceptedOwners().Add(VynCamera::RuntimeClass(), true);
}
VynCamRecorder::~VynCamRecorder() = default;

bool VynCamRecorder::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool answer = VynModelViewObject::ValidateValuesOfMoment(moment);
  // The members checked below are declared Const; at other moments the base's answer stands alone.
  if (moment != M::Const) return answer;
  RequirePositive(pxWidth_);
  RequirePositive(pxHeight_);
  const int32_t antiAlias = fnparam::IntOf(antiAlias_, 0);
  // For example, 20 becomes 16 and -3 becomes 0, each with a warning, while 8 passes unchanged and
  // silently.
  const int32_t bounded = antiAlias < 0 ? 0 : (antiAlias > kMaxAntiAlias ? kMaxAntiAlias : antiAlias);
  if (bounded != antiAlias) {
    SetInt(antiAlias_, bounded);
    const std::string text =
        "AntiAlias support values in the range 0-16. Antialias value set to " + std::to_string(bounded);
    VynErrorInObject_IncompleteCppCodedError(antiAlias_, text.c_str(), 3).Report();
  }
  return answer;
}

VynDrawCamera::VynDrawCamera(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObjectRigidFormatted(owner, name, std::move(attributes)) {
  GetAcceptedOwners().Add(VynCamera::RuntimeClass(), true);
  AData* face = GetFace()->GetData();
  for (int32_t k = 0; k < face->GetNumberOfElements(); ++k) face->SetDouble(-2.0, k);
  // Kind 1 marks the -2 as a default given in code, so Face does not count as defined in the
  // model.
  GetFace()->SetCodeInitialisationKind(1);
}
VynDrawCamera::~VynDrawCamera() = default;

double VynDrawCamera::GetSymbolAspect() const {
  const auto* camera = dynamic_cast<const VynCamera*>(GetOwner());
  if (!camera) return 1.0;
  // Written as a negated comparison so that a NaN is caught too. With FocalHeight 1 and FocalDist
  // 2 the aspect is 0.5.
  const double focal = camera->GetFocalDist();
  // A symbol of infinite or undefined shape would break the scene's bounds.
  if (!(focal > 0.0) || !std::isfinite(focal)) return 1.0;
  const double aspect = camera->GetFocalHeight() / focal;
  return std::isfinite(aspect) ? aspect : 1.0;
}

asg::ASGCompositeObject* VynDrawCamera::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                        bool flag) {
  asg::ASceneNodeFactory* factory = asg::GetSceneNodeFactory();
  OSMIRA_DEMAND(factory, "scene nodes are made before the scene services are installed");
  const bool hidden = !GetVisible()->IsOn();
  asg::ASGCompositeObject* node = factory->CreateDrawCamera(container, parent, flag, this, GetSymbolAspect(), hidden);
  if (!node) return nullptr;
  // The node is stored before the members' nodes are made, as they are created beneath it.
  SetSceneNode(node);
  CreateMemberSceneNodes(container, node);
  return node;
}

// One for the symbol's own node, the rest for the member folders.
uint32_t VynDrawCamera::CountSceneNodes() const { return 1u + VynFolder::CountSceneNodes(); }

std::array<double, 4> VynDrawCamera::GetDefaultOrientation() const {
  const auto* camera = dynamic_cast<const VynCamera*>(GetOwner());
  const double* euler = camera ? camera->GetEulerParameters() : nullptr;
  // Euler parameters (1, 0, 0, 0) mean no rotation.
  if (!euler) return {1.0, 0.0, 0.0, 0.0};
  return {euler[0], euler[1], euler[2], euler[3]};
}

void VynDrawCamera::Update() {
  UpdateFromRefFrame();
  RefreshDrawing();
}
