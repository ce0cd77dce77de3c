#pragma once
/// The nodes a widget hangs under its owner node. Illustrators are the
/// pickable parts (rings of a rotate widget; arrows, plane corners and the
/// free handle of a translate widget), each with the projector a drag on it
/// uses. Indicators show a drag while it lasts, in the main view only.
/// Both keep a constant apparent size: their scale follows the distance
/// from the eye, clamped by the widget's largest and smallest size.

#include <array>
#include <cstdint>

#include "scene/ASGCompositeObject.h"

namespace osg {
class Camera;
}
namespace osgManipulator {
class Projector;
}

namespace asg {

class ASGCircleArcHandle;
class ASGPLine2D;
class ASGPrimitiveAngleHandle;
class ASGPrimitiveBoundingBox;
class ASGPrimitiveBoxHandle;
class ASGPrimitiveCircle;
class ASGPrimitiveCone;
class ASGPrimitiveCylinder;
class ASGPrimitivePieSlice;
class ASGRefFrame;
class ASGVector;
class ASGWidget;

/// The size rule: 0.2 times the eye's distance (from the widget's model
/// object in perspective, else from the view centre) times the view's size
/// factor, clamped to [smallest, largest]. Unchanged (the given size) while
/// the widget drags, without an owner node or without a link on it.
double WidgetPartSize(const ASGWidget* widget, double size, double largest, double smallest);

class ASGIllustrator : public ASGCompositeObject {
 public:
  ASGIllustrator(ASGContainer* container, ASGWidget* widget, double largest, double smallest,
                 ASGCompositeObject* parent);
  ~ASGIllustrator() override;
  /// Mode 1 for the current view also records the node's own visibility.
  void SetVisible(bool visible, uint32_t view, uint32_t mode) override;
  ASGObject* GetIllustrator() override { return this; }
  /// The projector a drag on this part uses; null here.
  virtual osgManipulator::Projector* GetProjector(osg::Camera* view, bool& created);
  virtual ASGWidget* GetWidget() const { return widget_; }
  virtual void SetWidget(ASGWidget* widget) { widget_ = widget; }
  virtual void CreatePrimitives(bool) {}

  double GetSize() const { return size_; }

 protected:
  /// Runs the size rule; true when it may run now (else the size stays).
  void ApplySizeRule() { size_ = WidgetPartSize(widget_, size_, largest_, smallest_); }

 private:
  ASGWidget* widget_;
  double size_ = 0.1;
  double largest_;
  double smallest_;
};

/// Kinds 0, 1, 2: rings about x, y, z with an arc handle; 3 and 4: a box
/// around the whole widget node.
class ASGRotateIllustrator : public ASGIllustrator {
 public:
  ASGRotateIllustrator(ASGContainer* container, ASGWidget* widget, double largest, double smallest, int32_t kind,
                       ASGCompositeObject* parent);
  ~ASGRotateIllustrator() override;
  void Update(bool full, bool flag2, bool flag3) override;
  bool LazyBuild() override;
  /// Kinds 0 to 2 a circle projector of the current size, kind 3 a sphere
  /// projector; made once and kept. Null for other kinds.
  osgManipulator::Projector* GetProjector(osg::Camera* view, bool& created) override;
  void CreatePrimitives(bool visible) override;
  virtual int32_t GetKind() const { return kind_; }
  virtual void SetAxisNumber(int32_t number) { axisNumber_ = number; }
  virtual int32_t GetAxisNumber() const { return axisNumber_; }
  virtual std::array<double, 3> GetAxis() const { return axis_; }
  /// Euler parameters (w, x, y, z) applied after the ring's own turn.
  virtual void SetOwnRotation(const std::array<double, 4>& rotation);
  virtual bool HasOwnRotation() const { return ownRotationSet_; }
  virtual std::array<double, 4> GetOwnRotation() const { return ownRotation_; }

  ASGPrimitiveCircle* GetRing() const { return ring_; }
  ASGCircleArcHandle* GetArcHandle() const { return arcHandle_; }
  ASGPrimitiveBoundingBox* GetBox() const { return box_; }

 private:
  int32_t kind_;
  osgManipulator::Projector* projector_ = nullptr;
  ASGPrimitiveCircle* ring_ = nullptr;
  ASGPrimitiveBoundingBox* box_ = nullptr;
  ASGCircleArcHandle* arcHandle_ = nullptr;
  int32_t axisNumber_ = 0;
  std::array<double, 3> axis_{1, 0, 0};
  std::array<double, 4> ownRotation_{1, 0, 0, 0};
  bool ownRotationSet_ = false;
};

/// Kinds 0 to 2: arrows along x, y, z; 3 to 5: corners of the planes xy,
/// xz, yz; 6: the free handle. Each ends with a box handle.
class ASGTranslateIllustrator : public ASGIllustrator {
 public:
  ASGTranslateIllustrator(ASGContainer* container, ASGWidget* widget, double largest, double smallest, int32_t kind,
                          ASGCompositeObject* parent);
  ~ASGTranslateIllustrator() override;
  void Update(bool full, bool flag2, bool flag3) override;
  bool LazyBuild() override;
  /// A new line or plane projector on every call.
  osgManipulator::Projector* GetProjector(osg::Camera* view, bool& created) override;
  void CreatePrimitives(bool visible) override;
  virtual int32_t GetKind() const { return kind_; }

  ASGPrimitiveCylinder* GetShaft() const { return shaft_; }
  ASGPrimitiveCone* GetHead() const { return head_; }
  ASGPrimitiveAngleHandle* GetCorner() const { return corner_; }
  ASGPrimitiveBoxHandle* GetBox() const { return box_; }

 private:
  int32_t kind_;
  osgManipulator::Projector* projector_ = nullptr;
  ASGPrimitiveCylinder* shaft_ = nullptr;
  ASGPrimitiveCone* head_ = nullptr;
  ASGPrimitiveAngleHandle* corner_ = nullptr;
  ASGPrimitiveBoxHandle* box_ = nullptr;
};

/// Shown in the main view while the widget drags, hidden otherwise; never
/// counted in scene bounds.
class ASGIndicator : public ASGCompositeObject {
 public:
  ASGIndicator(ASGContainer* container, ASGWidget* widget, double largest, double smallest, ASGCompositeObject* parent);
  ~ASGIndicator() override;
  /// Mode 1 for the current view records the shown flag.
  void SetVisible(bool visible, uint32_t view, uint32_t mode) override;
  /// Shows the node in view 2 when the shown flag and the current view's
  /// visibility differ, then the composite refresh.
  void Update(bool full, bool flag2, bool flag3) override;
  void AppendBoundingSpheres(std::vector<BoundingSphere>&, bool, double) override {}
  std::vector<BoundingSphere> GetBoundingSpheres(bool visibleOnly, double minSize) override;
  virtual void CreatePrimitives(bool) {}

  ASGWidget* GetWidget() const { return widget_; }
  double GetSize() const { return size_; }
  bool IsShown() const { return shown_; }
  static constexpr std::array<double, 3> kColour{1.0, 0.8, 0.2};

 protected:
  /// Shows or hides the node in view 2 as the widget drags, then the size
  /// rule; true when the update is full or a widget moved.
  bool BeginUpdate(bool full);

 private:
  ASGWidget* widget_;
  double largest_;
  double smallest_;
  double size_ = 0.1;
  bool shown_ = false;
};

/// The swept angle: a wedge and an arc arrow 0.3 beyond it.
class ASGRotateIndicator : public ASGIndicator {
 public:
  using ASGIndicator::ASGIndicator;
  ~ASGRotateIndicator() override;
  void Update(bool full, bool flag2, bool flag3) override;
  bool LazyBuild() override;
  void CreatePrimitives(bool visible) override;
  /// Euler parameters of the rotation dragged so far.
  virtual void SetRotation(const std::array<double, 4>& rotation);
  virtual void SetOwnRotation(const std::array<double, 4>& rotation);
  virtual bool HasOwnRotation() const { return ownRotationSet_; }
  virtual std::array<double, 4> GetOwnRotation() const { return ownRotation_; }

  ASGPrimitivePieSlice* GetPieSlice() const { return slice_; }
  ASGCircleArcHandle* GetArcHandle() const { return arcHandle_; }

 private:
  std::array<double, 4> rotation_{1, 0, 0, 0};
  bool rotationChanged_ = false;
  ASGPrimitivePieSlice* slice_ = nullptr;
  ASGCircleArcHandle* arcHandle_ = nullptr;
  std::array<double, 4> ownRotation_{1, 0, 0, 0};
  bool ownRotationSet_ = false;
};

/// The frame turned by the axis angles.
class ASGRefFrameIndicator : public ASGIndicator {
 public:
  using ASGIndicator::ASGIndicator;
  ~ASGRefFrameIndicator() override;
  void Update(bool full, bool flag2, bool flag3) override;
  bool LazyBuild() override;
  void CreatePrimitives(bool visible) override;
  virtual void SetRotation(const std::array<double, 4>& rotation);
  virtual bool HasRotation() const { return rotationSet_; }
  virtual std::array<double, 4> GetRotation() const { return rotation_; }

  ASGRefFrame* GetFrame() const { return frame_; }

 private:
  ASGRefFrame* frame_ = nullptr;
  std::array<double, 4> rotation_{1, 0, 0, 0};
  bool rotationSet_ = false;
};

/// The displacement dragged so far: arrows, corners, a line back to the
/// start and a box at the handle being dragged.
class ASGTranslateIndicator : public ASGIndicator {
 public:
  using ASGIndicator::ASGIndicator;
  ~ASGTranslateIndicator() override;
  void Update(bool full, bool flag2, bool flag3) override;
  bool LazyBuild() override;
  void CreatePrimitives(bool visible) override;
  virtual void SetDisplacement(const std::array<double, 3>& displacement);

  ASGPLine2D* GetLine() const { return line_; }
  ASGPrimitiveBoxHandle* GetBox() const { return box_; }
  const std::array<double, 3>& GetDisplacement() const { return displacement_; }

 private:
  std::array<double, 3> displacement_{0, 0, 0};
  bool changed_ = false;
  double r_ = 0.008;
  double L_ = 1.0;
  ASGPLine2D* line_ = nullptr;
  ASGPrimitiveBoxHandle* box_ = nullptr;
  bool created_ = false;
};

/// The widget's position as a vector from the owner node's origin.
class ASGVectorIndicator : public ASGIndicator {
 public:
  using ASGIndicator::ASGIndicator;
  ~ASGVectorIndicator() override;
  void Update(bool full, bool flag2, bool flag3) override;
  bool LazyBuild() override;
  void CreatePrimitives(bool visible) override;
  virtual void SetVector(const std::array<double, 3>& vector);

  ASGVector* GetVectorNode() const { return vectorNode_; }

 private:
  std::array<double, 3> vector_{0, 0, 0};
  bool changed_ = false;
  ASGVector* vectorNode_ = nullptr;
};

}  // namespace asg
