#pragma once
/// What a camera holds besides its settings: recorders, which turn the
/// camera's view into image files of a given pixel size when triggered, and
/// the camera drawing, which shows the camera as a symbol in the scene. The
/// scene services take the pictures; the recorder checks its members and
/// keeps the counter the model may use in its file name.

#include <array>
#include <cstdint>

#include "VynStd/DrawObjectRigid.h"

class VynFileVar;
class VynIntVar;
class VynSwitchVar;

/// Counter, FileName, pxWidth, pxHeight, ResetTrig, Trig and AntiAlias
/// (the multisampling level, 0 to 16). Declared in a camera.
class VynCamRecorder : public VynModelViewObject {
  VYN_RUNTIME_CLASS(VynCamRecorder)

  VynCamRecorder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynCamRecorder() override;

  /// At Const: a pixel size below 1 ends the load; AntiAlias outside 0..16
  /// is moved to the nearer bound with a warning.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

  VynIntVar* GetCounter() const { return counter_; }
  VynFileVar* GetFileName() const { return fileName_; }
  VynIntVar* GetPxWidth() const { return pxWidth_; }
  VynIntVar* GetPxHeight() const { return pxHeight_; }
  VynSwitchVar* GetResetTrig() const { return resetTrig_; }
  VynSwitchVar* GetTrig() const { return trig_; }
  VynIntVar* GetAntiAlias() const { return antiAlias_; }

  /// When set, a triggered step first offers the model's scene graph to the
  /// node writers for FileName and renders a picture only when none takes
  /// the file. Off after construction; no model member sets it.
  bool IsNodeFile() const { return nodeFile_; }
  void SetNodeFile(bool on) { nodeFile_ = on; }

 private:
  VynIntVar* counter_;
  VynFileVar* fileName_;
  VynIntVar* pxWidth_;
  VynIntVar* pxHeight_;
  VynSwitchVar* resetTrig_;
  VynSwitchVar* trig_;
  VynIntVar* antiAlias_;
  bool nodeFile_ = false;
};

/// The camera symbol; Face -2. Declared in a camera, whose pose it shows.
class VynDrawCamera : public VynDrawObjectRigidFormatted {
  VYN_RUNTIME_CLASS(VynDrawCamera)

  VynDrawCamera(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawCamera() override;

  /// An asg::ASGDrawCamera node with a camera symbol of the camera's aspect,
  /// hidden in view 1 when Visible is Off, and the member folders' nodes.
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  uint32_t CountSceneNodes() const override;
  /// The owning camera's Euler parameters; (1, 0, 0, 0) when it has none.
  std::array<double, 4> GetDefaultOrientation() const override;
  /// The pose update, then the drawing's own refresh.
  void Update() override;

  /// FocalHeight / FocalDist of the owning camera; 1 when the owner is no
  /// camera or its focal distance is not a positive number.
  double GetSymbolAspect() const;
};
