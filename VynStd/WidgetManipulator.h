#pragma once
/// What the drag widgets see of the scene's manipulators, free of
/// scene-graph types: the scene graph's rotate and translate manipulators
/// implement AWidgetManipulator and notify the widget through its observer
/// part; AWidgetNodeSetup is what a widget hands its node when the scene is
/// built.

#include <array>
#include <cstdint>

class VynObject;

namespace asg {

/// Something observers are notified about.
class ASGSubject {
 public:
  virtual ~ASGSubject() = default;
};

/// Notified by the subjects it is registered with.
class ASGObserver {
 public:
  virtual ~ASGObserver() = default;
  virtual void Notify(ASGSubject* /*subject*/) {}
};

/// A drag handle of a model view.
class AWidgetManipulator : public ASGSubject {
 public:
  enum TKind : int32_t { kRotate = 1, kTranslate = 2 };
  enum TEvent : int32_t { kPressed = 1, kReleased = 2, kDragged = 3 };

  virtual TKind GetKind() const = 0;
  /// The event being notified (TEvent, or another number for other events).
  virtual int32_t GetEventKind() const = 0;
  /// The rotation dragged since the last consumed one, Euler parameters,
  /// scalar first.
  virtual std::array<double, 4> GetDragRotation() const = 0;
  /// The axis dragged about, 1 to 3; 0 for none.
  virtual int32_t GetDragAxis() const = 0;
  /// The angle dragged about that axis, radians.
  virtual double GetDragAngle() const = 0;
  /// The displacement dragged since the last consumed one.
  virtual std::array<double, 3> GetTranslationDelta() const = 0;

  /// Euler parameters, scalar first.
  virtual void SetOrientation(const std::array<double, 4>& euler) = 0;
  virtual void SetAngles(const std::array<double, 3>& angles) = 0;
  virtual void SetPosition(const std::array<double, 3>& position) = 0;

  // A drag written back into the model is handed back, so the handle does
  // not apply it a second time.
  virtual void ConsumeRotation(const std::array<double, 4>& euler) = 0;
  virtual void ConsumeAxisAngle(int32_t axis, double angle) = 0;
  virtual void ConsumeTranslation(const std::array<double, 3>& delta, bool dragging) = 0;
};

/// How a widget's node and manipulator start.
struct AWidgetNodeSetup {
  /// Rotation rings (asg::ASGDrawWidgetRot) or translation arrows.
  bool rotation = true;
  double maxDrawSize = 1.0;
  double minDrawSize = 0.0;
  /// Entry i is i when axis i is enabled, else -1.
  std::array<int32_t, 3> enabledAxes{0, 1, 2};
  /// Rotations about up to three independent axes rather than one matrix.
  bool independentAxes = false;
  /// 0 x, 1 y, 2 z, 3 none.
  std::array<int32_t, 3> axisCodes{3, 3, 3};
  bool hasOrientation = false;
  std::array<double, 4> orientation{1.0, 0.0, 0.0, 0.0};
  bool hasAngles = false;
  std::array<double, 3> angles{0.0, 0.0, 0.0};
  bool hasPosition = false;
  std::array<double, 3> position{0.0, 0.0, 0.0};
  /// The node's offset object: the VynVec3 of RelPos for rotations, the
  /// VynMat33 of RelRotMat for translations; setOffset false leaves it.
  bool setOffset = false;
  VynObject* offset = nullptr;
  /// Translations only: the VynVec3 of RelPos.
  bool setPositionOffset = false;
  VynObject* positionOffset = nullptr;
  /// Hidden in view 1 (Visible Off).
  bool hidden = false;
};

}  // namespace asg
