// The velocity analysis of a wrapping line with solver version 2: the
// contact rows of the position solution, with the rates of the surfaces'
// normals found by numerical differentiation, pose a velocity problem per
// line segment; the length rate follows from the point velocities.
#include <algorithm>
#include <cmath>
#include <string>

#include "VynModelLib/SPSheetPos.h"
#include "VynModelLib/SPSheetVel.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurface.h"
#include "VynModelLib/WrapAnalysisModes.h"
#include "VynScript/ObjectMessages.h"
#include "base/LogSystem.h"
#include "base/UsrMsg.h"
#include "math/opt/SolverErrVal.h"

namespace {

// The step is a length in the surface's own axes. Dividing by it magnifies rounding: an error of
// 1e-16 in a normal's component becomes about 1e-8 in the derivative.
constexpr double kNormalStep = 1e-8;

// The hint carries the found location back to the caller, whose next GetNormal reads it, so a
// failed search must not go on to that call.
void ClosestPointOrThrow(const VynSurface* surface, const double* q, double* hint, const VynObject* line,
                         const char* logText) {
  if (surface->ClosestPoint(q, hint, line, false)) return;
  Log(LogChan::VYNSCRIPT.Info, "%s", logText);
  VynErrorInObject_IncompleteCppCodedError(line, "Closest point on a possible contact surface could not be found.", 5)
      .Raise();
}

}  // namespace

void VynKinSPLine::VelocityAnalysis() {
  CompleteAllLocations();
  VynMechObject::UpdateVel();
  vel_[0] = 0.0;
  // In another analysis mode the length rate stays zero and both flags below keep their values.
  if (g_SPLineAnalysisModes.analysisMode != 0) return;
  double total = 0.0;
  for (int k = 0; k < GetSegmentCount(); ++k) {
    size_t rowStart = segmentRowStart_[k];
    SegmentVelocity(k, rowStart, total);
  }
  vel_[0] = total;
  // Cleared only after the loop, since SegmentVelocity hands positionsUpdated_ to Prepare for each
  // segment.
  wrapPosInitialised_ = positionsUpdated_ = false;
}

// Fills meshVel_, subRate_ and segRate_ for segment k and adds its rate to total. The position
// solution must be current, as its contact rows, points, normals and piece lengths are read here.
void VynKinSPLine::SegmentVelocity(int k, size_t& rowStart, double& total) {
  const int n = meshCount_[k], g = firstMesh_[k];
  const size_t S = surfaces_.size();
  const SPSheetPos& position = *posProblems_[k];
  SPSheetVel& problem = *velProblems_[k];
  problem.Prepare(positionsUpdated_);
  for (uint64_t row = 1; row <= position.ContactCount; ++row) {
    const int state = position.GetConstraintState(row);
    if (state == 0) continue;
    // A touching row enters the problem as an active one. Its notice has
    // type 1, below the print threshold that is fixed for the process, so
    // it is not built for every row and step.
    if (state == 2 && AUsrIO::kPrintThreshold <= 1)
      VynErrorInObject_IncompleteCppCodedError(this, "Weak contact is not handled for velocity analysis.", 1).Report();
    // Rows count from 1, the contact arrays from 0: with rowStart 12, row 1 is entry 12.
    const size_t c = rowStart + row - 1;
    const int s = contactSurface_[c], p = contactPoint_[c];
    const VynSurface* surface = surfaces_[s];
    const VynRefFrame* frame = surface->GetRefFrame();
    const double* r = surface->GetFramePosition();
    const double* A = surface->GetFrameAxes();
    const double* vc = frame->GetVelocity();
    const double* omega = frame->GetOmega();
    const double* x = &meshPos_[3 * p];
    const double* normal = &contactNormal_[3 * c];
    double* omegaN = &contactRate_[3 * c];
    vec3::Cross(omega, normal, omegaN);
    const double rel[3] = {x[0] - r[0], x[1] - r[1], x[2] - r[2]};
    double vs[3], q[3], nq[3], D[9], hint[4];
    // Velocity of the surface's material at the mesh point: with vc zero, omega (0,0,2) and rel
    // (3,0,0) it is (0,6,0).
    vec3::Cross(omega, rel, vs);
    for (int a = 0; a < 3; ++a) vs[a] += vc[a];
    vec3::MulT(A, rel, q);
    // The searches below work on a copy, so the shifted points leave the stored hint alone.
    std::copy(&hints_[4 * (static_cast<size_t>(p) * S + s)], &hints_[4 * (static_cast<size_t>(p) * S + s)] + 4, hint);
    ClosestPointOrThrow(surface, q, hint, this, "VynKinSPLine: Numerical diff. of normals: \n");
    surface->GetNormal(nq, hint);
    // Forward differences: shifting q along axis a gives column a of D. On a sphere of radius 2,
    // moving 0.1 along the surface turns the normal by 0.05.
    for (int a = 0; a < 3; ++a) {
      double na[3];
      q[a] += kNormalStep;
      ClosestPointOrThrow(surface, q, hint, this, "VynKinSPLine: Numerical diff. of normals (pertubed): \n");
      surface->GetNormal(na, hint);
      for (int b = 0; b < 3; ++b) D[3 * b + a] = (na[b] - nq[b]) / kNormalStep;
      q[a] -= kNormalStep;
    }
    // G = A D Aᵀ, the derivative of the global normal by the global point.
    double AD[9], G[9];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) AD[3 * i + j] = A[3 * i] * D[j] + A[3 * i + 1] * D[3 + j] + A[3 * i + 2] * D[6 + j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        G[3 * i + j] = AD[3 * i] * A[3 * j] + AD[3 * i + 1] * A[3 * j + 1] + AD[3 * i + 2] * A[3 * j + 2];
    // The normal at a point moving with velocity u changes by omegaN + G(u - vs). Both rates and
    // curvature hold this with the sign reversed: rates is the part free of u, curvature the
    // factor of u. The scalar passed with them is likewise the part free of u in normal·(u - vs).
    double rates[3], curvature[9];
    vec3::Mul(G, vs, rates);
    for (int a = 0; a < 3; ++a) rates[a] -= omegaN[a];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) curvature[3 * j + i] = -G[3 * i + j];  // column-major
    // The problem numbers points from 1 within the segment: p 7 with g 5 is point 3.
    problem.AddContact(row, static_cast<uint64_t>(p - g) + 1, rates, -vec3::Dot(vs, normal), curvature);
  }
  problem.SetStringEnds(v_[k], v_[k + 1], 0);
  const t_ErrVal assembled = problem.Assemble();
  if (!assembled.IsEmpty()) {
    const std::string text = std::string(assembled.what()) + "Try to use a use a larger AugLagCoef value.";
    VynErrorInObject_IncompleteCppCodedError(this, text.c_str(), 5).Raise();
  }
  ++solveCount_;
  const t_ErrVal solved = problem.Solve(0.0);
  if (!solved.IsEmpty()) {
    // After either fallback the solution is still used, with a notice; other errors are raised.
    if (solved.IsSameAs(AMath::SolverErr::SheetInnerFallback()) ||
        solved.IsSameAs(AMath::SolverErr::SheetOuterFallback()))
      ReportFallbackOnce(solved.what(), 3);
    else
      VynErrorInObject_IncompleteCppCodedError(this, solved.what(), 5).Raise();
  }
  problem.ClassifyConstraints();
  problem.GetPoints(reinterpret_cast<double(*)[3]>(&meshVel_[3 * g]));
  double rate = 0.0;
  // n points bound n + 1 pieces, so each earlier segment shifts the piece index by one more than
  // the point index: after a first segment of 3 points, g is 3 and the pieces start at 4. Without
  // points, one piece joins both ends.
  for (int l = 0; l <= n; ++l) {
    const double* start = l == 0 ? v_[k] : &meshVel_[3 * (g + l - 1)];
    const double* end = l == n ? v_[k + 1] : &meshVel_[3 * (g + l)];
    const size_t sub = static_cast<size_t>(g + k + l);
    double* dv = &subVelDiff_[3 * sub];
    for (int a = 0; a < 3; ++a) dv[a] = end[a] - start[a];
    // Only motion along the piece changes its length: vector (3,4,0), length 5 and dv (1,0,0) give
    // 0.6.
    subRate_[sub] = subLen_[sub] > 0.0 ? vec3::Dot(&subVec_[3 * sub], dv) / subLen_[sub] : 0.0;
    rate += subRate_[sub];
  }
  segRate_[k] = rate;
  total += rate;
}
