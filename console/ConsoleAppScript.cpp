// The console application as the worker's script application: loads and
// unloads under the worker's controls, the roots as object handles, the
// system paths, and the documentation exports.

#include <ostream>

#include "VynGUIPlugin/GUIPluginStartup.h"
#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynScript/ClassDocExport.h"
#include "VynScript/LibraryRegistry.h"
#include "VynScript/LibraryStartup.h"
#include "VynScript/LoadHooks.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/SettingsRoot.h"
#include "VynStd/StyleNumeric.h"
#include "base/UsrMsg.h"
#include "console/ArgumentList.h"
#include "console/ConsoleApp.h"
#include "console/ConsoleDialogHost.h"
#include "console/OsmiraApp.h"
#include "console/WorkerControl.h"
#include "scene/SceneServices.h"

namespace IOsmira {

namespace {

// The load's steps, reported into the worker's load control.
class ControlProgress : public ALoadProgress {
 public:
  explicit ControlProgress(AWorkerControl* control) : control_(control) {}

  void BeginStep(const char* label) override {
    if (!control_) return;
    control_->SetStatusText(label);
    if (I2OsmiraApp* app = GetOsmiraApp()) app->ControlEventOf(kEventStepStart, 0, control_);
  }

  void EndStep(int32_t code) override {
    if (!control_) return;
    if (I2OsmiraApp* app = GetOsmiraApp()) app->ControlEventOf(kEventStepEnd, code, control_);
  }

 private:
  AWorkerControl* control_;
};

// An empty path leaves the application's default in force.
const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

VynConsoleApp::VynConsoleApp() {
  auto settings = std::make_unique<VynConsoleSettingsRoot>();
  settings->SetNumberStyle(CreateFloatingNumberStyle(settings.get()));
  InstallSettingsRoot(std::move(settings));
  // The model library binds its messages when the libraries register.
  InstallModelLibStartup();
  InstallGUIPluginStartup();
  // Folders make their scene nodes through the scene library's factory.
  asg::InstallSceneServices();
  // The model drawings make their nodes through makers the drawing library installs.
  asg::InstallDrawNodeMakers();
  StartLibraries(AStartupStep::ClassLibraries);
  InstallConsoleDialogHost();
  AUsrIO::SetMessageOutputMode(ATex::kModePlain);
}

VynConsoleApp::~VynConsoleApp() = default;

I2VynObject* VynConsoleApp::GetRootObject() { return UpdMainFolder().GetInterface(); }

I2VynObject* VynConsoleApp::GetGlobalRootObject() {
  VynFolder* root = VynStdApp::GetGlobalRoot();
  return root ? root->GetInterface() : nullptr;
}

I2VynObject* VynConsoleApp::GetSettingsRootObject() {
  VynFolder* root = VynStdApp::GetSettingsRoot();
  return root ? root->GetInterface() : nullptr;
}

void VynConsoleApp::LoadModel(const std::string& mainFile, const ArgumentList* arguments, AWorkerControl* control) {
  std::string loadArguments;
  if (const ValueHandle* first = arguments ? arguments->At(0) : nullptr) {
    ACollectedStr text;
    if (first->GetString(text, 0) == 0) loadArguments = text.CStr();
  }
  ControlProgress progress(control);
  VynStdApp::LoadModel(&progress, mainFile, loadArguments);
}

bool VynConsoleApp::UnloadModel(AWorkerControl* control) {
  ControlProgress progress(control);
  return VynStdApp::UnloadModel(&progress) == 1;
}

void VynConsoleApp::SetSystemPaths(const SystemPaths& paths) {
  paths_ = paths;
  VynStdApp::SetSystemPaths(OrNull(paths.installFolder), OrNull(paths.executablePath), OrNull(paths.commonAppData),
                            OrNull(paths.userAppData), OrNull(paths.localAppData), OrNull(paths.documents),
                            OrNull(paths.tempBase), OrNull(paths.hostName), OrNull(paths.userName));
}

int32_t VynConsoleApp::RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors) {
  return ALibraryRegistry::Instance().RunSelfTest(name, testsRun, errors);
}

bool VynConsoleApp::ExpandPathDefinitions(std::string& out, const std::string& text) {
  const AVynScriptParser* parser = GetMainFolder().GetParser();
  if (!parser) return false;
  std::string expanded;
  if (parser->ExpandPathDefinitions(expanded, text.c_str()) != kPathExpanded) return false;
  out = expanded;
  return true;
}

void VynConsoleApp::SaveClassDocumentation(const std::string& folder, std::ostream& log) { ExportClassML(folder, log); }

void VynConsoleApp::WriteMessageCatalogue(const std::string& folder, std::ostream& log) {
  VynStdApp::WriteMessageCatalogue(folder, log);
}

}  // namespace IOsmira
