#include "math/opt/SimplexLP.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "base/LogStream.h"

namespace AMath {

void ReportKernelError(const char* routine, const char* text1, const char* text2, const char* text3) {
  const LogChannel& channel = LogChan::SYSTEM.Error;
  LogSystem::Instance().Write(channel.name, "\nERROR  :   ", channel.level);
  { LogStream(channel) << "Unexpected error in system kernel :"; }
  { LogStream(channel) << " " << (routine ? routine : ""); }
  const char* texts[] = {text1, text2, text3};
  if (text1 || text2 || text3) LogStream(channel) << " :";
  for (const char* text : texts)
    if (text) LogStream(channel) << " " << text;
  LogStream(channel) << ".";
}

}  // namespace AMath

namespace AMath::Opt {

SimplexTableau::SimplexTableau(int m, int n)
    : rows_(m + 5), width_(n + 5), data_(static_cast<size_t>(m + 5) * (n + 5), 0.0) {}

namespace {

/// One run of the simplex method over a tableau; variable numbers as in
/// `SimplexSolve`.
class SimplexRun {
 public:
  SimplexRun(SimplexTableau& t, int m, int n, int m1, int m2, double eps1, double eps2, std::vector<int>& columnVars,
             std::vector<int>& rowVars)
      : t_(t), m_(m), n_(n), m1_(m1), m2_(m2), eps1_(eps1), eps2_(eps2), colVar_(columnVars), rowVar_(rowVars) {
    colVar_.assign(n + 1, 0);
    rowVar_.assign(m + 1, 0);
    for (int k = 1; k <= n; ++k) {
      colVar_[k] = k;
      candidates_.push_back(k);
    }
    for (int i = 1; i <= m; ++i) rowVar_[i] = n + i;
    surplusArtificial_.assign(m2 + 1, 1);
  }

  /// LP_INFEASIBLE, or LP_OPTIMUM when a feasible basis was reached.
  int RunPhase1();
  int RunPhase2();

 private:
  /// The candidate column with the largest entry of a row (the first on
  /// ties); 0 without candidates.
  int LargestInRow(int row, double& largest) const;
  /// The constraint row that limits column kp first, 0 for none.
  int RatioTest(int kp) const;
  bool PrefersNewRow(int current, int candidate, int kp) const;
  void Pivot(int p, int kp, int lastRow);
  /// Turns the column of a departed artificial variable into its surplus.
  void Phase1Bookkeeping(int p, int kp);
  /// Pivots an artificial variable of an = row still in the basis out of
  /// it on its largest entry; false when there is none it could pivot.
  bool DriveOutArtificial();

  SimplexTableau& t_;
  int m_, n_, m1_, m2_;
  double eps1_, eps2_;
  std::vector<int>& colVar_;
  std::vector<int>& rowVar_;
  std::vector<int> candidates_;
  /// Per >= row: its surplus variable is still the artificial one.
  std::vector<char> surplusArtificial_;
};

int SimplexRun::LargestInRow(int row, double& largest) const {
  int best = 0;
  largest = -std::numeric_limits<double>::infinity();
  for (int k : candidates_)
    if (t_(row, k + 1) > largest) {
      largest = t_(row, k + 1);
      best = k;
    }
  return best;
}

bool SimplexRun::PrefersNewRow(int current, int candidate, int kp) const {
  // Degenerate tie: compare the rows entry by entry, scaled by the pivot column.
  for (int k = 1; k <= n_; ++k) {
    const double held = -t_(current + 1, k + 1) / t_(current + 1, kp + 1);
    const double offered = -t_(candidate + 1, k + 1) / t_(candidate + 1, kp + 1);
    if (held != offered) return offered < held;
  }
  return false;
}

int SimplexRun::RatioTest(int kp) const {
  if (kp == 0) return 0;
  int best = 0;
  double bestRatio = 0.0;
  for (int i = 1; i <= m_; ++i) {
    const double entry = t_(i + 1, kp + 1);
    if (!(entry < -eps2_)) continue;
    const double ratio = -t_(i + 1, 1) / entry;
    if (best == 0 || ratio < bestRatio || (ratio == bestRatio && PrefersNewRow(best, i, kp))) {
      best = i;
      bestRatio = ratio;
    }
  }
  return best;
}

void SimplexRun::Pivot(int p, int kp, int lastRow) {
  const int pr = p + 1, pc = kp + 1;
  const double inverse = 1.0 / t_(pr, pc);
  for (int row = 1; row <= lastRow; ++row) {
    if (row == pr) continue;
    const double factor = (t_(row, pc) *= inverse);
    if (factor == 0.0) continue;
    for (int col = 1; col <= n_ + 1; ++col)
      if (col != pc) t_(row, col) -= t_(pr, col) * factor;
  }
  for (int col = 1; col <= n_ + 1; ++col)
    if (col != pc) t_(pr, col) *= -inverse;
  t_(pr, pc) = inverse;
}

void SimplexRun::Phase1Bookkeeping(int p, int kp) {
  const int leaving = rowVar_[p];
  bool turnColumn = false;
  if (leaving >= n_ + m1_ + m2_ + 1) {
    // An = row's artificial variable never comes back.
    std::erase(candidates_, kp);
    turnColumn = true;
  } else if (leaving >= n_ + m1_ + 1 && surplusArtificial_[leaving - n_ - m1_]) {
    surplusArtificial_[leaving - n_ - m1_] = 0;
    turnColumn = true;
  }
  if (turnColumn) {
    t_(m_ + 2, kp + 1) += 1.0;
    for (int row = 1; row <= m_ + 2; ++row) t_(row, kp + 1) = -t_(row, kp + 1);
  }
  std::swap(colVar_[kp], rowVar_[p]);
}

bool SimplexRun::DriveOutArtificial() {
  for (int ip = m1_ + m2_ + 1; ip <= m_; ++ip) {
    if (rowVar_[ip] != ip + n_) continue;
    int kp = 0;
    double largest = -1.0;
    for (int k : candidates_)
      if (std::fabs(t_(ip + 1, k + 1)) > largest) {
        largest = std::fabs(t_(ip + 1, k + 1));
        kp = k;
      }
    // The artificial variable is basic at zero, so a pivot of either sign
    // keeps the basis feasible; one left in the basis could grow in phase 2
    // and break its equality.
    if (kp != 0 && largest > eps2_) {
      Pivot(ip, kp, m_ + 2);
      Phase1Bookkeeping(ip, kp);
      return true;
    }
  }
  return false;
}

int SimplexRun::RunPhase1() {
  for (int col = 1; col <= n_ + 1; ++col) {
    double sum = 0.0;
    for (int row = m1_ + 2; row <= m_ + 1; ++row) sum += t_(row, col);
    t_(m_ + 2, col) = -sum;
  }
  for (;;) {
    double largest = 0.0;
    const int kp = LargestInRow(m_ + 2, largest);
    const double auxiliary = t_(m_ + 2, 1);
    if (!(largest > eps1_) && auxiliary < -eps1_) return LP_INFEASIBLE;
    if (!(largest > eps1_) && auxiliary <= eps1_) {
      if (DriveOutArtificial()) continue;
      for (int ip = m1_ + 1; ip <= m1_ + m2_; ++ip)
        if (surplusArtificial_[ip - m1_])
          for (int col = 1; col <= n_ + 1; ++col) t_(ip + 1, col) = -t_(ip + 1, col);
      return LP_OPTIMUM;
    }
    const int p = RatioTest(kp);
    if (p == 0) return LP_INFEASIBLE;
    Pivot(p, kp, m_ + 2);
    Phase1Bookkeeping(p, kp);
  }
}

int SimplexRun::RunPhase2() {
  for (;;) {
    double largest = 0.0;
    const int kp = LargestInRow(1, largest);
    if (kp == 0 || largest <= 0.0) return LP_OPTIMUM;
    const int p = RatioTest(kp);
    // A gain within eps1 of zero is rounding: along a ray of an optimal face
    // it must not make the program unbounded.
    if (p == 0) return largest > eps1_ ? LP_UNBOUNDED : LP_OPTIMUM;
    Pivot(p, kp, m_ + 1);
    std::swap(colVar_[kp], rowVar_[p]);
  }
}

[[noreturn]] void FailInput(const char* what) {
  ReportKernelError("Simplex Routine", what);
  throw std::runtime_error(std::string("simplx: ") + what);
}

}  // namespace

int SimplexSolve(SimplexTableau& tableau, int m, int n, int m1, int m2, int m3, double eps1, double eps2,
                 std::vector<int>& columnVariables, std::vector<int>& rowVariables) {
  if (m != m1 + m2 + m3) FailInput("bad input constraint counts");
  for (int i = 2; i <= m + 1; ++i)
    if (tableau(i, 1) < 0.0) FailInput("bad input tableau");
  SimplexRun run(tableau, m, n, m1, m2, eps1, eps2, columnVariables, rowVariables);
  if (m2 + m3 > 0 && run.RunPhase1() == LP_INFEASIBLE) return LP_INFEASIBLE;
  return run.RunPhase2();
}

int SolveLP(int n, int m, int* rowTypes, double* x, double* rhs, const double* costs, double* rows,
            const double* tolerances) {
  const double eps1 = tolerances ? tolerances[0] : 1e-4;
  const double eps2 = tolerances ? tolerances[1] : 1e-6;
  const double negativeLimit = tolerances ? -tolerances[0] : -1e-5;
  for (int i = 0; i < m; ++i) {
    if (!(rhs[i] < 0.0)) continue;
    rhs[i] = -rhs[i];
    for (int k = 0; k < n; ++k) rows[i * n + k] = -rows[i * n + k];
    if (rowTypes[i] == LP_ROW_LESS)
      rowTypes[i] = LP_ROW_GREATER;
    else if (rowTypes[i] == LP_ROW_GREATER)
      rowTypes[i] = LP_ROW_LESS;
  }
  SimplexTableau tableau(m, n);
  for (int k = 0; k < n; ++k) tableau(1, k + 2) = -costs[k];
  int counts[3] = {0, 0, 0};
  int row = 1;
  for (int type = LP_ROW_LESS; type <= LP_ROW_EQUAL; ++type)
    for (int i = 0; i < m; ++i) {
      if (rowTypes[i] != type) continue;
      ++row;
      ++counts[type - 1];
      tableau(row, 1) = rhs[i];
      for (int k = 0; k < n; ++k) tableau(row, k + 2) = -rows[i * n + k];
    }
  std::vector<int> columnVariables, rowVariables;
  const int result =
      SimplexSolve(tableau, m, n, counts[0], counts[1], counts[2], eps1, eps2, columnVariables, rowVariables);
  if (result != LP_OPTIMUM) return result;
  int status = LP_OPTIMUM;
  for (int k = 0; k < n; ++k) x[k] = 0.0;
  for (int i = 1; i <= m; ++i) {
    const int v = rowVariables[i];
    if (v > n) continue;
    x[v - 1] = tableau(i + 1, 1);
    if (x[v - 1] < negativeLimit) status = LP_OPTIMUM_NEGATIVE;
  }
  return status;
}

}  // namespace AMath::Opt
