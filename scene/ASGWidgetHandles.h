#pragma once
/// The shapes widgets are drawn and grabbed with: the angle corner and the
/// wire box of a handle, the arc with an arrow head of a ring handle, the
/// ring itself (with an invisible band the pointer hits) and the wedge of a
/// swept angle.

#include <array>
#include <cstdint>

#include "scene/ASGCompositeObject.h"
#include "scene/ASGPrimitive.h"

namespace osg {
class Geometry;
}

namespace asg {

class ASGPLine3D;
class ASGPrimitiveCone;

/// The corner of a plane handle: two sides meeting at (0.8, 0.8, 0) with
/// the filled triangle across them.
class ASGPrimitiveAngleHandle : public ASGPrimitive {
 public:
  ASGPrimitiveAngleHandle(ASGContainer* container, ASGCompositeObject* parent, const double colour[3], bool groupFlag);
  ~ASGPrimitiveAngleHandle() override;
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  /// Places the corner on a full update.
  void Update(bool full, bool flag2, bool flag3) override;
};

/// A wire cube of unit edge; an invisible solid box makes it pickable.
class ASGPrimitiveBoxHandle : public ASGPrimitive {
 public:
  ASGPrimitiveBoxHandle(ASGContainer* container, ASGCompositeObject* parent, const double colour[3], bool groupFlag);
  ~ASGPrimitiveBoxHandle() override;
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  /// Places the box when full or dirty.
  void Update(bool full, bool flag2, bool flag3) override;
  /// The eight corners under the transform.
  void ComputeBound() override;
  void SetScale(double x, double y, double z) { scale_ = {x, y, z}; }
  const std::array<double, 3>& GetScale() const { return scale_; }

 private:
  std::array<double, 3> scale_{1, 1, 1};
};

/// An arc of the unit circle in the local xy plane from angle 0 to a signed
/// angle (radians), a tube ending in a cone, optionally with a box handle
/// beyond the cone.
class ASGCircleArcHandle : public ASGCompositeObject {
 public:
  ASGCircleArcHandle(ASGContainer* container, ASGCompositeObject* parent, double thickness, double angle,
                     const double colour[3], bool box, bool creationFlag, bool groupFlag);
  ~ASGCircleArcHandle() override;
  /// Rebuilds the arc after SetAngle; places the node when full.
  void Update(bool full, bool flag2, bool flag3) override;
  bool LazyBuild() override;
  virtual void CreatePrimitives(bool visible);
  virtual void RebuildArc();
  virtual void SetAngle(double angle);

  double GetAngle() const { return angle_; }
  ASGPLine3D* GetArc() const { return arc_; }
  ASGPrimitiveCone* GetCone() const { return cone_; }
  ASGPrimitiveBoxHandle* GetBoxHandle() const { return boxHandle_; }

 private:
  ASGPrimitiveBoxHandle* boxHandle_ = nullptr;
  ASGPLine3D* arc_ = nullptr;
  ASGPrimitiveCone* cone_ = nullptr;
  double angle_;
  double thickness_;
  bool box_;
  std::array<double, 3> colour_;
  bool angleChanged_ = false;
};

/// A unit ring in the local xy plane, drawn as a line loop; the pointer
/// hits a band of height 0.1 around it that is never drawn.
class ASGPrimitiveCircle : public ASGPrimitive {
 public:
  ASGPrimitiveCircle(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);
  ~ASGPrimitiveCircle() override;
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  /// Places the ring on a full update.
  void Update(bool full, bool flag2, bool flag3) override;
  /// One sphere: the transformed origin with the scale as radius.
  void ComputeBound() override;
  void SetScale(double scale) { scale_ = scale; }
  double GetScale() const { return scale_; }
  osg::Geometry* GetPickBand() const { return band_; }

 private:
  osg::Geometry* band_ = nullptr;
  double scale_ = 1.0;
};

/// The wedge of a swept angle: the two radii as lines and a fan filled to
/// 0.8 of the radius.
class ASGPrimitivePieSlice : public ASGPrimitive {
 public:
  ASGPrimitivePieSlice(ASGContainer* container, ASGCompositeObject* parent, const double colour[3], bool groupFlag);
  ~ASGPrimitivePieSlice() override;
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  /// Rebuilds the geometry when full or changed.
  void Update(bool full, bool flag2, bool flag3) override;
  /// Radians.
  virtual void SetAngle(double angle);
  virtual void SetScale(double scale);
  double GetAngle() const { return angle_; }
  double GetScale() const { return scale_; }
  bool IsChanged() const { return changed_; }

 private:
  double angle_ = 0.0;
  double scale_ = 1.0;
  bool changed_ = false;
};

/// The number of straight segments an arc of the angle is drawn with: one
/// per started 0.05 radians, at least one.
int32_t ArcSegments(double angle);

namespace detail {
/// The container's current view; 1 without a container.
uint32_t ShownView(const ASGContainer* container);
/// What a widget node does once its children are made: show the current
/// view, ask for a full update and attach the new children.
void FinishLazyBuild(ASGCompositeObject& node);
/// Adds the child and shows it in every view with the visibility.
template <class Child>
Child* Adopt(ASGCompositeObject& node, Child* child, bool visible) {
  node.AddChild(child);
  child->SetVisible(visible, 1, 0);
  return child;
}
}  // namespace detail

}  // namespace asg
