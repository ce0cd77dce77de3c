// Geometry of the wrapping line shared by its analyses: elevations above the
// surfaces, curvature, segment lengths, points along a polyline, the checks
// of via points and angles, and the small in-place inversions.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/StringSolvers.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynKinSPLineElevation.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurface.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynValueClasses.h"
#include "mech/Surface.h"

// Measures how a wrapping line lies against its surfaces and along its own length. A mesh point is
// taken into a surface's axes, the closest surface point and normal are found there, and the
// elevation is the offset along that normal minus the radius; a negative one also yields a penalty
// Hessian in the outer axes when asked for. The address of a hint within hints_ tells which slots
// of the per-pair arrays go with it. ComputeSegmentLength has to run before CheckMaxAngle, which
// reads the subVec_ and subLen_ it fills.
void VynKinSPLine::SurfacePose(size_t s, const double*& r, const double*& A) const {
  const VynSurface* surface = surfaces_.at(s);
  r = surface->GetFramePosition();
  A = surface->GetFrameAxes();
}

namespace {

// K = A C Aᵀ for row-major 3 x 3 matrices.
void Rotate(const double* A, const double* C, double* K) {
  // The product goes through AC, so K may share storage with C, but not with A. For a quarter turn
  // about z, C = diag(1, 0, 0) becomes K = diag(0, 1, 0).
  double AC[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) AC[3 * i + j] = A[3 * i] * C[j] + A[3 * i + 1] * C[3 + j] + A[3 * i + 2] * C[6 + j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      K[3 * i + j] = AC[3 * i] * A[3 * j] + AC[3 * i + 1] * A[3 * j + 1] + AC[3 * i + 2] * A[3 * j + 2];
}

}  // namespace

// Out-of-line entry to ElevationAt for a caller that has a hint but no pair index. A hint outside
// hints_ gives pair -1, which leads to ElevationBySearch with nothing stored per pair.
double VynKinSPLine::ComputeElevation(VynSurface* surface, const double* p, double* hint, double* H, double* n,
                                      double* local, double k, double rad, bool fresh) {
  return ElevationAt(surface, p, hint, PairOf(hint), H, n, local, k, rad, fresh);
}

// Takes the calls ElevationAt cannot defer: no pair, deferral switched off, or a surface without
// geometry. local must already hold the point in the surface's axes, while n comes back in the
// outer axes. An offset of 0.8 along the normal with rad 1.0 gives -0.2, a penetration.
double VynKinSPLine::ElevationBySearch(VynSurface* surface, double* hint, ptrdiff_t pair, double* H, double* n,
                                       const double* local, double k, double rad, bool fresh) {
  const size_t at = static_cast<size_t>(pair);
  if (fresh) {
    std::fill(hint, hint + 4, 0.0);
    if (pair >= 0) located_[at] = 1;
  }
  // A record whose location a search left goes to this one as it is, as it
  // would to the next search in a solution: a kind leaves it only where its
  // searches never start from it, and this one writes the record whole.
  double own[3], m[3];
  // Without a pair there is no slot for the closest point, so it stays in the local array; at is
  // then no valid index and must not be used.
  double* c = pair >= 0 ? &closest_[3 * at] : own;
  bool found = surface->ClosestPointAndNormal(local, hint, this, fresh, c, m, pair >= 0 ? &searchRoots_[at] : nullptr);
  if (found && pair >= 0) located_[at] = 1;
  // When the search returns false, c and m are still to be worked out from the location in hint;
  // the elevation below needs both.
  if (!found) surface->GetPointAndNormal(c, m, hint);
  vec3::Mul(surface->GetFrameAxes(), m, n);
  const double d[3] = {local[0] - c[0], local[1] - c[1], local[2] - c[2]};
  const double e = vec3::Dot(d, m) - rad;
  // H is written only for a penetrating point. For e >= 0 it keeps what the caller had in it.
  if (e < 0.0 && H) PenaltyHessian(surface, hint, c, local, n, e, k, H);
  return e;
}

// Runs the geometry's deferred search and turns a non-empty status into a warning, after which the
// caller goes on with the point found. The result says whether hint holds a location; ElevationAt
// passes null to PenaltyHessian when it does not.
bool VynKinSPLine::SearchWithStatus(VynSurface* surface, const double* local, double* hint, bool fresh, double* closest,
                                    double* normal, double* root) {
  bool located = true;
  const t_ErrVal status =
      surface->GetGeometry()->FindClosestPointAndNormalDeferred(local, hint, fresh, closest, normal, root, located);
  if (!status.IsEmpty()) AWarningMechSystem_NonUniqueClosestPoint(this, surface, status.what()).Report();
  return located;
}

// Second derivative of the penalty energy k e² / 2 with respect to the point: k n nᵀ comes from
// the change of e, and e k K from the turning of the normal. With K = 0, k = 100 and n = (0, 0,
// 1), only H[8] = 100 is non-zero.
void VynKinSPLine::PenaltyHessian(const VynSurface* surface, const double* location, const double* closest,
                                  const double* local, const double* n, double e, double k, double* H) {
  double C[9], K[9];
  surface->GetNormalDerivativesAt(C, location, closest, local);
  // The derivative is in the surface's axes but n is already in the outer ones, so C is rotated
  // before the two terms are added.
  Rotate(surface->GetFrameAxes(), C, K);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) H[3 * i + j] = e * k * K[3 * i + j] + k * n[i] * n[j];
}

// Finds a hint's pair from its address, or -1 when the hint is not in hints_ or the per-pair
// arrays are not sized to match.
ptrdiff_t VynKinSPLine::PairOf(const double* hint) const {
  // The roots, closest points, search points and flags are sized together.
  if (searchRoots_.size() * 4 != hints_.size()) return -1;
  // As addresses, so that a hint of the caller's own (anywhere) compares
  // too: one below the records wraps round to a large offset.
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(hint) - reinterpret_cast<std::uintptr_t>(hints_.data());
  if (offset >= hints_.size() * sizeof(double)) return -1;
  // A record is four doubles, so with 8-byte doubles a hint 64 bytes in belongs to pair 2.
  return static_cast<ptrdiff_t>(offset / (4 * sizeof(double)));
}

// Elevation without a Hessian, continuing from the hint as it stands. For a hint inside hints_ the
// pair's stored closest point is still overwritten.
double VynKinSPLine::ComputeElevationOnly(VynSurface* surface, const double* p, double* hint, double k, double rad) {
  double n[3], local[3];
  return ComputeElevation(surface, p, hint, nullptr, n, local, k, rad, false);
}

// Gives the derivative of the surface normal near p, in the outer axes. It searches with a local
// hint, so the records in hints_ are left alone.
bool VynKinSPLine::ComputeSurfaceCurvature(VynSurface* surface, const double* p, double* K) {
  const double* r = surface->GetFramePosition();
  const double* A = surface->GetFrameAxes();
  const double rel[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
  double local[3], hint[4] = {0.0, 0.0, 0.0, 0.0}, C[9];
  vec3::MulT(A, rel, local);
  surface->ClosestPoint(local, hint, this, false);
  surface->GetNormalDerivatives(C, hint, local);
  Rotate(A, C, K);
  return true;
}

void VynKinSPLine::ViaPoint(int v, double* r) const { std::copy(r_[v], r_[v] + 3, r); }

void VynKinSPLine::ViaVelocity(int v, double* out) const { std::copy(v_[v], v_[v] + 3, out); }

// Fills the n + 1 piece vectors and lengths of segment k and returns their sum. With no mesh
// points the one piece is the chord between the two via points.
double VynKinSPLine::ComputeSegmentLength(int k) {
  const int n = meshCount_[k], g = firstMesh_[k];
  // Through local pointers: each store would otherwise have the arrays'
  // starts read again, and every contact iteration asks this.
  const double* mesh = meshPos_.data() + 3 * g;
  // A segment has one piece more than it has mesh points, so k extra slots precede segment k. With
  // 3 points in segment 0, segment 1 has its points from 3 but its pieces from 4.
  double* vec = subVec_.data() + 3 * (g + k);
  double* len = subLen_.data() + g + k;
  const double* start = r_[k];
  double total = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double* end = i == n ? r_[k + 1] : mesh + 3 * i;
    double* d = vec + 3 * i;
    for (int a = 0; a < 3; ++a) d[a] = end[a] - start[a];
    len[i] = std::sqrt(vec3::Dot(d, d));
    total += len[i];
    start = end;
  }
  return total;
}

// Spreads c points evenly by arc length over the path start, m given corners, end. given and out
// must not overlap, because corners are still read while points are written. With corners at 0, 3
// and 4 on a line and c = 3, the points land at 1, 2 and 3.
void DistributePointsOnPolyline(const double* start, const double* end, int m, const double* given, int c, double* out,
                                double* length, int stride) {
  auto corner = [&](int i) { return i == 0 ? start : (i == m + 1 ? end : given + 3 * (i - 1) * stride); };
  double total = 0.0;
  for (int i = 0; i <= m; ++i) {
    const double *a = corner(i), *b = corner(i + 1);
    total += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
  }
  *length = total;
  // The length is already stored here, so a caller with no points to place still gets it.
  if (c <= 0) return;
  const double spacing = total / (c + 1);
  // piece and pieceStart carry over from point to point, which works because the targets only
  // grow. The test piece < m keeps rounding from stepping past the last piece.
  int piece = 0;
  double pieceStart = 0.0;
  for (int j = 1; j <= c; ++j) {
    const double target = j * spacing;
    double pieceLength = 0.0;
    const double *a = nullptr, *b = nullptr;
    for (;;) {
      a = corner(piece), b = corner(piece + 1);
      pieceLength =
          std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
      // A piece end is crossed only while the target lies strictly beyond it.
      if (piece < m && target > pieceStart + pieceLength) {
        pieceStart += pieceLength;
        ++piece;
        continue;
      }
      break;
    }
    double* p = out + 3 * (j - 1) * stride;
    const double s = target - pieceStart;
    // A piece of length 0 puts the point on its first corner instead of dividing by zero.
    for (int x = 0; x < 3; ++x) p[x] = a[x] + (pieceLength > 0.0 ? (b[x] - a[x]) * s / pieceLength : 0.0);
  }
}

// Tests the start point of each segment against the surfaces active for that segment, and returns
// true if a warning was reported.
bool VynKinSPLine::CheckViaPointPenetration() {
  bool warned = false;
  const double rad = Member(stringRadius_);
  // The check runs at every analysis until it warns: the frames' names
  // are read only for a message.
  for (int v = 0; v < GetSegmentCount(); ++v) {
    for (size_t s = 0; s < surfaces_.size(); ++s) {
      if (!IsSurfaceActive(v, s)) continue;
      VynSurface* surface = surfaces_[s];
      const double *r = nullptr, *A = nullptr;
      SurfacePose(s, r, A);
      const double rel[3] = {r_[v][0] - r[0], r_[v][1] - r[1], r_[v][2] - r[2]};
      // The search starts fresh from a local hint, so the contact pairs keep their own records.
      double l[3], hint[4] = {0.0, 0.0, 0.0, 0.0}, c[3], m[3];
      vec3::MulT(A, rel, l);
      if (!surface->ClosestPoint(l, hint, this, true)) {
        const std::string text = "Closest point could not be found for via-point '" +
                                 ::GetCompleteName(ReadRefFrames()[v]) + "' on '" + ::GetCompleteName(this) +
                                 "' for surface '" + ::GetCompleteName(surface) + ".";
        VynErrorInObject_IncompleteCppCodedError(this, text.c_str(), 5).Raise();
      }
      surface->GetPoint(c, hint);
      surface->GetNormal(m, hint);
      const double d[3] = {l[0] - c[0], l[1] - c[1], l[2] - c[2]};
      if (!(rad > vec3::Dot(d, m))) continue;
      const std::string text = "Via-point '" + ::GetCompleteName(ReadRefFrames()[v]) + "' on '" +
                               ::GetCompleteName(this) + "' is located below the wrapping surface'" +
                               ::GetCompleteName(surface);
      AWarningMechSystem_Penetration(this, surface, text.c_str()).Report();
      warned = true;
    }
  }
  return warned;
}

// Stores the bend, in radians, at each mesh point of segment k. Points on no surface get 0.
// Exceeding the limit is reported, but does not change the return value.
bool VynKinSPLine::CheckMaxAngle(int k, bool report) {
  const int n = meshCount_[k], g = firstMesh_[k];
  const double limit = Member(maxAngle_);
  for (int i = 0; i < n; ++i) {
    double angle = 0.0;
    if (pointSurface_[g + i] >= 0) {
      // a is the piece arriving at mesh point i and a + 3 the one leaving it, so a straight line
      // gives 0 and a right-angled bend about 1.571.
      const double* a = &subVec_[3 * (g + k + i)];
      double x = vec3::Dot(a, a + 3) / (subLen_[g + k + i + 1] * subLen_[g + k + i]);
      // Rounding can push the cosine just outside [-1, 1], where acos gives NaN. The negated test
      // also catches the NaN from a piece of length 0 and turns it into angle 0.
      if (!(x < 1.0)) x = 1.0;
      if (!(x > -1.0)) x = -1.0;
      angle = std::acos(x);
    }
    // One warning is given until ResetUpdateStamps clears the flag; the angles are stored
    // regardless.
    if (report && !maxAngleWarned_ && angle > limit) {
      maxAngleWarned_ = true;
      std::ostringstream text;
      text << "Max angle exceeded in line segment " << k << " at time " << Time() << ": Angle " << angle << ", Limit "
           << limit << ". ";
      VynErrorInObject_IncompleteCppCodedError(this, text.str().c_str(), 3).Report();
    }
    angles_[g + i] = angle;
  }
  return true;
}

// The inversions are the string solvers' own.
bool VynKinSPLine::Invert3x3(double* m) { return wrapsolve::Invert3x3(m); }
bool VynKinSPLine::InvertSymmetric3x3(double* m) { return wrapsolve::InvertSymmetric3x3(m); }
bool VynKinSPLine::Invert4x4(double* m) { return wrapsolve::Invert4x4(m); }
bool VynKinSPLine::Invert5x5(double* m) { return wrapsolve::Invert5x5(m); }
double VynKinSPLine::BlockDeterminant(const double* m, int n) { return wrapsolve::BlockDeterminant(m, n); }
bool VynKinSPLine::BlockInverse(double* m, int n) { return wrapsolve::BlockInverse(m, n); }

// Formats into a per-thread buffer first and returns out. A text of up to 1023 characters fits
// with its terminator; a longer one is formatted again straight into out.
const std::string& FormatString(std::string& out, const char* format, double a, double b, double c) {
  thread_local char buffer[1024];
  const int needed = std::snprintf(buffer, sizeof buffer, format, a, b, c);
  if (needed >= 0 && needed < static_cast<int>(sizeof buffer)) {
    out.assign(buffer, static_cast<size_t>(needed));
    return out;
  }
  // A negative count means a formatting error and leaves out empty. Otherwise the string is sized
  // first, and the second pass puts its terminator on the string's own.
  out.assign(needed > 0 ? static_cast<size_t>(needed) : 0, '\0');
  if (needed > 0) std::snprintf(out.data(), out.size() + 1, format, a, b, c);
  return out;
}
