#pragma once
/// Line and vector drawings: a segment between two points given relative to
/// a reference frame (VynDrawLine), or a vector from or to the frame's
/// origin (VynDrawVector), each with a capped line style and a text. The
/// frame is the first reference-frame member, else the owner when it is
/// one. The drawing computes its geometry in model coordinates whenever the
/// run-time values are validated; its scene node only places primitives.

#include <array>

#include "VynModelLib/ModelLibClasses.h"
#include "VynScript/SystemFolderPick.h"
#include "VynStd/DrawObject.h"

class VynRefFrame;
class VynRefFrameAxis;
class VynStringVar;
class VynStyleDrawLineWithCaps;
class VynStyleFont3DView;
class VynSwitchVar;
class VynVar;
class VynVec3;

/// What both drawings share: the frame pick, the line style, the text and
/// its font.
class VynDrawLineBase : public VynDrawObject {
 public:
  using FramePick = VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>;

  VynDrawLineBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDrawLineBase() override;

  /// The frame chosen at Const (the owner until then).
  VynRefFrame* GetRefFrame() const { return frame_; }
  VynStyleDrawLineWithCaps* GetLineStyle() const { return line_; }
  VynStringVar* GetText() const { return text_; }
  VynVar* GetTextRelPos() const { return textRelPos_; }
  VynStyleFont3DView* GetTextFont() const { return textFont_; }
  VynSwitchVar* GetGlobalCoord() const { return globalCoord_; }
  double GetThicknessValue() const;
  std::array<double, 3> GetLineColour() const;

  /// Recomputes the geometry from the frame's current pose.
  virtual void UpdateGeometry() = 0;

 protected:
  /// At Const: the style's check, then the frame; at RuntimeVar the font
  /// takes the line's colour unless the model gives it one.
  bool HandleMomentStart(TEvaluationMoment moment, const char* missingFrameText);
  /// The members a derived class adds come between these two calls.
  void CreateStyleMembers();

  FramePick* pick_;
  VynRefFrame* frame_;
  VynSwitchVar* globalCoord_ = nullptr;
  VynStyleDrawLineWithCaps* line_ = nullptr;
  VynStringVar* text_ = nullptr;
  VynVar* textRelPos_ = nullptr;
  VynStyleFont3DView* textFont_ = nullptr;
};

class VynDrawLine : public VynDrawLineBase {
  VYN_RUNTIME_CLASS(VynDrawLine)

  VynDrawLine(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDrawLine() override;

  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// Over S, S' and E'.
  void GetBoundingBox(double min[3], double max[3]) override;
  void UpdateGeometry() override;

  using Vec = std::array<double, 3>;
  /// Frame origin O, start S, offset start S', drawn end E', true end E.
  const Vec& GetOrigin() const { return O_; }
  const Vec& GetStart() const { return S_; }
  const Vec& GetOffsetStart() const { return Soff_; }
  const Vec& GetDrawnEnd() const { return Eoff_; }
  const Vec& GetTrueEnd() const { return E_; }
  const Vec& GetDirection() const { return u_; }
  const Vec& GetTextPosition() const { return T_; }
  double GetLength() const { return L_; }
  bool IsMaskOn() const { return maskOn_; }

 private:
  void SetUpAxisMask();

  VynVec3* p0_;
  VynVec3* p1_;
  VynVec3* offset_;
  VynRefFrameAxis* dirAxis_;
  bool maskOn_ = false;
  std::array<bool, 3> zero_{true, true, true};
  Vec O_{}, S_{}, Soff_{}, Eoff_{}, E_{}, D_{}, F_{}, u_{}, T_{};
  double L_ = 0.0;
};

class VynDrawVector : public VynDrawLineBase {
  VYN_RUNTIME_CLASS(VynDrawVector)

  VynDrawVector(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDrawVector() override;

  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool OnEvaluationMoment(TEvaluationMoment moment) override;
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// Over A and B.
  void GetBoundingBox(double min[3], double max[3]) override;
  void UpdateGeometry() override;

  using Vecf = std::array<float, 3>;
  const Vecf& GetTail() const { return A_; }
  const Vecf& GetHead() const { return B_; }
  const Vecf& GetTextPosition() const { return T_; }
  const Vecf& GetDirection() const { return u_; }
  const Vecf& GetGlobalVector() const { return v_; }
  float GetLength() const { return L_; }
  VynSwitchVar* GetPointAway() const { return pointAway_; }
  VynSwitchVar* GetDrawCoord() const { return drawCoord_; }

 private:
  VynVec3* vec_;
  VynSwitchVar* pointAway_;
  VynSwitchVar* drawCoord_ = nullptr;
  Vecf A_{}, B_{}, T_{}, u_{}, v_{};
  float L_ = 0.0f;
};
