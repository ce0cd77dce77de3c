// The position analysis of a wrapping sheet: per part a sequence of
// spring-network quadratic programs with the surfaces' tangent planes, the
// model's distance rows and linear rows, until the longest string of the
// part keeps its length.
#include <algorithm>
#include <cmath>
#include <string>

#include "VynModelLib/SPSheetPos.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynKinSPSheet.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurface.h"
#include "VynModelLib/WrapAnalysisModes.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogSystem.h"
#include "math/opt/SolverErrVal.h"

namespace {

// Turns the frames' positions into string lengths, part by part. UpdatePos clears the sums, then
// takes plain chords for a part without points or hands the part to SolvePart, which rebuilds its
// rows at the current points, solves, moves the points and measures the strings again until the
// longest one settles. The contact rows, tags, hints and segment vectors left by the last pass are
// what the velocity analysis reads, so this must run before it.
constexpr int kMaxPasses = 100;
// A pair farther than this from its offset closest point is only checked
// after the solve.
constexpr double kStrongContactDistance = 0.0001;

}  // namespace

// An empty status means success. The two fallback statuses do not stop the analysis: the first one
// is reported and later ones stay silent, because fallbackNoticeGiven_ is not cleared here. Any
// other status is raised. PartVelocity sends its status through here too, so one notice covers
// both analyses.
void VynKinSPSheet::HandleSolveStatus(const t_ErrVal& status) {
  if (status.IsEmpty()) return;
  if (status.IsSameAs(AMath::SolverErr::SheetInnerFallback()) ||
      status.IsSameAs(AMath::SolverErr::SheetOuterFallback())) {
    if (fallbackNoticeGiven_) return;
    fallbackNoticeGiven_ = true;
    VynErrorInObject_IncompleteCppCodedError(this, status.what(), 3).Report();
    return;
  }
  VynErrorInObject_IncompleteCppCodedError(this, status.what(), 5).Raise();
}

void VynKinSPSheet::UpdatePos() {
  VynMechObject::UpdatePos();
  BringFramesUpToDate(false);
  // PartVelocity passes this flag to Prepare and UpdateVel clears it at its end, so a second
  // velocity run at unchanged positions sees false.
  positionsUpdated_ = true;
  if (!configured_) return;
  if (initEachStep_->IsOn() || g_SPSheetAnalysisModes.stepMode != 0) ClearOutputBuffer();
  if (viaPointCheckPending_ && CheckViaPointPenetration()) viaPointCheckPending_ = false;
  if (initOnly_->IsOn() || g_SPSheetAnalysisModes.analysisMode == 2) {
    ClearOutputBuffer();
    return;
  }
  // A mode other than 0 skips the quadratic programs: the points are only seeded, and UpdateVel
  // then leaves the rates at zero.
  if (g_SPSheetAnalysisModes.analysisMode != 0) {
    SeedStraight();
    return;
  }
  // The keep flags belong to one analysis; after this they carry over only from pass to pass.
  std::fill(pairKeep_.begin(), pairKeep_.end(), 0);
  const double relTol = Member(relTol_), absTol = Member(absTol_);
  std::fill(pos_, pos_ + nStrings_, 0.0);
  size_t rowStart = 0;
  bool warned = false;
  for (int i = 0; i < nParts_; ++i) {
    partRowStart_[i] = rowStart;
    // The chord goes into the same subVec_ and subLen_ elements that PartStringRates reads, so a
    // part without points still gets its rates.
    if (!posProblems_[i]) {
      // No points: each string is its chord.
      for (int s = 0; s < nStrings_; ++s) {
        const double* a = FramePos(PartFrame(i, s));
        const double* b = FramePos(PartFrame(i + 1, s));
        double* d = &subVec_[3 * (partElementStart_[i] + s)];
        for (int c = 0; c < 3; ++c) d[c] = b[c] - a[c];
        subLen_[partElementStart_[i] + s] = std::sqrt(vec3::Dot(d, d));
        pos_[s] += subLen_[partElementStart_[i] + s];
      }
      partPasses_[i] = 0;
      continue;
    }
    SolvePart(i, relTol, absTol, rowStart, warned);
  }
}

// Repeats linearised solves until the longest string's relative change is at most relTol. lPrev
// starts at 1e100, so the first pass alone cannot meet an ordinary tolerance: L = 2 gives eRel =
// 5e99. If the next L is 2.002, eRel is 0.002 / 2.002, about 0.001. rowStart moves on only after
// the last pass, so the passes overwrite the same contact rows and the next part's rows follow
// them.
void VynKinSPSheet::SolvePart(int i, double relTol, double absTol, size_t& rowStart, bool& warned) {
  const int n = partCount_[i], F = partFirst_[i];
  SPSheetPos& problem = *posProblems_[i];
  double lPrev = 1e100, eRel = 1.0, eAbs = 1e100;
  int passes = 0;
  std::fill(stringLength_.begin(), stringLength_.end(), 1e100);
  while (eRel > relTol) {
    if (passes == kMaxPasses) {
      // Once per analysis; the later parts are solved all the same.
      if (warned) break;
      warned = true;
      std::string tail;
      FormatString(tail, "at time %e: %e rel error, %e abs error", Time(), eRel, eAbs);
      const std::string text = "Number of allowed iterations for contact solution has been exceeded in " +
                               ::GetCompleteName(this) + ". Final error " + tail;
      VynErrorInObject_IncompleteCppCodedError(this, text.c_str(), 3).Report();
      break;
    }
    ++passes;
    std::copy(&meshPos_[3 * static_cast<size_t>(F)], &meshPos_[3 * static_cast<size_t>(F + n)],
              &meshPosPrev_[3 * static_cast<size_t>(F)]);
    problem.Reset(static_cast<uint64_t>(n) * surfaces_.size());
    size_t row = rowStart;
    AddPartContacts(i, passes == 1, rowStart, row);
    AddDistanceRows(i, latConPoints_, latConPart_, conDistLatValue_);
    AddDistanceRows(i, longConPoints_, longConPart_, conDistLongValue_);
    AddLinearRows(i);
    for (int s = 0; s < nStrings_; ++s)
      problem.SetStringEnds(FramePos(PartFrame(i, s)), FramePos(PartFrame(i + 1, s)), static_cast<uint64_t>(s));
    const t_ErrVal assembled = problem.Assemble();
    if (!assembled.IsEmpty()) VynErrorInObject_IncompleteCppCodedError(this, assembled.what(), 5).Raise();
    HandleSolveStatus(problem.Solve(0.0));
    problem.ClassifyConstraints();
    // The check needs the points the pass started from, so it must come before GetPoints
    // overwrites meshPos_. A flag set in pairKeep_ makes AddPartContacts enter that pair as a full
    // contact in the next pass, even when it is far from its surface.
    const double lambda = problem.CheckWeakContacts(&meshPos_[3 * static_cast<size_t>(F)], pairKeep_.data());
    problem.MarkContactSurfaces(pairKeep_.data());
    // A violated weak row discards the pass: the points keep their start.
    if (!(lambda < 1.0)) problem.GetPoints(reinterpret_cast<double(*)[3]>(&meshPos_[3 * static_cast<size_t>(F)]));
    CopyToP(F, n);
    const double L = PartStringLengths(i);
    // Strings that all have zero length count as settled, which also avoids a division by zero.
    eRel = L > 0.0 ? std::fabs(L - lPrev) / L : 0.0;
    // A lambda below relTol forces another pass. Points that were not moved repeat the previous
    // length, and eRel = 0 would otherwise end the loop.
    if (relTol > lambda) eRel = relTol + 1.0;
    // The largest move of a single point in this pass. The loop does not test it; it goes into the
    // warning text.
    eAbs = 0.0;
    for (int p = F; p < F + n; ++p) {
      const double* x = &meshPos_[3 * static_cast<size_t>(p)];
      const double* y = &meshPosPrev_[3 * static_cast<size_t>(p)];
      const double d[3] = {x[0] - y[0], x[1] - y[1], x[2] - y[2]};
      eAbs = std::max(eAbs, std::sqrt(vec3::Dot(d, d)));
    }
    if (absTol > lambda) eAbs = absTol + 1.0;
    lPrev = L;
  }
  partPasses_[i] = passes;
  passCount_ += passes;
  for (int s = 0; s < nStrings_; ++s) pos_[s] += stringLength_[s];
  rowStart += problem.ContactCount;
}

// Builds one tangent-plane row per wrapping pair of point and surface. Tags start at nS * F and
// advance only for pairs that wrap, so parts cannot collide: with 2 surfaces and F = 4 the part
// starts at tag 8, and 4 points use at most 8 to 15. hints_, pairKeep_ and the saved search points
// rely on a pair getting the same tag in each pass.
void VynKinSPSheet::AddPartContacts(int i, bool first, size_t rowStart, size_t& row) {
  const int n = partCount_[i], F = partFirst_[i];
  const size_t nS = surfaces_.size();
  SPSheetPos& problem = *posProblems_[i];
  const double thickness = Member(thickness_);
  uint64_t tag = nS * static_cast<uint64_t>(F);
  row = rowStart;
  for (int p = 0; p < n; ++p) {
    const double* x = &meshPos_[3 * static_cast<size_t>(F + p)];
    const int s = p % nStrings_;
    for (size_t j = 0; j < nS; ++j) {
      if (!Wraps(j, s)) continue;
      VynSurface* surface = surfaces_[j];
      const double* r = surface->GetFramePosition();
      const double* A = surface->GetFrameAxes();
      double* hint = &hints_[4 * tag];
      const double rel[3] = {x[0] - r[0], x[1] - r[1], x[2] - r[2]};
      double local[3], c[3], m[3], normal[3], cg[3];
      vec3::MulT(A, rel, local);
      // Later passes start from the hint stored under the same tag by the pass before.
      if (first) std::fill(hint, hint + 4, 0.0);
      // One query for the search, the point and the normal; a surface may
      // leave the hint's angles, which only the velocity analysis reads
      // (a search never starts from a hint left so).
      bool located = true;
      if (!surface->ClosestPointAndNormalDeferred(local, hint, this, first, c, m, nullptr, located)) {
        Log(LogChan::VYNSCRIPT.Info, "%s", "Position Analysis of VynKinSPSheet: \n");
        VynErrorInObject_IncompleteCppCodedError(this,
                                                 "Closest point on a possible contact surface could not be found.", 5)
            .Raise();
      }
      hintLeft_[tag] = located ? 0 : 1;
      if (!located) {
        for (int a = 0; a < 3; ++a) {
          searchPoint_[3 * tag + a] = local[a];
          searchClosest_[3 * tag + a] = c[a];
        }
      }
      // Filled in before the pair is known to be a contact. A weak pair does not advance row, so
      // the next pair overwrites these entries and the stored rows stay in step with the
      // AddContact calls.
      contactSurface_[row] = static_cast<int>(j);
      for (int a = 0; a < 3; ++a) c[a] += thickness * m[a];
      vec3::Mul(A, m, normal);
      std::copy(normal, normal + 3, &contactNormal_[3 * row]);
      vec3::Mul(A, c, cg);
      for (int a = 0; a < 3; ++a) cg[a] += r[a];
      // The plane passes through the surface point moved out by the thickness. Read with the <= of
      // the distance rows, a normal (0, 0, 1), a surface point at z = 2 and a thickness of 0.1
      // give -z <= -2.1, so the point stays at z >= 2.1.
      const double b = -vec3::Dot(cg, normal);
      const double coefficients[3] = {-normal[0], -normal[1], -normal[2]};
      const double d[3] = {local[0] - c[0], local[1] - c[1], local[2] - c[2]};
      if (pairKeep_[tag] != 0 || std::sqrt(vec3::Dot(d, d)) <= kStrongContactDistance) {
        problem.AddContact(tag, static_cast<uint64_t>(p) + 1, coefficients, b);
        contactPoint_[row] = F + p;
        contactTag_[row] = static_cast<int64_t>(tag);
        ++row;
      } else {
        problem.AddWeakContact(tag, static_cast<uint64_t>(p) + 1, coefficients, b);
      }
      // Cleared once read, so that only pairs marked after the coming solve are kept for the next
      // pass.
      pairKeep_[tag] = 0;
      ++tag;
    }
  }
}

// Replaces each distance condition by its gradient at the current points. A list of another part,
// one with fewer than two points or one whose value is not above zero gives no row.
// AddDistanceRateRows repeats these tests to find the rows again, so both must change together.
void VynKinSPSheet::AddDistanceRows(int i, const std::vector<std::vector<int>>& lists, const std::vector<int>& parts,
                                    const VynVector* values) {
  const int n = partCount_[i], F = partFirst_[i];
  SPSheetPos& problem = *posProblems_[i];
  const double* value = values->GetData()->GetDoubleData();
  for (size_t k = 0; k < lists.size(); ++k) {
    const std::vector<int>& list = lists[k];
    if (parts[k] != i || list.size() < 2) continue;
    if (!(value[k] > 0.0)) continue;
    // Coordinate c of local point p sits at p + c * n: with n = 4, the z of point 1 is at index 9.
    std::fill(rowBuffer_.begin(), rowBuffer_.begin() + 3 * n, 0.0);
    for (size_t e = 0; e + 1 < list.size(); ++e) {
      const int a = list[e] - F, b = list[e + 1] - F;
      const double* pa = &meshPos_[3 * static_cast<size_t>(list[e])];
      const double* pb = &meshPos_[3 * static_cast<size_t>(list[e + 1])];
      double u[3] = {pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]};
      const double length = std::sqrt(vec3::Dot(u, u));
      // Two points on one another have no direction to push apart.
      for (double& c : u) c = length > 0.0 ? c / length : 0.0;
      for (int c = 0; c < 3; ++c) {
        rowBuffer_[a + c * n] = -u[c];
        rowBuffer_[b + c * n] = u[c];
      }
    }
    int count = 0;
    for (int c = 0; c < 3 * n; ++c)
      if (rowBuffer_[c] != 0.0) {
        sparseColumns_[count] = c;
        sparseValues_[count++] = rowBuffer_[c];
      }
    problem.AddDistanceConstraint(sparseColumns_.data(), sparseValues_.data(), count, -value[k],
                                  static_cast<uint64_t>(list.front() - F), static_cast<uint64_t>(list.back() - F));
  }
  // AddLinearRows sets just three entries and passes the whole buffer, so it must find the rest
  // zero.
  std::fill(rowBuffer_.begin(), rowBuffer_.begin() + 3 * n, 0.0);
}

// Each row keeps the direction, turned from its frame's axes into global ones, with the plane
// through the position of linFrame_[k]. Rows are added in ascending k, an order AddLinearRateRows
// counts on.
void VynKinSPSheet::AddLinearRows(int i) {
  const int n = partCount_[i], F = partFirst_[i];
  SPSheetPos& problem = *posProblems_[i];
  const double* dirs = conLinDir_->GetData()->GetDoubleData();
  for (size_t k = 0; k < linPoint_.size(); ++k) {
    const int q = linPoint_[k];
    if (q < F || q >= F + n) continue;
    double d[3];
    vec3::Mul(linDirFrame_[k]->GetAxes(), dirs + 3 * k, d);
    const int p = q - F;
    for (int c = 0; c < 3; ++c) rowBuffer_[p + c * n] = d[c];
    problem.AddLinearConstraint(rowBuffer_.data(), vec3::Dot(d, linFrame_[k]->GetPosition()), false);
    for (int c = 0; c < 3; ++c) rowBuffer_[p + c * n] = 0.0;
  }
}

double VynKinSPSheet::PartStringLengths(int i) {
  const int m = meshPerPart_[i], F = partFirst_[i], S = nStrings_;
  double longest = 0.0;
  for (int s = 0; s < S; ++s) {
    double total = 0.0;
    // The m layers of points make m + 1 segments, the first and last ending at frames. With S = 3,
    // m = 2 and s = 1, the last segment (l = 2) runs from point F + 4 to the end frame and is
    // element 7 of the part.
    for (int l = 0; l <= m; ++l) {
      const double* a = l == 0 ? FramePos(PartFrame(i, s)) : &meshPos_[3 * static_cast<size_t>(F + (l - 1) * S + s)];
      const double* b = l == m ? FramePos(PartFrame(i + 1, s)) : &meshPos_[3 * static_cast<size_t>(F + l * S + s)];
      const size_t e = partElementStart_[i] + static_cast<size_t>(l * S + s);
      double* d = &subVec_[3 * e];
      for (int c = 0; c < 3; ++c) d[c] = b[c] - a[c];
      subLen_[e] = std::sqrt(vec3::Dot(d, d));
      total += subLen_[e];
    }
    stringLength_[s] = total;
    longest = std::max(longest, total);
  }
  return longest;
}
