// The Jacobian check: a diagnosis of a singular Jacobian, written as MATLAB
// text to the problem's debug file, with the singularity pattern.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "math/opt/NonLinEq.h"

namespace AMath::Opt {

namespace {

/// Each row: every element followed by a blank, then a line end.
void WriteRows(std::ostream& out, const LinAlg::MatrixFC<double>& a) {
  for (int i = 0; i < a.GetRows(); ++i) {
    for (int j = 0; j < a.GetCols(); ++j) out << a(i, j) << " ";
    out << "\n";
  }
}

void WriteColumnVector(std::ostream& out, const char* name, const double* values, size_t count) {
  out << name << " = [";
  for (size_t i = 0; i < count; ++i) out << values[i] << " ";
  out << "]';\n\n";
}

constexpr double kSingularTolerance = 1e-10;

}  // namespace

bool CNonLinEqWithJac::CheckJacobian() {
  const LinAlg::MatrixFC<double> jac = CalcDenseJacobian();
  const int m = static_cast<int>(m_), n = static_cast<int>(n_);
  LinAlg::MatrixFC<double> s(std::max(1, std::min(m, n)), 1, 0.0), u(m, m, 0.0), vt(n, n, 0.0);
  if (m > 0 && n > 0) jac.Gesvd(s, u, vt, 'A', 'A');

  std::ofstream out(debugFileName_, std::ios::app);
  out << "Jac = [ \n";
  WriteRows(out, jac);
  out << "];\n";
  WriteColumnVector(out, "q", unknowns_.data(), n_);
  WriteColumnVector(out, "res", res_, m_);

  numericalJacobian_ = true;
  EvaluateJacobian();
  out << "NumJac = [ \n";
  WriteRows(out, CalcDenseJacobian());
  out << "];\n";
  numericalJacobian_ = false;
  out.close();

  MarkNullDirections(s, u);
  return true;
}

void CNonLinEqWithJac::MarkNullDirections(const LinAlg::MatrixFC<double>& s, const LinAlg::MatrixFC<double>& u) {
  const int m = static_cast<int>(m_), n = static_cast<int>(n_);
  // Row i marks the equations of the i-th null direction: an equation index
  // runs to m, so the pattern needs m columns even when m exceeds n.
  singularityPattern_.ResizeAndFill(m, std::max(m, n), 0);
  for (int i = 0; i < std::min(m, n); ++i) {
    if (std::fabs(s[i]) >= kSingularTolerance) continue;
    for (int j = 0; j < m; ++j)
      if (std::fabs(u(j, i)) > kSingularTolerance) singularityPattern_(i, j) = 1;
  }
}

bool CNonLinEqWithJac::ResetDebugFile() {
  std::ofstream file;
  file.exceptions(std::ios::failbit | std::ios::badbit);
  try {
    file.open(debugFileName_, std::ios::out | std::ios::trunc);
    file.close();
  } catch (const std::ios_base::failure&) {
    return false;
  }
  return true;
}

}  // namespace AMath::Opt
