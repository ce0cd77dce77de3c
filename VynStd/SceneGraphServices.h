#pragma once
/// What the standard library asks of the scene graph. The scene graph sits
/// above this library, so it is reached only through this interface, which
/// the scene library installs at start-up.

namespace asg {
class ASGContainer;
}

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
};

/// The installed services; null until the scene library installs them.
ASceneGraphServices* GetSceneGraphServices();
/// Installs the services (null removes them); the caller keeps them alive.
void SetSceneGraphServices(ASceneGraphServices* services);
