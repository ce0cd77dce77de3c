#include "mech/SurfaceEllipsoid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "mech/SurfaceVec.h"

namespace AMech {

using detail::Angles;
using detail::Set;
using std::numbers::pi;

namespace {

void EllipsoidGetPointDerivative(double* derivative, int i, double a, double b, double c, const Angles& g) {
  if (i == 0)
    Set(derivative, -pi * a * g.sf * g.cp, pi * b * g.cf * g.cp, 0.0);
  else
    Set(derivative, -0.5 * pi * a * g.cf * g.sp, -0.5 * pi * b * g.sf * g.sp, 0.5 * pi * c * g.cp);
}

void EllipsoidGetPointSecondDerivative(double* derivative, int i, int j, double a, double b, double c,
                                       const Angles& g) {
  const double p2 = pi * pi;
  if (i == 0 && j == 0)
    Set(derivative, -p2 * a * g.cf * g.cp, -p2 * b * g.sf * g.cp, 0.0);
  else if (i != j)
    Set(derivative, 0.5 * p2 * a * g.sf * g.sp, -0.5 * p2 * b * g.cf * g.sp, 0.0);
  else
    Set(derivative, -0.25 * p2 * a * g.cf * g.cp, -0.25 * p2 * b * g.sf * g.cp, -0.25 * p2 * c * g.sp);
}

void EllipsoidGetNormalParameterDerivative(double* derivative, int i, double a, double b, double c, const Angles& g) {
  const double n[3] = {b * c * g.cf * g.cp, a * c * g.sf * g.cp, a * b * g.sp};
  double dn[3];
  if (i == 0)
    Set(dn, -pi * b * c * g.sf * g.cp, pi * a * c * g.cf * g.cp, 0.0);
  else
    Set(dn, -0.5 * pi * b * c * g.cf * g.sp, -0.5 * pi * a * c * g.sf * g.sp, 0.5 * pi * a * b * g.cp);
  const double len = detail::Norm(n);
  const double u[3] = {n[0] / len, n[1] / len, n[2] / len};
  const double un = detail::Dot(u, dn);
  for (int k = 0; k < 3; ++k) derivative[k] = (dn[k] - u[k] * un) / len;
}

/// Closest point on the ellipsoid sum (x_j / e_j)^2 = 1 over the n active
/// axes, e decreasing and y > 0, from the root s of the Lagrange equation
/// f(s) = sum (w_j / (s + p_j))^2 - 1 with x_j = p_j y_j / (s + p_j),
/// scaled by the smallest semi-axis. f falls and is convex right of its pole
/// at -1, so Newton's iteration closes in from below the root within a
/// bracket; a step that leaves the bracket is replaced by its midpoint.
/// Wrapping asks for points close to the surface, where s = 0 is nearly the
/// root and two or three steps suffice. A point away from the surface needs
/// many more from s = 0, Newton's steps only halving the distance to the
/// root at first; a caller that asks about the same point again and again
/// keeps the last root in `root` (null: none), the start of the next search.
/// Without an equation to solve the root left there is 0. `ratios`, when
/// not null, holds the p_j of these axes, worked out beforehand.
/// Start, Step and Finish are the search in parts, so that the steps of
/// several searches can take turns: each waits on its own divisions, and
/// the others' fill the wait.
/// Start sets every member it reads later: a batch of searches makes many
/// of these at once, and would otherwise clear them all first.
template <int Fixed>
struct LagrangeSearch {
  int n;
  const double* p;
  double own[3];
  double w[3];
  double s, lo, hi;
  // The last Newton step, 0 after a midpoint: two shrinking Newton steps
  // give the rate of the quadratic convergence.
  double lastStep;
  int it;

  /// False when x is already written: no equation to solve.
  bool Start(int count, const double* e, const double* y, double* x, double* root, const double* ratios) {
    // A count fixed at compile time unrolls the loops over the axes; the
    // arithmetic is the same, term by term.
    n = Fixed > 0 ? Fixed : count;
    if (n <= 1 && root) *root = 0.0;
    if (n == 0) return false;  // callers have at least one place with y > 0
    if (n == 1) {
      // The axis' own vertex, exactly: a pole must give a latitude of exactly 1.
      x[0] = e[0];
      return false;
    }
    double z[3] = {0, 0, 0};
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
      z[j] = y[j] / e[j];
      sum += z[j] * z[j];
    }
    if (sum == 1.0) {
      for (int j = 0; j < n; ++j) x[j] = y[j];
      if (root) *root = 0.0;
      return false;
    }
    const double eMin = e[n - 1];
    if (!ratios)
      for (int j = 0; j < n; ++j) own[j] = (e[j] / eMin) * (e[j] / eMin);
    p = ratios ? ratios : own;
    double wMax = 0.0;
    for (int j = 0; j < n; ++j) {
      w[j] = p[j] * z[j];
      wMax = std::max(wMax, std::fabs(w[j]));
    }
    // f(lo) >= 0 (the last term alone is 1 there) and f(hi) <= 0.
    lo = z[n - 1] - 1.0;
    hi = 0.0;
    if (sum >= 1.0) {
      // |w| scaled by its largest entry, so that squares cannot overflow.
      double scaled = 0.0;
      for (int j = 0; j < n; ++j) scaled += (w[j] / wMax) * (w[j] / wMax);
      hi = wMax * std::sqrt(scaled) - 1.0;
      lo = std::max(lo, 0.0);
    }
    // Any start within the bracket ends on the same root: from the right of
    // it the first step crosses, and the rest close in from below.
    const double start = root && std::isfinite(*root) ? *root : 0.0;
    // std::clamp's choice as branches: a kept root nearly always lies in
    // the bracket, and the first step need not wait for the bracket's end.
    s = start;
    if (start < lo) [[unlikely]]
      s = lo;
    else if (hi < start) [[unlikely]]
      s = hi;
    lastStep = 0.0;
    it = 0;
    return true;
  }

  /// The axes' count as Start fixed it: the loops over n, read from the
  /// member, stayed loops even when the kind fixes the count.
  int Axes() const { return Fixed > 0 ? Fixed : n; }

  /// One Newton step (or midpoint); true when s is the root.
  bool Step() {
    if (!(it < 200 && lo < hi)) return true;
    double f = -1.0;
    double df = 0.0;
    // One division per axis: this loop is the bulk of a wrapping step.
    for (int j = 0; j < Axes(); ++j) {
      const double q = 1.0 / (s + p[j]);
      const double r = w[j] * q;
      f += r * r;
      df -= 2.0 * r * r * q;
    }
    if (f > 0.0)
      lo = s;
    else if (f < 0.0)
      hi = s;
    else
      return true;
    double next = df < 0.0 ? s - f / df : 0.5 * (lo + hi);
    bool newton = df < 0.0;
    if (!(next > lo && next < hi)) {
      next = 0.5 * (lo + hi);
      newton = false;
    }
    // s + 1 > 0 is the distance to the pole: a step within rounding of it
    // leaves every x_j as it is.
    const double rounding = 4.0 * std::numeric_limits<double>::epsilon() * (s + 1.0);
    const double step = std::fabs(next - s);
    // Once the steps shrink quadratically, the next one is about
    // step^3 / lastStep^2: when that is within rounding, this step already
    // lands on the root and the evaluation that would confirm it is spared.
    const bool lastNeeded =
        newton && lastStep > 0.0 && step < lastStep && step * (step / lastStep) * (step / lastStep) <= rounding;
    s = next;
    if (step <= rounding || lastNeeded || next == lo || next == hi) return true;
    lastStep = newton ? step : 0.0;
    ++it;
    return false;
  }

  void Finish(const double* y, double* x, double* root) const {
    for (int j = 0; j < Axes(); ++j) x[j] = p[j] * y[j] / (s + p[j]);
    if (root) *root = s;
  }
};

template <int Fixed>
void SolveLagrangeOf(int count, const double* e, const double* y, double* x, double* root, const double* ratios) {
  LagrangeSearch<Fixed> search;
  if (!search.Start(count, e, y, x, root, ratios)) return;
  while (!search.Step()) {
  }
  search.Finish(y, x, root);
}

void SolveLagrange(int n, const double* e, const double* y, double* x, double* root) {
  SolveLagrangeOf<0>(n, e, y, x, root, nullptr);
}

/// A smallest semi-axis of 0 leaves the flat elliptic disc of the other
/// two, seen from both sides: the point's own projection when it falls on
/// the disc, else the nearest point of the rim.
void ClosestOnFlatDisc(const double* E, const double* Y, double* X) {
  X[2] = 0.0;
  if (E[1] == 0.0) {
    X[0] = std::min(Y[0], E[0]);
    X[1] = 0.0;
    return;
  }
  const double s = (Y[0] / E[0]) * (Y[0] / E[0]) + (Y[1] / E[1]) * (Y[1] / E[1]);
  if (s <= 1.0) {
    X[0] = Y[0];
    X[1] = Y[1];
    return;
  }
  double ea[2] = {0, 0}, ya[2] = {0, 0}, xa[2] = {0, 0};
  int place[2];
  int n = 0;
  for (int k = 0; k < 2; ++k) {
    X[k] = 0.0;
    if (Y[k] > 0.0) {
      ea[n] = E[k];
      ya[n] = Y[k];
      place[n++] = k;
    }
  }
  SolveLagrange(n, ea, ya, xa, nullptr);
  for (int j = 0; j < n; ++j) X[place[j]] = xa[j];
}

/// Closest point in the first octant with E decreasing and Y >= 0.
void ClosestInOctant(const double* E, const double* Y, double* X, double* root) {
  if (E[2] == 0.0) {
    if (root) *root = 0.0;
    ClosestOnFlatDisc(E, Y, X);
    return;
  }
  double ea[3] = {0, 0, 0}, ya[3] = {0, 0, 0}, xa[3] = {0, 0, 0};
  int place[3];
  int n = 0;
  for (int k = 0; k < 3; ++k) {
    X[k] = 0.0;
    if (Y[k] > 0.0) {
      ea[n] = E[k];
      ya[n] = Y[k];
      place[n++] = k;
    }
  }
  if (Y[2] > 0.0) {
    SolveLagrange(n, ea, ya, xa, root);
  } else {
    // In the plane of the two longer axes the closest point may leave the
    // plane when the point lies inside the ellipse of the evolute.
    bool inside = true;
    double q[3];
    double d = 1.0;
    for (int j = 0; j < n; ++j) {
      const double numer = ea[j] * ya[j];
      const double denom = ea[j] * ea[j] - E[2] * E[2];
      if (!(numer < denom)) {
        inside = false;
        break;
      }
      q[j] = numer / denom;
      d -= q[j] * q[j];
    }
    if (inside && d > 0.0) {
      if (root) *root = 0.0;
      for (int j = 0; j < n; ++j) xa[j] = ea[j] * q[j];
      X[2] = E[2] * std::sqrt(d);
    } else {
      X[2] = 0.0;
      SolveLagrange(n, ea, ya, xa, root);
    }
  }
  for (int j = 0; j < n; ++j) X[place[j]] = xa[j];
}

/// The closest point of the query's octant, X (axes in `order`), put back
/// in the query's own octant and axes.
void Unfold(const int* order, const double* point, const double* X, double* closest) {
  for (int k = 0; k < 3; ++k) {
    const int axis = order[k];
    closest[axis] = point[axis] < 0.0 ? -X[k] : X[k];
  }
}

double Quotient(double x, double divisor) { return std::fabs(divisor) <= 1e-16 ? 0.0 : x / divisor; }

}  // namespace

Ellipsoid::Ellipsoid(double a, double b, double c) : a_(a), b_(b), c_(c) {
  const double e[3] = {a_, b_, c_};
  // Sorting (-e_i, i) orders by decreasing size and keeps equal axes in order.
  std::sort(order_, order_ + 3, [&e](int i, int j) { return -e[i] < -e[j] || (-e[i] == -e[j] && i < j); });
  for (int k = 0; k < 3; ++k) {
    sorted_[k] = e[order_[k]];
    inverseSquares_[k] = 1.0 / (e[k] * e[k]);
  }
  // The same quotients as SolveLagrange's own, so that either gives the
  // same root to the bit.
  for (int k = 0; k < 3; ++k) ratios_[k] = (sorted_[k] / sorted_[2]) * (sorted_[k] / sorted_[2]);
  proper_ = a_ > 0.0 && b_ > 0.0 && c_ > 0.0;
  SetShape(Shape::kEllipsoid);
}

void Ellipsoid::FindClosestSurfacePoint(double* closest, const double* point, double* root) const {
  const int* order = order_;
  double Y[3], X[3];
  for (int k = 0; k < 3; ++k) Y[k] = std::fabs(point[order[k]]);
  // Off the coordinate planes of a proper ellipsoid the octant's search is
  // the Lagrange equation of all three axes, whose poles are known.
  if (proper_ && Y[0] > 0.0 && Y[1] > 0.0 && Y[2] > 0.0)
    SolveLagrangeOf<3>(3, sorted_, Y, X, root, ratios_);
  else
    ClosestInOctant(sorted_, Y, X, root);
  Unfold(order, point, X, closest);
}

bool Ellipsoid::FindClosestPointsAndNormalsProper(int count, const double* points, ptrdiff_t stride, bool restart,
                                                  double* closest, double* normals, double* roots) const {
  if (!proper_) return false;
  // FindClosestSurfacePoint's branches, point by point, with the Newton
  // steps of all points taking turns.
  constexpr int kChunk = 16;
  for (int first = 0; first < count; first += kChunk) {
    const int m = std::min(kChunk, count - first);
    LagrangeSearch<3> searches[kChunk];
    double Y[kChunk][3], X[kChunk][3];
    bool iterated[kChunk];
    int waiting[kChunk];
    int left = 0;
    for (int i = 0; i < m; ++i) {
      const double* point = points + 3 * stride * (first + i);
      double* root = roots + stride * (first + i);
      if (restart) *root = 0.0;
      for (int k = 0; k < 3; ++k) Y[i][k] = std::fabs(point[order_[k]]);
      iterated[i] = false;
      if (Y[i][0] > 0.0 && Y[i][1] > 0.0 && Y[i][2] > 0.0) {
        iterated[i] = searches[i].Start(3, sorted_, Y[i], X[i], root, ratios_);
        if (iterated[i]) waiting[left++] = i;
      } else {
        ClosestInOctant(sorted_, Y[i], X[i], root);
      }
    }
    while (left > 0) {
      int still = 0;
      for (int j = 0; j < left; ++j)
        if (!searches[waiting[j]].Step()) waiting[still++] = waiting[j];
      left = still;
    }
    for (int i = 0; i < m; ++i) {
      const double* point = points + 3 * stride * (first + i);
      double* x = closest + 3 * stride * (first + i);
      if (iterated[i]) searches[i].Finish(Y[i], X[i], roots + stride * (first + i));
      Unfold(order_, point, X[i], x);
      NormalAt(x, normals + 3 * stride * (first + i));
    }
  }
  return true;
}

t_ErrVal Ellipsoid::FindClosestPoint(const double* point, double* location, bool) const {
  double x[3];
  FindClosestSurfacePoint(x, point);
  LocationOf(x, point, location);
  return t_ErrVal();
}

t_ErrVal Ellipsoid::FindClosestPointAndNormal(const double* point, double* location, bool restart, double* closest,
                                              double* normal, double* root) const {
  bool located = false;
  const t_ErrVal status = FindClosestPointAndNormalDeferred(point, location, restart, closest, normal, root, located);
  if (!located) LocationOf(closest, point, location);
  return status;
}

t_ErrVal Ellipsoid::FindClosestPointAndNormalDeferred(const double* point, double* location, bool restart,
                                                      double* closest, double* normal, double* root,
                                                      bool& located) const {
  // The search starts from the root, never from the record: the angles of
  // the location can wait.
  located = !FindClosestPointAndNormalProper(point, restart, closest, normal, root);
  if (located) return Surface::FindClosestPointAndNormal(point, location, restart, closest, normal, root);
  return t_ErrVal();
}

void Ellipsoid::CompleteLocation(double* location, const double* point, const double* closest) const {
  LocationOf(closest, point, location);
}

void Ellipsoid::LocationOf(const double* x, const double* point, double* location) const {
  location[0] = std::atan2(Quotient(x[1], b_), Quotient(x[0], a_)) / pi;
  if (c_ == 0.0) {
    // A flat ellipsoid: the latitude follows from the distance to the rim,
    // on the side of the query point.
    const double rim = std::hypot(Quotient(x[0], a_), Quotient(x[1], b_));
    const double psi = std::acos(std::min(1.0, rim));
    location[1] = (point[2] < 0.0 ? -psi : psi) / (0.5 * pi);
  } else {
    location[1] = std::asin(std::clamp(Quotient(x[2], c_), -1.0, 1.0)) / (0.5 * pi);
  }
}

bool Ellipsoid::IsNear(const double* point, double margin) const {
  return detail::Norm(point) < std::max({a_, b_, c_}) + std::max(0.0, margin);
}

void Ellipsoid::GetPoint(double* point, const double* location) const {
  const Angles g = detail::LocationAngles(location);
  Set(point, a_ * g.cf * g.cp, b_ * g.sf * g.cp, c_ * g.sp);
}

void Ellipsoid::GetDifferentials(Differentials& out, const double* location) const {
  const Angles g = detail::LocationAngles(location);
  Set(out.point, a_ * g.cf * g.cp, b_ * g.sf * g.cp, c_ * g.sp);
  for (int i = 0; i < 2; ++i) {
    EllipsoidGetPointDerivative(out.d[i], i, a_, b_, c_, g);
    EllipsoidGetNormalParameterDerivative(out.dn[i], i, a_, b_, c_, g);
  }
  EllipsoidGetPointSecondDerivative(out.dd[0], 0, 0, a_, b_, c_, g);
  EllipsoidGetPointSecondDerivative(out.dd[1], 0, 1, a_, b_, c_, g);
  EllipsoidGetPointSecondDerivative(out.dd[2], 1, 1, a_, b_, c_, g);
}

void Ellipsoid::GetNormal(double* normal, const double* location) const {
  const Angles g = detail::LocationAngles(location);
  const double n[3] = {b_ * c_ * g.cf * g.cp, a_ * c_ * g.sf * g.cp, a_ * b_ * g.sp};
  const double len = detail::Norm(n);
  Set(normal, n[0] / len, n[1] / len, n[2] / len);
}

void Ellipsoid::GetPointAndNormal(double* point, double* normal, const double* location) const {
  const Angles g = detail::LocationAngles(location);
  Set(point, a_ * g.cf * g.cp, b_ * g.sf * g.cp, c_ * g.sp);
  const double n[3] = {b_ * c_ * g.cf * g.cp, a_ * c_ * g.sf * g.cp, a_ * b_ * g.sp};
  const double len = detail::Norm(n);
  Set(normal, n[0] / len, n[1] / len, n[2] / len);
}

void Ellipsoid::GetNormalDerivative(double* derivative, const double* location, const double* point) const {
  if (!(a_ > 0.0 && b_ > 0.0 && c_ > 0.0)) {
    ParamSurf::GetNormalDerivative(derivative, location, point);
    return;
  }
  double x[3];
  GetPoint(x, location);
  GetNormalDerivativeAt(derivative, location, x, point);
}

void Ellipsoid::NormalDerivativeByParameters(double* derivative, const double* location, const double* x,
                                             const double* point) const {
  double completed[kSurfaceLocationSize] = {0, 0, 0, 0};
  if (!location) {
    LocationOf(x, point, completed);
    location = completed;
  }
  ParamSurf::GetNormalDerivative(derivative, location, point);
}

void Ellipsoid::GetNormalDerivativeAt(double* derivative, const double* location, const double* x,
                                      const double* point) const {
  if (!proper_) {
    NormalDerivativeByParameters(derivative, location, x, point);
    return;
  }
  const double* G = inverseSquares_;
  const double g[3] = {G[0] * x[0], G[1] * x[1], G[2] * x[2]};
  const double gg = detail::Dot(g, g);
  const double d[3] = {point[0] - x[0], point[1] - x[1], point[2] - x[2]};
  const double lambda = detail::Dot(d, g) / gg;
  double inverse[3], h[3];
  for (int k = 0; k < 3; ++k) {
    const double m = 1.0 + lambda * G[k];
    if (!(std::fabs(m) > 1e-12)) {
      NormalDerivativeByParameters(derivative, location, x, point);
      return;
    }
    inverse[k] = 1.0 / m;
    h[k] = inverse[k] * g[k];
  }
  const double beta = detail::Dot(g, h);
  if (!(std::fabs(beta) > 1e-12 * gg)) {
    NormalDerivativeByParameters(derivative, location, x, point);
    return;
  }
  const double len = std::sqrt(gg);
  // Reciprocals of the length and of beta, multiplied in: fifteen quotients
  // in a row were most of this function's time.
  const double toUnit = 1.0 / len, overBeta = 1.0 / beta;
  const double n[3] = {g[0] * toUnit, g[1] * toUnit, g[2] * toUnit};
  // h_i h_j / beta is the same number either way round.
  double hh[9];
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) hh[3 * i + j] = hh[3 * j + i] = h[i] * h[j] * overBeta;
  double K[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) K[3 * i + j] = G[i] * ((i == j ? inverse[i] : 0.0) - hh[3 * i + j]);
  for (int j = 0; j < 3; ++j) {
    const double nK = n[0] * K[j] + n[1] * K[3 + j] + n[2] * K[6 + j];
    for (int i = 0; i < 3; ++i) derivative[3 * i + j] = (K[3 * i + j] - n[i] * nK) * toUnit;
  }
}

void Ellipsoid::GetCurvature(double* curvature, const double* location) const {
  double t[2][3];
  double p[3];
  GetFirstTangent(t[0], location);
  GetSecondTangent(t[1], location);
  GetPoint(p, location);
  const double gd[3] = {1.0 / (a_ * a_), 1.0 / (b_ * b_), 1.0 / (c_ * c_)};
  const double gp[3] = {gd[0] * p[0], gd[1] * p[1], gd[2] * p[2]};
  const double g = detail::Norm(gp);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      curvature[2 * i + j] = (t[i][0] * gd[0] * t[j][0] + t[i][1] * gd[1] * t[j][1] + t[i][2] * gd[2] * t[j][2]) / g;
}

void Ellipsoid::GetPointDerivative(double* derivative, int i, const double* location) const {
  EllipsoidGetPointDerivative(derivative, i, a_, b_, c_, detail::LocationAngles(location));
}

void Ellipsoid::GetPointSecondDerivative(double* derivative, int i, int j, const double* location) const {
  EllipsoidGetPointSecondDerivative(derivative, i, j, a_, b_, c_, detail::LocationAngles(location));
}

void Ellipsoid::GetNormalParameterDerivative(double* derivative, int i, const double* location) const {
  EllipsoidGetNormalParameterDerivative(derivative, i, a_, b_, c_, detail::LocationAngles(location));
}

}  // namespace AMech
