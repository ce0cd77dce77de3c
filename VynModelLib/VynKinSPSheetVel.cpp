// The velocity analysis of a wrapping sheet: the rows the position solution
// holds (contacts, distance rows, linear rows) become rate rows of the
// part's velocity problem, with the rates of the surfaces' normals found by
// numerical differentiation; the string rates follow from the point
// velocities.
#include <algorithm>
#include <cmath>
#include <string>

#include "VynModelLib/SPSheetPos.h"
#include "VynModelLib/SPSheetVel.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinSPSheet.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurface.h"
#include "VynModelLib/WrapAnalysisModes.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogSystem.h"

namespace {

// Differentiates the position solution in time. UpdateVel visits the parts in the order of
// UpdatePos; PartVelocity adds a rate row for each position row in use and solves for the point
// velocities, and PartStringRates projects these on the stored segment directions. No new contacts
// are looked for: row numbers, normals, multipliers and points come from the last position run.
// The counters must therefore step just as the position code added its rows: contacts,
// latConPoints_, longConPoints_, then linear rows.
constexpr double kNormalStep = 1e-8;

// Updates hint to the parameters of the closest point, which GetNormal then reads. A failed search
// logs the caller's text and raises an error, as there is no normal to go on with.
void ClosestPointOrThrow(const VynSurface* surface, const double* q, double* hint, const VynObject* sheet,
                         const char* logText) {
  if (surface->ClosestPoint(q, hint, sheet, false)) return;
  Log(LogChan::VYNSCRIPT.Info, "%s", logText);
  VynErrorInObject_IncompleteCppCodedError(sheet, "Closest point on a possible contact surface could not be found.", 5)
      .Raise();
}

// Rows count from 1 over the whole part. With 5 contacts and 2 distance rows, the distance rows
// are 6 and 7 and the first linear row is 8.
bool InUse(const SPSheetPos& problem, uint64_t row) {
  const int state = problem.GetConstraintState(row);
  return state == 1 || state == 2;
}

}  // namespace

void VynKinSPSheet::UpdateVel() {
  VynMechObject::UpdateVel();
  BringFramesUpToDate(true);
  // Done before the early return, so a sheet that is not analysed shows zero rates, and needed
  // because PartStringRates adds to vel_.
  if (nStrings_ > 0) std::fill(vel_, vel_ + nStrings_, 0.0);
  if (!configured_ || g_SPSheetAnalysisModes.analysisMode != 0) return;
  for (int i = 0; i < nParts_; ++i) {
    if (velProblems_[i]) PartVelocity(i, partRowStart_[i]);
    PartStringRates(i);
  }
  positionsUpdated_ = false;
}

// A contact row has the coefficient -normal, so its rate is G * u - omega x normal, where u is the
// velocity of the surface's body at the point. On a flat surface G is zero: omega = (0, 0, 1) and
// normal (1, 0, 0) give rates (0, -1, 0). The change caused by the point's own motion enters
// separately as the curvature -G.
void VynKinSPSheet::PartVelocity(int i, size_t rowStart) {
  const int F = partFirst_[i];
  const SPSheetPos& position = *posProblems_[i];
  SPSheetVel& problem = *velProblems_[i];
  problem.Prepare(positionsUpdated_);
  for (uint64_t k = 1; k <= position.ContactCount; ++k) {
    if (!InUse(position, k)) continue;
    const size_t c = rowStart + k - 1;
    const int j = contactSurface_[c], q = contactPoint_[c];
    const VynSurface* surface = surfaces_[static_cast<size_t>(j)];
    const VynRefFrame* frame = surface->GetRefFrame();
    const double* r = surface->GetFramePosition();
    const double* A = surface->GetFrameAxes();
    const double zero[3] = {0.0, 0.0, 0.0};
    // A surface without a reference frame is treated as being at rest.
    const double* vc = frame ? frame->GetVelocity() : zero;
    const double* omega = frame ? frame->GetOmega() : zero;
    const double* x = &meshPos_[3 * static_cast<size_t>(q)];
    const double* normal = &contactNormal_[3 * c];
    const double d[3] = {x[0] - r[0], x[1] - r[1], x[2] - r[2]};
    double u[3], local[3], nx[3], D[9], hint[4], omegaN[3];
    vec3::Cross(omega, d, u);
    for (int a = 0; a < 3; ++a) u[a] += vc[a];
    vec3::MulT(A, d, local);
    // A copy: the position analysis's hint stays as it left it.
    const size_t tag = static_cast<size_t>(contactTag_[c]);
    // The position analysis may have put off the hint's angles. They are completed once from the
    // saved search point, and clearing the flag spares later velocity runs the work.
    if (hintLeft_[tag]) {
      surface->CompleteParams(&hints_[4 * tag], &searchPoint_[3 * tag], &searchClosest_[3 * tag]);
      hintLeft_[tag] = 0;
    }
    std::copy(&hints_[4 * tag], &hints_[4 * tag] + 4, hint);
    // The stored hint belongs to the point before the last solve, so the search is repeated at the
    // final point.
    ClosestPointOrThrow(surface, local, hint, this, "VynKinSPLine: Numerical diff. of normals: \n");
    surface->GetNormal(nx, hint);
    // Forward differences, one local axis at a time; column a of D is the change of the normal
    // along axis a. At a distance of 2 from a sphere's centre, a sideways step of 1e-8 turns the
    // normal by 5e-9, which gives 0.5.
    for (int a = 0; a < 3; ++a) {
      double na[3];
      local[a] += kNormalStep;
      ClosestPointOrThrow(surface, local, hint, this, "VynKinSPLine: Numerical diff. of normals (pertubed): \n");
      surface->GetNormal(na, hint);
      for (int b = 0; b < 3; ++b) D[3 * b + a] = (na[b] - nx[b]) / kNormalStep;
      // Taken back so that the next axis is perturbed alone.
      local[a] -= kNormalStep;
    }
    // G = A D Aᵀ, the derivative of the global normal by the global point.
    double AD[9], G[9];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) AD[3 * a + b] = A[3 * a] * D[b] + A[3 * a + 1] * D[3 + b] + A[3 * a + 2] * D[6 + b];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        G[3 * a + b] = AD[3 * a] * A[3 * b] + AD[3 * a + 1] * A[3 * b + 1] + AD[3 * a + 2] * A[3 * b + 2];
    double rates[3], curvature[9];
    vec3::Mul(G, u, rates);
    vec3::Cross(omega, normal, omegaN);
    for (int a = 0; a < 3; ++a) rates[a] -= omegaN[a];
    // Stored by columns, while G is stored by rows.
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) curvature[a + 3 * b] = -G[3 * a + b];
    problem.AddContact(k, static_cast<uint64_t>(q - F) + 1, rates, -vec3::Dot(normal, u), curvature);
  }
  // The second call continues the count of the first, because both kinds share one run of distance
  // rows.
  int running = AddDistanceRateRows(i, latConPoints_, latConPart_, conDistLatValue_, 0, true);
  AddDistanceRateRows(i, longConPoints_, longConPart_, conDistLongValue_, running, false);
  AddLinearRateRows(i);
  for (int s = 0; s < nStrings_; ++s)
    problem.SetStringEnds(FrameVel(PartFrame(i, s)), FrameVel(PartFrame(i + 1, s)), static_cast<uint64_t>(s));
  const t_ErrVal assembled = problem.Assemble();
  if (!assembled.IsEmpty()) VynErrorInObject_IncompleteCppCodedError(this, assembled.what(), 5).Raise();
  HandleSolveStatus(problem.Solve(0.0));
  problem.ClassifyConstraints();
  problem.GetPoints(reinterpret_cast<double(*)[3]>(&meshVel_[3 * static_cast<size_t>(F)]));
}

// Finds each distance row of the position problem again and adds its rate if it is in use. running
// also counts rows not in use, or later rows would be matched with the wrong state and multiplier:
// with 5 contacts, running = 1 is row 7. The right side is 0 because the required distance does
// not change with time.
int VynKinSPSheet::AddDistanceRateRows(int i, const std::vector<std::vector<int>>& lists, const std::vector<int>& parts,
                                       const VynVector* values, int running, bool lateral) {
  const int n = partCount_[i], F = partFirst_[i];
  const int nVar = 3 * n;
  const SPSheetPos& position = *posProblems_[i];
  SPSheetVel& problem = *velProblems_[i];
  const double* value = values->GetData()->GetDoubleData();
  for (size_t k = 0; k < lists.size(); ++k) {
    const std::vector<int>& list = lists[k];
    if (parts[k] != i || list.size() < 2 || !(value[k] > 0.0)) continue;
    const uint64_t row = position.ContactCount + static_cast<uint64_t>(running) + 1;
    if (InUse(position, row)) {
      // The row holds -|x_a - x_b| <= -v; its second derivative, weighted
      // with the row's multiplier, enters the stiffness of the rates. A
      // plain unit curvature would bend the rates away from the lengths'
      // true derivative whenever the row holds.
      const double z = position.InequalityMultipliers[static_cast<int>(row - 1)];
      std::fill(rowBuffer_.begin(), rowBuffer_.begin() + nVar, 0.0);
      // The second derivative lives on the block of the list's points; the
      // buffer is zero elsewhere and the block is cleared after the row.
      blockCoordinates_.clear();
      // A point can occur twice in a list, so it is marked when first seen. With F = 4 and n = 2,
      // the list 4, 5, 4 gives the coordinates 0, 2, 4, 1, 3, 5.
      for (int point : list) {
        char& seen = blockPoint_[static_cast<size_t>(point - F)];
        if (seen) continue;
        seen = 1;
        for (int c = 0; c < 3; ++c) blockCoordinates_.push_back(point - F + c * n);
      }
      for (int point : list) blockPoint_[static_cast<size_t>(point - F)] = 0;
      for (size_t e = 0; e + 1 < list.size(); ++e) {
        const int a = list[e] - F, b = list[e + 1] - F;
        const double* pa = &meshPos_[3 * static_cast<size_t>(list[e])];
        const double* pb = &meshPos_[3 * static_cast<size_t>(list[e + 1])];
        double u[3] = {pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]};
        const double length = std::sqrt(vec3::Dot(u, u));
        for (double& c : u) c = length > 0.0 ? c / length : 0.0;
        for (int c = 0; c < 3; ++c) {
          if (lateral) {
            rowBuffer_[a + c * n] -= u[c];
            rowBuffer_[b + c * n] += u[c];
          } else {
            rowBuffer_[a + c * n] = -u[c];
            rowBuffer_[b + c * n] = u[c];
          }
        }
        // Coincident points have no direction, and the second derivative would divide by zero.
        if (!(length > 0.0)) continue;
        // d2(-|d|)/dd2 = -(I - u u^T) / |d|, with d = x_a - x_b.
        for (int c = 0; c < 3; ++c)
          for (int r = 0; r < 3; ++r) {
            // Only motion across the segment bends the length. With u = (1, 0, 0), length 2 and z
            // = 3, h is 0 along x and -1.5 for y and z.
            const double h = -z * ((c == r ? 1.0 : 0.0) - u[c] * u[r]) / length;
            const size_t ac = static_cast<size_t>(a + c * n), ar = static_cast<size_t>(a + r * n);
            const size_t bc = static_cast<size_t>(b + c * n), br = static_cast<size_t>(b + r * n);
            // Since d = x_a - x_b, the blocks of one point with itself take h and the mixed blocks
            // take -h.
            curvature_[ar + ac * nVar] += h;
            curvature_[br + bc * nVar] += h;
            curvature_[br + ac * nVar] -= h;
            curvature_[ar + bc * nVar] -= h;
          }
      }
      const int count = static_cast<int>(blockCoordinates_.size());
      problem.AddDistanceConstraintRate(static_cast<uint64_t>(running), rowBuffer_.data(), 0.0, curvature_.data(),
                                        blockCoordinates_.data(), count);
      // Clears only the entries that can have been written, 6 by 6 for two points, instead of all
      // nVar by nVar.
      for (int b : blockCoordinates_)
        for (int a : blockCoordinates_) curvature_[static_cast<size_t>(a) + static_cast<size_t>(b) * nVar] = 0.0;
    }
    ++running;
  }
  std::fill(rowBuffer_.begin(), rowBuffer_.begin() + nVar, 0.0);
  return running;
}

// From d . x = d . r follows d . x' = d . r' + w . (r - x), with w the rate of d. For w = (0, 1,
// 0), r - x = (0, 2, 0) and a resting frame the right side is 2. The buffer carries w, not d.
void VynKinSPSheet::AddLinearRateRows(int i) {
  const int n = partCount_[i], F = partFirst_[i];
  const SPSheetPos& position = *posProblems_[i];
  SPSheetVel& problem = *velProblems_[i];
  const double* dirs = conLinDir_->GetData()->GetDoubleData();
  uint64_t t = 0;
  for (size_t k = 0; k < linPoint_.size(); ++k) {
    const int q = linPoint_[k];
    if (q < F || q >= F + n) continue;
    // t moves on before the test below, so rows not in use keep their number. e counts from 0,
    // while InUse counts from 1.
    const uint64_t e = position.ContactCount + position.DistanceRowCount + t++;
    if (!InUse(position, e + 1)) continue;
    // The row turns with the frame that orients it: its rate is omega times
    // the direction in global axes.
    double d[3], w[3];
    const VynRefFrame* orient = linDirFrame_[k];
    vec3::Mul(orient->GetAxes(), dirs + 3 * k, d);
    vec3::Cross(orient->GetOmega(), d, w);
    const int p = q - F;
    for (int c = 0; c < 3; ++c) rowBuffer_[p + c * n] = w[c];
    const double* rk = linFrame_[k]->GetPosition();
    const double* x = &meshPos_[3 * static_cast<size_t>(q)];
    const double gap[3] = {rk[0] - x[0], rk[1] - x[1], rk[2] - x[2]};
    const double rhs = vec3::Dot(d, linFrame_[k]->GetVelocity()) + vec3::Dot(w, gap);
    problem.AddLinearConstraintRate(e, rowBuffer_.data(), rhs, false);
    for (int c = 0; c < 3; ++c) rowBuffer_[p + c * n] = 0.0;
  }
}

// A segment's rate is its unit vector times the difference of its end velocities: (0, 0, 2) with
// (1, 0, 0.5) gives 0.5. Segments of zero length add nothing. The lengths must come from the same
// positions as the velocities.
void VynKinSPSheet::PartStringRates(int i) {
  const int m = meshPerPart_[i], F = partFirst_[i], S = nStrings_;
  for (int s = 0; s < S; ++s) {
    double rate = 0.0;
    for (int l = 0; l <= m; ++l) {
      const double* va = l == 0 ? FrameVel(PartFrame(i, s)) : &meshVel_[3 * static_cast<size_t>(F + (l - 1) * S + s)];
      const double* vb = l == m ? FrameVel(PartFrame(i + 1, s)) : &meshVel_[3 * static_cast<size_t>(F + l * S + s)];
      const size_t e = partElementStart_[i] + static_cast<size_t>(l * S + s);
      const double dv[3] = {vb[0] - va[0], vb[1] - va[1], vb[2] - va[2]};
      if (subLen_[e] > 0.0) rate += vec3::Dot(&subVec_[3 * e], dv) / subLen_[e];
    }
    vel_[s] += rate;
  }
}
