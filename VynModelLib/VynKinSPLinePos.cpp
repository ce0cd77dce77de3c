// The position analysis of a wrapping line with solver version 2: per line
// segment a sequence of quadratic programs with the surfaces' tangent planes
// as rows, until the length and the mesh points settle; then the points are
// attached to the surfaces they touch for the next step's start.
#include <algorithm>
#include <cmath>
#include <string>

#include "VynModelLib/SPSheetPos.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynSurface.h"
#include "VynModelLib/WrapAnalysisModes.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogSystem.h"
#include "math/opt/SolverErrVal.h"

namespace {

// SolveSegmentProblem uses this to tell the two statuses it merely reports from every other
// non-empty status, which it raises.
bool IsFallbackNotice(const t_ErrVal& status) {
  return status.IsSameAs(AMath::SolverErr::SheetInnerFallback()) ||
         status.IsSameAs(AMath::SolverErr::SheetOuterFallback());
}

}  // namespace

// Both fallback statuses share one flag, so after the first notice of either kind the line stays
// silent about the other as well.
void VynKinSPLine::ReportFallbackOnce(const char* text, int type) {
  if (fallbackNoticeGiven_) return;
  fallbackNoticeGiven_ = true;
  VynErrorInObject_IncompleteCppCodedError(this, text, type).Report();
}

// Segments are solved in order because each one takes its first contact row from the running
// rowStart and adds its length to pos_[0]. The two early exits for initialisation and for the
// straight start return before positionValid_, lastPosTime_ and positionsUpdated_ are set.
void VynKinSPLine::PositionAnalysis() {
  CompleteAllLocations();
  // The count is tested before it is incremented below, so the message comes with the first update
  // only.
  if (posUpdateCount_ == 0 && Member(stringRadius_) != 0.0) {
    const std::string text =
        "StringRadius is different from 0 for " + ::GetCompleteName(this) +
        " , even though this fuctionality, is not supported with the selected Shortest Path Solver";
    VynErrorInObject_IncompleteCppCodedError(this, text.c_str(), 3).Report();
  }
  ++posUpdateCount_;
  VynMechObject::UpdatePos();
  if (IsOn(initEachStep_) || g_SPLineAnalysisModes.stepMode != 0) ClearOutputBuffer();
  // The check stays pending, and is repeated at the next update, until CheckViaPointPenetration
  // returns true.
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
  // No pair is marked at the start, so the first pass sorts pairs by distance alone; later passes
  // also use the marks written after each solve.
  std::fill(pairKeep_.begin(), pairKeep_.end(), 0);
  if (!wrapPosInitialised_) {
    thread_local std::vector<bool> reseeded;
    ReseedFromContacts(reseeded, false);
  }
  const int maxIter = maxIteration_->GetData()->GetIntData()[0];
  const double relTol = Member(relTol_), absTol = Member(absTol_);
  pos_[0] = 0.0;
  size_t rowStart = 0;
  for (int k = 0; k < GetSegmentCount(); ++k) SolveSegment(k, relTol, absTol, maxIter, rowStart);
  // The entry past the last segment closes the table: the rows of segment k lie between entries k
  // and k + 1.
  segmentRowStart_[GetSegmentCount()] = rowStart;
  positionValid_ = true;
  lastPosTime_ = Time();
  positionsUpdated_ = true;
}

// Each pass saves the points, linearises the surfaces around them, solves, moves the points by the
// permitted fraction and measures the change. The result is left in meshPos_ and segLength_.
void VynKinSPLine::SolveSegment(int k, double relTol, double absTol, int maxIter, size_t& rowStart) {
  const int n = meshCount_[k], g = firstMesh_[k];
  SPSheetPos& problem = *posProblems_[k];
  segmentRowStart_[k] = rowStart;
  if (n >= 2) {
    const double* a = &meshPos_[3 * g];
    const double d[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
    // Taken once from the first two points before iterating, the spacing is the distance beyond
    // which AddSegmentRows makes a pair a weak contact.
    segSpacing_[k] = std::sqrt(vec3::Dot(d, d));
  } else {
    // One point: half the chord stands for the spacing.
    const double d[3] = {r_[k + 1][0] - r_[k][0], r_[k + 1][1] - r_[k][1], r_[k + 1][2] - r_[k][2]};
    segSpacing_[k] = 0.5 * std::sqrt(vec3::Dot(d, d));
  }
  // These values force entry into the loop. The huge previous length makes the first relative
  // change meaningless, which is why at least two passes are required.
  double lPrev = 1e100, eRel = 1.0, eAbs = 1e100;
  bool computed = false;
  for (int i = 1; eRel > relTol || eAbs > absTol || i <= 2; ++i) {
    // With a limit of 50, the 51st entry reports and leaves. The last points and length are still
    // used, but UpdateContactSets has not run for this segment, so its attachments remain those of
    // an earlier update.
    if (i > maxIter) {
      std::string tail;
      FormatString(tail, "at time %e: %e rel error, %e abs error", Time(), eRel, eAbs);
      const std::string text = "Number of allowed iterations for contact solution has been exceeded in " +
                               ::GetCompleteName(this) + ". Final error " + tail;
      VynErrorInObject_IncompleteCppCodedError(this, text.c_str(), 3).Report();
      break;
    }
    std::fill(elevation_.begin(), elevation_.end(), 100.0);
    for (int p = g; p < g + n; ++p) {
      double* x = &meshPos_[3 * p];
      double* prev = &meshPosPrev_[3 * p];
      const double d[3] = {x[0] - prev[0], x[1] - prev[1], x[2] - prev[2]};
      // meshStep_ receives the move of the pass before, so it must be measured before the copy
      // overwrites meshPosPrev_.
      meshStep_[p] = std::sqrt(vec3::Dot(d, d));
      std::copy(x, x + 3, prev);
    }
    problem.Reset(static_cast<uint64_t>(n) * surfaces_.size());
    AddSegmentRows(k, i == 1, rowStart, elevation_);
    SolveSegmentProblem(k);
    // This must precede GetPoints: meshPos_ still holds the points the rows were built at, and
    // GetPoints overwrites them with the solution.
    double lambda = problem.CheckWeakContacts(&meshPos_[3 * g], pairKeep_.data());
    problem.MarkContactSurfaces(pairKeep_.data());
    problem.GetPoints(reinterpret_cast<double(*)[3]>(&meshPos_[3 * g]));
    lambda = std::min(lambda, Member(maxRelStepSize_));
    // The move is shortened along the line from old to new point: with lambda 0.25, a coordinate
    // going from 2.0 to 6.0 ends at 3.0.
    if (lambda < 1.0)
      for (int c = 3 * g; c < 3 * (g + n); ++c)
        meshPos_[c] = meshPosPrev_[c] + lambda * (meshPos_[c] - meshPosPrev_[c]);
    CopyToP(k);
    const double length = ComputeSegmentLength(k);
    computed = true;
    // A segment of (nearly) no length cannot measure a relative change: the
    // absolute test alone decides.
    eRel = length > absTol ? std::fabs(length - lPrev) / length : 0.1 * relTol;
    eAbs = 0.0;
    for (int p = g; p < g + n; ++p) {
      const double* x = &meshPos_[3 * p];
      const double* prev = &meshPosPrev_[3 * p];
      const double d[3] = {x[0] - prev[0], x[1] - prev[1], x[2] - prev[2]};
      eAbs = std::max(eAbs, std::sqrt(vec3::Dot(d, d)));
    }
    // A tiny permitted step changes the length and points so little that it would pass for
    // convergence; raising eRel above relTol forces another pass.
    if (lambda < relTol) eRel = eAbs = relTol + 1.0;
    // The elevations were taken before this pass's move, which is at most absTol here, so they
    // still describe the final points closely enough to attach them.
    if (i >= 2 && eRel <= relTol && eAbs <= absTol) {
      int maxContacts = 0;
      UpdateContactSets(length, elevation_, maxContacts, k);
    }
    lPrev = length;
  }
  // Reached without a computed length only if the iteration limit is below 1; the placeholder
  // 1e100 must not enter the sum.
  if (!computed) lPrev = ComputeSegmentLength(k);
  rowStart += problem.ContactCount;
  segLength_[k] = lPrev;
  pos_[0] += lPrev;
}

// Every point is paired with every surface, giving one tangent plane per pair. Near or marked
// pairs become contacts, the others weak contacts.
void VynKinSPLine::AddSegmentRows(int k, bool first, size_t rowStart, std::vector<double>& elevation) {
  const int n = meshCount_[k], g = firstMesh_[k];
  const size_t S = surfaces_.size();
  SPSheetPos& problem = *posProblems_[k];
  size_t row = rowStart;
  const double spacing = std::max(1e-4, segSpacing_[k]);
  for (int p = 0; p < n; ++p) {
    const double* x = &meshPos_[3 * (g + p)];
    for (size_t s = 0; s < S; ++s) {
      VynSurface* surface = surfaces_[s];
      const double* r = surface->GetFramePosition();
      const double* A = surface->GetFrameAxes();
      // The pair index counts points over the whole line, while the elevation index below starts
      // at the segment. With 3 surfaces, g = 10, p = 2 and s = 1, the pair is 37 and the elevation
      // entry 7.
      const size_t pair = static_cast<size_t>(g + p) * S + s;
      double* hint = &hints_[4 * pair];
      const double rel[3] = {x[0] - r[0], x[1] - r[1], x[2] - r[2]};
      double local[3], c[3], m[3], normal[3], cg[3];
      vec3::MulT(A, rel, local);
      // Later passes keep the hint, so the search can start from the previous pass's answer.
      if (first) std::fill(hint, hint + 4, 0.0);
      if (!surface->ClosestPointAndNormal(local, hint, this, first, c, m)) {
        Log(LogChan::VYNSCRIPT.Info, "%s", "Position Analysis of VynKinSPLine: \n");
        VynErrorInObject_IncompleteCppCodedError(this,
                                                 "Closest point on a possible contact surface could not be found.", 5)
            .Raise();
      }
      // The row is filled before it is known whether the pair takes it; a weak contact leaves row
      // unchanged and the next pair overwrites the entries.
      contactSurface_[row] = static_cast<int>(s);
      vec3::Mul(A, m, normal);
      std::copy(normal, normal + 3, &contactNormal_[3 * row]);
      vec3::Mul(A, c, cg);
      for (int a = 0; a < 3; ++a) cg[a] += r[a];
      // Coefficients and b describe the plane through the closest point: normal (0, 0, 1) at
      // height 2 gives (0, 0, -1) and -2.
      const double b = -vec3::Dot(normal, cg);
      const double d[3] = {local[0] - c[0], local[1] - c[1], local[2] - c[2]};
      const double e = vec3::Dot(d, m);
      // Anything up to 1e-4, including penetration, is stored as 0, which UpdateContactSets reads
      // as touching.
      elevation[static_cast<size_t>(p) * S + s] = e > 1e-4 ? e : 0.0;
      const double coefficients[3] = {-normal[0], -normal[1], -normal[2]};
      if (pairKeep_[pair] == 0 && std::sqrt(vec3::Dot(d, d)) > spacing) {
        problem.AddWeakContact(pair, static_cast<uint64_t>(p) + 1, coefficients, b);
      } else {
        problem.AddContact(pair, static_cast<uint64_t>(p) + 1, coefficients, b);
        contactPoint_[row] = g + p;
        ++row;
      }
      // A mark holds for one pass; the checks after the solve must set it anew.
      pairKeep_[pair] = 0;
    }
  }
  problem.SetStringEnds(r_[k], r_[k + 1], 0);
}

void VynKinSPLine::SolveSegmentProblem(int k) {
  SPSheetPos& problem = *posProblems_[k];
  const t_ErrVal assembled = problem.Assemble();
  if (!assembled.IsEmpty()) VynErrorInObject_IncompleteCppCodedError(this, assembled.what(), 5).Raise();
  ++solveCount_;
  const t_ErrVal solved = problem.Solve(0.0);
  // A fallback status still leaves a solution to continue with, so it is reported instead of
  // raised.
  if (!solved.IsEmpty()) {
    if (IsFallbackNotice(solved))
      ReportFallbackOnce(solved.what(), 1);
    else
      VynErrorInObject_IncompleteCppCodedError(this, solved.what(), 5).Raise();
  }
  problem.ClassifyConstraints();
}

// Each touching point is attached to its lowest-numbered touching surface; then a surface without
// one may claim its nearest free point. With contactSet the elevations come from elev_ and pen_ is
// rewritten too.
void VynKinSPLine::UpdateContactSets(double length, const std::vector<double>& elevations, int& maxContacts, int k,
                                     bool contactSet) {
  const int n = meshCount_[k], g = firstMesh_[k];
  const size_t S = surfaces_.size();
  int* candidate = &surfaceCandidate_[static_cast<size_t>(k) * S];
  // The candidate elevations live in the spare end of the scratch list.
  thread_local std::vector<double> candidateElevation;
  // A surface claims no point at five segment lengths or more: for length 0.2, an elevation of 1.0
  // is too far.
  candidateElevation.assign(S, 5.0 * length);
  // An entry is -1 for no candidate, -2 once a point is attached to the surface, and otherwise the
  // candidate's index within the segment.
  std::fill(candidate, candidate + S, -1);
  maxContacts = 0;
  auto storeLocal = [&](int p, size_t s) {
    const double* r = surfaces_[s]->GetFramePosition();
    const double* A = surfaces_[s]->GetFrameAxes();
    const double* x = &meshPos_[3 * (g + p)];
    const double rel[3] = {x[0] - r[0], x[1] - r[1], x[2] - r[2]};
    vec3::MulT(A, rel, &meshLocal_[3 * (g + p)]);
  };
  for (int p = 0; p < n; ++p) {
    int contacts = 0, attached = -1;
    for (size_t s = 0; s < S; ++s) {
      if (!IsSurfaceActive(k, s)) continue;
      const size_t pair = static_cast<size_t>(g + p) * S + s;
      if (contactSet) pen_[pair] = 0;
      const double e = contactSet ? elev_[pair] : elevations[static_cast<size_t>(p) * S + s];
      if (e <= 0.0) {
        if (contactSet) pen_[pair] = 1;
        ++contacts;
        if (attached < 0) {
          storeLocal(p, s);
          candidate[s] = -2;
          attached = static_cast<int>(s);
        }
      } else if (candidate[s] != -2 && e < candidateElevation[s]) {
        candidate[s] = p;
        candidateElevation[s] = e;
      }
    }
    maxContacts = std::max(maxContacts, contacts);
    std::copy(&meshPos_[3 * (g + p)], &meshPos_[3 * (g + p) + 3], &meshAtUpdate_[3 * (g + p)]);
    pointSurface_[g + p] = attached;
  }
  // This waits until all touching points are known, since those keep their surface. If surfaces 0
  // and 1 both chose point 4, surface 0 gets it and surface 1 goes without.
  for (size_t s = 0; s < S; ++s) {
    const int c = candidate[s];
    if (!IsSurfaceActive(k, s) || c < 0 || pointSurface_[g + c] >= 0) continue;
    pointSurface_[g + c] = static_cast<int>(s);
    storeLocal(c, s);
  }
}
