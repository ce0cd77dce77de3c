#pragma once
/// Navigation aids of the overlay: the pivot point the view turns about and
/// the trackball that shows the turn. The container makes one of each and
/// keeps them hidden.

#include <array>

#include "scene/ASGCompositeObject.h"
#include "scene/ASGPrimitive.h"

namespace asg {

class ASGPrimitiveSphere;

/// A small grey sphere at the composite's position and scale.
class ASGPivotPoint : public ASGCompositeObject {
 public:
  ASGPivotPoint(ASGContainer* container, ASGCompositeObject* parent, bool creationFlag, bool groupFlag);
  /// Makes the sphere, shows it as the container's current view and asks
  /// the container for a full update; true.
  bool LazyBuild() override;
  /// Places the node, then updates the sphere.
  void Update(bool forced, bool flag2, bool flag3) override;
  bool CreatePrimitives();
  ASGPrimitiveSphere* GetSphere() const { return sphere_; }

 private:
  ASGPrimitiveSphere* sphere_ = nullptr;
};

/// A wire sphere of rings around the pivot.
class ASGTrackball : public ASGPrimitive {
 public:
  ASGTrackball(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  /// Places the rings on every call: the pivot may move without a forced
  /// update.
  void Update(bool forced, bool flag2, bool flag3) override;
  /// The rings keep the colour they were built with.
  void SetRingColor(const double[3]) {}

 private:
  double radius_ = 1.0;
  std::array<double, 3> scale_{1, 1, 1};
};

}  // namespace asg
