/*
 * Builds the settings tree together with its default values. Each root constructor adds its own
 * folder after the base root is complete, so a standard root gets "Logging" before "Camera", and
 * the folder constructors create their values and then fill them. Two things from outside take
 * part: the colour factory, consulted while a camera folder is constructed, and the running
 * application, through which the number style is found.
 */
#include "VynScript/SettingsRoot.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/PlaceholderClasses.h"
#include "VynScript/VynScriptApp.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_RUNTIME_CLASS(VynScriptSettingsRoot)
VYN_IMPLEMENT_RUNTIME_CLASS(VynStdSettingsRoot)
VYN_IMPLEMENT_RUNTIME_CLASS(VynConsoleSettingsRoot)
VYN_IMPLEMENT_RUNTIME_CLASS(VynSettingsLogging)
VYN_IMPLEMENT_RUNTIME_CLASS(VynSettingsCamera)

namespace {

AMemberAttributes ObligatoryConst() {
  return AMemberAttributes(AMemberAttributes::Obligatory, AMemberAttributes::Const, AMemberAttributes::Normal);
}

// Read only while a colour member is being made, so setting a factory later leaves existing camera
// folders as they are.
VynSettingsCamera::ColourFactory gColourFactory = nullptr;

VynValue* NewColourMember(VynFolder* owner, const char* name) {
  // A value made by the factory must accept doubles at indexes 0 to 2, because the camera
  // constructor writes them right away.
  if (gColourFactory) return gColourFactory(owner, name, ObligatoryConst());
  VynValue* colour = NewVectorMember({owner, name, AMemberAttributes::Obligatory, AMemberAttributes::Const});
  const int32_t three[] = {3, -2};
  colour->GetData()->SetDimensions(three);
  return colour;
}

}  // namespace

VynSettingsRootFolder::VynSettingsRootFolder() : VynFolder(nullptr, ACollectedStr("Settings"), ObligatoryConst()) {}
VynSettingsRootFolder::~VynSettingsRootFolder() = default;

VynScriptSettingsRoot::VynScriptSettingsRoot()
    : logging_(
          NewMember<VynSettingsLogging>({this, "Logging", AMemberAttributes::Obligatory, AMemberAttributes::Const})) {
  SetRuntimeClass(RuntimeClass());
}
VynScriptSettingsRoot::~VynScriptSettingsRoot() = default;

VynStdSettingsRoot::VynStdSettingsRoot()
    : camera_(NewMember<VynSettingsCamera>({this, "Camera", AMemberAttributes::Obligatory, AMemberAttributes::Const})) {
  // Each constructor level passes its own class and the most derived one runs last, so for a
  // console root the final call names VynConsoleSettingsRoot.
  SetRuntimeClass(RuntimeClass());
}
VynStdSettingsRoot::~VynStdSettingsRoot() = default;

VynConsoleSettingsRoot::VynConsoleSettingsRoot() { SetRuntimeClass(RuntimeClass()); }
VynConsoleSettingsRoot::~VynConsoleSettingsRoot() = default;

const ANumberStyle* FindSettingsNumberStyle() {
  VynScriptApp* app = GetVynScriptApp();
  // The cast gives null for a missing root as well as for one of another type, so both end as "no
  // style".
  const auto* root = app ? dynamic_cast<const VynSettingsRootFolder*>(app->GetSettingsRoot()) : nullptr;
  return root ? root->GetNumberStyle() : nullptr;
}

VynSettingsLogging::VynSettingsLogging(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFolder(owner, name, std::move(attributes)),
      enableCrashDumpLog_(
          NewIntVarMember({this, "EnableCrashDumpLog", AMemberAttributes::Obligatory, AMemberAttributes::Const})),
      activeLogs_(NewStringVarMember({this, "ActiveLogs", AMemberAttributes::Optional, AMemberAttributes::Const})) {
  // The value comes first, then the element index.
  enableCrashDumpLog_->GetData()->SetInt(0, 0);
  activeLogs_->GetData()->SetString("", 0);
}
VynSettingsLogging::~VynSettingsLogging() = default;

// Null brings back the plain vector for camera folders made afterwards.
void VynSettingsCamera::SetColourFactory(ColourFactory factory) { gColourFactory = factory; }

VynSettingsCamera::VynSettingsCamera(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFolder(owner, name, std::move(attributes)),
      backgroundColor_(NewColourMember(this, "BackgroundColor")),
      antiAlias_(NewIntVarMember({this, "AntiAlias", AMemberAttributes::Obligatory, AMemberAttributes::Const})) {
  const double background[3] = {0.9, 0.9, 0.94};
  for (int32_t k = 0; k < 3; ++k) backgroundColor_->GetData()->SetDouble(background[k], k);
  antiAlias_->GetData()->SetInt(4, 0);
}
VynSettingsCamera::~VynSettingsCamera() = default;
