#include "VynScript/SettingsRoot.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/PlaceholderClasses.h"

VYN_IMPLEMENT_RUNTIME_CLASS(VynScriptSettingsRoot)
VYN_IMPLEMENT_RUNTIME_CLASS(VynStdSettingsRoot)
VYN_IMPLEMENT_RUNTIME_CLASS(VynSettingsLogging)

namespace {

AMemberAttributes ObligatoryConst() {
  return AMemberAttributes(AMemberAttributes::Obligatory, AMemberAttributes::Const, AMemberAttributes::Normal);
}

template <class T>
T* NewSettingsFolder(VynFolder* owner, const char* name) {
  T* folder = new T(owner, ACollectedStr(name), ObligatoryConst());
  folder->SetRuntimeClass(T::RuntimeClass());
  return folder;
}

}  // namespace

VynSettingsRootFolder::VynSettingsRootFolder() : VynFolder(nullptr, ACollectedStr("Settings"), ObligatoryConst()) {}
VynSettingsRootFolder::~VynSettingsRootFolder() = default;

VynScriptSettingsRoot::VynScriptSettingsRoot()
    : logging_(NewSettingsFolder<VynSettingsLogging>(this, "Logging")) {
  SetRuntimeClass(RuntimeClass());
}
VynScriptSettingsRoot::~VynScriptSettingsRoot() = default;

VynStdSettingsRoot::VynStdSettingsRoot() : camera_(NewSettingsFolder<VynSettingsCamera>(this, "Camera")) {
  SetRuntimeClass(RuntimeClass());
}
VynStdSettingsRoot::~VynStdSettingsRoot() = default;

VynSettingsLogging::VynSettingsLogging(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFolder(owner, name, std::move(attributes)),
      enableCrashDumpLog_(NewIntVarMember(
          {this, "EnableCrashDumpLog", AMemberAttributes::Obligatory, AMemberAttributes::Const})),
      activeLogs_(NewStringVarMember({this, "ActiveLogs", AMemberAttributes::Optional, AMemberAttributes::Const})) {
  enableCrashDumpLog_->GetData()->SetInt(0, 0);
  activeLogs_->GetData()->SetString("", 0);
}
VynSettingsLogging::~VynSettingsLogging() = default;
