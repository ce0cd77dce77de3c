#pragma once
/// What the standard library asks of the scene graph. The scene graph sits
/// above this library, so it is reached only through this interface, which
/// the scene library installs at start-up.

#include <cstdint>
#include <memory>
#include <vector>

namespace asg {
class ASGContainer;
}

class VynCamRecorder;
class VynModelViewDefinition;
class VynProjectModelViewDefinition;
class VynStdApp;

/// One application's scene: the container with the graph of the loaded
/// model and the runs of the model's camera recorders.
class ASceneSession {
 public:
  virtual ~ASceneSession() = default;
  /// After a load: one run per recorder, with its pixel size and
  /// multisampling; no renderer yet.
  virtual void StartRecorderRuns(const std::vector<VynCamRecorder*>& recorders) = 0;
  /// Before the model is closed: the runs with their renderers, then the
  /// graph. The container and its display-state history stay.
  virtual void Close() = 0;
  /// The end of a step, after the scene values and cameras are up to date:
  /// refreshes the nodes when viewers want it or a recorder triggers, then
  /// lets each recorder reset and count and take its picture.
  virtual void UpdateStep(bool viewersWantRefresh) = 0;
  /// The container, made on first call, with the graph of the loaded model
  /// built on the first call after the load; null when building failed
  /// (reported; the next call tries again).
  virtual asg::ASGContainer* GetModelViewGraph() = 0;
  virtual bool IsModelViewGraphCreated() const = 0;
  /// The container without making one.
  virtual asg::ASGContainer* GetContainer() const = 0;
  /// Apply a definition to a view once the graph exists; nothing before.
  virtual void ApplyModelView(VynModelViewDefinition& definition, int32_t view) = 0;
  virtual void ApplyProjectModelView(VynProjectModelViewDefinition& definition, int32_t view) = 0;
  /// The container's next free view index (graph built first).
  virtual int32_t TakeViewState() = 0;
};

class ASceneGraphServices {
 public:
  virtual ~ASceneGraphServices() = default;
  /// A new empty scene container (no graph yet); the caller deletes it with
  /// DeleteContainer.
  virtual asg::ASGContainer* CreateContainer() = 0;
  virtual void DeleteContainer(asg::ASGContainer* container) = 0;
  /// The box of the model node's bounding spheres of visible geometry, the
  /// maximum corner in max and the minimum in min; false when the container
  /// has no built graph.
  virtual bool GetModelNodeBox(asg::ASGContainer* container, double max[3], double min[3]) = 0;
  /// The scene of an application; it lives as long as the application.
  virtual std::unique_ptr<ASceneSession> CreateSession(VynStdApp& app) = 0;
};

/// The installed services; null until the scene library installs them.
ASceneGraphServices* GetSceneGraphServices();
/// Installs the services (null removes them); the caller keeps them alive.
void SetSceneGraphServices(ASceneGraphServices* services);
