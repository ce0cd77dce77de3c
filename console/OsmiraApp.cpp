#include "console/OsmiraApp.h"

#include <cstdio>
#include <vector>

#include "VynScript/SystemMessages.h"
#include "base/ErrorHook.h"
#include "base/LogStream.h"
#include "base/UsrMsg.h"
#include "console/ArgumentList.h"
#include "console/ConsoleOperationHost.h"
#include "console/ConsoleOutput.h"

namespace IOsmira {

namespace {

I2OsmiraApp* gInstance = nullptr;

}  // namespace

I2OsmiraApp* GetOsmiraApp() { return gInstance; }

I2OsmiraApp::I2OsmiraApp() {
  gInstance = this;
  InstallConsoleOperationHost();
}

I2OsmiraApp::~I2OsmiraApp() { DeleteApplication(); }

// Errors while closing the model at exit never escape: they are printed.
void I2OsmiraApp::DeleteApplication() {
  if (gInstance == this) {
    gInstance = nullptr;
    RemoveConsoleOperationHost();
  }
  if (!app_) return;
  const bool guarded = app_->GetDebugMode() != 1;
  auto guard = [&](auto&& action) {
    try {
      action();
    } catch (const AUsrIO::AUsrMsg& message) {
      WriteMessageToLog(message);
      Log(LogChan::SYSTEM.Info, "Model deletion failed\n");
      std::fflush(stdout);
    } catch (...) {
      if (!guarded) throw;
      WriteUnknownError("Model delete", "");
      std::fflush(stdout);
    }
  };
  guard([&] { app_->UnloadModel(nullptr); });
  guard([&] { app_.reset(); });
  app_.reset();
}

I2VynObject* I2OsmiraApp::GetRootObject() { return app_ ? app_->GetRootObject() : nullptr; }
I2VynObject* I2OsmiraApp::GetGlobalRoot() { return app_ ? app_->GetGlobalRoot() : nullptr; }
I2VynObject* I2OsmiraApp::GetSettingsRoot() { return app_ ? app_->GetSettingsRoot() : nullptr; }

int32_t I2OsmiraApp::Load(const std::string& mainFile, const std::string& loadArguments, int64_t third) {
  if (!app_) return kAppRefused;
  if (!app_->IsCommandAllowed(&mainFile, &loadArguments, third)) return kAppCommandRefused;
  return LoadModel(mainFile, loadArguments, nullptr) ? kAppDone : kAppRefused;
}

int32_t I2OsmiraApp::SelectOperation(I2VynObject* operation) {
  if (!app_) return kAppRefused;
  if (!app_->IsCommandAllowed(operation, nullptr, 0)) return kAppCommandRefused;
  return SelectOperationRequest(operation, nullptr) ? kAppDone : kAppRefused;
}

int32_t I2OsmiraApp::Run() {
  if (!app_) return kAppRefused;
  if (!app_->IsCommandAllowed(nullptr, nullptr, 0)) return kAppCommandRefused;
  return RunOperationRequest(nullptr) ? kAppDone : kAppRefused;
}

int32_t I2OsmiraApp::Step(const void* first, const void* second, int64_t third) {
  if (!app_) return kAppRefused;
  if (!app_->IsCommandAllowed(first, second, third)) return kAppCommandRefused;
  return StepOperation(1, nullptr) ? kAppDone : kAppRefused;
}

int32_t I2OsmiraApp::Break(const void* first, const void* second, int64_t third) {
  if (!app_) return kAppRefused;
  if (!app_->IsCommandAllowed(first, second, third)) return kAppCommandRefused;
  return BreakRequest(nullptr) ? kAppDone : kAppRefused;
}

int32_t I2OsmiraApp::Reset(const void* first, const void* second, int64_t third) {
  if (!app_) return kAppRefused;
  if (!app_->IsCommandAllowed(first, second, third)) return kAppCommandRefused;
  return ResetRequest(nullptr) ? kAppDone : kAppRefused;
}

int32_t I2OsmiraApp::RunClassOperation(I2VynObject* object, const std::string& name, int32_t count,
                                       const AData* const* values) {
  if (!app_) return kAppRefused;
  if (!app_->IsCommandAllowed(object, &name, count)) return kAppCommandRefused;
  std::unique_ptr<ArgumentList> list;
  if (values) list = ArgumentList::FromData(std::vector<const AData*>(values, values + (count > 0 ? count : 0)));
  return RunClassOperationRequest(object, name, list.get(), nullptr) ? kAppDone : kAppRefused;
}

bool I2OsmiraApp::CanRunOperation() { return CanRun(nullptr); }
bool I2OsmiraApp::CanStepOperation() { return CanStep(nullptr); }

void I2OsmiraApp::SetSystemPaths(const SystemPaths& paths) {
  if (app_) app_->SetSystemPaths(paths);
}

bool I2OsmiraApp::IsCommandAllowed(const void* first, const void* second, int64_t third) {
  return app_ && app_->IsCommandAllowed(first, second, third);
}

ACollectedStr I2OsmiraApp::GetApplicationText() {
  return app_ ? ACollectedStr::Get(app_->GetApplicationText()) : ACollectedStr::GetEmpty();
}

int32_t I2OsmiraApp::SelfTest(const char* name, int32_t& testsRun, int32_t& errors) {
  return app_ ? app_->RunSelfTest(name, testsRun, errors) : 0;
}

void I2OsmiraApp::SetDebugMode(int32_t mode) {
  if (app_) app_->SetDebugMode(mode);
}

int32_t I2OsmiraApp::GetDebugMode() { return app_ ? app_->GetDebugMode() : 0; }

void I2OsmiraApp::SaveClassDocumentation(const std::string& folder, std::ostream& log) {
  if (app_) app_->SaveClassDocumentation(folder, log);
}

void I2OsmiraApp::WriteMessageCatalogue(const std::string& folder, std::ostream& log) {
  if (app_) app_->WriteMessageCatalogue(folder, log);
}

}  // namespace IOsmira
