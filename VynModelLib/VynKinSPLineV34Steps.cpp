// The building blocks of the contact solution of solver versions 3 and 4
// for one line segment: the Newton system with penalty springs (phase 0) or
// contact rows with multipliers (penetration removal), the step limit on
// approach to a surface, the step with its halving, and the bookkeeping of
// the contact set.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <typeinfo>

#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynKinSPLineElevation.h"
#include "VynModelLib/VynSurface.h"

void VynKinSPLine::AllocateContactArrays() {
  const size_t Z = static_cast<size_t>(firstMesh_.back()), S = surfaces_.size(), N = meshCount_.size();
  const size_t m = static_cast<size_t>(std::max(maxMesh_, 1));
  normals_.assign(3 * S * Z, 0.0);
  surfLocal_.assign(3 * S * Z, 0.0);
  elev_.assign(S * Z, 0.0);
  searchRoots_.assign(S * Z, 0.0);
  closest_.assign(3 * S * Z, 0.0);
  located_.assign(S * Z, 1);
  searchedAhead_.assign(S * Z, 0);
  searchPoint_.assign(3 * S * Z, 0.0);
  removalElev_.assign(S * Z, 0.0);
  removalPos_.assign(3 * Z, 0.0);
  pen_.assign(S * Z, 0);
  workList_.assign(S * Z, 0);
  free_.assign(Z, 0);
  segState_.assign(N, SegmentContactState{});
  velContacts_.assign(N, {});
  for (size_t k = 0; k < N; ++k) velContacts_[k].reserve(static_cast<size_t>(meshCount_[k]) + 1);
  unknowns_.assign(5 * m, 0.0);
  setUp_.assign(5 * m, 0.0);
  blocks_.assign(25 * m, 0.0);
  factors_.assign(m, 1.0);
  stepScale_.assign(m, 1.0);
  stepKind_.assign(m, -1);
  stringWork_.Reserve(static_cast<int>(m));
}

void VynKinSPLine::CompleteLocation(size_t pair) {
  const size_t S = surfaces_.size();
  surfaces_[pair % S]->CompleteParams(&hints_[4 * pair], &searchPoint_[3 * pair], &closest_[3 * pair]);
  located_[pair] = 1;
}

void VynKinSPLine::CompleteAllLocations() {
  if (!locationsLeft_) return;
  for (size_t pair = 0; pair < located_.size(); ++pair)
    if (!located_[pair]) CompleteLocation(pair);
  locationsLeft_ = false;
}

const char* VynKinSPLine::ActiveRow(int k) const {
  const size_t S = surfaces_.size();
  if (S == 0) return nullptr;
  return &active_.at(static_cast<size_t>(k) * S + S - 1) - (S - 1);
}

void VynKinSPLine::SearchAhead(int s, size_t d, bool fresh) {
  const int n = meshCount_[s], g = firstMesh_[s];
  const size_t S = surfaces_.size();
  VynSurface* surface = surfaces_[d];
  const AMech::Surface* geometry = deferLocations_ ? surface->GetGeometry() : nullptr;
  const AMech::Surface::Shape shape = geometry ? geometry->GetShape() : AMech::Surface::Shape::kOther;
  const auto* ellipsoid =
      shape == AMech::Surface::Shape::kEllipsoid ? static_cast<const AMech::Ellipsoid*>(geometry) : nullptr;
  const auto* cylinder =
      shape == AMech::Surface::Shape::kCylinder ? static_cast<const AMech::Cylinder*>(geometry) : nullptr;
  const bool proper = ellipsoid && ellipsoid->IsProper();
  if (!proper && !cylinder) {
    for (int t = 0; t < n; ++t) searchedAhead_[static_cast<size_t>(g + t) * S + d] = 0;
    return;
  }
  const double* r = surface->GetFramePosition();
  const double* A = surface->GetFrameAxes();
  // Through local pointers, the frame's pose in registers: each flag stored
  // below might otherwise have changed any of them, and every point would
  // read them all again.
  const double r0 = r[0], r1 = r[1], r2 = r[2];
  const double Ac[9] = {A[0], A[1], A[2], A[3], A[4], A[5], A[6], A[7], A[8]};
  const double* mesh = meshPos_.data() + 3 * g;
  double* points = searchPoint_.data();
  double* hints = hints_.data();
  double* closest = closest_.data();
  double* normals = normals_.data();
  char* ahead = searchedAhead_.data();
  char* located = located_.data();
  for (int t = 0; t < n; ++t) {
    const size_t pair = static_cast<size_t>(g + t) * S + d;
    const double* p = mesh + 3 * t;
    const double rel[3] = {p[0] - r0, p[1] - r1, p[2] - r2};
    double* local = points + 3 * pair;
    vec3::MulT(Ac, rel, local);
    double* hint = hints + 4 * pair;
    if (fresh) std::fill(hint, hint + 4, 0.0);
    const bool answered = proper || cylinder->FindOnBarrel(local, hint, closest + 3 * pair, normals + 3 * pair);
    ahead[pair] = answered;
    if (answered) located[pair] = 0;
  }
  if (!proper) return;
  const size_t pair = static_cast<size_t>(g) * S + d;
  ellipsoid->FindClosestPointsAndNormalsProper(n, &searchPoint_[3 * pair], static_cast<ptrdiff_t>(S), fresh,
                                               &closest_[3 * pair], &normals_[3 * pair], &searchRoots_[pair]);
}

namespace {

// The contact's multiplier times the curvature of the surface's distance,
// A C Aᵀ, on the point's 3 x 3 part: the Hessian of the Lagrangian, without
// which the held points slide along a curved surface only at a linear rate.
// The multiplier is the last solve's; there is none before the first one.
// `closest` is the surface point the hint's location stands for; a null
// hint is one the search at `local` left for later.
void AddContactCurvature(const VynSurface* surface, const double* local, const double* hint, const double* closest,
                         double mu, double* B, int b) {
  // A held contact pushes (mu < 0); a pulling one is let go at the phase's
  // end and its multiplier may sit in another contact's slot after a release.
  if (!(mu < 0.0)) return;
  const double* A = surface->GetFrameAxes();
  double C[9], AC[9];
  surface->GetNormalDerivativesAt(C, hint, closest, local);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) AC[3 * i + j] = A[3 * i] * C[j] + A[3 * i + 1] * C[3 + j] + A[3 * i + 2] * C[6 + j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      B[b * i + j] += mu * (AC[3 * i] * A[3 * j] + AC[3 * i + 1] * A[3 * j + 1] + AC[3 * i + 2] * A[3 * j + 2]);
}

// The b x b block of a point before its contacts: zeros, the diagonal weight
// w on the positions' diagonal when it is not 0, and 1 on an unused
// multiplier's.
template <int b>
void ClearBlock(double* B, double w) {
  for (int i = 0; i < b * b; ++i) B[i] = 0.0;
  if (w != 0.0)
    for (int j = 0; j < 3; ++j) B[b * j + j] = w;
  for (int j = 3; j < b; ++j) B[b * j + j] = 1.0;
}

}  // namespace

bool VynKinSPLine::SetUpContacts(int s, double* unknowns, double* blocks, double w, bool markPushed, bool& pushedOut,
                                 bool fresh, double& residual, bool asked) {
  SegmentContactState& st = segState_[s];
  const int n = meshCount_[s], g = firstMesh_[s], b = st.phase == 0 ? 3 : (st.phase == 1 ? 4 : 5);
  const size_t S = surfaces_.size();
  const double k = contactK_, rad = contactRad_;
  st.maxResidual = 0.0;
  residual = 0.0;
  pushedOut = false;
  // Each point's loop below clears the b x b block the solvers read, and
  // no more: a fill of every whole record of 25 wrote nearly three times
  // what a penalty step reads. Without a diagonal weight a penalty block
  // starts at zero.
  int counter = 0;
  const char* active = ActiveRow(s);
  // The arrays through local pointers: every call below might otherwise
  // have changed where they live, and each would be looked up again.
  const double* mesh = &meshPos_[3 * g];
  const double* first = r_[s];
  const double* last = r_[s + 1];
  VynSurface* const* surfaces = surfaces_.data();
  double* elev = elev_.data();
  double* hints = hints_.data();
  double* normals = normals_.data();
  const double* closest = closest_.data();
  const char* located = located_.data();
  const char* pen = pen_.data();
  char* isFree = &free_[g];
  int* contactSurface = contactSurface_.data();
  const double* multipliers = unknowns_.data();
  const int phase = st.phase;
  // A line of this class itself has no other ComputeElevation, and every
  // hint below is its pair's own record: the elevation is taken inline.
  const bool inlineElevation = typeid(*this) == typeid(VynKinSPLine) && searchRoots_.size() * 4 == hints_.size();
  // The penalty steps and the removal's contact rows in loops of their
  // own: one loop for both kept more values live across the searches than
  // there are registers, and every point fetched them again.
  // The string's pull on point t, its neighbours' sum less twice the point,
  // into u; the point itself.
  auto pull = [&](int t, double* u) {
    const double* prev = t == 0 ? first : mesh + 3 * (t - 1);
    const double* next = t == n - 1 ? last : mesh + 3 * (t + 1);
    const double* p = mesh + 3 * t;
    for (int a = 0; a < 3; ++a) u[a] = prev[a] + next[a] - 2.0 * p[a];
    return p;
  };
  // Each loop runs with a line's one surface, as most lines have, as a
  // constant: every pair is then its point's own record, and the compiler
  // drops the loop over the surfaces and the products of the pairs'
  // offsets. The arithmetic is the same either way.
  auto bySurfaceCount = [S](auto&& rows) {
    if (S == 1)
      rows(std::integral_constant<size_t, 1>{});
    else
      rows(S);
  };
  if (phase == 0) {
    // The searches that need no status first, a surface's points at once.
    const char* ahead = searchedAhead_.data();
    if (inlineElevation)
      for (size_t d = 0; d < S; ++d)
        if (active[d]) SearchAhead(s, d, fresh);
    auto penaltyRows = [&](auto surfaceCount) {
      const size_t count = surfaceCount;
      for (int t = 0; t < n; ++t) {
        double* u = unknowns + 5 * t;
        double* B = blocks + 25 * t;
        ClearBlock<3>(B, w);
        const double* p = pull(t, u);
        for (size_t d = 0; d < count; ++d) {
          if (!active[d]) continue;
          const size_t pair = static_cast<size_t>(g + t) * count + d;
          double H[9], local[3];
          double e;
          if (inlineElevation && ahead[pair]) {
            e = ElevationSearchedAhead(surfaces[d], pair, H, normals + 3 * pair, k, rad);
          } else if (inlineElevation) {
            e = ElevationAt(surfaces[d], p, hints + 4 * pair, static_cast<ptrdiff_t>(pair), H, normals + 3 * pair,
                            local, k, rad, fresh);
          } else {
            elev[pair] = 0.0;
            e = ComputeElevation(surfaces[d], p, hints + 4 * pair, H, normals + 3 * pair, local, k, rad, fresh);
          }
          elev[pair] = e;
          contactSurface[counter++] = static_cast<int>(d);
          if (!(e < 0.0)) {
            if (d == 0) isFree[t] = 1;
            continue;
          }
          isFree[t] = 0;
          const double* m = normals + 3 * pair;
          for (int a = 0; a < 3; ++a) u[a] -= k * e * m[a];
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) B[3 * i + j] += H[3 * i + j];
          if (markPushed) pushedOut = true;
        }
      }
    };
    bySurfaceCount(penaltyRows);
  } else {
    auto removalRows = [&](auto surfaceCount) {
      const size_t count = surfaceCount;
      for (int t = 0; t < n; ++t) {
        double* u = unknowns + 5 * t;
        double* B = blocks + 25 * t;
        if (b == 4)
          ClearBlock<4>(B, w);
        else
          ClearBlock<5>(B, w);
        const double* p = pull(t, u);
        u[3] = u[4] = 0.0;
        int contacts = 0;
        for (size_t d = 0; d < count; ++d) {
          if (!active[d]) continue;
          const size_t pair = static_cast<size_t>(g + t) * count + d;
          const bool held = pen[pair];
          double local[3];
          if (asked && held) {
            // The point in the surface's frame, as the search that stands saw it.
            const double* r = surfaces[d]->GetFramePosition();
            const double rel[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
            vec3::MulT(surfaces[d]->GetFrameAxes(), rel, local);
          } else {
            elev[pair] = 0.0;
            // Contact rows take no penalty Hessian: their curvature term is
            // the multiplier's.
            if (held && inlineElevation)
              elev[pair] = ElevationAt(surfaces[d], p, hints + 4 * pair, static_cast<ptrdiff_t>(pair), nullptr,
                                       normals + 3 * pair, local, k, rad, false);
            else if (held)
              elev[pair] =
                  ComputeElevation(surfaces[d], p, hints + 4 * pair, nullptr, normals + 3 * pair, local, k, rad, false);
          }
          contactSurface[counter++] = static_cast<int>(d);
          const double e = elev[pair];
          const double* m = normals + 3 * pair;
          if (!held) {
            if (d == 0) isFree[t] = 1;
            continue;
          }
          isFree[t] = 0;
          // A later contact takes slot 4 of a 5 x 5 block, or replaces the
          // first one in a 4 x 4 block.
          const int c = contacts == 0 ? 3 : (b == 5 ? 4 : 3);
          // The elevation above was asked at this point: the pair's closest
          // point is that search's.
          if (c == 3 + contacts)
            AddContactCurvature(surfaces[d], local, located[pair] ? hints + 4 * pair : nullptr, closest + 3 * pair,
                                multipliers[5 * t + c], B, b);
          for (int a = 0; a < 3; ++a) B[b * a + c] = B[b * c + a] = m[a];
          B[b * c + c] = 0.0;
          u[contacts == 0 ? 3 : 4] = -e;
          residual += e * e;
          if (markPushed) pushedOut = true;
          ++contacts;
        }
      }
    };
    bySurfaceCount(removalRows);
  }
  // The largest root is the root of the largest square: the rounded square
  // root never reverses an order.
  if (phase == 0) {
    double largest = 0.0;
    for (int t = 0; t < n; ++t) {
      const double* u = unknowns + 5 * t;
      const double q = vec3::Dot(u, u);
      residual += q;
      largest = std::max(largest, q);
    }
    st.maxResidual = std::sqrt(largest);
  }
  return true;
}

void VynKinSPLine::LimitStep(int s, const double* step, double limit, double& alpha, double* factors) {
  SegmentContactState& st = segState_[s];
  const int n = meshCount_[s], g = firstMesh_[s];
  const size_t S = surfaces_.size();
  const double k = contactK_, rad = contactRad_;
  const char* active = ActiveRow(s);
  for (size_t d = 0; d < S; ++d) {
    if (!active[d]) continue;
    bool limited = false;
    for (int j = 0; j < n; ++j) {
      const size_t pair = static_cast<size_t>(g + j) * S + d;
      const double N = subLen_[g + s + j], Q = elev_[pair];
      const double* u = step + 5 * j;
      stepScale_[j] = 1.0;
      stepKind_[j] = -1;
      if (!(Q > 0.0)) continue;
      const double len = std::sqrt(vec3::Dot(u, u));
      double U = vec3::Dot(u, &normals_[3 * pair]), V = std::max(N, Q);
      if (!(U < 0.0 || len > V)) continue;
      V = len > V && st.phase == 0 ? V / len : 1.0;
      double W = std::min(std::fabs(Q / U), V);
      if (!(W < 1.0)) continue;
      stepKind_[j] = 2;
      limited = true;
      if (st.phase > 0) {
        stepScale_[j] = W;
      } else {
        // Walk towards the surface along the step; the pass count only
        // guards against a surface that never lets the walk close in.
        for (int pass = 0; std::fabs(Q) > 1e-7 && W < 1.0 && pass < 100; ++pass) {
          const double* p = &meshPos_[3 * (g + j)];
          const double x[3] = {p[0] + W * u[0], p[1] + W * u[1], p[2] + W * u[2]};
          double m[3], local[3];
          const double e = ComputeElevation(surfaces_[d], x, &hints_[4 * pair], nullptr, m, local, k, rad, false);
          U = vec3::Dot(m, u);
          const double a = e / std::fabs(U);
          double gap = std::max(N, e);
          gap = a * len > gap && st.phase == 0 ? gap / len : 1.0;
          W += std::min(gap, a);
          if (std::fabs(e) <= 1e-7) break;
        }
        stepScale_[j] = N * limit / std::fabs(U) + W;
      }
      factors[j] = std::min(factors[j], stepScale_[j]);
    }
    if (!limited) continue;
    for (int j = 0; j < n; ++j)
      if (stepScale_[j] < alpha) {
        alpha = stepScale_[j];
        st.stepLimitKind = stepKind_[j];
      }
  }
}

bool VynKinSPLine::ApplyStep(int s, const double* step, double* setUp, double& alpha, const double* factors,
                             double* blocks, double w, bool late, double& residual) {
  SegmentContactState& st = segState_[s];
  const int n = meshCount_[s], g = firstMesh_[s];
  auto move = [&](double f, int t) {
    for (int a = 0; a < 3; ++a) meshPos_[3 * (g + t) + a] += f * step[5 * t + a];
  };
  bool pushed = false;
  if (st.stepLimitKind == 2) {
    for (int t = 0; t < n; ++t) move(std::min(factors[t], 1.05 * alpha), t);
    return SetUpContacts(s, setUp, blocks, w, false, pushed, false, residual);
  }
  for (int t = 0; t < n; ++t) move(alpha, t);
  if (alpha == 0.0) return true;
  // In penetration removal the residual holds the contact elevations alone.
  // A step along a curved surface leaves the held points off it by the
  // second-order error of the linearised contact, which is far smaller than
  // the step; halving such a step only crawls along the surface (hundreds
  // of iterations at 1/16 of a step) instead of curing a divergence.
  double longest = 0.0;
  if (st.phase > 0)
    for (int t = 0; t < n; ++t) longest = std::max(longest, vec3::Dot(step + 5 * t, step + 5 * t));
  longest = std::sqrt(longest);
  // Halve while the residual grows; the last set-up always belongs to the
  // points where the step ends.
  double f = residual;
  for (;;) {
    SetUpContacts(s, setUp, blocks, w, false, pushed, false, f);
    const bool secondOrder = st.phase > 0 && std::sqrt(f) <= 0.1 * alpha * longest;
    if (late || f <= residual || secondOrder || !(alpha > 0.1)) break;
    alpha *= 0.5;
    for (int t = 0; t < n; ++t) move(-alpha, t);
    if (st.stepLimitKind < 1) st.stepLimitKind = st.stepLimitKind == 0 ? 3 : 4;
  }
  residual = f;
  return true;
}

void VynKinSPLine::UpdatePointContacts(int s, int t, double k, double rad) {
  const int g = firstMesh_[s];
  const size_t S = surfaces_.size();
  for (size_t d = 0; d < S; ++d) {
    const size_t pair = static_cast<size_t>(g + t) * S + d;
    // A held pair's elevation came with the set-up at the step's end, at
    // these very points: only the pairs waiting to be taken up are asked.
    if (!IsSurfaceActive(s, d) || !workList_[pair]) continue;
    const double e = ComputeElevationOnly(surfaces_[d], &meshPos_[3 * (g + t)], &hints_[4 * pair], k, rad);
    if (e < 0.0) {
      pen_[pair] = 1;
      workList_[pair] = 0;
    }
    elev_[pair] = pen_[pair] ? e : 0.0;
  }
}

void VynKinSPLine::ResolveDoubleContacts(int s) {
  const int n = meshCount_[s], g = firstMesh_[s];
  const size_t S = surfaces_.size();
  const double k = contactK_, rad = contactRad_;
  for (int t = 0; t < n; ++t) {
    const size_t base = static_cast<size_t>(g + t) * S;
    std::fill(&workList_[base], &workList_[base] + S, 0);
    int reference = -1;
    for (size_t d = 0; d < S; ++d) {
      if (!IsSurfaceActive(s, d) || !pen_[base + d]) continue;
      if (reference < 0) {
        reference = static_cast<int>(d);
        continue;
      }
      const size_t e = base + static_cast<size_t>(reference), c = base + d;
      const size_t deeper = elev_[c] <= elev_[e] ? c : e, shallower = deeper == c ? e : c;
      const double* p = &meshPos_[3 * (g + t)];
      const double q[3] = {p[0] - elev_[deeper] * normals_[3 * deeper], p[1] - elev_[deeper] * normals_[3 * deeper + 1],
                           p[2] - elev_[deeper] * normals_[3 * deeper + 2]};
      if (ComputeElevationOnly(surfaces_[shallower - base], q, &hints_[4 * shallower], k, rad) >= 0.0) {
        pen_[shallower] = 0;
        workList_[shallower] = 1;
      }
    }
  }
}

// The penalty solution holds each contact by the force k e, which is the
// multiplier the removal converges towards. Started from none, the first
// removal step lacks the contact's curvature term and moves the held points
// along the surface only to first order: an iteration more in most steps.
void VynKinSPLine::SeedMultipliers(int s, double k) {
  const int n = meshCount_[s], g = firstMesh_[s];
  const size_t S = surfaces_.size();
  for (int t = 0; t < n; ++t) {
    double* mu = &unknowns_[5 * t + 3];
    mu[0] = mu[1] = 0.0;
    int i = 0;
    for (size_t d = 0; d < S && i < 2; ++d) {
      const size_t pair = static_cast<size_t>(g + t) * S + d;
      if (!IsSurfaceActive(s, d) || !pen_[pair]) continue;
      mu[i++] = k * elev_[pair];
    }
  }
}

// Only two multipliers exist per point: contacts beyond the second have
// none to judge them by and are kept.
bool VynKinSPLine::ReleaseContacts(int s, const double* unknowns) {
  const int n = meshCount_[s], g = firstMesh_[s];
  const size_t S = surfaces_.size();
  bool released = false;
  for (int t = 0; t < n; ++t) {
    if (pointSurface_[g + t] < 0) continue;
    int i = 0;
    for (size_t d = 0; d < S && i < 2; ++d) {
      const size_t pair = static_cast<size_t>(g + t) * S + d;
      if (!IsSurfaceActive(s, d) || !pen_[pair]) continue;
      if (unknowns[5 * t + 3 + i] > 0.0) {
        pen_[pair] = 0;
        released = true;
      }
      ++i;
    }
  }
  return released;
}

bool VynKinSPLine::TakeUpSunkenPoints(int s, double tol, double k, double rad) {
  const int n = meshCount_[s], g = firstMesh_[s];
  const size_t S = surfaces_.size();
  bool taken = false;
  for (int t = 0; t < n; ++t) {
    if (!free_[g + t]) continue;
    const double* p = &meshPos_[3 * (g + t)];
    const double* start = &removalPos_[3 * (g + t)];
    const double step[3] = {p[0] - start[0], p[1] - start[1], p[2] - start[2]};
    const double moved = std::sqrt(vec3::Dot(step, step));
    for (size_t d = 0; d < S; ++d) {
      const size_t pair = static_cast<size_t>(g + t) * S + d;
      if (!IsSurfaceActive(s, d) || pen_[pair]) continue;
      // The elevation changes by at most the distance moved; twice that
      // leaves room for a surface whose search answers it only nearly (a
      // mesh with blended normals). A point that cannot be deeper than the
      // tolerance is not asked.
      if (removalElev_[pair] - 2.0 * moved >= -tol) continue;
      if (!(ComputeElevationOnly(surfaces_[d], p, &hints_[4 * pair], k, rad) < -tol)) continue;
      pen_[pair] = 1;
      if (pointSurface_[g + t] < 0) pointSurface_[g + t] = static_cast<int>(d);
      taken = true;
      break;
    }
  }
  return taken;
}

double VynKinSPLine::MaxPenetrationElevation(int s, bool& multiplier, const double* unknowns) {
  const SegmentContactState& st = segState_[s];
  const int n = meshCount_[s], g = firstMesh_[s];
  const size_t S = surfaces_.size();
  multiplier = false;
  double result = 0.0;
  const char* active = ActiveRow(s);
  for (int t = 0; t < n; ++t) {
    int i = 0;
    for (size_t d = 0; d < S; ++d) {
      const size_t pair = static_cast<size_t>(g + t) * S + d;
      if (!active[d]) continue;
      const double e = elev_[pair];
      if (!(st.phase > 0 ? pen_[pair] != 0 : e < 0.0)) continue;
      if ((st.phase == 0 || e != 0.0) && std::fabs(e) > std::fabs(result)) result = e;
      if (i < 2 && unknowns[5 * t + 3 + i] > 0.0) multiplier = true;
      ++i;
    }
  }
  return result;
}

bool VynKinSPLine::ComputePushOut(int s, const char* isFree, double* unknowns) {
  const int n = meshCount_[s], g = firstMesh_[s];
  const size_t S = surfaces_.size();
  for (int t = 0; t < n; ++t) {
    double* u = unknowns + 5 * t;
    u[0] = u[1] = u[2] = 0.0;
    if (isFree[t] || S == 0) continue;
    for (size_t d = 0; d < S; ++d) {
      const size_t pair = static_cast<size_t>(g + t) * S + d;
      if (!IsSurfaceActive(s, d) || !(elev_[pair] < 0.0)) continue;
      const double f = 0.5 * subLen_[g + s + t] - elev_[pair];
      for (int a = 0; a < 3; ++a) u[a] += f * normals_[3 * pair + a];
    }
  }
  return true;
}
