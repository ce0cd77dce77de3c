#pragma once
/// The rotate and translate widgets of the drag-widget nodes. The rotate
/// widget works in free mode (one 3-D rotation, held as quaternions) or in
/// axis mode (up to three angles applied one after the other, like Euler
/// angles); the translate widget accumulates displacements. Both build
/// their parts and indicators under the owner node and notify observers
/// after the begin, every step and the end of a drag. Includes
/// OpenSceneGraph: for .cpp files of the scene library and its tests only.

#include <array>
#include <cstdint>

#include "scene/ASGWidget.h"

namespace osgManipulator {
class SpherePlaneProjector;
}

namespace asg {

class ASGRefFrameIndicator;
class ASGRotateIllustrator;
class ASGRotateIndicator;
class ASGTranslateIllustrator;
class ASGTranslateIndicator;
class ASGVectorIndicator;

/// Which rings a rotate widget gets and how it turns.
struct RotateWidgetConfig {
  std::array<bool, 3> rings{true, true, true};
  bool fourthRing = false;
  bool axisMode = false;
  /// 0 x, 1 y, 2 z; any other value: no axis.
  std::array<int32_t, 3> kinds{3, 3, 3};
};

/// One flag per part: arrows x, y, z; corners xy, xz, yz; free handle.
struct TranslateWidgetConfig {
  std::array<bool, 7> parts{true, true, true, true, true, true, true};
};

class ASGRotateWidget : public ASGWidget {
 public:
  /// largest, smallest: the size clamps handed to every part and indicator.
  ASGRotateWidget(ASGContainer* container, ASGCompositeObject* owner, const RotateWidgetConfig& config, double largest,
                  double smallest);
  ~ASGRotateWidget() override;

  /// With a part, the part's projector; without, the widget's sphere
  /// projector (made on first use).
  osgManipulator::Projector* SetupProjector(osg::Camera* view, ASGObject* part, bool& created) override;
  /// Frozen during a drag.
  osg::Matrixd GetLocalToWorld() override;
  osg::Matrixd GetWorldToLocal() override;
  osg::Vec3d Drag(const osg::Vec3d& previous, const osg::Vec3d& current) override;
  void BeginDrag(const osg::Vec3d& point) override;
  void EndDrag(const osg::Vec3d& point) override;
  void Reset() override;

  // Axis numbers k are 1 to 3; other numbers read 0 and set nothing.
  double GetAxisAngle(int32_t k) const;
  std::array<double, 4> GetTotalRotation() const { return total_; }
  double GetAxisStepAngle(int32_t k) const;
  std::array<double, 4> GetStepRotation() const { return step_; }
  double GetAxisStartAngle(int32_t k) const;
  std::array<double, 4> GetStartRotation() const { return start_; }
  double GetAxisDragAngle(int32_t k) const;
  std::array<double, 4> GetDragRotation() const override { return drag_; }
  /// Takes the written part of the drag back.
  void ConsumeAxisDragAngle(int32_t k, double angle);
  void ResetDragRotation() { drag_ = {1.0, 0.0, 0.0, 0.0}; }
  void SetAxisAngle(int32_t k, double angle);
  void SetAxisStepAngle(int32_t k, double angle);
  void SetAxisStartAngle(int32_t k, double angle);
  void SetAxisDragAngle(int32_t k, double angle);
  int32_t GetActiveAxis() const { return activeAxis_; }
  /// Shows three axis angles on the rings and indicators (axis mode only).
  void SetAxisAngles(double a, double b, double c);

  bool IsAxisMode() const { return axisMode_; }
  int32_t GetAxisKind(int32_t k) const { return k >= 1 && k <= 3 ? kinds_[k - 1] : 3; }
  ASGRotateIllustrator* GetRing(int32_t k) const { return k >= 1 && k <= 3 ? rings_[k - 1] : nullptr; }
  ASGRotateIllustrator* GetFourthRing() const { return fourth_; }
  ASGRotateIndicator* GetRotateIndicator() const { return rotateIndicator_; }
  ASGRefFrameIndicator* GetFrameIndicator() const { return frameIndicator_; }

  // ---- What the script widget reads and hands back ----
  TKind GetKind() const override { return kRotate; }
  int32_t GetDragAxis() const override { return activeAxis_; }
  double GetDragAngle() const override { return GetAxisDragAngle(activeAxis_); }
  void SetAngles(const std::array<double, 3>& angles) override { SetAxisAngles(angles[0], angles[1], angles[2]); }
  void ConsumeRotation(const std::array<double, 4>&) override { ResetDragRotation(); }
  void ConsumeAxisAngle(int32_t axis, double angle) override { ConsumeAxisDragAngle(axis, angle); }

 private:
  struct AxisAngles {
    double total = 0.0;
    double step = 0.0;
    double start = 0.0;
    double drag = 0.0;
  };
  AxisAngles* Axis(int32_t k) { return k >= 1 && k <= 3 ? &angles_[k - 1] : nullptr; }
  const AxisAngles* Axis(int32_t k) const { return k >= 1 && k <= 3 ? &angles_[k - 1] : nullptr; }
  void DragAboutAxis(const osg::Vec3d& previous, const osg::Vec3d& current);
  void DragFree(const osg::Vec3d& previous, const osg::Vec3d& current);

  std::array<ASGRotateIllustrator*, 3> rings_{};
  ASGRotateIllustrator* fourth_ = nullptr;
  ASGRotateIndicator* rotateIndicator_ = nullptr;
  ASGRefFrameIndicator* frameIndicator_ = nullptr;
  osg::ref_ptr<osgManipulator::SpherePlaneProjector> sphereProjector_;
  bool previousOnSphere_ = true;
  osg::Matrixd cachedLocalToWorld_;
  std::array<double, 4> total_{1, 0, 0, 0};
  std::array<double, 4> step_{1, 0, 0, 0};
  std::array<double, 4> start_{1, 0, 0, 0};
  std::array<double, 4> drag_{1, 0, 0, 0};
  bool axisMode_;
  std::array<int32_t, 3> kinds_;
  std::array<AxisAngles, 3> angles_{};
  int32_t activeAxis_ = 0;
};

class ASGTranslateWidget : public ASGWidget {
 public:
  ASGTranslateWidget(ASGContainer* container, ASGCompositeObject* owner, const TranslateWidgetConfig& config,
                     double largest, double smallest);
  ~ASGTranslateWidget() override;

  /// With a part, the part's projector; without, a new plane projector
  /// through the owner node's position facing the view's eye.
  osgManipulator::Projector* SetupProjector(osg::Camera* view, ASGObject* part, bool& created) override;
  osg::Vec3d Drag(const osg::Vec3d& previous, const osg::Vec3d& current) override;
  void BeginDrag(const osg::Vec3d& point) override;
  void EndDrag(const osg::Vec3d& point) override;
  void Reset() override;
  /// Also shows the position on the vector indicator.
  void SetPosition(const std::array<double, 3>& position) override;

  /// A new work plane of a type (0 to 5 through the owner node's position).
  ASGPlane* CreatePlane(int32_t type);
  std::array<double, 3> GetTotalDisplacement() const { return total_; }
  std::array<double, 3> GetStepDisplacement() const { return step_; }
  std::array<double, 3> GetDragDisplacement() const { return drag_; }
  /// Takes the written part of the drag back; during a drag the point the
  /// current step returns moves back by it too.
  void ConsumeDragDisplacement(const std::array<double, 3>& d, bool duringDrag);

  ASGTranslateIllustrator* GetPart(int32_t kind) const { return kind >= 0 && kind < 7 ? parts_[kind] : nullptr; }
  ASGTranslateIndicator* GetTranslateIndicator() const { return translateIndicator_; }
  ASGVectorIndicator* GetVectorIndicator() const { return vectorIndicator_; }

  // ---- What the script widget reads and hands back ----
  TKind GetKind() const override { return kTranslate; }
  std::array<double, 3> GetTranslationDelta() const override { return drag_; }
  void ConsumeTranslation(const std::array<double, 3>& d, bool dragging) override {
    ConsumeDragDisplacement(d, dragging);
  }

 private:
  std::array<ASGTranslateIllustrator*, 7> parts_{};
  ASGTranslateIndicator* translateIndicator_ = nullptr;
  ASGVectorIndicator* vectorIndicator_ = nullptr;
  std::array<double, 3> total_{0, 0, 0};
  std::array<double, 3> step_{0, 0, 0};
  std::array<double, 3> drag_{0, 0, 0};
  std::array<double, 3> correction_{0, 0, 0};
};

}  // namespace asg
