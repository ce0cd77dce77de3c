/*
 * Supplies square nonlinear systems with hand-derived Jacobians, and the expected roots to test a
 * solver against. A lookup by name builds a pair of lambdas, one for F(x) and one for its
 * Jacobian, and TestEquations wraps them behind the solver's evaluation hooks. The solver puts its
 * point in unknowns_; the hooks pass it to the lambdas and leave the results in res_ and in the
 * dense or sparse Jacobian. The references are a separate path: a tab-separated text file parsed
 * on first use and then shared by later lookups.
 */
#include "tests/math/NonLinTestSystems.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "tests/support/TestPaths.h"

namespace osmira::test {

using AMath::LinAlg::MatrixFC;

// In the dense case jacDense_ points at the member dense_, so each evaluation updates what the
// base sees. In the sparse case jacSparse_ is set only by the first Jacobian evaluation.
TestEquations::TestEquations(size_t m, size_t n, ResidualFn residual, JacobianFn jacobian, bool sparse)
    : CNonLinEqWithJac(m, n, sparse, false),
      residualFn_(std::move(residual)),
      jacobianFn_(std::move(jacobian)),
      dense_(m, n, 0.0) {
  if (!sparse && jacobianFn_) jacDense_ = &dense_;
}

TestEquations::~TestEquations() = default;

// The count rises before the failure test, so failed calls count too. With failFrom_ = 3, calls 1
// and 2 succeed, and from call 3 on it returns false and leaves res_ as it was.
bool TestEquations::EvaluateResidual() {
  ++residualCount_;
  if (failFrom_ > 0 && residualCount_ >= failFrom_) return false;
  residualFn_(unknowns_.data(), res_);
  return true;
}

bool TestEquations::EvaluateJacobianAnalytically() {
  if (!jacobianFn_) return false;
  ++jacobianCount_;
  // The Jacobian functions write only entries that can be non-zero, so the rest must be cleared
  // first.
  dense_.Fill(0.0);
  jacobianFn_(unknowns_.data(), dense_);
  if (IsSparse()) {
    // Rebuilt on every evaluation because the set of non-zero entries can change with x. The
    // assignment destroys the previous matrix, so jacSparse_ must be pointed at the new one
    // straight after.
    sparseJac_ = std::make_unique<AMath::LinAlg::MatrixCCS<double>>(dense_);
    jacSparse_ = sparseJac_.get();
  }
  return true;
}

namespace {

// Both functions outlive the factory call that makes them, so the lambdas capture sizes and
// constants by value. j relies on being handed a zeroed matrix.
struct MghSystem {
  ResidualFn f;
  JacobianFn j;
};

MghSystem Rosenbrock() {
  return {[](const double* x, double* f) {
            f[0] = 10.0 * (x[1] - x[0] * x[0]);
            f[1] = 1.0 - x[0];
          },
          [](const double* x, MatrixFC<double>& j) {
            j(0, 0) = -20.0 * x[0];
            j(0, 1) = 10.0;
            j(1, 0) = -1.0;
          }};
}

// The root is the origin, where rows 2 and 3 of the Jacobian vanish. The matrix is singular there,
// so Newton steps converge only linearly.
MghSystem PowellSingular() {
  const double s5 = std::sqrt(5.0), s10 = std::sqrt(10.0);
  return {[=](const double* x, double* f) {
            f[0] = x[0] + 10.0 * x[1];
            f[1] = s5 * (x[2] - x[3]);
            f[2] = (x[1] - 2.0 * x[2]) * (x[1] - 2.0 * x[2]);
            f[3] = s10 * (x[0] - x[3]) * (x[0] - x[3]);
          },
          [=](const double* x, MatrixFC<double>& j) {
            j(0, 0) = 1.0;
            j(0, 1) = 10.0;
            j(1, 2) = s5;
            j(1, 3) = -s5;
            j(2, 1) = 2.0 * (x[1] - 2.0 * x[2]);
            j(2, 2) = -4.0 * (x[1] - 2.0 * x[2]);
            j(3, 0) = 2.0 * s10 * (x[0] - x[3]);
            j(3, 3) = -2.0 * s10 * (x[0] - x[3]);
          }};
}

// The first row of the Jacobian carries a factor of 1e4 that the second lacks. At x = (0, 1) the
// rows are (1e4, 0) and about (-1, -0.37).
MghSystem PowellBadlyScaled() {
  return {[](const double* x, double* f) {
            f[0] = 1e4 * x[0] * x[1] - 1.0;
            f[1] = std::exp(-x[0]) + std::exp(-x[1]) - 1.0001;
          },
          [](const double* x, MatrixFC<double>& j) {
            j(0, 0) = 1e4 * x[1];
            j(0, 1) = 1e4 * x[0];
            j(1, 0) = -std::exp(-x[0]);
            j(1, 1) = -std::exp(-x[1]);
          }};
}

// The equations are the gradient of Wood's function, with f[0] and f[2] halved. That is why the
// Jacobian is not symmetric: j(0, 1) is -200 x[0] but j(1, 0) is -400 x[0].
MghSystem Wood() {
  return {[](const double* x, double* f) {
            const double t1 = x[1] - x[0] * x[0], t2 = x[3] - x[2] * x[2];
            f[0] = -200.0 * x[0] * t1 - (1.0 - x[0]);
            f[1] = 200.0 * t1 + 20.2 * (x[1] - 1.0) + 19.8 * (x[3] - 1.0);
            f[2] = -180.0 * x[2] * t2 - (1.0 - x[2]);
            f[3] = 180.0 * t2 + 20.2 * (x[3] - 1.0) + 19.8 * (x[1] - 1.0);
          },
          [](const double* x, MatrixFC<double>& j) {
            j(0, 0) = -200.0 * (x[1] - 3.0 * x[0] * x[0]) + 1.0;
            j(0, 1) = -200.0 * x[0];
            j(1, 0) = -400.0 * x[0];
            j(1, 1) = 220.2;
            j(1, 3) = 19.8;
            j(2, 2) = -180.0 * (x[3] - 3.0 * x[2] * x[2]) + 1.0;
            j(2, 3) = -180.0 * x[2];
            j(3, 1) = 19.8;
            j(3, 2) = -360.0 * x[2];
            j(3, 3) = 200.2;
          }};
}

MghSystem HelicalValley() {
  return {[](const double* x, double* f) {
            // The angle of (x[0], x[1]) in turns. atan covers only the right half-plane, so x[0] <
            // 0 adds half a turn, and x[0] = 0 is handled apart to avoid the division. For x =
            // (-1, 0, 0) theta is 0.5 and f[0] is -50. Theta jumps from -0.25 to 0.75 across the
            // negative x[1] axis.
            double theta =
                x[0] != 0.0 ? std::atan(x[1] / x[0]) / (2.0 * std::numbers::pi) : 0.25 * std::copysign(1.0, x[1]);
            if (x[0] < 0.0) theta += 0.5;
            f[0] = 10.0 * (x[2] - 10.0 * theta);
            f[1] = 10.0 * (std::hypot(x[0], x[1]) - 1.0);
            f[2] = x[2];
          },
          [](const double* x, MatrixFC<double>& j) {
            // x[0] and x[1] must not both be zero, since r2 and r are divisors below.
            const double r2 = x[0] * x[0] + x[1] * x[1], r = std::sqrt(r2);
            const double t = 100.0 / (2.0 * std::numbers::pi * r2);
            j(0, 0) = t * x[1];
            j(0, 1) = -t * x[0];
            j(0, 2) = 10.0;
            j(1, 0) = 10.0 * x[0] / r;
            j(1, 1) = 10.0 * x[1] / r;
            j(2, 2) = 1.0;
          }};
}

// The cubics are in Horner form; (5, 4) is a root. The Jacobian's determinant, 6 x[1]^2 - 8 x[1] -
// 12, vanishes near x[1] = 2.23 and -0.90, where a solver can stall away from the root.
MghSystem FreudensteinRoth() {
  return {[](const double* x, double* f) {
            f[0] = -13.0 + x[0] + ((5.0 - x[1]) * x[1] - 2.0) * x[1];
            f[1] = -29.0 + x[0] + ((x[1] + 1.0) * x[1] - 14.0) * x[1];
          },
          [](const double* x, MatrixFC<double>& j) {
            j(0, 0) = 1.0;
            j(0, 1) = (10.0 - 3.0 * x[1]) * x[1] - 2.0;
            j(1, 0) = 1.0;
            j(1, 1) = (3.0 * x[1] + 2.0) * x[1] - 14.0;
          }};
}

// Neighbours beyond either end count as zero. With all x = -1 and n >= 3, the first residual is
// -2, the inner ones -1 and the last -3.
MghSystem BroydenTridiagonal(int n) {
  return {[n](const double* x, double* f) {
            for (int i = 0; i < n; ++i) {
              f[i] = (3.0 - 2.0 * x[i]) * x[i] + 1.0;
              if (i > 0) f[i] -= x[i - 1];
              if (i < n - 1) f[i] -= 2.0 * x[i + 1];
            }
          },
          [n](const double* x, MatrixFC<double>& j) {
            for (int i = 0; i < n; ++i) {
              j(i, i) = 3.0 - 4.0 * x[i];
              if (i > 0) j(i, i - 1) = -1.0;
              if (i < n - 1) j(i, i + 1) = -2.0;
            }
          }};
}

MghSystem BroydenBanded(int n) {
  return {[n](const double* x, double* f) {
            for (int i = 0; i < n; ++i) {
              f[i] = x[i] * (2.0 + 5.0 * x[i] * x[i]) + 1.0;
              // Row i couples to at most five unknowns before it and one after, cut off at the
              // ends. For n = 10, i = 7 takes k = 2 to 8 and i = 9 takes 4 to 9, each without i
              // itself.
              for (int k = std::max(0, i - 5); k < std::min(n, i + 2); ++k)
                if (k != i) f[i] -= x[k] * (1.0 + x[k]);
            }
          },
          [n](const double* x, MatrixFC<double>& j) {
            for (int i = 0; i < n; ++i) {
              j(i, i) = 2.0 + 15.0 * x[i] * x[i];
              for (int k = std::max(0, i - 5); k < std::min(n, i + 2); ++k)
                if (k != i) j(i, k) = -(1.0 + 2.0 * x[k]);
            }
          }};
}

// A finite-difference grid on (0, 1) with zero boundary values. Index i is zero-based, so its
// point is (i + 1) h: n = 4 gives h = 0.2 and points 0.2 to 0.8.
MghSystem DiscreteBoundaryValue(int n) {
  const double h = 1.0 / (n + 1);
  return {[n, h](const double* x, double* f) {
            for (int i = 0; i < n; ++i) {
              const double u = x[i] + (i + 1) * h + 1.0;
              f[i] = 2.0 * x[i] + 0.5 * h * h * u * u * u;
              if (i > 0) f[i] -= x[i - 1];
              if (i < n - 1) f[i] -= x[i + 1];
            }
          },
          [n, h](const double* x, MatrixFC<double>& j) {
            for (int i = 0; i < n; ++i) {
              const double u = x[i] + (i + 1) * h + 1.0;
              j(i, i) = 2.0 + 1.5 * h * h * u * u;
              if (i > 0) j(i, i - 1) = -1.0;
              if (i < n - 1) j(i, i + 1) = -1.0;
            }
          }};
}

MghSystem DiscreteIntegralEquation(int n) {
  const double h = 1.0 / (n + 1);
  // Symmetric kernel, zero at both ends of the interval. For n = 3, weight(0, 2) = 0.25 * (1 -
  // 0.75) = 0.0625, the same as weight(2, 0). It is non-zero for every pair of grid points, so the
  // Jacobian is full.
  auto weight = [h](int i, int k) {
    const double ti = (i + 1) * h, tk = (k + 1) * h;
    return k <= i ? (1.0 - ti) * tk : ti * (1.0 - tk);
  };
  return {[n, h, weight](const double* x, double* f) {
            for (int i = 0; i < n; ++i) {
              f[i] = x[i];
              for (int k = 0; k < n; ++k) {
                const double u = x[k] + (k + 1) * h + 1.0;
                f[i] += 0.5 * h * weight(i, k) * u * u * u;
              }
            }
          },
          [n, h, weight](const double* x, MatrixFC<double>& j) {
            for (int i = 0; i < n; ++i)
              for (int k = 0; k < n; ++k) {
                const double u = x[k] + (k + 1) * h + 1.0;
                j(i, k) = (i == k ? 1.0 : 0.0) + 1.5 * h * weight(i, k) * u * u;
              }
          }};
}

MghSystem Trigonometric(int n) {
  return {[n](const double* x, double* f) {
            double c = 0.0;
            // The cosine sum covers all unknowns, so it must be complete before any residual is
            // formed. At x = 0 it equals n and every residual is zero.
            for (int k = 0; k < n; ++k) c += std::cos(x[k]);
            for (int i = 0; i < n; ++i) f[i] = n - c + (i + 1) * (1.0 - std::cos(x[i])) - std::sin(x[i]);
          },
          [n](const double* x, MatrixFC<double>& j) {
            for (int i = 0; i < n; ++i) {
              for (int k = 0; k < n; ++k) j(i, k) = std::sin(x[k]);
              // Adds to the sin(x[i]) that the row loop has just stored on the diagonal, so it
              // must come after that loop.
              j(i, i) += (i + 1) * std::sin(x[i]) - std::cos(x[i]);
            }
          }};
}

// The first n - 1 equations are linear and the last is a product. All ones is a root: 1 + n - (n +
// 1) = 0 and 1 - 1 = 0.
MghSystem BrownAlmostLinear(int n) {
  return {[n](const double* x, double* f) {
            double s = 0.0, p = 1.0;
            for (int k = 0; k < n; ++k) {
              s += x[k];
              p *= x[k];
            }
            for (int i = 0; i < n - 1; ++i) f[i] = x[i] + s - (n + 1.0);
            f[n - 1] = p - 1.0;
          },
          [n](const double* x, MatrixFC<double>& j) {
            for (int i = 0; i < n - 1; ++i)
              for (int k = 0; k < n; ++k) j(i, k) = i == k ? 2.0 : 1.0;
            for (int k = 0; k < n; ++k) {
              // The product is formed again without x[k] rather than divided by it, so a zero
              // unknown works: x = (0, 2, 3) gives the last row 6, 0, 0.
              double p = 1.0;
              for (int i = 0; i < n; ++i)
                if (i != k) p *= x[i];
              j(n - 1, k) = p;
            }
          }};
}

// All equations share the weighted sum s, which is zero at the root of all ones. The derivative of
// s + 2 s^3 is 1 + 6 s^2, and that of s by x[k] is k + 1, which gives the Jacobian's second term.
MghSystem VariablyDimensioned(int n) {
  auto sum = [n](const double* x) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += (i + 1) * (x[i] - 1.0);
    return s;
  };
  return {[n, sum](const double* x, double* f) {
            const double s = sum(x);
            for (int i = 0; i < n; ++i) f[i] = x[i] - 1.0 + (i + 1) * s * (1.0 + 2.0 * s * s);
          },
          [n, sum](const double* x, MatrixFC<double>& j) {
            const double s = sum(x);
            for (int i = 0; i < n; ++i)
              for (int k = 0; k < n; ++k) j(i, k) = (i == k ? 1.0 : 0.0) + (i + 1) * (k + 1) * (1.0 + 6.0 * s * s);
          }};
}

// The first six systems have a fixed size and ignore n, so the caller must pass the matching one:
// 2 for rosenbrock, powell_badly_scaled and freudenstein_roth, 3 for helical_valley, 4 for
// powell_singular and wood.
MghSystem FindSystem(const std::string& name, int n) {
  if (name == "rosenbrock") return Rosenbrock();
  if (name == "powell_singular") return PowellSingular();
  if (name == "powell_badly_scaled") return PowellBadlyScaled();
  if (name == "wood") return Wood();
  if (name == "helical_valley") return HelicalValley();
  if (name == "freudenstein_roth") return FreudensteinRoth();
  if (name == "broyden_tridiagonal") return BroydenTridiagonal(n);
  if (name == "broyden_banded") return BroydenBanded(n);
  if (name == "discrete_boundary_value") return DiscreteBoundaryValue(n);
  if (name == "discrete_integral_equation") return DiscreteIntegralEquation(n);
  if (name == "trigonometric") return Trigonometric(n);
  if (name == "brown_almost_linear") return BrownAlmostLinear(n);
  if (name == "variably_dimensioned") return VariablyDimensioned(n);
  throw std::invalid_argument("no test system " + name);
}

// "1,2.5" gives {1, 2.5} and an empty text gives no values. An empty item between commas makes
// std::stod throw.
std::vector<double> ParseVector(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) values.push_back(std::stod(item));
  return values;
}

std::vector<MghReference> LoadReferences() {
  const std::string path = MathTestDir() + "/ref/mgh_roots.txt";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<MghReference> references;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    // The reads below must follow the column order of the file. A line cut short leaves the later
    // fields empty, and std::stod then throws on the residual.
    std::string name, n, label, start, success, root, residual;
    std::getline(fields, name, '\t');
    std::getline(fields, n, '\t');
    std::getline(fields, label, '\t');
    std::getline(fields, start, '\t');
    std::getline(fields, success, '\t');
    std::getline(fields, root, '\t');
    std::getline(fields, residual, '\t');
    references.push_back(
        {name, std::stoul(n), label, ParseVector(start), success == "1", ParseVector(root), std::stod(residual)});
  }
  return references;
}

}  // namespace

const std::vector<MghReference>& GetMghReferences() {
  // Loaded by the first call only. If loading throws, the static stays uninitialised and the next
  // call tries again.
  static const std::vector<MghReference> references = LoadReferences();
  return references;
}

// The first match in file order wins. The returned reference points into the static list, so it
// stays valid between tests.
const MghReference& GetMghReference(const std::string& name, const std::string& label) {
  for (const MghReference& reference : GetMghReferences())
    if (reference.name == name && reference.label == label) return reference;
  throw std::invalid_argument("no reference for " + name + " from " + label);
}

// Sets no starting point; the start for a given name and label is in its MghReference.
std::unique_ptr<TestEquations> MakeMghSystem(const std::string& name, size_t n, bool sparse) {
  MghSystem system = FindSystem(name, static_cast<int>(n));
  return std::make_unique<TestEquations>(n, n, system.f, system.j, sparse);
}

std::string MathTestDir() { return osmira::test::SourcePath("tests/math"); }

}  // namespace osmira::test
