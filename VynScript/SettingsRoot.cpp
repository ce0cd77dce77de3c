#include "VynScript/SettingsRoot.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/PlaceholderClasses.h"
#include "VynScript/VynScriptApp.h"

VYN_IMPLEMENT_RUNTIME_CLASS(VynScriptSettingsRoot)
VYN_IMPLEMENT_RUNTIME_CLASS(VynStdSettingsRoot)
VYN_IMPLEMENT_RUNTIME_CLASS(VynConsoleSettingsRoot)
VYN_IMPLEMENT_RUNTIME_CLASS(VynSettingsLogging)

namespace {

AMemberAttributes ObligatoryConst() {
  return AMemberAttributes(AMemberAttributes::Obligatory, AMemberAttributes::Const, AMemberAttributes::Normal);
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
  SetRuntimeClass(RuntimeClass());
}
VynStdSettingsRoot::~VynStdSettingsRoot() = default;

VynConsoleSettingsRoot::VynConsoleSettingsRoot() { SetRuntimeClass(RuntimeClass()); }
VynConsoleSettingsRoot::~VynConsoleSettingsRoot() = default;

const ANumberStyle* FindSettingsNumberStyle() {
  VynScriptApp* app = GetVynScriptApp();
  const auto* root = app ? dynamic_cast<const VynSettingsRootFolder*>(app->GetSettingsRoot()) : nullptr;
  return root ? root->GetNumberStyle() : nullptr;
}

VynSettingsLogging::VynSettingsLogging(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFolder(owner, name, std::move(attributes)),
      enableCrashDumpLog_(
          NewIntVarMember({this, "EnableCrashDumpLog", AMemberAttributes::Obligatory, AMemberAttributes::Const})),
      activeLogs_(NewStringVarMember({this, "ActiveLogs", AMemberAttributes::Optional, AMemberAttributes::Const})) {
  enableCrashDumpLog_->GetData()->SetInt(0, 0);
  activeLogs_->GetData()->SetString("", 0);
}
VynSettingsLogging::~VynSettingsLogging() = default;
