#pragma once
/// The study model with design parameters: the design variables of a design
/// study become the parameters of a kinematic identification problem, its
/// EqualToZero design measures the problem's extra constraints, and the
/// parameter derivatives of the constraints and measures come from forward
/// differences over the design.

#include <vector>

#include "VynModelLib/MechSysModel.h"

class VynDesStudy;

namespace AMechStudy {

class CVynMechStudyModelParStudy : public CVynMechStudyModel {
 public:
  /// Measures of types the identification does not use are reported once
  /// here (type 3) and ignored from then on.
  CVynMechStudyModelParStudy(VynMechStudyBase& study, VynDesStudy& optStudy);
  ~CVynMechStudyModelParStudy() override;

  /// The design variables in the study's list now.
  int GetNumParameters() const override;
  int GetSingleStepTermStep() const override { return -1; }
  int GetNumDesignMeasures() const override { return numMeasures_; }

  /// Writes the design without moving the model: the positions from before
  /// are put back after the design-dependent values are brought up to date.
  void SetParameters(const double* p) override;
  /// The design variables' current values, in list order.
  void GetParameters(double* p) const;
  const std::vector<double>& GetCurrentParameters() const { return parameters_; }

  t_ErrVal GetHardConstraintParameterJacobian(AMech::CTensor2& t) override;
  t_ErrVal GetHardConstraintParameterHessian(AMech::CTensor3&) override { return t_ErrVal(); }
  t_ErrVal GetHardConstraintMixedHessian(AMech::CTensor3&) override { return t_ErrVal(); }
  t_ErrVal GetSoftConstraintParameterJacobian(AMech::CTensor2& t) override;
  t_ErrVal GetSoftConstraintParameterHessian(AMech::CTensor3&) override { return t_ErrVal(); }
  t_ErrVal GetSoftConstraintMixedHessian(AMech::CTensor3&) override { return t_ErrVal(); }
  t_ErrVal GetDesignMeasureValues(double* out) override;
  t_ErrVal GetDesignMeasureParameterJacobian(AMech::CTensor2& t) override;
  t_ErrVal GetDesignMeasureParameterHessian(AMech::CTensor3&) override { return t_ErrVal(); }

  /// The step of the forward differences, absolute whatever the parameter.
  static constexpr double kStep = 1e-6;

 private:
  using Values = t_ErrVal (CVynMechStudyModelParStudy::*)(double*);
  t_ErrVal ForwardDifferences(Values values, int count, AMech::CTensor2& t);

  VynDesStudy& optStudy_;
  std::vector<double> parameters_;
  std::vector<double> base_, work_, f0_, f1_, positions_;
  int numMeasures_ = 0;
};

}  // namespace AMechStudy
