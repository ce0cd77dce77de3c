#pragma once
/// The standard script application: the script application with the
/// standard global root "Global" and the built-in definitions of this
/// program's version, and what it does with the scene of a loaded model:
/// after a load it collects the drawings, cameras, recorders and 3-D
/// objects, the model's drawing scale and its model-view definitions; each
/// step of an operation with scene update it evaluates the scene values,
/// moves the cameras and lets the scene (reached through
/// SceneGraphServices.h) refresh and record; on request it writes the VRML
/// scene file and applies model views.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/VynScriptApp.h"
#include "VynStd/DrawScene.h"
#include "VynStd/ModelViewRegistry.h"

namespace asg {
class ASGContainer;
}
class ASceneSession;
class AExpressionHandler;
class Vyn3DObject;
class VynCamRecorder;
class VynCamera;
class VynDrawObject;
class VynModelViewDefinition;
class VynStdAppSceneEntries;

class VynStdApp : public VynScriptApp {
 public:
  /// Makes the global root; tests give a root of their own.
  using GlobalRootFactory = std::function<std::unique_ptr<VynFolder>()>;

  /// The global root comes from factory, else from the default factory,
  /// else it is the standard global root. Then the built-in functions and
  /// constants are created in it.
  explicit VynStdApp(GlobalRootFactory factory = nullptr);
  /// Closes the model before the global root its objects refer to goes.
  ~VynStdApp() override;

  VynFolder* GetGlobalRoot() override { return globalRoot_.get(); }
  /// The installed settings root, else a standard one made on first use.
  VynFolder* GetSettingsRoot() override;
  /// Lets go of the previous model's scene, loads, and collects what the
  /// scene services work on (see the class comment) as the load's last act,
  /// before it is announced. Load errors are thrown.
  int32_t LoadModel(ALoadProgress* progress, const std::string& mainFile, const std::string& loadArguments,
                    ALoadStep last = ALoadStep::Loaded) override;
  void OnModelLoaded() override;
  /// Lets go of the scene, closes the model, then returns the global root's
  /// System settings to their start-up values, so one model's settings
  /// never leak into the next.
  int32_t UnloadModel(ALoadProgress* progress) override;
  /// The built-in definitions with this program's version record.
  void BuildSystemDefinitions(std::string& text, const std::string& mainFile) override;

  // ---- Scene ----

  /// The end of a step of an operation whose scene update is on: the scene
  /// values, the cameras, then the scene's refresh and recorders.
  void UpdateScene();
  /// Writes the VRML 2.0 scene file with every drawing's nodes; false, after
  /// a printed file error, when the file cannot be opened (nothing written).
  bool ExportVRML(const std::string& fileName);
  /// The scene container, the loaded model's graph built on first call;
  /// null without scene services or when the graph could not be built.
  asg::ASGContainer* GetModelViewGraph();
  bool IsModelViewGraphCreated() const;
  /// The container without making one.
  asg::ASGContainer* GetContainer() const;
  void AddSceneViewer() { ++sceneViewers_; }
  void RemoveSceneViewer() { --sceneViewers_; }
  int32_t GetSceneViewerCount() const { return sceneViewers_; }
  /// While set, viewers do not ask for the nodes to be refreshed.
  void SetRefreshSuspended(bool on) { refreshSuspended_ = on; }
  ADrawScene& GetDrawScene() { return drawScene_; }
  /// Applies the definition to the main view once the graph exists and
  /// makes it the current one (kept by name across loads). Null: nothing.
  void SetModelView(VynModelViewDefinition* definition);
  /// Finds the definition by name (ModelViewRegistry::Find), applies it to
  /// the main view when the graph exists and makes it the current one; true
  /// when one was applied.
  bool SetCurrentModelViewByName(const std::string& name);
  /// Empties the registry and forgets the current name.
  void ResetModelView() { registry_.Reset(); }
  ModelViewRegistry& GetModelViewRegistry() { return registry_; }
  /// The largest drawing size among the model's 3-D objects, 1 when none
  /// is positive; 0 before the first load.
  double GetDrawingScale() const { return drawingScale_; }
  const std::vector<VynDrawObject*>& GetDrawObjects() const { return drawObjects_; }
  const std::vector<VynCamera*>& GetCameras() const { return cameras_; }
  const std::vector<VynCamRecorder*>& GetCamRecorders() const { return recorders_; }
  const std::vector<Vyn3DObject*>& Get3DObjects() const { return objects3D_; }
  const std::vector<VynObject*>& GetPlugins() const { return plugins_; }
  /// The scene of this application; null without scene services.
  ASceneSession* GetSceneSession();

  /// Replaces the factory later applications are made with; null restores
  /// the default.
  static void SetDefaultGlobalRootFactory(GlobalRootFactory factory);
  /// What a library above this one adds to each new global root after the
  /// built-ins (its global objects and constants); null for nothing.
  using GlobalRootExtension = void (*)(VynFolder* global);
  static void SetGlobalRootExtension(GlobalRootExtension extension);

 protected:
  /// Gives the application its settings root (an application with settings
  /// of its own installs it while it is constructed).
  void InstallSettingsRoot(std::unique_ptr<VynFolder> root) { settingsRoot_ = std::move(root); }

 private:
  /// The scene's part of closing a model (before the model goes).
  void CloseScene();
  /// The scene's part of a load (after the model is evaluated).
  void CollectScene();
  void ComputeDrawingScale();

  std::unique_ptr<VynFolder> globalRoot_;
  std::unique_ptr<VynFolder> settingsRoot_;
  /// Evaluates the model's ModelSceneVar values each step.
  std::unique_ptr<AExpressionHandler> sceneHandler_;
  std::vector<VynDrawObject*> drawObjects_;
  std::vector<VynCamera*> cameras_;
  std::vector<VynCamRecorder*> recorders_;
  std::vector<Vyn3DObject*> objects3D_;
  std::vector<VynObject*> plugins_;
  double drawingScale_ = 0.0;
  ADrawScene drawScene_;
  ModelViewRegistry registry_;
  int32_t sceneViewers_ = 0;
  bool refreshSuspended_ = false;
  std::unique_ptr<ASceneSession> session_;
  /// Cameras and "Set View" reach the scene through these; made with the
  /// session.
  std::unique_ptr<VynStdAppSceneEntries> entries_;
};
