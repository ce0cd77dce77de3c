/*
 * Evaluates analytic constraint models for the optimisation tests and builds two concrete ones.
 * Row values and their derivatives all come from CTermModel::Derivative, which applies the product
 * rule term by term; the query methods differ in which rows they visit and how they arrange the
 * results. They read the time, positions, velocities and accelerations held by the model, so these
 * must be set before a query. Each query passes through Count first, where it is tallied and can
 * be made to fail before any output is written.
 */
#include "tests/mech/KinOptFixtures.h"

#include <algorithm>
#include <cmath>

namespace KinOptFix {

// Differentiates the cubic in nested form. For c = {1, 2, 3, 4}, t = 2 and order 1 this is 2 + 2 *
// (6 + 2 * 12) = 62. From order 4 on the result is 0.
double Poly::Derivative(double t, int order) const {
  switch (order) {
    case 0:
      return c[0] + t * (c[1] + t * (c[2] + t * c[3]));
    case 1:
      return c[1] + t * (2.0 * c[2] + t * 3.0 * c[3]);
    case 2:
      return 2.0 * c[2] + 6.0 * t * c[3];
    case 3:
      return 6.0 * c[3];
    default:
      return 0.0;
  }
}

namespace {
double BasisDerivative(Basis b, double x, int order) {
  switch (b) {
    case kNone:
      return order == 0 ? 1.0 : 0.0;
    case kLinear:
      return order == 0 ? x : (order == 1 ? 1.0 : 0.0);
    case kCos: {
      // Derivatives of cosine repeat after four, so order 5 reads entry 1, -sin(x). The sine table
      // works the same way.
      const double v[4] = {std::cos(x), -std::sin(x), -std::cos(x), std::sin(x)};
      return v[order % 4];
    }
    case kSin: {
      const double v[4] = {std::sin(x), std::cos(x), -std::sin(x), -std::cos(x)};
      return v[order % 4];
    }
  }
  return 0.0;
}
}  // namespace

CTermModel::CTermModel(int n, std::vector<Row> rows)
    : n_(n), rows_(std::move(rows)), q_(n, 0.0), v_(n, 0.0), a_(n, 0.0) {
  // The lists hold row numbers in ascending order, and a kind other than 0 counts as soft. For
  // FourBar hard_ is {2, 5} and soft_ is {0, 1, 3, 4, 6, 7, 8}, so soft entry 2 is row 3.
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) (rows_[i].kind == 0 ? hard_ : soft_).push_back(i);
}

void CTermModel::SetPositions(const double* q) { q_.assign(q, q + n_); }

// Partial derivative: the coordinates are held fixed while differentiating in time, so timeOrder
// acts on f and g only. Motion of the coordinates is added by Velocities and AccelerationRHS.
double CTermModel::Derivative(const Row& row, const std::vector<int>& idx, int timeOrder) const {
  const double t = GetTime();
  // f depends on time alone and drops out as soon as one coordinate derivative is taken.
  double sum = idx.empty() ? row.f.Derivative(t, timeOrder) : 0.0;
  const int count = static_cast<int>(idx.size());
  for (const Term& term : row.terms) {
    double part = 0.0;
    // Each derivative index goes to the first or the second factor.
    for (int mask = 0; mask < (1 << count); ++mask) {
      // Bit e of mask sends derivative idx[e] to the second factor when set, to the first
      // otherwise. For cos(q0) * sin(q1) and idx {0, 1} only mask 2 fits, giving -sin(q0) *
      // cos(q1). If both factors use the same coordinate, every mask fits and the sum is the full
      // product rule, u''v + 2u'v' + uv'' at second order.
      int du = 0, dv = 0;
      bool possible = true;
      for (int e = 0; e < count && possible; ++e) {
        const int var = (mask >> e) & 1 ? term.k : term.j;
        possible = var == idx[e] && var >= 0;
        ((mask >> e) & 1 ? dv : du)++;
      }
      if (!possible) continue;
      // A factor without a coordinate has index -1 and must not reach q_; it counts as the
      // constant 1.
      const double u = term.j >= 0 ? BasisDerivative(term.u, q_[term.j], du) : (du == 0 ? 1.0 : 0.0);
      const double v = term.k >= 0 ? BasisDerivative(term.v, q_[term.k], dv) : (dv == 0 ? 1.0 : 0.0);
      part += u * v;
    }
    sum += term.c * term.g.Derivative(t, timeOrder) * part;
  }
  return sum;
}

std::vector<int> CTermModel::Coordinates(const Row& row) const {
  std::vector<int> coords;
  for (const Term& term : row.terms) {
    if (term.j >= 0) coords.push_back(term.j);
    if (term.k >= 0) coords.push_back(term.k);
  }
  std::sort(coords.begin(), coords.end());
  // A coordinate used by several terms or by both factors is kept once, so the tensor loops visit
  // each position once.
  coords.erase(std::unique(coords.begin(), coords.end()), coords.end());
  return coords;
}

t_ErrVal CTermModel::Count(const char* name) {
  // Counted before the failure check, so failed queries appear in counts too.
  ++counts[name];
  return failing == name ? failure : t_ErrVal();
}

t_ErrVal CTermModel::GetConstraintValues(double* out) {
  if (t_ErrVal s = Count("Values"); !s.IsEmpty()) return s;
  for (size_t i = 0; i < rows_.size(); ++i) out[i] = Derivative(rows_[i], {}, 0);
  return t_ErrVal();
}

t_ErrVal CTermModel::GetConstraintJacobian(double* jac) {
  if (t_ErrVal s = Count("Jacobian"); !s.IsEmpty()) return s;
  // Dense and row by row, hard and soft rows in their original order. The scale touches the
  // Jacobian but not the values, so the two can be made to disagree.
  for (size_t i = 0; i < rows_.size(); ++i)
    for (int k = 0; k < n_; ++k) jac[i * n_ + k] = jacobianScale * Derivative(rows_[i], {k}, 0);
  return t_ErrVal();
}

t_ErrVal CTermModel::Values(const std::vector<int>& list, const char* name, int timeOrder, double* out) {
  if (t_ErrVal s = Count(name); !s.IsEmpty()) return s;
  for (size_t i = 0; i < list.size(); ++i) out[i] = Derivative(rows_[list[i]], {}, timeOrder);
  return t_ErrVal();
}

t_ErrVal CTermModel::Tensor2(const std::vector<int>& list, const char* name, int timeOrder, AMech::CTensor2& t) {
  if (t_ErrVal s = Count(name); !s.IsEmpty()) return s;
  // The first index is the position in the list, not the row number. Entries are set for every
  // coordinate the row uses, even where the derivative is 0 at the present state. Only the
  // Jacobian itself is scaled, not its time derivatives.
  for (int i = 0; i < static_cast<int>(list.size()); ++i)
    for (int a : Coordinates(rows_[list[i]]))
      t.SetValue({i, a}, (timeOrder == 0 ? jacobianScale : 1.0) * Derivative(rows_[list[i]], {a}, timeOrder));
  return t_ErrVal();
}

t_ErrVal CTermModel::Tensor3(const std::vector<int>& list, const char* name, int timeOrder, AMech::CTensor3& t) {
  if (t_ErrVal s = Count(name); !s.IsEmpty()) return s;
  // Placed after Count, so the query is still tallied and can still fail.
  if (!secondDerivatives) return t_ErrVal();
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const std::vector<int> coords = Coordinates(rows_[list[i]]);
    // Both (a, b) and (b, a) are set, giving the full symmetric block and not just one triangle.
    for (int a : coords)
      for (int b : coords) t.SetValue({i, a, b}, Derivative(rows_[list[i]], {a, b}, timeOrder));
  }
  return t_ErrVal();
}

t_ErrVal CTermModel::Tensor4(const std::vector<int>& list, const char* name, AMech::CTensor4& t) {
  if (t_ErrVal s = Count(name); !s.IsEmpty()) return s;
  if (!secondDerivatives) return t_ErrVal();
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const std::vector<int> coords = Coordinates(rows_[list[i]]);
    for (int a : coords)
      for (int b : coords)
        for (int c : coords) t.SetValue({i, a, b, c}, Derivative(rows_[list[i]], {a, b, c}, 0));
  }
  return t_ErrVal();
}

t_ErrVal CTermModel::Velocities(const std::vector<int>& list, const char* name, double* out) {
  if (t_ErrVal s = Count(name); !s.IsEmpty()) return s;
  for (size_t i = 0; i < list.size(); ++i) {
    const Row& row = rows_[list[i]];
    double value = Derivative(row, {}, 1);
    // Chain rule for the total time derivative: the partial time derivative plus the Jacobian
    // times v_.
    for (int k = 0; k < n_; ++k) value += Derivative(row, {k}, 0) * v_[k];
    out[i] = value;
  }
  return t_ErrVal();
}

t_ErrVal CTermModel::AccelerationRHS(const std::vector<int>& list, const char* name, double* out) {
  if (t_ErrVal s = Count(name); !s.IsEmpty()) return s;
  for (size_t i = 0; i < list.size(); ++i) {
    const Row& row = rows_[list[i]];
    double value = Derivative(row, {}, 2);
    for (int k = 0; k < n_; ++k) {
      // Collects the second total time derivative: Jacobian times a_, twice the Jacobian's time
      // derivative times v_, and the quadratic form of the Hessian in v_. The sum is negated on
      // output. With a_ at its initial zeros the first part vanishes.
      value += Derivative(row, {k}, 0) * a_[k] + 2.0 * Derivative(row, {k}, 1) * v_[k];
      for (int j = 0; j < n_; ++j) value += v_[j] * Derivative(row, {j, k}, 0) * v_[k];
    }
    out[i] = -value;
  }
  return t_ErrVal();
}

t_ErrVal CTermModel::DenseJacobian(const std::vector<int>& list, const char* name, double* jac) {
  if (t_ErrVal s = Count(name); !s.IsEmpty()) return s;
  for (size_t i = 0; i < list.size(); ++i)
    for (int k = 0; k < n_; ++k) jac[i * n_ + k] = Derivative(rows_[list[i]], {k}, 0);
  return t_ErrVal();
}

t_ErrVal CTermModel::Weights(const char* name, int order, double* out) {
  if (t_ErrVal s = Count(name); !s.IsEmpty()) return s;
  for (size_t i = 0; i < soft_.size(); ++i) out[i] = rows_[soft_[i]].weight.Derivative(GetTime(), order);
  return t_ErrVal();
}

namespace {
Row Marker(std::vector<Term> terms, Poly target, double weight) {
  Row row;
  row.terms = std::move(terms);
  // The target is subtracted through f, so the row's value is marker position minus target.
  for (int i = 0; i < 4; ++i) row.f.c[i] = -target.c[i];
  row.kind = 1;
  // A weight of 2 becomes 2 + 0.2 t + 0.1 t^2 + 0.02 t^3, so its first and second rates are
  // non-zero as well.
  row.weight = Poly{{weight, 0.1 * weight, 0.05 * weight, 0.01 * weight}};
  return row;
}
}  // namespace

CTermModel FourBar() {
  const double a = 1.0, b = 2.5, c = 2.0;
  Row h0, h1;
  h0.kind = h1.kind = 0;
  // The rocker length is 2 + 0.04 t, which gives the hard rows a Jacobian with a time derivative
  // of its own.
  const Poly rocker{{c, 0.02 * c, 0.0, 0.0}};
  h0.terms = {{a, {{1, 0, 0, 0}}, 0, kCos}, {b, {{1, 0, 0, 0}}, 1, kCos}, {-1.0, rocker, 2, kCos}};
  h0.f = Poly{{-3.0, 0.0, -0.05, 0.0}};
  h1.terms = {{a, {{1, 0, 0, 0}}, 0, kSin}, {b, {{1, 0, 0, 0}}, 1, kSin}, {-1.0, rocker, 2, kSin}};
  const Poly one{{1, 0, 0, 0}};
  // The hard rows sit between the markers, so list positions and row numbers differ. The last
  // marker multiplies cos(q0) by sin(q1) and so supplies mixed second derivatives.
  std::vector<Row> rows = {
      Marker({{0.8, one, 0, kCos}}, {{0.44, -0.36, -0.03, 0.0}}, 1.0),
      Marker({{0.8, one, 0, kSin}}, {{0.67, 0.20, -0.07, 0.0}}, 2.0),
      h0,
      Marker({{a, one, 0, kCos}, {1.2, one, 1, kCos}}, {{1.61, -0.36, -0.05, 0.0}}, 0.5),
      Marker({{a, one, 0, kSin}, {1.2, one, 1, kSin}}, {{1.39, 0.12, -0.08, 0.0}}, 1.5),
      h1,
      Marker({{1.5, one, 2, kCos}}, {{2.82 - 3.0, -0.22, -0.05, 0.0}}, 1.0),
      Marker({{1.5, one, 2, kSin}}, {{1.49, -0.02, -0.04, 0.0}}, 3.0),
      Marker({{0.3, {{1.0, 0.2, 0.0, 0.0}}, 0, kCos, 1, kSin}}, {{0.07, 0.01, 0.0, 0.0}}, 0.7),
  };
  return CTermModel(3, std::move(rows));
}

// At time 0.3 these angles leave about -0.10 and 0.09 in the two loop rows: close to a solution,
// but not on it.
std::vector<double> FourBarStart() { return {1.1, 0.5, 1.7}; }

CTermModel LinearTracking(int degree) {
  // Only the threshold at 3 matters; a lower degree gives the quadratic targets.
  const double cubic = degree >= 3 ? 1.0 : 0.0;
  const Poly one{{1, 0, 0, 0}};
  auto track = [&](std::vector<Term> terms, Poly target) {
    Row row = Marker(std::move(terms), target, 1.0);
    // Replaces Marker's time-varying weight. With varying weights the optimum would be a quotient
    // of polynomials in time, and the solved motion would no longer be a polynomial.
    row.weight = one;
    return row;
  };
  Row hard = track({{1.0, one, 0, kLinear}, {-2.0, one, 1, kLinear}}, {{0.0, 0.3, -0.1, 0.05 * cubic}});
  hard.kind = 0;
  // The soft rows cannot all be met: at t = 0 they ask for q0 = 0.1, q1 = -0.2 and q0 + q1 = 0,
  // while the hard row demands q0 = 2 * q1. The solution is a real compromise with non-zero soft
  // values.
  std::vector<Row> rows = {
      track({{1.0, one, 0, kLinear}}, {{0.1, 0.5, 0.3, 0.2 * cubic}}),
      hard,
      track({{1.0, one, 1, kLinear}}, {{-0.2, 0.1, -0.4, -0.1 * cubic}}),
      track({{1.0, one, 0, kLinear}, {1.0, one, 1, kLinear}}, {{0.0, 0.05, 0.2, 0.15 * cubic}}),
  };
  return CTermModel(2, std::move(rows));
}

}  // namespace KinOptFix
