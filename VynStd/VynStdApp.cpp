#include "VynStd/VynStdApp.h"

#include "VynScript/SettingsRoot.h"
#include "VynScript/SystemFolder.h"
#include "VynStd/FnRegistration.h"
#include "VynStd/GlobalRoot.h"
#include "base/LogSystem.h"
#include "base/UsrMsg.h"
#include "base/Version.h"

namespace {

VynStdApp::GlobalRootFactory& DefaultFactory() {
  static VynStdApp::GlobalRootFactory factory;
  return factory;
}

std::unique_ptr<VynFolder> MakeGlobalRoot(const VynStdApp::GlobalRootFactory& factory) {
  if (factory) return factory();
  if (DefaultFactory()) return DefaultFactory()();
  return std::make_unique<VynStdGlobalRoot>();
}

}  // namespace

namespace {

VynStdApp::GlobalRootExtension gGlobalRootExtension = nullptr;

}  // namespace

void VynStdApp::SetGlobalRootExtension(GlobalRootExtension extension) { gGlobalRootExtension = extension; }

void VynStdApp::SetDefaultGlobalRootFactory(GlobalRootFactory factory) { DefaultFactory() = std::move(factory); }

VynStdApp::VynStdApp(GlobalRootFactory factory) {
  // Made in the body: the root's constructor asks the application for the
  // global root, which must read as none until it is complete.
  globalRoot_ = MakeGlobalRoot(factory);
  // The built-in functions and constants live in the global root.
  RegisterBuiltInFunctions();
  if (gGlobalRootExtension) gGlobalRootExtension(globalRoot_.get());
  KeepDefaultsOfTree(globalRoot_.get());
}

VynFolder* VynStdApp::GetSettingsRoot() {
  if (!settingsRoot_) settingsRoot_ = std::make_unique<VynStdSettingsRoot>();
  return settingsRoot_.get();
}

int32_t VynStdApp::UnloadModel(ALoadProgress* progress) {
  const int32_t result = VynScriptApp::UnloadModel(progress);
  ResetTree(globalRoot_.get());
  return result;
}

VynStdApp::~VynStdApp() {
  try {
    UnloadModel(nullptr);
  } catch (const AUsrIO::AUsrMsg&) {
    LogLine(LogChan::SYSTEM.Error, "The model could not be closed before the application ended");
  }
}

void VynStdApp::BuildSystemDefinitions(std::string& text, const std::string& mainFile) {
  WriteSystemDefinitions(text, mainFile, GetVersionString(5), GetVersionMajor(), GetVersionMinor(), GetVersionPatch(),
                         GetVersionRevision(), GetCopyrightLine());
}
