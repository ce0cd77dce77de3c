/*
 * Keeps the global root for the application's whole life and turns each loaded model into a scene.
 * After a load, CollectScene fills lists of raw pointers into the model tree, derives one drawing
 * size and starts the recorder runs; UpdateScene then advances that scene step by step. CloseScene
 * empties the same lists and runs before every load and unload, because the objects they point to
 * belong to the model. The scene session is made on first demand, so code that only asks about a
 * scene tests the stored session and code that needs one goes through GetSceneSession.
 */
#include "VynStd/VynStdApp.h"

#include <cmath>
#include <fstream>

#include "VynScript/ExpressionHandler.h"
#include "VynScript/FileMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/SettingsRoot.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemFolder.h"
#include "VynStd/CamRecorder.h"
#include "VynStd/Camera.h"
#include "VynStd/DrawObject.h"
#include "VynStd/FnRegistration.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/ModelViewDefinition.h"
#include "VynStd/ObjectLayer.h"
#include "VynStd/SceneGraphServices.h"
#include "VynStd/StdMemberCreation.h"
#include "base/LogSystem.h"
#include "base/UsrMsg.h"
#include "base/Version.h"

namespace {

// A function-local static is built on first use, so a factory can be installed even while other
// static objects are still being initialised.
VynStdApp::GlobalRootFactory& DefaultFactory() {
  static VynStdApp::GlobalRootFactory factory;
  return factory;
}

// The constructor's own factory wins over the installed default; the plain standard root is the
// fallback when both are empty.
std::unique_ptr<VynFolder> MakeGlobalRoot(const VynStdApp::GlobalRootFactory& factory) {
  if (factory) return factory();
  if (DefaultFactory()) return DefaultFactory()();
  return std::make_unique<VynStdGlobalRoot>();
}

}  // namespace

namespace {

// Read once, in the constructor: an extension set later has no effect on an application that
// already exists.
VynStdApp::GlobalRootExtension gGlobalRootExtension = nullptr;

// The script application's state once a model is loaded.
constexpr int32_t kModelLoaded = 3;
// The process-wide drawing size before any load, and again between loads.
constexpr double kNeutralDrawSize = 1.0;

constexpr const char* kCannotOpenScene = "The file could not be opened for writing.";

}  // namespace

// Hands the scene to cameras and "Set View" while the application that
// installed it lives.
class VynStdAppSceneEntries : public AModelViewEntry, public ASceneViewStates {
 public:
  explicit VynStdAppSceneEntries(VynStdApp& app) : app_(app) {
    SetModelViewEntry(this);
    SetSceneViewStates(this);
  }
  // Each entry is cleared only while it still points here, so one installed by somebody else in
  // the meantime stays in place.
  ~VynStdAppSceneEntries() override {
    if (GetModelViewEntry() == this) SetModelViewEntry(nullptr);
    if (GetSceneViewStates() == this) SetSceneViewStates(nullptr);
  }
  void ApplyModelViewDefinition(VynModelViewDefinition& definition, int32_t view) override {
    // The main view is the one the application keeps a current definition for.
    if (view == 2) return app_.SetModelView(&definition);
    if (ASceneSession* session = app_.GetSceneSession()) session->ApplyModelView(definition, view);
  }
  // Even view 2 goes straight to the session here, so the registry's current definition is left as
  // it was.
  void ApplyProjectModelView(VynProjectModelViewDefinition& definition, int32_t view) override {
    if (ASceneSession* session = app_.GetSceneSession()) session->ApplyProjectModelView(definition, view);
  }
  int32_t TakeViewState() override {
    ASceneSession* session = app_.GetSceneSession();
    return session ? session->TakeViewState() : 1;
  }

 private:
  VynStdApp& app_;
};

namespace {

// The cast is unchecked: the collect function passed in must deliver only objects of class T.
// Earlier contents of the list are replaced, not extended.
template <class T>
void CollectTyped(const VynFolder* root, void (*collect)(const VynFolder*, std::vector<VynObject*>&),
                  std::vector<T*>& list) {
  std::vector<VynObject*> found;
  collect(root, found);
  list.clear();
  for (VynObject* object : found) list.push_back(static_cast<T*>(object));
}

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
  // Comes after the built-ins and the extension so that their additions to the tree are covered
  // too; UnloadModel resets this same tree.
  KeepDefaultsOfTree(globalRoot_.get());
  // CloseScene uses this handler without a null check, so it has to exist before the first load or
  // unload.
  sceneHandler_ = std::make_unique<AExpressionHandler>(AMemberAttributes::ModelSceneVar, &UpdMainFolder(), nullptr);
}

VynFolder* VynStdApp::GetSettingsRoot() {
  if (!settingsRoot_) {
    // The core cannot name the colour class; the camera settings' background
    // is made through this library so that it is checked as every colour is.
    VynSettingsCamera::SetColourFactory([](VynFolder* owner, const char* name, AMemberAttributes attributes) {
      return static_cast<VynValue*>(NewRGBMember(
          {owner, name, attributes.GetInitialisation(), attributes.GetEvalMoment(), attributes.GetAppearance()}));
    });
    settingsRoot_ = std::make_unique<VynStdSettingsRoot>();
  }
  return settingsRoot_.get();
}

// The scene goes first, while the objects it points to still exist. The global root outlives the
// model and is therefore reset rather than rebuilt.
int32_t VynStdApp::UnloadModel(ALoadProgress* progress) {
  CloseScene();
  const int32_t result = VynScriptApp::UnloadModel(progress);
  ResetTree(globalRoot_.get());
  return result;
}

int32_t VynStdApp::LoadModel(ALoadProgress* progress, const std::string& mainFile, const std::string& loadArguments,
                             ALoadStep last) {
  // The load closes the previous model first: its scene goes before it.
  CloseScene();
  return VynScriptApp::LoadModel(progress, mainFile, loadArguments, last);
}

// The drawings check their members as the scene is collected: a model they
// refuse is not announced as loaded.
void VynStdApp::OnModelLoaded() { CollectScene(); }

// Without scene services the answer is null and nothing is stored, so a later call tries again.
// The entries for cameras and "Set View" appear together with the session.
ASceneSession* VynStdApp::GetSceneSession() {
  if (!session_) {
    ASceneGraphServices* services = GetSceneGraphServices();
    if (!services) return nullptr;
    session_ = services->CreateSession(*this);
    entries_ = std::make_unique<VynStdAppSceneEntries>(*this);
  }
  return session_.get();
}

// In any other load state nothing is collected and the lists stay as they are. The 3D objects must
// be listed before the drawing scale is computed from them, and the recorders before the session
// starts their runs.
void VynStdApp::CollectScene() {
  VynMainFolder& main = UpdMainFolder();
  if (main.GetLoadState() != kModelLoaded) return;
  sceneHandler_->AttachToOwner();
  sceneHandler_->Update();
  CollectTyped(&main, &CollectObjectsOfClassD, drawObjects_);
  CollectTyped(&main, &CollectObjectsOfClassC, cameras_);
  CollectTyped(&main, &CollectObjectsOfClass<VynCamRecorder>, recorders_);
  CollectTyped(&main, &CollectObjectsOfClassE, plugins_);
  drawScene_.SetRoot(&main);
  drawScene_.Collect();
  drawScene_.Update();
  CollectTyped(&main, &CollectObjectsOfClass<Vyn3DObject>, objects3D_);
  registry_.Rebuild(GetGlobalRoot(), &main);
  ComputeDrawingScale();
  if (ASceneSession* session = GetSceneSession()) session->StartRecorderRuns(recorders_);
}

void VynStdApp::ComputeDrawingScale() {
  // Objects without a size of their own answer the model-wide size: while
  // it is being found they have none to give.
  Vyn3DObject::SetModelDrawSize(0.0);
  // Sizes 0, 2.5 and 4 give a scale of 4. If no object answers more than 0, or there are none, the
  // scale is the neutral 1.0, so it never becomes zero or negative.
  double largest = 0.0;
  for (const Vyn3DObject* object : objects3D_) {
    const double size = object->GetDrawSize();
    if (size > largest) largest = size;
  }
  drawingScale_ = largest > 0.0 ? largest : kNeutralDrawSize;
  Vyn3DObject::SetModelDrawSize(drawingScale_);
  for (Vyn3DObject* object : objects3D_) object->ApplyDrawSize();
}

// Tests the stored session instead of calling GetSceneSession, so closing never creates one. The
// session object itself is kept for the next model. Repeated calls are expected: a load, an unload
// and the destructor all come through here.
void VynStdApp::CloseScene() {
  if (session_) session_->Close();
  drawScene_.PreUpdate();
  drawScene_.Clear();
  drawObjects_.clear();
  cameras_.clear();
  recorders_.clear();
  objects3D_.clear();
  plugins_.clear();
  registry_.Clear();
  sceneHandler_->Clear();
  Vyn3DObject::SetModelDrawSize(kNeutralDrawSize);
}

// Expressions are updated first, then drawings and camera poses, and the session steps last. It is
// stepped even with no viewer or with refresh suspended; the flag tells it which case holds.
void VynStdApp::UpdateScene() {
  sceneHandler_->Update();
  drawScene_.PostUpdate();
  for (VynCamera* camera : cameras_) camera->UpdateCameraPose();
  if (ASceneSession* session = GetSceneSession()) session->UpdateStep(sceneViewers_ > 0 && !refreshSuspended_);
}

// Writes one group whose children are the drawings collected at load; with no model the group is
// empty. The header has to be the file's first line for VRML readers.
bool VynStdApp::ExportVRML(const std::string& fileName) {
  std::ofstream out(fileName);
  if (!out) {
    AErrorInFile(fileName.c_str(), kCannotOpenScene, 0, true).Report();
    return false;
  }
  out << "#VRML V2.0 utf8\n"
      << "Group {\n"
      << "children [\n";
  for (VynDrawObject* drawing : drawObjects_) static_cast<ADrawObject*>(drawing)->WriteVRML(out);
  out << "] }\n";
  return static_cast<bool>(out);
}

// May create the session, unlike the two queries below, which answer false or null while there is
// none.
asg::ASGContainer* VynStdApp::GetModelViewGraph() {
  ASceneSession* session = GetSceneSession();
  return session ? session->GetModelViewGraph() : nullptr;
}

bool VynStdApp::IsModelViewGraphCreated() const { return session_ && session_->IsModelViewGraphCreated(); }

asg::ASGContainer* VynStdApp::GetContainer() const { return session_ ? session_->GetContainer() : nullptr; }

// Null leaves the current definition unchanged. Before the graph exists the definition is only
// recorded in the registry, not applied.
void VynStdApp::SetModelView(VynModelViewDefinition* definition) {
  if (!definition) return;
  if (session_ && session_->IsModelViewGraphCreated()) session_->ApplyModelView(*definition, 2);
  registry_.SetCurrent(definition, GetCompleteName(definition));
}

// An empty or unknown name still reaches the registry, with a null definition. False therefore
// does not mean the name was unknown: a definition found before the graph exists also gives false.
bool VynStdApp::SetCurrentModelViewByName(const std::string& name) {
  VynStandardModelViewDefinition* found =
      name.empty() ? nullptr : ModelViewRegistry::Find(name, GetGlobalRoot(), &UpdMainFolder());
  const bool apply = found && session_ && session_->IsModelViewGraphCreated();
  if (apply) session_->ApplyModelView(*found, 2);
  registry_.SetCurrent(found, name);
  return apply;
}

// Unloading happens in the body, while the roots and the scene handler are still alive. A user
// message raised on the way is logged here, since an exception leaving a destructor would end the
// process.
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
