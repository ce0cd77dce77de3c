#pragma once
/// The orientation of one frame relative to another (frame 0 is the global
/// frame when only one frame is given), as three angles about chosen axes,
/// a rotation vector, Euler parameters, a planar angle with two out-of-plane
/// errors, or chosen direction cosines. At the velocity and acceleration
/// levels the measure gives the rates of these coordinates, or the relative
/// angular velocity and acceleration.

#include <vector>

#include "VynModelLib/VynKinLinear.h"

class VynKinRotationalType;
class VynRefFrameAxis;
class VynSwitchVar;
class VynVar;

class VynKinRotational : public VynKinMeasureReal {
  VYN_RUNTIME_CLASS(VynKinRotational)

  VynKinRotational(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinRotational() override;

  /// Fills the nine default pairs of DirCosineAxes when Const begins.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// Warns at ConfigVar about AngVelGlobal without AngVelOnOff.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  /// Clears the approximate positions and arms the singular-position
  /// warning again.
  void ResetUpdateStamps() override;
  void ComputeDimension() override;
  /// The rows from the velocity's linear map of the relative angular
  /// velocity; the translational columns are zero.
  void EvaluateFrameJacobians() override;

  /// result = A0ᵀ·v with two frames, v with one.
  void ToFrame0Axes(double result[3], const double v[3]) const;
  /// result = [w]×·M, column by column (3x3, row-major).
  static void CrossColumns(double result[9], const double w[3], const double M[9]);
  /// out = ½·(0, w)·e: the rate of Euler parameters e turning at w, w in
  /// the axes e is relative to.
  static void HalfQuaternionRate(const double w[3], const double e[4], double out[4]);

  enum EType : int32_t { RotAxesAngles = 0, RotVector = 1, EulerParam = 2, PlanarAngles = 3, DirCosines = 4 };

 private:
  int32_t ReadType() const;
  void CheckAngularVelocitySwitch(const char* typeName) const;
  void RelativeOrientation();
  void RelativeRates();
  /// Vel from the current Omega (and relative angular velocity).
  void RatesFromOmega();
  void RelativeAccelerations();
  void WarnSingular(const char* text, int type);

  // Angle sequences (VynKinRotAngles.cpp).
  void SetUpAngles();
  void AnglesPos();
  void LockedAnglesPos(const double* approx);
  void AnglesVel();
  void AnglesAcc();
  // Rotation vector, Euler parameters, planar angles, direction cosines.
  void RotVectorPos();
  void FactoriseRotVectorRates();
  /// Solves T·X = B in place, B row-major with the given columns.
  void SolveRotVectorRates(double* B, int columns) const;
  void RotVectorVel();
  void RotVectorAcc();
  void PlanarPos();
  void PlanarVel();
  void PlanarAcc();

  VynKinRotationalType* type_;
  VynRefFrameAxis* axis_[3];
  VynRefFrameAxis* dirCosineAxes_;
  VynVar* ref_;
  VynSwitchVar* angVelOnOff_;
  VynSwitchVar* angVelGlobal_;

  int32_t typeValue_ = RotAxesAngles;
  bool angVel_ = false;
  bool angVelGlobalOn_ = false;
  const VynRefFrame* frame0_ = nullptr;
  const VynRefFrame* frame1_ = nullptr;
  AFrameBinding f0_ = AFrameBinding::Global();
  AFrameBinding f1_ = AFrameBinding::Global();

  double e_[4] = {1.0, 0.0, 0.0, 0.0};
  double R_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double omegaRel_[3] = {}, Omega_[3] = {}, alphaRel_[3] = {}, OmegaDot_[3] = {};
  double eDot_[4] = {};

  // Angle sequences: axes, the line of nodes, and the rows that map Omega
  // onto the angle rates (the reciprocal basis over the triple product, or
  // at gimbal lock the minimum-norm split).
  int i1_ = 2, i2_ = 1, i3_ = 0;
  int next1_ = 0, prev1_ = 1, next3_ = 1, prev3_ = 2;
  double alpha0_ = 0.0;
  double sgn_ = 1.0;
  double u1_[3] = {}, c3_[3] = {}, u2_[3] = {}, u2f_[3] = {};
  double rateRows_[9] = {};
  bool locked_ = false;

  // Rotation vector: T and its factors for the rate levels.
  double theta_ = 0.0, theta2_ = 0.0, sinTheta_ = 0.0, cosTheta_ = 1.0, a_ = 0.0, b_ = 0.0;
  double T_[9] = {};
  int P_[3] = {0, 1, 2}, Q_[3] = {0, 1, 2};
  int rank_ = 3;
  bool smallAngle_ = false;

  // Planar angles: which components of e the outputs take.
  int planarY_ = 3, planarOther_[2] = {1, 2};

  std::vector<int> dirCosineIndex_;
  bool warningArmed_ = true;
};
