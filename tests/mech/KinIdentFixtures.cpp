/*
 * Builds the constraints, measures and the single-step term as lists of product terms, so that one
 * routine, Evaluate, gives their values and all first and second derivatives by the product rule.
 * The setters store time, positions and parameters, and the queries read that state, so a caller
 * sets first and asks afterwards. SetTime also picks the table entry that Soft subtracts from the
 * markers. Values, Jacobian and Hessian ask Check for a requested failure before they write
 * results. The static members and free functions compute the exact motion and the targets taken
 * from it.
 */
#include "tests/mech/KinIdentFixtures.h"

#include <cmath>

#include "base/StrUtil.h"

namespace KinIdentFix {

namespace {
// One weight per soft row, in pairs: 1 for the elbow, 2 for the end point, 0.5 for the point on
// link 2.
constexpr double kWeights[6] = {1.0, 1.0, 2.0, 2.0, 0.5, 0.5};

// al1 is fixed at 1, so al2 = 0 gives the angle t1 and al2 = 1 gives t1 + t2.
Term Trig(double a, int pa, int pb, int trig, double al2) {
  Term t;
  t.a = a;
  t.pa = pa;
  t.pb = pb;
  t.trig = trig;
  t.al1 = 1.0;
  t.al2 = al2;
  return t;
}
Term Linear(double a, int lin) {
  Term t;
  t.a = a;
  t.lin = lin;
  return t;
}
Term Params(double a, int pa, int pb = -1) {
  Term t;
  t.a = a;
  t.pa = pa;
  t.pb = pb;
  return t;
}
Term Constant(double a) {
  Term t;
  t.a = a;
  return t;
}

/// The parameter factor, its gradient and its second derivatives.
void ParamFactor(const Term& term, const double* p, double& P, std::array<double, 3>& dP,
                 std::array<std::array<double, 3>, 3>& ddP) {
  // A negative index stands for the factor 1.
  const double fa = term.pa >= 0 ? p[term.pa] : 1.0, fb = term.pb >= 0 ? p[term.pb] : 1.0;
  P = fa * fb;
  dP = {};
  ddP = {};
  // Adding instead of assigning makes squares come out right: with pa = pb = 0 and L1 = 3, P is 9,
  // dP[0] is 3 + 3 = 6 and ddP[0][0] is 1 + 1 = 2.
  if (term.pa >= 0) dP[term.pa] += fb;
  if (term.pb >= 0) dP[term.pb] += fa;
  if (term.pa >= 0 && term.pb >= 0) {
    ddP[term.pa][term.pb] += 1.0;
    ddP[term.pb][term.pa] += 1.0;
  }
}
}  // namespace

RowDerivs Evaluate(const Row& row, const double* q, const double* p) {
  RowDerivs d;
  for (const Term& term : row) {
    double P;
    std::array<double, 3> dP;
    std::array<std::array<double, 3>, 3> ddP;
    ParamFactor(term, p, P, dP, ddP);
    // F(q) with its gradient and Hessian.
    double F = 1.0;
    std::array<double, 4> dF{};
    std::array<std::array<double, 4>, 4> ddF{};
    if (term.trig != 0) {
      const double phase = term.al1 * q[0] + term.al2 * q[1];
      const double c = std::cos(phase), s = std::sin(phase);
      // Cosine and sine are both minus their own second derivative, so one ddf serves both.
      const double f = term.trig == 1 ? c : s, df = term.trig == 1 ? -s : c, ddf = -f;
      const double al[4] = {term.al1, term.al2, 0.0, 0.0};
      F = f;
      for (int j = 0; j < 4; ++j) {
        dF[j] = df * al[j];
        for (int k = 0; k < 4; ++k) ddF[j][k] = ddf * al[j] * al[k];
      }
    } else if (term.lin >= 0) {
      F = q[term.lin];
      dF[term.lin] = 1.0;
    }
    const double a = term.a;
    d.value += a * P * F;
    for (int j = 0; j < 4; ++j) {
      d.q[j] += a * P * dF[j];
      for (int k = 0; k < 4; ++k) d.qq[j][k] += a * P * ddF[j][k];
      // P depends on p alone and F on q alone, so the mixed derivative is the product of the two
      // first derivatives.
      for (int k = 0; k < 3; ++k) d.qp[j][k] += a * dF[j] * dP[k];
    }
    for (int j = 0; j < 3; ++j) {
      d.p[j] += a * dP[j] * F;
      for (int k = 0; k < 3; ++k) d.pp[j][k] += a * ddP[j][k] * F;
    }
  }
  return d;
}

CChainModel::CChainModel(std::vector<double> times, std::vector<std::array<double, 6>> targets, int measures)
    : times_(std::move(times)), targets_(std::move(targets)), measures_(measures) {
  // x - L1 cos t1 - L2 cos(t1 + t2), y - L1 sin t1 - L2 sin(t1 + t2).
  hard_ = {{Linear(1.0, 2), Trig(-1.0, 0, -1, 1, 0.0), Trig(-1.0, 1, -1, 1, 1.0)},
           {Linear(1.0, 3), Trig(-1.0, 0, -1, 2, 0.0), Trig(-1.0, 1, -1, 2, 1.0)}};
  // Elbow, end point, and the point at the fraction d of link 2.
  soft_ = {{Trig(1.0, 0, -1, 1, 0.0)},
           {Trig(1.0, 0, -1, 2, 0.0)},
           {Linear(1.0, 2)},
           {Linear(1.0, 3)},
           {Trig(1.0, 0, -1, 1, 0.0), Trig(1.0, 2, 1, 1, 1.0)},
           {Trig(1.0, 0, -1, 2, 0.0), Trig(1.0, 2, 1, 2, 1.0)}};
  single_ = {Linear(1.0, 0), Params(-1.0, 0)};
}

void CChainModel::SetTime(double t) {
  AMech::CKinematicModel::SetTime(t);
  // Without a matching time step_ stays -1: soft values then fail, while soft derivatives still
  // work. The tolerance below accepts times that differ by rounding.
  step_ = -1;
  for (size_t i = 0; i < times_.size(); ++i)
    if (std::fabs(times_[i] - t) < 1e-12) step_ = static_cast<int>(i);
}

std::vector<Row> CChainModel::Soft() const {
  std::vector<Row> rows = soft_;
  if (step_ < 0) return rows;
  // A constant has no derivatives, so the target turns the value into marker minus target and
  // leaves the Jacobian and Hessian alone.
  for (int k = 0; k < kS; ++k) rows[k].push_back(Constant(-targets_[step_][k]));
  return rows;
}

std::vector<Row> CChainModel::Measures() const {
  // This row is zero for the parameters Targets uses, where L1 = L2 = 1, and so is d - 0.6 below.
  const Row equal = {Params(1.0, 0, 0), Params(-1.0, 1, 1)};
  std::vector<Row> rows;
  if (measures_ >= 1) rows.push_back(equal);
  Row repeated = equal;
  repeated.push_back(Constant(-repeatOffset));
  if (measures_ >= 2) rows.push_back(repeatMeasure ? repeated : Row{Params(1.0, 2), Constant(-0.6)});
  return rows;
}

// One name can cover several queries: "Jacobian" stops the hard, soft and single-step ones alike.
// An empty failing stops none.
t_ErrVal CChainModel::Check(const char* name) const {
  if (failing == name) return t_ErrVal("model query failed");
  return t_ErrVal();
}

t_ErrVal CChainModel::Values(const std::vector<Row>& rows, const char* name, double* out) {
  if (t_ErrVal s = Check(name); !s.IsEmpty()) return s;
  if (std::string(name) == "SoftValues" && step_ < 0) return t_ErrVal("no marker data at this time");
  for (size_t r = 0; r < rows.size(); ++r) out[r] = Evaluate(rows[r], q_.data(), p_.data()).value;
  return t_ErrVal();
}

t_ErrVal CChainModel::GetSoftConstraintWeights(double* out) {
  if (t_ErrVal s = Check("Weights"); !s.IsEmpty()) return s;
  for (int k = 0; k < kS; ++k) out[k] = weightScale * kWeights[k] * (1.0 + 0.25 * GetTime());
  return t_ErrVal();
}

t_ErrVal CChainModel::GetSingleStepTermWeight(double* out) {
  *out = 3.0;
  return t_ErrVal();
}

t_ErrVal CChainModel::Jacobian(const std::vector<Row>& rows, char by, AMech::CTensor2& t) {
  if (t_ErrVal s = Check(by == 'q' ? "Jacobian" : "ParameterJacobian"); !s.IsEmpty()) return s;
  for (size_t r = 0; r < rows.size(); ++r) {
    const RowDerivs d = Evaluate(rows[r], q_.data(), p_.data());
    const int n = by == 'q' ? kQ : kP;
    for (int j = 0; j < n; ++j) {
      const double v = by == 'q' ? d.q[j] : d.p[j];
      // Only non-zero entries are stored, so the pattern depends on the current state.
      if (v != 0.0) t.SetValue({int32_t(r), j}, v);
    }
  }
  return t_ErrVal();
}

t_ErrVal CChainModel::Hessian(const std::vector<Row>& rows, int kind, AMech::CTensor3& t) {
  if (t_ErrVal s = Check("Hessian"); !s.IsEmpty()) return s;
  // Tested after Check, so a requested "Hessian" failure is reported even with second derivatives
  // off.
  if (!secondDerivatives) return t_ErrVal();
  for (size_t r = 0; r < rows.size(); ++r) {
    const RowDerivs d = Evaluate(rows[r], q_.data(), p_.data());
    const int n1 = kind == 2 ? kP : kQ, n2 = kind == 0 ? kQ : kP;
    for (int a = 0; a < n1; ++a)
      for (int b = 0; b < n2; ++b) {
        const double v = kind == 0 ? d.qq[a][b] : kind == 1 ? d.qp[a][b] : d.pp[a][b];
        if (v != 0.0) t.SetValue({int32_t(r), a, b}, v);
      }
  }
  return t_ErrVal();
}

t_ErrVal CChainModel::BeginStep(int step) {
  hooks.push_back("B" + std::to_string(step));
  return t_ErrVal();
}

t_ErrVal CChainModel::EndStep(int step, bool record, bool sceneUpdate) {
  hooks.push_back(StrUtil::Format("E%d:%d:%d", step, int(record), int(sceneUpdate)));
  return t_ErrVal();
}

t_ErrVal CChainModel::BeginProgress(const char* text, int count) {
  hooks.push_back(StrUtil::Format("P%s:%d", text ? text : "", count));
  return t_ErrVal();
}

t_ErrVal CChainModel::EndProgress(const char*) {
  hooks.push_back("/P");
  return t_ErrVal();
}

std::array<double, 2> CChainModel::ExactAngles(double t) {
  // t2 stays between 0.4 and 1.4, so the two links never line up.
  return {0.3 + 0.8 * std::sin(t), 0.9 + 0.5 * std::cos(1.3 * t)};
}

std::array<double, 6> CChainModel::Markers(double t1, double t2, const double* p) {
  const double c1 = std::cos(t1), s1 = std::sin(t1), c12 = std::cos(t1 + t2), s12 = std::sin(t1 + t2);
  const double x = p[0] * c1 + p[1] * c12, y = p[0] * s1 + p[1] * s12;
  // Same order as the soft rows. For p = (1, 1, 0.6), t1 = 0 and t2 = pi/2 the points are (1, 0),
  // (1, 1) and (1, 0.6).
  return {p[0] * c1, p[0] * s1, x, y, p[0] * c1 + p[2] * p[1] * c12, p[0] * s1 + p[2] * p[1] * s12};
}

std::array<double, 4> CChainModel::ExactQ(double t, const double* p) {
  const auto a = ExactAngles(t);
  const auto m = Markers(a[0], a[1], p);
  return {a[0], a[1], m[2], m[3]};
}

std::vector<double> Times(int n, double tEnd) {
  std::vector<double> t(n);
  // A single step takes time 0, because the quotient would be 0 / 0.
  for (int i = 0; i < n; ++i) t[i] = n == 1 ? 0.0 : (static_cast<double>(i) / (n - 1)) * tEnd;
  if (n > 1) t[n - 1] = tEnd;
  return t;
}

std::vector<std::array<double, 6>> Targets(const std::vector<double>& times, const double (*noise)[6]) {
  static constexpr double kTrue[3] = {1.0, 1.0, 0.6};
  std::vector<std::array<double, 6>> out;
  for (size_t i = 0; i < times.size(); ++i) {
    const auto a = CChainModel::ExactAngles(times[i]);
    auto m = CChainModel::Markers(a[0], a[1], kTrue);
    // When given, noise needs one row of six for each time.
    if (noise)
      for (int k = 0; k < 6; ++k) m[k] += noise[i][k];
    out.push_back(m);
  }
  return out;
}

}  // namespace KinIdentFix
