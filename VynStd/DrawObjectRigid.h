#pragma once
/// Rigid drawings: VynDrawObjectRigid, placed at a pose another object
/// holds (plain pointers into that object's live pose arrays, so the
/// drawing follows it without copying), and VynDrawObjectRigidFormatted,
/// which takes the pose of the 3-D object it is declared in and adds colour,
/// axis scaling, surface side and a text font.

#include <array>
#include <cstdint>

#include "VynStd/DrawObject.h"

class VynRGB;
class VynStyleFont3DView;
class VynVec3;

/// Drawing kind 1; no members.
class VynDrawObjectRigid : public VynDrawObject {
  VYN_RUNTIME_CLASS(VynDrawObjectRigid)

  VynDrawObjectRigid(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawObjectRigid() override;

  /// An asg::ASGDrawObjectRigid node for this drawing, with the nodes of the
  /// member folders that count any.
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// 1 once the drawing has a position, plus the member folders' counts.
  uint32_t CountSceneNodes() const override;
  /// The position behind the pointer; the origin before the first update.
  std::array<double, 3> GetDefaultPosition() const override;
  /// The Euler parameters of the rotation behind the pointer; (1, 0, 0, 0)
  /// without one.
  std::array<double, 4> GetDefaultOrientation() const override;

  const double* GetPosePosition() const { return position_; }
  const double* GetPoseRotation() const { return rotation_; }
  /// Opacity as the configuration found it.
  double GetCachedOpacity() const { return cachedOpacity_; }

 protected:
  /// position: 3 numbers; rotation: 9, row by row. Either may be null.
  void SetPose(const double* position, const double* rotation) {
    position_ = position;
    rotation_ = rotation;
  }
  void SetCachedOpacity(double opacity) { cachedOpacity_ = opacity; }

 private:
  const double* position_ = nullptr;
  const double* rotation_ = nullptr;
  double cachedOpacity_ = 1.0;
};

/// RGB (run time, 0.65 grey), ScaleXYZ (design, ones), Transparency (1.0,
/// deprecated: moved to Opacity), Face (2.0, automatic) and TextFont. Its
/// owner must be a 3-D object, whose pose it takes.
class VynDrawObjectRigidFormatted : public VynDrawObjectRigid {
  VYN_RUNTIME_CLASS(VynDrawObjectRigidFormatted)

  VynDrawObjectRigidFormatted(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                              bool mostDerived = true);
  ~VynDrawObjectRigidFormatted() override;

  /// At Const, when the model set Transparency: one deprecation notice per
  /// load, and its value moves to Opacity unless the model set Opacity too
  /// (then a notice that Opacity wins). True at Const.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// Keeps the owner as the drawn frame, configures it first and caches
  /// Opacity.
  void AfterLoad() override;
  /// The pose pointers from the drawn frame.
  void Update() override { UpdateFromRefFrame(); }
  void UpdateFromRefFrame();
  /// The concrete drawing's own refresh after its pose update; nothing here.
  virtual void RefreshDrawing() {}

  /// Visible and Opacity, and RGB when it holds three elements.
  void KeepLook() override;

  VynRGB* GetRGB() const { return rgb_; }
  VynVec3* GetScaleXYZ() const { return scaleXYZ_; }
  VynVar* GetTransparency() const { return transparency_; }
  VynVar* GetFace() const { return face_; }
  VynStyleFont3DView* GetTextFont() const { return textFont_; }
  Vyn3DObject* GetDrawnFrame() const { return drawnFrame_; }

 private:
  Vyn3DObject* drawnFrame_ = nullptr;
  VynRGB* rgb_;
  VynVec3* scaleXYZ_;
  VynVar* transparency_;
  VynVar* face_;
  VynStyleFont3DView* textFont_;
};
