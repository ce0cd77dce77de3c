// The position analysis of a wrapping line with solver versions 3 and 4:
// per line segment Newton-type steps with the surfaces as stiff penalty
// springs until the string settles; version 4 then holds the touching
// points on their surfaces with contact rows and iterates until no point
// lies deeper than AbsSurfDistTol.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/WrapAnalysisModes.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"
#include "base/ScopeTimer.h"

struct VynKinSPLine::ContactRun {
  int v, M, L;
  double relTol, absTol, surfTol, k, rad;
  // One segment's iteration state.
  double relErr, absErr, alpha, maxElev, w, length, prevLength, residual;
  int i;
  bool pushed, cont, multiplier, trace;
};

void VynKinSPLine::ContactAnalysis() {
  ContactRun run{};
  run.v = SolverVersion();
  ++posUpdateCount_;
  VynMechObject::UpdatePos();
  if (IsOn(initEachStep_) || g_SPLineAnalysisModes.stepMode != 0) {
    ClearOutputBuffer();
    wrapPosInitialised_ = true;
  }
  if (viaPointCheckPending_ && CheckViaPointPenetration()) viaPointCheckPending_ = false;
  if (IsOn(initOnly_) || g_SPLineAnalysisModes.analysisMode == 2) {
    ClearOutputBuffer();
    wrapPosInitialised_ = true;
    return;
  }
  if (g_SPLineAnalysisModes.analysisMode == 1) {
    SeedStraight();
    wrapPosInitialised_ = true;
    return;
  }
  if (!wrapPosInitialised_) {
    thread_local std::vector<bool> reseeded;
    ReseedFromContacts(reseeded, run.v == 4);
  }
  run.M = maxIteration_->GetData()->GetIntData()[0];
  run.L = static_cast<int>(0.8 * run.M);
  run.relTol = Member(relTol_);
  run.absTol = Member(absTol_);
  run.surfTol = Member(absSurfDistTol_);
  run.k = contactK_ = Member(contactStiffness_);
  run.rad = contactRad_ = Member(stringRadius_);
  run.trace = writeDebugLog_->GetData()->GetIntData()[0] != 0;
  pos_[0] = 0.0;
  for (int s = 0; s < GetSegmentCount(); ++s) SolveContactSegment(s, run);
  positionValid_ = true;
  lastPosTime_ = Time();
  wrapPosInitialised_ = false;
  positionsUpdated_ = true;
}

void VynKinSPLine::SolveContactSegment(int s, ContactRun& run) {
  SegmentContactState& st = segState_[s];
  const int n = meshCount_[s], g = firstMesh_[s];
  const size_t S = surfaces_.size();
  velContacts_[s].clear();
  if (n == 0) {
    segLength_[s] = ComputeSegmentLength(s);
    pos_[0] += segLength_[s];
    return;
  }
  ScopeTimer::Tic("pos_timing");
  const LocationsDeferred deferred(*this);
  st.phase = 0;
  std::fill(&workList_[g * S], &workList_[(g + n) * S], 0);
  std::fill(setUp_.begin(), setUp_.begin() + 5 * n, 0.0);
  // The step limit and the push-out read the sub-segments of the start.
  run.length = ComputeSegmentLength(s);
  SetUpContacts(s, setUp_.data(), blocks_.data(), 0.0, wrapPosInitialised_, run.pushed, true, run.residual);
  st.penetrationCount = 0;
  std::fill(&pen_[g * S], &pen_[(g + n) * S], 0);
  st.maxResidual = 1e100;
  run.prevLength = segLength_[s];
  run.relErr = 10.0 * run.relTol;
  run.absErr = 1e100;
  run.alpha = 1.0;
  run.maxElev = run.w = 0.0;
  run.i = 0;
  run.cont = false;
  while (ContactIteration(s, run)) {
  }
  if (run.i == 0 && run.trace)
    WriteTraceRecord(s, setUp_.data(), 0, run.alpha, run.pushed, run.absErr, run.relErr, run.w, run.maxElev);
  st.iterationCount += run.i;
  CopyToP(s);
  segLength_[s] = run.length;
  pos_[0] += run.length;
  st.solveTime += ScopeTimer::Toc();
}

void VynKinSPLine::ReportIterationBudget(int s, const ContactRun& run) {
  const int phase = segState_[s].phase;
  std::ostringstream text;
  text << "Number of allowed iterations "
       << (phase != 0 ? "during contact penetration removal" : "for penetrated contact solution")
       << " has been exceeded in line segment " << s << ". Final error at time " << Time() << " : " << run.relErr
       << " rel error, " << run.absErr << " abs error";
  if (phase != 0 || run.v != 4) {
    VynErrorInObject_IncompleteCppCodedError(this, text.str().c_str(), 3).Report();
    return;
  }
  text << ", continuing with removing penetration";
  VynErrorInObject_IncompleteCppCodedError(this, text.str().c_str(), 1).Report();
}

bool VynKinSPLine::ComputeContactStep(int s, ContactRun& run) {
  SegmentContactState& st = segState_[s];
  const int n = meshCount_[s], g = firstMesh_[s], b = st.phase == 0 ? 3 : (st.phase == 1 ? 4 : 5);
  const char* isFree = &free_[g];
  double* u = unknowns_.data();
  if (run.pushed) return ComputePushOut(s, isFree, u);
  if (run.v == 4)
    return wrapsolve::SolveStringSystem(isFree, n, blocks_.data(), u, b, run.w == 0.0,
                                        {&meshPos_[3 * g], r_[s], r_[s + 1]}, stringWork_);
  if (run.v == 3) return wrapsolve::SolveBlockTridiagonal3(isFree, n, n, blocks_.data(), u, stringWork_);
  return false;
}

// One pass of the segment's loop; false when the loop ends.
bool VynKinSPLine::ContactIteration(int s, ContactRun& run) {
  SegmentContactState& st = segState_[s];
  const int n = meshCount_[s], g = firstMesh_[s];
  const bool converged = run.relErr <= run.alpha * run.relTol && run.absErr <= run.alpha * run.absTol;
  if (converged && !(run.v == 4 && st.penetrationCount != 0 && st.phase != 0)) return false;
  if (st.phase > 0 && std::fabs(run.maxElev) < run.surfTol && (run.relErr < run.alpha * run.relTol || run.i == 0) &&
      run.absErr < run.alpha * run.absTol)
    return false;
  if (++run.i > run.M) {
    ReportIterationBudget(s, run);
    if (st.phase != 0 || run.v != 4) return false;
    run.cont = true;
  }
  std::copy(setUp_.begin(), setUp_.begin() + 5 * n, unknowns_.begin());
  st.stepLimitKind = -1;
  run.alpha = 1.0;
  std::fill(factors_.begin(), factors_.begin() + n, 1.0);
  std::copy(&meshPos_[3 * g], &meshPos_[3 * (g + n)], &meshPosPrev_[3 * g]);
  if (ComputeContactStep(s, run)) {
    if (st.phase == 0 && !run.pushed) LimitStep(s, unknowns_.data(), 0.02 / run.k, run.alpha, factors_.data());
    const bool late = run.pushed || run.i >= run.L;
    ApplyStep(s, unknowns_.data(), setUp_.data(), run.alpha, factors_.data(), blocks_.data(), run.w, late,
              run.residual);
    if (run.alpha == 1.0 && (run.i < run.L || st.phase > 0)) run.w = 0.0;
    if (st.phase > 0)
      for (int t = 0; t < n; ++t)
        if (!free_[g + t]) UpdatePointContacts(s, t, run.k, run.rad);
  } else {
    run.alpha = 1.0;
  }
  run.length = ComputeSegmentLength(s);
  run.relErr = run.length > run.absTol ? std::fabs(run.length - run.prevLength) / run.length : 0.1 * run.relTol;
  // The longest move is the root of the largest square: the rounded square
  // root never reverses an order.
  double longest = 0.0;
  for (int t = g; t < g + n; ++t) {
    const double d[3] = {meshPos_[3 * t] - meshPosPrev_[3 * t], meshPos_[3 * t + 1] - meshPosPrev_[3 * t + 1],
                         meshPos_[3 * t + 2] - meshPosPrev_[3 * t + 2]};
    longest = std::max(longest, vec3::Dot(d, d));
  }
  run.absErr = std::sqrt(longest);
  if (st.phase >= 1)
    run.maxElev = MaxPenetrationElevation(s, run.multiplier, unknowns_.data());
  else
    run.multiplier = false;
  if (run.i >= run.L && st.phase == 0) run.w = 10.0 / (static_cast<double>(n) * n);
  if (run.trace)
    WriteTraceRecord(s, unknowns_.data(), run.i, run.alpha, run.pushed, run.absErr, run.relErr, run.w, run.maxElev);
  run.pushed = false;
  const bool relOk = run.relErr <= run.alpha * run.relTol;
  const bool ended =
      run.cont ||
      (relOk && (st.phase == 0 ? run.absErr <= run.alpha * run.absTol
                               : std::fabs(run.maxElev) < run.surfTol && run.absErr < run.alpha * run.absTol)) ||
      (st.phase > 0 && run.multiplier && run.i > 1 && std::fabs(run.maxElev) < run.surfTol);
  if (ended) EndContactPhase(s, run);
  run.prevLength = run.length;
  return true;
}

// A contact set changes at the end of penetration removal: pulling
// contacts let go, and free points that the removal moved into a surface
// are held on it. The contact set comes from the penalty solution, and a
// point that sinks in afterwards would otherwise stay inside, the path
// cutting through the surface.
bool VynKinSPLine::ReopenContacts(int s, ContactRun& run) {
  const bool released = ReleaseContacts(s, unknowns_.data());
  const bool taken = TakeUpSunkenPoints(s, run.surfTol, run.k, run.rad);
  return released || taken;
}

void VynKinSPLine::EndContactPhase(int s, ContactRun& run) {
  SegmentContactState& st = segState_[s];
  if (st.phase == 0) UpdateContactSets(run.length, elevation_, st.penetrationCount, s, true);
  if (run.v == 4 && st.phase == 0 && st.penetrationCount > 0) {
    CheckMaxAngle(s, false);
  } else if (st.phase > 0 && ReopenContacts(s, run)) {
    run.maxElev = 10.0 * run.surfTol;
    SetUpContacts(s, setUp_.data(), blocks_.data(), run.w, false, run.pushed, false, run.residual);
  } else {
    CheckMaxAngle(s, true);
  }
  if ((run.v == 4 && st.penetrationCount > 0 && st.phase == 0) || run.cont) {
    // The penalty solution's elevations belong to the points as they are
    // now; the set-up below keeps only the held pairs'.
    const int n = meshCount_[s], g = firstMesh_[s];
    const size_t S = surfaces_.size();
    std::copy_n(elev_.data() + g * S, n * S, removalElev_.data() + g * S);
    std::copy_n(meshPos_.data() + 3 * g, 3 * n, removalPos_.data() + 3 * g);
    st.phase = st.penetrationCount != 0 ? st.penetrationCount : 1;
    run.maxElev = 10.0 * run.surfTol;
    st.iterationCount += run.i;
    run.i = 0;
    run.w = 0.0;
    SeedMultipliers(s, run.k);
    // The penalty solution's last set-up asked every pair at these points.
    SetUpContacts(s, setUp_.data(), blocks_.data(), 0.0, false, run.pushed, false, run.residual, true);
    if (st.penetrationCount > 1) ResolveDoubleContacts(s);
  }
  run.cont = false;
}
