#pragma once
/// Where one frame lies relative to another: the vector d from frame 0's
/// origin to frame 1's (frame 0 is the global frame when only one frame is
/// given), as Cartesian coordinates (optionally in the axes of one of the
/// frames), spherical or cylindrical coordinates about an axis, or as
/// distances between axes of the two frames.

#include <array>
#include <vector>

#include "VynModelLib/VynKinMeasure.h"

class VynKinLinearType;
class VynRefFrameAxis;
class VynVar;

/// Continues angle a by whole turns until it lies nearest to reference;
/// a tie leaves it where it is.
double UnwrapAngle(double a, double reference);

/// The state of a frame a measure reads, in global components.
struct AFrameBinding {
  const double* r;
  const double* rDot;
  const double* rDDot;
  const double* A;
  const double* omega;
  const double* omegaDot;
  /// The global frame: zero motion, identity axes.
  static AFrameBinding Global();
  static AFrameBinding Of(const VynRefFrame* frame);
};

class VynKinLinear : public VynKinMeasureReal {
  VYN_RUNTIME_CLASS(VynKinLinear)

  VynKinLinear(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinLinear() override;

  /// Fills the default pair of LineLineDistanceAxes when Const begins.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// A composite linked to the measure holding its own linear-measure
  /// drawing node and its member folders' nodes.
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  /// Clears the approximate positions and arms the singular-position
  /// warning again.
  void ResetUpdateStamps() override;
  void ComputeDimension() override;
  /// Line-to-line distances: the rows in closed form (the velocity is
  /// linear in the frames' rDot and omega); other types take the unit steps.
  void EvaluateFrameJacobians() override;

  /// result = A_Rᵀ·v with a Ref frame, else v.
  void ToRefAxes(double result[3], const double v[3]) const;

  enum EType : int32_t { Cartesian = 5, LineLine = 6, Spherical = 7, Cylindrical = 8 };

 private:
  // Work values of one line-to-line pair from the last updates.
  struct APair {
    double u[3], uDot[3], uDDot[3], w[3], wDot[3], wDDot[3];
    double c, p, q, S, s, cDot, pDot, qDot, SDot, sDot;
    double n[3], nDot[3], e[3], eDot[3];
    double v[3], vDot[3], t, tDot;
    double pi[3], piDot[3];
    double delta;
    // 1/s (status 0) or 1/distance (other statuses): the rates multiply.
    double inverse;
    int status;
  };
  void PolarPos();
  void PolarVel();
  void PolarAcc();
  void PairPos(APair& pair, int32_t index);
  void PairVel(APair& pair, int32_t index);
  void PairAcc(APair& pair, int32_t index);
  // The pair's velocity as lin·(rDot1 − rDot0) + ang0·omega0 + ang1·omega1.
  void PairRows(const APair& pair, double lin[3], double ang0[3], double ang1[3]) const;
  int32_t ReadType() const;

  VynKinLinearType* type_;
  VynVar* ref_;
  VynRefFrameAxis* lineAxes_;
  VynVar* axisLength_;
  VynRefFrameAxis* angularAxis_;

  int32_t typeValue_ = Cartesian;
  AFrameBinding f0_ = AFrameBinding::Global();
  AFrameBinding f1_ = AFrameBinding::Global();
  bool hasRef_ = false;
  AFrameBinding refFrame_ = AFrameBinding::Global();
  double d_[3] = {}, dDot_[3] = {}, dDDot_[3] = {};
  double wd_[3] = {};
  int perm_[3] = {0, 1, 2};
  // Spherical and cylindrical work values of the last updates.
  double x_ = 0, y_ = 0, z_ = 0, rho_ = 0;
  double xDot_ = 0, yDot_ = 0, zDot_ = 0, rhoDot_ = 0, n_ = 0, den_ = 0, a_ = 0, b_ = 0;
  std::vector<APair> pairs_;
  std::vector<std::array<int32_t, 2>> pairAxes_;
  double h_ = 5.0;
  bool warningArmed_ = true;
};
