#pragma once
/// Kinematic drivers: constraints whose components follow prescribed
/// functions of time d(t) instead of zero. The solvers see the measure's
/// position, velocity and acceleration less d, d' and d''. The subclasses
/// here compute d in closed form: constant acceleration, one polynomial or
/// one Fourier series per component.

#include <cstdint>
#include <span>
#include <vector>

#include "VynModelLib/VynKinEq.h"
#include "VynStd/DataStorage.h"
#include "mech/KinDriverValues.h"

class ADimensions;
class VynEnumFourierSerieType;
class VynMatrix;
class VynVar;
class VynVector;

class VynKinEqDriver : public VynKinEq {
  VYN_RUNTIME_CLASS(VynKinEqDriver)

  VynKinEqDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinEqDriver() override;

  /// Then d, d' and d'' sized to nDim, all zero.
  void AfterLoad() override;
  /// The constraint's positions (force-dependent offsets included) less d.
  void UpdatePos() override;
  /// The measured rates less d' and d'', except in components held by
  /// force-dependent kinematics, which keep their measured rates.
  void UpdateVel() override;
  void UpdateAcc() override;
  /// The reaction's solved forces times d'.
  double GetPmech() const override;
  /// The weights, then d, d' and d'' at the new time.
  void SetTime(double time) override;

  /// d, d' and d'' at the object's time; zero here.
  virtual void EvaluateDriverPos() {}
  virtual void EvaluateDriverVel() {}
  virtual void EvaluateDriverAcc() {}

  std::span<const double> GetDriverPos() const { return d_; }
  std::span<const double> GetDriverVel() const { return dVel_; }
  std::span<const double> GetDriverAcc() const { return dAcc_; }

 protected:
  double GetTime() const;
  /// At DesignVar once configured, a vector the model leaves open becomes
  /// nDim zeros (not counted as set by the model).
  void ZeroIfOpen(VynVector* vector) const;
  /// Throws the wrong-number message when vector has other than nDim
  /// elements.
  void CheckDriverCount(VynVector* vector) const;

  /// "Set Value" or a value file may give a member new storage with no
  /// design update following, freeing the block the driver configured over;
  /// a driver whose members hold other storage now must configure again
  /// before it reads.
  static ADataStorage StorageOf(const VynValue* value);

  std::vector<double> d_, dVel_, dAcc_;
};

/// d = p + v t + a t²/2 per component.
class VynKinEqSimpleDriver : public VynKinEqDriver {
  VYN_RUNTIME_CLASS(VynKinEqSimpleDriver)

  VynKinEqSimpleDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinEqSimpleDriver() override;

  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void EvaluateDriverPos() override;
  void EvaluateDriverVel() override;
  void EvaluateDriverAcc() override;

 private:
  void Evaluate(int order, double* out) const;

  VynVector* driverPos_;
  VynVector* driverVel_;
  VynVector* driverAcc_;
};

/// One polynomial in t per component, row i of PolyCoef, column k the
/// coefficient of t^k.
class VynKinEqPolynomialDriver : public VynKinEqDriver {
  VYN_RUNTIME_CLASS(VynKinEqPolynomialDriver)

  VynKinEqPolynomialDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinEqPolynomialDriver() override;

  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void EvaluateDriverPos() override;
  void EvaluateDriverVel() override;
  void EvaluateDriverAcc() override;

 private:
  void Configure();
  /// The coefficients in place, configured again first when PolyCoef was
  /// given new storage since.
  const double* Coefficients();

  VynMatrix* coef_;
  int32_t m_ = 0;
  ADataStorage configuredOn_;
  const double* coefData_ = nullptr;  // inside configuredOn_
};

/// One Fourier series in t per component: rows of A and B, the fundamental
/// frequency Freq in Hz and the series form Type.
class VynKinEqFourierDriver : public VynKinEqDriver {
  VYN_RUNTIME_CLASS(VynKinEqFourierDriver)

  VynKinEqFourierDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinEqFourierDriver() override;

  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void EvaluateDriverPos() override;
  void EvaluateDriverVel() override;
  void EvaluateDriverAcc() override;

 private:
  void Configure();
  /// The series, configured again first when A or B was given new storage
  /// since.
  AMech::CFourierDriverValues& Values();

  VynEnumFourierSerieType* type_;
  VynVar* freq_;
  VynMatrix* a_;
  VynMatrix* b_;
  ADataStorage configuredA_, configuredB_;
  AMech::CFourierDriverValues values_;
};
