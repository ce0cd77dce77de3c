#pragma once
// Declarable classes that exist only in the scene tests: a frame with a
// fixed pose (no frame class is part of the standard library) and a
// formatted drawing whose box the test sets. Composite leaves with a sphere
// of their own stand in for primitives.
//
// VynTestFrame: a 3-D object at the origin with identity axes.
// VynTestDrawing: a formatted drawing; its box is none until the test sets
// one.

#include <array>
#include <cstdint>

#include "VynStd/DrawObjectRigid.h"
#include "scene/ASGCompositeObject.h"

class VynTestFrame : public Vyn3DObject {
 public:
  using VynSelf = VynTestFrame;
  static const VynRuntimeClass* RuntimeClass();
  static VynObject* CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  VynTestFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  const double* GetPosition() const override { return position_; }
  const double* GetAxes() const override { return axes_; }
  const double* GetEulerParameters() const override { return euler_; }
  /// Once set, making the frame's scene node throws before any node exists.
  void SetFailSceneNode(bool fail) { failSceneNode_ = fail; }
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;

 private:
  bool failSceneNode_ = false;
  double position_[3] = {0, 0, 0};
  double axes_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double euler_[4] = {1, 0, 0, 0};
};

class VynTestDrawing : public VynDrawObjectRigidFormatted {
 public:
  using VynSelf = VynTestDrawing;
  static const VynRuntimeClass* RuntimeClass();
  static VynObject* CreateInstance(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  VynTestDrawing(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  /// The set box, when there is one; else both corners stay.
  void GetBoundingBox(double min[3], double max[3]) override;
  void SetBox(const std::array<double, 3>& low, const std::array<double, 3>& high) {
    low_ = low;
    high_ = high;
    hasBox_ = true;
  }

 private:
  std::array<double, 3> low_{};
  std::array<double, 3> high_{};
  bool hasBox_ = false;
};

namespace scenetest {

/// Enters the two classes into the class registry; call before the
/// registry's start-up registration (loadtest::PrepareProcess).
void RegisterTestClasses();

/// A primitive stand-in: one sphere in its parent's frame, visible state of
/// its own, and, like primitives, a record of a view other than 1 that its
/// own change unlinks from view 1.
class TestLeaf : public asg::ASGCompositeObject {
 public:
  TestLeaf(asg::ASGContainer* container, asg::ASGCompositeObject* parent, bool groupFlag,
           const asg::BoundingSphere& sphere = {});

  void SetVisible(bool visible, uint32_t view, uint32_t mode) override;
  void SetTransparency(double opacity, uint32_t view, uint32_t mode) override;
  bool IsVisible(uint32_t view) const override;
  /// Setters keep the flag themselves.
  void RefreshViewState(uint32_t) override {}
  void AppendBoundingSpheres(std::vector<asg::BoundingSphere>& list, bool visibleOnly, double minSize) override;
  std::vector<asg::BoundingSphere> GetBoundingSpheres(bool visibleOnly, double minSize) override;
  bool LazyBuild() override {
    ++lazyBuilds;
    return true;
  }

  int lazyBuilds = 0;

 private:
  void Unlink(uint32_t view, uint32_t mode);
  asg::BoundingSphere sphere_;
};

}  // namespace scenetest
