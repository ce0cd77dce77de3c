#pragma once
/// Scene settings a model declares to tune its 3-D scene: VynScene (the
/// background of a camera's pictures), VynSceneViewer (an interactive
/// viewer's overlays and orthographic eye distance) and VynSceneForceDrawing
/// (force arrows). They draw nothing and make no scene nodes; each writes
/// its part of a view record when asked.

#include <cstdint>

#include "VynStd/DrawObject.h"

namespace ASG {
struct ASGView;
}
class VynRGB;
class VynSwitchVar;
class VynVar;

/// The base of the scene settings; writes nothing.
class VynSceneObject : public VynModelViewObject {
  VYN_RUNTIME_CLASS(VynSceneObject)

  VynSceneObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynSceneObject() override;

  /// Writes the settings' fields of view; mode is the asking viewer's
  /// interaction mode.
  virtual void WriteView(ASG::ASGView& view, int32_t mode) const;
};

/// BackgroundColor, (0.9, 0.9, 0.94) unless given.
class VynScene : public VynSceneObject {
  VYN_RUNTIME_CLASS(VynScene)

  VynScene(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynScene() override;

  /// The background colour; mode is not used.
  void WriteView(ASG::ASGView& view, int32_t mode) const override;
  VynRGB* GetBackgroundColor() const { return backgroundColor_; }

 private:
  VynRGB* backgroundColor_;
};

/// The settings of force arrows; nothing in this program reads them.
class VynSceneForceDrawing : public VynSceneObject {
  VYN_RUNTIME_CLASS(VynSceneForceDrawing)

  VynSceneForceDrawing(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynSceneForceDrawing() override;
};

/// OrthograficEyeDistAdd and the overlay switches of an interactive viewer.
class VynSceneViewer : public VynSceneObject {
  VYN_RUNTIME_CLASS(VynSceneViewer)

  VynSceneViewer(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynSceneViewer() override;

  /// mode 1 to 4 is the viewer's interaction mode: the trackball shows while
  /// rotating (1: flag B; 2: flags A and B), the focal plane in modes 2 and
  /// 3. With ShowFocalPlane Off the focal-plane flag is left as it was.
  void WriteView(ASG::ASGView& view, int32_t mode) const override;

 private:
  VynVar* orthoEyeDistAdd_;
  VynSwitchVar* showRefFrame_;
  VynSwitchVar* showTrackBall_;
  VynSwitchVar* showFocalPlane_;
};
