#pragma once
/// Cameras: folders that describe a view of the scene for offscreen
/// pictures. VynCamera takes its pose from the 3-D object it is declared in
/// (eye at its origin, looking along its negative z axis), VynCameraLookAt
/// from an eye, a look-at and an up point, VynCameraModelView from a centre,
/// Euler parameters and a distance. Each scene update recomputes the pose
/// into the camera's cache (UpdateCameraPose); a recorder's picture asks the
/// camera to fill a view record (WriteView). Recorders and camera drawings
/// are in CamRecorder.h.

#include <cstdint>

#include "VynScript/SystemFolderPick.h"
#include "VynStd/DrawObject.h"

namespace ASG {
struct ASGView;
}
class VynObjectPtrArray;
class VynScene;
class VynSwitchVar;
class VynVar;
class VynVec3;
class VynVec4;

/// Where cameras with model-view definitions take a view state of their
/// own; the scene services install it over their scene container.
class ASceneViewStates {
 public:
  virtual ~ASceneViewStates() = default;
  /// The container's next free view state (the container is made and its
  /// graph built on first use); the counter moves on by one.
  virtual int32_t TakeViewState() = 0;
};
ASceneViewStates* GetSceneViewStates();
/// Installs the source (null removes it); the caller keeps it alive.
void SetSceneViewStates(ASceneViewStates* states);

/// FocalDist, FocalHeight, Near, Far, Perspective,
/// RenderUserInterfaceViewState and ModelViewDefinitions; the first VynScene
/// among its members gives the pictures' background.
class VynCamera : public VynModelViewObject {
  VYN_RUNTIME_CLASS(VynCamera)

  using ScenePick = VynPick<VynScene, VynPick_PickPolicy<VynScene>>;

  VynCamera(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynCamera() override;

  /// At ModelSceneVar, before its values are evaluated: UpdateCameraPose.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// At ModelSceneVar: FocalDist must be above 0 (a printed error, the load
  /// goes on); model-view definitions turn RenderUserInterfaceViewState Off
  /// with a warning.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// Chooses the first VynScene member, once.
  void AfterLoad() override;

  /// The attached object's pose; none without one.
  const double* GetPosition() const override;
  const double* GetAxes() const override;
  const double* GetEulerParameters() const override;

  /// Recomputes the pose cache from the members; nothing here.
  virtual void UpdateCameraPose() {}
  /// Centre, Euler parameters and eye distance.
  virtual void WriteViewPose(ASG::ASGView& view) const;
  /// Near, far, focal distance and height, perspective.
  virtual void WriteViewProjection(ASG::ASGView& view) const;
  /// Pose, projection, then the background: the chosen scene's, else the
  /// global camera settings'.
  virtual void WriteView(ASG::ASGView& view) const;
  /// For a viewer that stores its view in the camera; nothing here.
  virtual void ReadViewPose(const ASG::ASGView&) {}
  /// Near, Far, FocalDist, FocalHeight and Perspective from the record.
  virtual void ReadViewProjection(const ASG::ASGView& view);

  /// The scene view state of this camera's pictures: 1 (the model's state)
  /// or 2 (the user's) without model-view definitions, else a state of its
  /// own on which the definitions are applied. Computed once.
  int32_t GetViewIndex();

  Vyn3DObject* GetAttachedObject() const { return attached_; }
  VynScene* GetChosenScene() const { return chosenScene_; }
  double GetFocalDist() const;
  double GetFocalHeight() const;

 protected:
  /// The FocalDist and RenderUserInterfaceViewState checks.
  void CheckCameraValues();

 private:
  VynVar* focalDist_;
  VynVar* focalHeight_;
  VynVar* near_;
  VynVar* far_;
  VynSwitchVar* perspective_;
  VynSwitchVar* renderUserView_;
  VynObjectPtrArray* modelViewDefinitions_;
  ScenePick* scenes_;
  Vyn3DObject* attached_;
  VynScene* chosenScene_ = nullptr;
  int32_t viewIndex_ = 0;
  bool viewIndexComputed_ = false;
};

/// EyePoint, LookAtPoint and UpPoint, in the attached object's frame when
/// there is one.
class VynCameraLookAt : public VynCamera {
  VYN_RUNTIME_CLASS(VynCameraLookAt)

  VynCameraLookAt(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynCameraLookAt() override;

  /// The cached eye position, axes and Euler parameters.
  const double* GetPosition() const override { return eye_; }
  const double* GetAxes() const override { return axes_; }
  const double* GetEulerParameters() const override { return euler_; }

  /// Axes: z from the look-at point to the eye, x across the up direction.
  /// An eye on the look-at point or an up point on the line of sight keeps
  /// the previous pose, with one message until the pose is valid again.
  void UpdateCameraPose() override;
  void WriteViewPose(ASG::ASGView& view) const override;

  double GetEyeDistance() const { return eyeDistance_; }
  const double* GetCentre() const { return centre_; }

 private:
  VynVec3* eyePoint_;
  VynVec3* lookAtPoint_;
  VynVec3* upPoint_;
  double eye_[3] = {0, 0, 0};
  double centre_[3] = {0, 0, 0};
  double axes_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double euler_[4] = {1, 0, 0, 0};
  double eyeDistance_ = 0.0;
  bool degenerateReported_ = false;
};

/// Pos (the centre looked at), EulerPar and LookAtDist; inside a 3-D object
/// Pos is in that object's frame and the view pose is left to the viewer.
class VynCameraModelView : public VynCamera {
  VYN_RUNTIME_CLASS(VynCameraModelView)

  VynCameraModelView(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynCameraModelView() override;

  /// Only the folder's own validation; true at ModelSceneVar.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  const double* GetPosition() const override { return eye_; }
  const double* GetAxes() const override { return axes_; }
  /// The data of EulerPar.
  const double* GetEulerParameters() const override;

  void UpdateCameraPose() override;
  /// Without an attached object: Pos, EulerPar and LookAtDist; else nothing.
  void WriteViewPose(ASG::ASGView& view) const override;
  /// The inverse of WriteViewPose, without an attached object.
  void ReadViewPose(const ASG::ASGView& view) override;

 private:
  VynVec3* pos_;
  VynVec4* eulerPar_;
  VynVar* lookAtDist_;
  double eye_[3] = {0, 0, 0};
  double axes_[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};
