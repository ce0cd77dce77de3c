#pragma once
// A planar two-link chain with design parameters for the identification
// tests: angles t1, t2 and end point (x, y), q = (t1, t2, x, y); design
// parameters p = (L1, L2, d), the two link lengths and the marker at the
// fraction d of link 2. Hard rows tie the end point to the angles; six soft
// rows track three markers from a table of targets per step time. Every row
// is a sum of terms a * (up to two parameters) * (cos or sin of t1 or
// t1 + t2, or one coordinate), so all derivatives in q and p are exact.
// make_kinident_refs.py writes the same model.

#include <array>
#include <string>
#include <vector>

#include "mech/KinematicModel.h"

namespace KinIdentFix {

/// a * p[pa] * p[pb] * f, f = cos/sin(al1 t1 + al2 t2) or q[lin] or 1.
struct Term {
  double a = 1.0;
  int pa = -1, pb = -1;
  int trig = 0;  // 0 none, 1 cos, 2 sin
  double al1 = 0.0, al2 = 0.0;
  int lin = -1;
};
using Row = std::vector<Term>;

/// Value and dense derivatives of one row (q: 4, p: 3).
struct RowDerivs {
  double value = 0.0;
  std::array<double, 4> q{};
  std::array<double, 3> p{};
  std::array<std::array<double, 4>, 4> qq{};
  std::array<std::array<double, 3>, 4> qp{};
  std::array<std::array<double, 3>, 3> pp{};
};
RowDerivs Evaluate(const Row& row, const double* q, const double* p);

class CChainModel : public AMech::CKinematicModel {
 public:
  static constexpr int kQ = 4, kP = 3, kH = 2, kS = 6;
  /// Targets per step time (six marker coordinates each); `measures` extra
  /// constraints: 1 gives L1^2 - L2^2, 2 adds a second row (see repeat).
  CChainModel(std::vector<double> times, std::vector<std::array<double, 6>> targets, int measures = 0);

  int GetNumCoordinates() const override { return kQ; }
  int GetNumParameters() const override { return kP; }
  int GetNumConstraints() const override { return kH + kS; }
  int GetNumHardConstraints() const override { return kH; }
  int GetNumSoftConstraints() const override { return kS; }
  int GetNumDesignMeasures() const override { return measures_; }
  int GetNumSingleStepTerms() const override { return singleStep >= 0 ? 1 : 0; }
  int GetSingleStepTermStep() const override { return singleStep; }

  void SetTime(double t) override;
  void SetPositions(const double* q) override { std::copy(q, q + kQ, q_.begin()); }
  void SetVelocities(const double*) override {}
  void SetAccelerations(const double*) override {}
  void SetParameters(const double* p) override { std::copy(p, p + kP, p_.begin()); }
  void GetPositions(double* q) const override { std::copy(q_.begin(), q_.end(), q); }
  void GetPositionRates(double*) const override {}
  void GetVelocities(double*) const override {}
  void GetAccelerations(double*) const override {}

  t_ErrVal GetHardConstraintValues(double* out) override { return Values(hard_, "HardValues", out); }
  t_ErrVal GetSoftConstraintValues(double* out) override { return Values(Soft(), "SoftValues", out); }
  t_ErrVal GetSoftConstraintWeights(double* out) override;
  t_ErrVal GetHardConstraintJacobian(AMech::CTensor2& t) override { return Jacobian(hard_, 'q', t); }
  t_ErrVal GetSoftConstraintJacobian(AMech::CTensor2& t) override { return Jacobian(Soft(), 'q', t); }
  t_ErrVal GetHardConstraintParameterJacobian(AMech::CTensor2& t) override { return Jacobian(hard_, 'p', t); }
  t_ErrVal GetSoftConstraintParameterJacobian(AMech::CTensor2& t) override { return Jacobian(Soft(), 'p', t); }
  t_ErrVal GetHardConstraintHessian(AMech::CTensor3& t) override { return Hessian(hard_, 0, t); }
  t_ErrVal GetSoftConstraintHessian(AMech::CTensor3& t) override { return Hessian(Soft(), 0, t); }
  t_ErrVal GetHardConstraintMixedHessian(AMech::CTensor3& t) override { return Hessian(hard_, 1, t); }
  t_ErrVal GetSoftConstraintMixedHessian(AMech::CTensor3& t) override { return Hessian(Soft(), 1, t); }
  t_ErrVal GetHardConstraintParameterHessian(AMech::CTensor3& t) override { return Hessian(hard_, 2, t); }
  t_ErrVal GetSoftConstraintParameterHessian(AMech::CTensor3& t) override { return Hessian(Soft(), 2, t); }
  t_ErrVal GetDesignMeasureValues(double* out) override { return Values(Measures(), "MeasureValues", out); }
  t_ErrVal GetDesignMeasureParameterJacobian(AMech::CTensor2& t) override { return Jacobian(Measures(), 'p', t); }
  t_ErrVal GetDesignMeasureParameterHessian(AMech::CTensor3& t) override { return Hessian(Measures(), 2, t); }
  t_ErrVal GetSingleStepTermValues(double* out) override { return Values({single_}, "SingleValues", out); }
  t_ErrVal GetSingleStepTermJacobian(AMech::CTensor2& t) override { return Jacobian({single_}, 'q', t); }
  t_ErrVal GetSingleStepTermParameterJacobian(AMech::CTensor2& t) override { return Jacobian({single_}, 'p', t); }
  t_ErrVal GetSingleStepTermHessian(AMech::CTensor3& t) override { return Hessian({single_}, 0, t); }
  t_ErrVal GetSingleStepTermMixedHessian(AMech::CTensor3& t) override { return Hessian({single_}, 1, t); }
  t_ErrVal GetSingleStepTermParameterHessian(AMech::CTensor3& t) override { return Hessian({single_}, 2, t); }
  t_ErrVal GetSingleStepTermWeight(double* out) override;
  t_ErrVal BeginStep(int step) override;
  t_ErrVal EndStep(int step, bool record, bool sceneUpdate) override;
  t_ErrVal BeginProgress(const char* text, int count) override;
  t_ErrVal EndProgress(const char* text) override;

  /// The exact angles of the synthetic motion and the markers they give.
  static std::array<double, 2> ExactAngles(double t);
  static std::array<double, 6> Markers(double t1, double t2, const double* p);
  /// The exact positions q of the motion for parameters p.
  static std::array<double, 4> ExactQ(double t, const double* p);

  /// Hook calls in order: "B3" BeginStep(3), "E3:1:1" EndStep(3, true, true),
  /// "P<text>:<count>" and "/P" for the progress hooks.
  std::vector<std::string> hooks;
  /// With 2 measures: the second repeats the first when true, else it is
  /// d - 0.6.
  bool repeatMeasure = true;
  /// Subtracted from the repeated row: a non-zero offset makes the two
  /// rows contradict each other.
  double repeatOffset = 0.0;
  /// Without second derivatives every order-3 query succeeds empty.
  bool secondDerivatives = true;
  /// Multiplies every soft weight.
  double weightScale = 1.0;
  /// The step carrying the single-step term g = t1 - L1 with weight 3.
  int singleStep = -1;
  /// The query (by name) that answers "model query failed".
  std::string failing;

 private:
  std::vector<Row> Soft() const;
  std::vector<Row> Measures() const;
  t_ErrVal Check(const char* name) const;
  t_ErrVal Values(const std::vector<Row>& rows, const char* name, double* out);
  t_ErrVal Jacobian(const std::vector<Row>& rows, char by, AMech::CTensor2& t);
  /// kind 0: (q, q), 1: (q, p), 2: (p, p).
  t_ErrVal Hessian(const std::vector<Row>& rows, int kind, AMech::CTensor3& t);

  std::vector<double> times_;
  std::vector<std::array<double, 6>> targets_;
  int measures_;
  int step_ = -1;
  std::array<double, kQ> q_{};
  std::array<double, kP> p_{};
  std::vector<Row> hard_, soft_;
  Row single_;
};

/// The step times of an identification over [0, tEnd] with n steps.
std::vector<double> Times(int n, double tEnd);
/// Exact marker targets at the times, plus noise[i] when given.
std::vector<std::array<double, 6>> Targets(const std::vector<double>& times, const double (*noise)[6] = nullptr);

}  // namespace KinIdentFix
