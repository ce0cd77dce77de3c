#pragma once
/// Ligaments: passive forces along one one-dimensional measure. At the force
/// level a ligament hands its measure's length to its ligament model and
/// applies the model's force as a known load that pulls against
/// lengthening; the recruitment does not choose it. `VynLigament` acts along
/// a measure declared in it, `VynLigamentViaPoint` (also named
/// `VynViaPointLigament`) along its own via-point line. `VynLigamentModelPol`
/// is a polynomial of the elongation with an optional linear region above
/// the nominal strain.

#include <cstdint>

#include "VynModelLib/VynForce.h"

class VynKinPLine;
class VynLigamentModel;
class VynRefFrame;
class VynSwitch;

class VynLigament : public VynAppliedForce {
  VYN_RUNTIME_CLASS(VynLigament)

  VynLigament(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynLigament() override;

  /// The force set-up, the one-dimension check and the model search.
  void AfterLoad() override;
  /// The model's force at the measure's length, applied as -F.
  void UpdateForce() override;

  VynLigamentModel* GetModel() const { return model_; }

 private:
  VynVar* posMember_;
  double* posData_ = nullptr;
  VynLigamentModel* model_ = nullptr;
};

class VynLigamentViaPoint : public VynLigament {
  VYN_RUNTIME_CLASS(VynLigamentViaPoint)

  VynLigamentViaPoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynLigamentViaPoint() override;

  /// The frames handed to Line, then the ligament's set-up.
  void AfterLoad() override;

  VynKinPLine* GetLine() const { return line_; }

 private:
  VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* framePick_;
  VynKinPLine* line_;
};

class VynViaPointLigament : public VynLigamentViaPoint {
  VYN_RUNTIME_CLASS(VynViaPointLigament)
  using VynLigamentViaPoint::VynLigamentViaPoint;
  ~VynViaPointLigament() override;
};

class VynLigamentModel : public VynConstitutiveModel {
  VYN_RUNTIME_CLASS(VynLigamentModel)

  VynLigamentModel(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynLigamentModel() override;

  virtual void SetCurrentLength(double length) { length_ = length; }
  /// The force at the last length handed over.
  virtual double GetForce() const { return 0.0; }
  /// The calibration calls it after changing lengths.
  virtual void AfterCalibration() {}
  void UpdateForce() override { VynMechObject::UpdateForce(); }

  double GetLength() const { return length_; }

 private:
  double length_ = 0.0;
};

class VynLigamentModelPol : public VynLigamentModel {
  VYN_RUNTIME_CLASS(VynLigamentModelPol)

  VynLigamentModelPol(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynLigamentModelPol() override;

  /// At DesignVar the nominal length, the stiffnesses and the coefficients.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// 0 when slack; F1 + (L - L1)·k1 in the linear region; else the
  /// polynomial c1·x + c2·x² + c3·x⁴ of the elongation x = L - L0.
  double GetForce() const override;

  /// c1, c2, c3.
  const double* GetCoefficients() const { return c_; }
  /// The slack length as the model gives it.
  VynVar* GetL0() const { return l0Member_; }

 private:
  VynVar* l0Member_;
  VynVar* eps1Member_;
  VynVar* f1Member_;
  VynVar* a0Member_;
  VynVar* a1Member_;
  VynSwitch* linRegion_;
  double l0_ = 0.0, l1_ = 0.0, f1_ = 0.0, d_ = 0.0, k0_ = 0.0, k1_ = 0.0;
  double c_[3] = {0.0, 0.0, 0.0};
  int32_t linearRegion_ = 1;
};
