#pragma once
/// Manipulator widgets: controllers that turn pointer motion, already
/// projected into the widget's local frame, into angles, rotations or
/// displacements and report each step to their observers. A widget is not a
/// scene node: its pickable parts and feedback shapes are children of its
/// owner node. asg::OSGCircleProjector projects a pointer ray onto a circle
/// for turns about one axis. Includes OpenSceneGraph: for .cpp files of the
/// scene library and its tests only.

#include <array>
#include <cstdint>
#include <memory>
#include <osg/Matrixd>
#include <osg/NodeVisitor>
#include <osg/Plane>
#include <osg/Quat>
#include <osg/Vec3d>
#include <osg/ref_ptr>
#include <osgManipulator/Projector>
#include <vector>

#include "VynStd/WidgetManipulator.h"

namespace osg {
class Camera;
}

/// Collects a node and every ancestor on the way up its first parents.
class FindNodePathToRootVisitor : public osg::NodeVisitor {
 public:
  explicit FindNodePathToRootVisitor(osg::NodePath& path)
      : osg::NodeVisitor(osg::NodeVisitor::TRAVERSE_PARENTS), path_(path) {}
  void apply(osg::Node& node) override {
    path_.push_back(&node);
    traverse(node);
  }

 private:
  osg::NodePath& path_;
};

namespace asg {

class ASGCompositeObject;
class ASGContainer;
class ASGObject;
class ASGPlane;

/// The common part of the rotate, translate and chart-cursor widgets: the
/// observers, the pickable parts, the drag state and the widget's offset
/// inside its owner node. Interaction state: 0 none, 1 begin, 2 end, 3 step.
class ASGWidget : public AWidgetManipulator {
 public:
  enum TState : int32_t { kNone = 0, kBegin = 1, kEnd = 2, kStep = 3 };

  /// owner: the node the parts and indicators hang under (may be null).
  ASGWidget(ASGContainer* container, ASGCompositeObject* owner);
  ~ASGWidget() override;
  ASGWidget(const ASGWidget&) = delete;
  ASGWidget& operator=(const ASGWidget&) = delete;

  // ---- Observers (not owned, notified in the order added) ----
  void AddObserver(ASGObserver* observer) { observers_.push_back(observer); }
  const std::vector<ASGObserver*>& GetObservers() const { return observers_; }
  void NotifyObservers();

  // ---- The widget interface ----
  virtual std::vector<ASGObject*> GetParts() const { return parts_; }
  /// False when the part is listed already.
  virtual bool AddPart(ASGObject* part);
  virtual ASGPlane* GetPlane() const { return plane_.get(); }
  /// The projector a drag on the part (or, with null, on the widget) uses;
  /// created is set when a new projector was made. Null here.
  virtual osgManipulator::Projector* SetupProjector(osg::Camera* view, ASGObject* part, bool& created);
  /// Takes ownership.
  virtual void SetPlane(ASGPlane* plane);
  /// The matrix from the owner node's frame to the world; identity without
  /// an owner node.
  virtual osg::Matrixd GetLocalToWorld();
  virtual osg::Matrixd GetWorldToLocal();
  /// A pointer move between two projected points; returns the point the
  /// viewer goes on from. Here: state 3 and the origin.
  virtual osg::Vec3d Drag(const osg::Vec3d& previous, const osg::Vec3d& current);
  virtual void BeginDrag(const osg::Vec3d& point);
  virtual void EndDrag(const osg::Vec3d& point);
  virtual ASGCompositeObject* GetOwnerNode() const { return owner_; }
  /// Ends a drag without telling the observers.
  virtual void Reset();
  virtual void SetReturnPrevious(bool on) { returnPrevious_ = on; }
  virtual bool GetReturnPrevious() const { return returnPrevious_; }
  virtual int32_t GetInteractionState() const { return state_; }
  virtual bool IsDragging() const { return dragging_; }
  virtual void SetActivePart(ASGObject* part) { activePart_ = part; }
  virtual ASGObject* GetActivePart() const { return activePart_; }
  void SetPosition(const std::array<double, 3>& position) override { position_ = position; }
  virtual std::array<double, 3> GetPosition() const { return position_; }
  /// Euler parameters (w, x, y, z).
  virtual void SetRotation(const std::array<double, 4>& rotation) { rotation_ = rotation; }
  virtual std::array<double, 4> GetRotation() const { return rotation_; }

  ASGContainer* GetContainer() const { return container_; }
  osgManipulator::Projector* GetProjector() const { return projector_.get(); }

  // ---- What the script widgets read (neutral here) ----
  TKind GetKind() const override { return static_cast<TKind>(0); }
  int32_t GetEventKind() const override { return state_; }
  std::array<double, 4> GetDragRotation() const override { return {1.0, 0.0, 0.0, 0.0}; }
  int32_t GetDragAxis() const override { return 0; }
  double GetDragAngle() const override { return 0.0; }
  std::array<double, 3> GetTranslationDelta() const override { return {0.0, 0.0, 0.0}; }
  void SetOrientation(const std::array<double, 4>& euler) override { SetRotation(euler); }
  void SetAngles(const std::array<double, 3>&) override {}
  void ConsumeRotation(const std::array<double, 4>&) override {}
  void ConsumeAxisAngle(int32_t, double) override {}
  void ConsumeTranslation(const std::array<double, 3>&, bool) override {}

 protected:
  void SetState(int32_t state) { state_ = state; }
  void SetDragging(bool on) { dragging_ = on; }
  void SetProjector(osgManipulator::Projector* projector) { projector_ = projector; }
  /// The scene-changed and widget-moved flags of the container.
  void MarkMoved();
  /// The path from below the topmost node down to the owner's group.
  osg::NodePath OwnerPath() const;
  /// Adds a part or indicator under the owner node; without an owner node
  /// the widget keeps it, so that it is deleted with the widget.
  void Hang(ASGObject* node);
  /// A new indicator hung and built, hidden in every view.
  template <class Indicator>
  Indicator* NewIndicator(double largest, double smallest);

 private:
  std::vector<ASGObserver*> observers_;
  std::vector<ASGObject*> parts_;
  std::vector<std::unique_ptr<ASGObject>> unowned_;
  ASGObject* activePart_ = nullptr;
  ASGCompositeObject* owner_;
  std::unique_ptr<ASGPlane> plane_;
  ASGContainer* container_;
  osg::ref_ptr<osgManipulator::Projector> projector_;
  bool dragging_ = false;
  bool returnPrevious_ = false;
  int32_t state_ = kNone;
  std::array<double, 3> position_{0.0, 0.0, 0.0};
  std::array<double, 4> rotation_{1.0, 0.0, 0.0, 0.0};
};

/// Projects a pointer ray onto a circle: the ray meets the circle's plane
/// (or, seen edge on, the plane through the centre facing the eye) and the
/// hit is pushed out to the radius. Points are relative to the centre.
class OSGCircleProjector : public osgManipulator::Projector {
 public:
  /// orientation turns (0, 0, 1) onto the circle's axis.
  OSGCircleProjector(const osg::Vec3d& centre, const osg::Quat& orientation, double radius);
  bool project(const osgManipulator::PointerInfo& pi, osg::Vec3d& projectedPoint) const override;
  void SetCircle(const osg::Vec3d& centre, const osg::Quat& orientation, double radius);
  /// The turn from direction p1 to direction p2; identity unless both lie
  /// on the circle.
  osg::Quat GetRotation(const osg::Vec3d& p1, const osg::Vec3d& p2, bool p1OnCircle, bool p2OnCircle) const;

  const osg::Plane& GetPlane() const { return plane_; }
  const osg::Vec3d& GetCentre() const { return centre_; }
  const osg::Vec3d& GetNormal() const { return normal_; }
  double GetRadius() const { return radius_; }

 protected:
  ~OSGCircleProjector() override = default;

 private:
  osg::Plane plane_;
  osg::Vec3d centre_;
  osg::Quat orientation_;
  osg::Vec3d normal_;
  double radius_ = 1.0;
};

}  // namespace asg
