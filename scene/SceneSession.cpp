/*
 * Builds the scene graph of the loaded model when it is first needed, refreshes it at each step
 * and lets the triggered camera recorders save their pictures. The session is in one of three
 * states: no container, a container without a graph, or a container with one; graphCreated_ tells
 * the last two apart. GetModelViewGraph moves it forward, Close takes it back to the middle state,
 * and a failed build takes it back to the first. UpdateStep holds the container's update lock
 * while it refreshes and records, so whatever may delete the container has to happen with care for
 * that lock.
 */
#include "scene/SceneSession.h"

#include <cstdio>

#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SceneView.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynMainFolder.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/CamRecorder.h"
#include "VynStd/Camera.h"
#include "VynStd/DrawScene.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/ModelViewDefinition.h"
#include "VynStd/ModelViewRegistry.h"
#include "VynStd/ObjectLayer.h"
#include "VynStd/Project.h"
#include "VynStd/VynStdApp.h"
#include "base/ErrorHook.h"
#include "base/LogStream.h"
#include "scene/ASGContainer.h"
#include "scene/CamRecorderRun.h"

namespace asg {

namespace {

// The script application's state once a model is loaded.
constexpr int32_t kModelLoaded = 3;

constexpr const char* kGraphFailure = "Model view graph could not be created.";

// Writes a message to its own log stream, as a message already reported,
// followed by the context line.
void LogMessage(const AUsrIO::AStdUsrMsg& message, const char* context) {
  {
    // The block destroys the log stream before the context line goes to the same channel, so the
    // two writers never overlap.
    LogStream log(message.GetChannel());
    message.WriteHeader(log, AUsrIO::GetMessageOutputMode(), 0);
  }
  FormatAndPrint(message.GetChannel(), "  %s\n", context);
  std::fflush(stdout);
}

// Sets the dimensions before writing element 0, so the counter's earlier shape does not matter.
void SetCounter(VynIntVar* counter, int32_t value) {
  const int32_t scalar[] = {-2};
  counter->GetData()->SetDimensions(scalar);
  counter->GetData()->SetInt(value, 0);
}

// The first project that has a start view wins; projects without one are passed over, and null
// means that none has one. The static_cast relies on the collection having been restricted to
// VynProject objects.
VynProjectModelViewDefinition* ProjectStartView(VynFolder& main) {
  std::vector<VynObject*> projects;
  CollectObjectsOfRecord(&main, VynProject::RuntimeClass(), projects);
  for (VynObject* project : projects)
    if (VynProjectModelViewDefinition* view = static_cast<VynProject*>(project)->GetStartView()) return view;
  return nullptr;
}

}  // namespace

// The directory part is cut off first, so its dots do not count: "run.1/shot" gives "shot", while
// "run.1/shot.a.png" gives "png". A name ending in a dot gives an empty string.
std::string ImageExtensionOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name;
  // A name that only starts with a dot (".png") has no extension.
  return dot == 0 ? std::string() : name.substr(dot + 1);
}

// Keeps a reference, so the application must outlive the session; the destructor still uses its
// draw scene.
SceneSession::SceneSession(VynStdApp& app) : app_(app) {}

// Destroying the members alone would also drop the runs before the container, but would leave the
// draw scene pointing at a deleted container.
SceneSession::~SceneSession() {
  runs_.clear();
  DropContainer();
}

void SceneSession::DropContainer() {
  // The draw scene lets go of its raw pointer before the container is deleted.
  app_.GetDrawScene().SetContainer(nullptr);
  container_.reset();
  graphCreated_ = false;
}

void SceneSession::StartRecorderRuns(const std::vector<VynCamRecorder*>& recorders) {
  // A second call replaces the earlier runs instead of adding to them.
  runs_.clear();
  for (VynCamRecorder* recorder : recorders) {
    RecorderImageFormat format;
    format.width = fnparam::IntOf(recorder->GetPxWidth(), 1);
    format.height = fnparam::IntOf(recorder->GetPxHeight(), 1);
    format.samples = fnparam::IntOf(recorder->GetAntiAlias(), 0);
    format.alpha = false;
    runs_.push_back(std::make_unique<CamRecorderRun>(recorder, format));
  }
}

void SceneSession::Close() {
  // Renderers hold the graph's root node: they go before the graph.
  runs_.clear();
  if (container_) container_->ReleaseGraph();
  // The container itself stays, still known to the draw scene, and lastModelName_ is kept so that
  // a reload of the same file can be recognised.
  graphCreated_ = false;
}

ASGContainer* SceneSession::GetModelViewGraph() {
  if (!container_) {
    container_ = std::make_unique<ASGContainer>();
    app_.GetDrawScene().SetContainer(container_.get());
  }
  VynMainFolder& main = app_.UpdMainFolder();
  // The container returned here may have no graph yet, when the model is not loaded. Null is
  // returned only after a failed build, so callers that need the graph itself must check
  // graphCreated_ too.
  if (container_->IsGraphBuilt() || main.GetLoadState() != kModelLoaded) return container_.get();
  // Nodes are made showing view 1 and switched to the main view once all
  // of them exist.
  container_->SetCurrentView(1);
  try {
    // The guard lives inside the try block, so unwinding releases the lock before a handler calls
    // DropContainer, which destroys the container that owns it.
    LockGuard guard(container_->GetUpdateLock());
    container_->BuildGraph();
  } catch (const AUsrIO::AStdUsrMsg& message) {
    LogMessage(message, kGraphFailure);
    DropContainer();
    return nullptr;
  } catch (...) {
    ASystemMessages::AError_UnknownError failure(CurrentExceptionText(), "Model View Graph Creation", kGraphFailure);
    LogMessage(failure, kGraphFailure);
    DropContainer();
    return nullptr;
  }
  // Set before the definitions are applied, because ApplyModelView and ApplyProjectModelView
  // ignore calls while it is false.
  graphCreated_ = true;
  container_->SetCurrentView(2);
  if (VynProjectModelViewDefinition* start = ProjectStartView(main)) container_->ApplyProjectModelView(start, 2);
  // A definition chosen before a reload is looked up again in this model.
  app_.SetCurrentModelViewByName(app_.GetModelViewRegistry().GetCurrentName());
  const std::string modelName = main.GetMainFileName() ? main.GetMainFileName() : "";
  // Loading a.x, a.x again and then b.x starts a new display state history for the first and third
  // build and keeps it for the second. The states are captured after the start view has been
  // applied, so they include its changes.
  if (modelName != lastModelName_) {
    container_->ResetDisplayStateHistory();
    container_->RememberDisplayStates();
    container_->PushDisplayState();
    container_->SetSameModel(false);
  } else {
    container_->SetSameModel(true);
  }
  lastModelName_ = modelName;
  return container_.get();
}

// A call made before the graph exists is dropped, not kept for later.
void SceneSession::ApplyModelView(VynModelViewDefinition& definition, int32_t view) {
  if (graphCreated_ && container_) container_->ApplyModelViewDefinition(&definition, static_cast<uint32_t>(view));
}

void SceneSession::ApplyProjectModelView(VynProjectModelViewDefinition& definition, int32_t view) {
  if (graphCreated_ && container_) container_->ApplyProjectModelView(&definition, static_cast<uint32_t>(view));
}

int32_t SceneSession::TakeViewState() {
  ASGContainer* container = GetModelViewGraph();
  // Without a graph container the answer is 1, the index that stands for all views. Otherwise a
  // counter at 3 returns 3 and is left at 4.
  if (!container) return 1;
  const int32_t view = container->GetViewCounter();
  container->SetViewCounter(view + 1);
  return view;
}

void SceneSession::UpdateStep(bool viewersWantRefresh) {
  bool triggered = false;
  for (const auto& run : runs_) triggered = triggered || run->GetRecorder()->GetTrig()->IsOn();
  // A recorder's first picture shows the refreshed scene too: its graph is
  // made before the refresh rather than by the renderer afterwards. After a
  // reload the container is kept without a graph, so the test is on the
  // graph, not on the container.
  if (triggered && !graphCreated_) GetModelViewGraph();
  if (!container_) {
    // Recorders are served even without a container, so a reset trigger still clears its counter.
    RecordStep();
    return;
  }
  // Taken only after the graph request above, which locks the same lock itself and may delete the
  // container.
  LockGuard guard(container_->GetUpdateLock());
  if (viewersWantRefresh || triggered) {
    container_->SetFullUpdate(true);
    container_->SetUpdateMode2(true);
    container_->SetUpdateMode3(true);
    container_->UpdateRoot(container_->IsFullUpdate(), container_->GetUpdateMode2(), container_->GetUpdateMode3());
    if (container_->IsSceneChanged()) container_->SetSceneChanged(false);
    container_->SetFullUpdate(false);
    container_->SetUpdateMode2(false);
    container_->SetUpdateMode3(false);
  }
  RecordStep();
  // Record switches to the view of its camera, so the main view is put back. The container is
  // tested again because a graph request made while recording can drop it.
  if (container_) container_->SetCurrentView(2);
}

void SceneSession::RecordStep() {
  for (const auto& run : runs_) Record(*run);
}

void SceneSession::Record(CamRecorderRun& run) {
  VynCamRecorder* recorder = run.GetRecorder();
  // Handled before the trigger test, so a reset works without a picture. With both triggers on, a
  // counter at 7 goes to 0 here and to 1 at the end.
  if (recorder->GetResetTrig()->IsOn()) SetCounter(recorder->GetCounter(), 0);
  if (!recorder->GetTrig()->IsOn()) return;
  ASGContainer* container = graphCreated_ ? container_.get() : GetModelViewGraph();
  // Without a renderer there is neither a picture nor a count.
  if (!run.EnsureRenderer(container)) return;
  ASG::ASGView view;
  auto* camera = dynamic_cast<VynCamera*>(recorder->GetOwner());
  if (camera) camera->WriteView(view);
  VynFileVar* file = recorder->GetFileName();
  const std::string fileName = file->GetData()->GetFileName(0).CStr();
  const std::string extension = ImageExtensionOf(fileName);
  // A recorder whose owner is not a camera uses the main view, 2, and a default-constructed
  // ASGView.
  if (container) container->SetCurrentView(static_cast<uint32_t>(camera ? camera->GetViewIndex() : 2));
  const bool nodeWritten = recorder->IsNodeFile() && container && container->WriteModelNodeFile(fileName, extension);
  // The image is rendered only when no node file was written, which includes a node file that was
  // asked for but not written. An empty text means success.
  const std::string failure = nodeWritten ? std::string() : run.RenderImage(container, view, fileName, extension);
  if (!failure.empty()) AErrorInFile(file, failure.c_str(), 0, 4).Report();
  SetCounter(recorder->GetCounter(), fnparam::IntOf(recorder->GetCounter(), 0) + 1);
}

}  // namespace asg
