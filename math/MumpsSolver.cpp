/*
 * Drives one MUMPS instance through its jobs: -1 on construction, 1 to analyse, 2 to factorise, 3
 * to solve, 5 for both of these at once and -2 on destruction. Analyze has to come before the
 * numerical calls, because it fixes the pattern and sizes the value array they fill. The MUMPS
 * structure keeps raw pointers into the vectors beside it, which therefore have to live as long as
 * the instance.
 */
#include "math/MumpsSolver.h"

#include <dmumps_c.h>

#include <algorithm>

namespace AMath::detail {

namespace {
// MUMPS's marker for "the default communicator" of its sequential build.
constexpr MUMPS_INT kUseCommWorld = -987654;
}  // namespace

struct MumpsSolver::Impl {
  DMUMPS_STRUC_C id{};
  std::vector<MUMPS_INT> rows, cols;
  std::vector<double> values;
  int createStatus = 0;
  bool created = false;

  int Run(int job) {
    id.job = job;
    dmumps_c(&id);
    return id.infog[0];
  }

  void SetRightHandSides(double* rhs, int nrhs) {
    id.rhs = rhs;
    id.nrhs = nrhs;
    // Columns are packed without gaps: with n = 4, column 2 starts at rhs + 8.
    id.lrhs = id.n;
    id.icntl[8] = 1;  // ICNTL(9): A x = b, not its transpose
  }
};

MumpsSolver::MumpsSolver(Kind kind) : impl_(std::make_unique<Impl>()) {
  DMUMPS_STRUC_C& id = impl_->id;
  id.comm_fortran = kUseCommWorld;
  id.par = 1;
  id.sym = static_cast<MUMPS_INT>(kind);
  // Job -1 sets ICNTL to its defaults, so the controls below have to be written after it.
  impl_->createStatus = impl_->Run(-1);
  impl_->created = impl_->createStatus >= 0;
  // No output of its own: errors come back as status values.
  id.icntl[0] = -1;
  id.icntl[1] = -1;
  id.icntl[2] = -1;
  id.icntl[3] = 0;
}

MumpsSolver::~MumpsSolver() {
  if (impl_->created) impl_->Run(-2);
}

int MumpsSolver::GetCreateStatus() const { return impl_->createStatus; }

int MumpsSolver::Analyze(int n, std::vector<int> rows, std::vector<int> cols, int refinementSteps) {
  Impl& s = *impl_;
  if (!s.created) return s.createStatus;
  s.rows.assign(rows.begin(), rows.end());
  s.cols.assign(cols.begin(), cols.end());
  // MUMPS counts from 1: the zero-based entry (0, 2) goes in as (1, 3).
  for (MUMPS_INT& r : s.rows) ++r;
  for (MUMPS_INT& c : s.cols) ++c;
  s.values.assign(s.rows.size(), 0.0);
  s.id.n = n;
  s.id.nnz = static_cast<MUMPS_INT8>(s.rows.size());
  s.id.irn = s.rows.data();
  s.id.jcn = s.cols.data();
  s.id.a = s.values.data();
  s.id.icntl[9] = refinementSteps;  // ICNTL(10): iterative refinement
  return s.Run(1);
}

int MumpsSolver::Factorize(const double* values) {
  Impl& s = *impl_;
  if (!s.created) return s.createStatus;
  // Reads as many values as Analyze was given coordinates; duplicates there count separately.
  std::copy(values, values + s.values.size(), s.values.begin());
  s.id.a = s.values.data();
  return s.Run(2);
}

int MumpsSolver::Solve(double* rhs, int nrhs) {
  Impl& s = *impl_;
  if (!s.created) return s.createStatus;
  s.SetRightHandSides(rhs, nrhs);
  return s.Run(3);
}

int MumpsSolver::FactorizeAndSolve(const double* values, double* rhs, int nrhs) {
  Impl& s = *impl_;
  if (!s.created) return s.createStatus;
  std::copy(values, values + s.values.size(), s.values.begin());
  s.id.a = s.values.data();
  s.SetRightHandSides(rhs, nrhs);
  return s.Run(5);
}

int64_t MumpsSolver::GetInfoG(int i) const { return impl_->id.infog[i - 1]; }
double MumpsSolver::GetRInfoG(int i) const { return impl_->id.rinfog[i - 1]; }

}  // namespace AMath::detail
