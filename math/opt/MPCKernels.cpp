// The fused element-wise passes of the dense predictor-corrector solver.
// Each is built for AVX-512, AVX2 and the base x86-64 from the same text,
// and rounds alike on all three: every lane rounds each multiply, add,
// divide and root as the scalar loops do (no FMA, no reassociation). A pass
// that carries a sum is written in the compiler's vector extension over
// four lanes, so the sum runs beside the element-wise work: a lane sum
// (MPCKernels.h), or, for the arrowhead factor's sums, the lanes added one
// after the other in index order (the gap after a step is summed as
// GapAfterStep sums it); the other passes are plain loops, which vectorise.
#include "math/opt/MPCKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "math/opt/CvxKernels.h"
#include "math/opt/KernelClones.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AMath::Opt::detail {

namespace {

// The helpers pass 32-byte vectors by value; they are inlined into the
// passes, so the calling convention of such vectors without AVX never
// applies.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double Lanes __attribute__((vector_size(32)));
typedef long long LaneMask __attribute__((vector_size(32)));
typedef long long HalfMask __attribute__((vector_size(16)));

inline Lanes Load(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(double* p, Lanes v) { std::memcpy(p, &v, sizeof v); }
inline Lanes Splat(double x) { return Lanes{x, x, x, x}; }

/// A sum in four lanes (MPCKernels.h): the blocks of four added lane by
/// lane, the lanes then (0 + 1) + (2 + 3), the elements after the last
/// block one by one.
struct LaneSum {
  Lanes lanes = {0.0, 0.0, 0.0, 0.0};
  void Add(Lanes v) { lanes += v; }
  double Total() const { return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]); }
};
/// Whether a lane is set.
inline bool AnySet(LaneMask m) {
  const HalfMask any = __builtin_shufflevector(m, m, 0, 1) | __builtin_shufflevector(m, m, 2, 3);
#if defined(__SSE2__)
  return _mm_movemask_pd(reinterpret_cast<__m128d>(any)) != 0;
#else
  return (any[0] | any[1]) != 0;
#endif
}

/// One component of the step rule: only a component that the step would
/// take below zero reduces it.
inline void Reduce(double v, double dv, double& step) {
  if (v + step * dv < 0.0 && dv < 0.0) step = std::min(step, -v / dv);
}

/// Whether a lane is below zero.
inline bool AnyNegative(Lanes v) { return AnySet(v < Splat(0.0)); }

/// The rule over four components (v, dv, held in lanes as well): only where
/// a component of v + step dv is below zero may one of them reduce the
/// step; then the scalar rule decides, in order, with the four quotients
/// -v / dv formed at once and the choices made without branches (the same
/// quotients and minima as the rule's).
inline void ReduceBlock(const double* v, const double* dv, Lanes vv, Lanes dvv, double& step) {
  if (!AnyNegative(vv + Splat(step) * dvv)) return;
  const Lanes quotient = -vv / dvv;
  for (int t = 0; t < 4; ++t) {
    const bool take = (v[t] + step * dv[t] < 0.0) & (dv[t] < 0.0);
    const double reduced = quotient[t] < step ? quotient[t] : step;
    step = take ? reduced : step;
  }
}

/// The rule over (v, dv) from step, where only the listed blocks of four
/// may reduce it (then the components past the last whole block).
/// The step only falls, and a component that cannot reduce a step cannot
/// reduce a smaller one (v + step dv grows as step falls where dv < 0): a
/// block whose test failed at a larger step is passed over exactly.
inline double StepRuleOnBlocks(const double* __restrict v, const double* __restrict dv, int count,
                               const int* __restrict blocks, int blockCount, double step) {
  for (int b = 0; b < blockCount; ++b) {
    const int i = blocks[b];
    ReduceBlock(v + i, dv + i, Load(v + i), Load(dv + i), step);
  }
  for (int i = count - count % 4; i < count; ++i) Reduce(v[i], dv[i], step);
  return step;
}

}  // namespace

OSMIRA_CLONED_KERNEL_WIDE bool MpcScaling(const double* __restrict z, const double* __restrict s,
                                          const double* __restrict rz, int m, double* __restrict d,
                                          double* __restrict dinv, double* __restrict uz) {
  long long negative = 0;
  for (int i = 0; i < m; ++i) {
    const double ratio = z[i] / s[i];
    negative |= ratio < 0.0;
    d[i] = std::sqrt(ratio);
    dinv[i] = 1.0 / d[i];
    uz[i] = rz[i] - s[i];
  }
  return negative == 0;
}

OSMIRA_CLONED_KERNEL_WIDE double MpcDirections(const double* __restrict d, const double* __restrict dinv,
                                               const double* __restrict v, const double* __restrict s,
                                               const double* __restrict z, int m, double start, double* __restrict dz,
                                               double* __restrict ds, int* __restrict blocks) {
  // The pass over s also tests the blocks of z at its current step, which
  // bounds the step that z's pass will start from.
  double step = start;
  int flagged = 0;
  int i = 0;
  for (; i + 4 <= m; i += 4) {
    const Lanes vv = Load(v + i), sv = Load(s + i);
    const Lanes dsv = -(vv * Load(dinv + i) + sv);
    const Lanes dzv = Load(d + i) * vv;
    Store(dz + i, dzv);
    Store(ds + i, dsv);
    ReduceBlock(s + i, ds + i, sv, dsv, step);
    if (AnyNegative(Load(z + i) + Splat(step) * dzv)) blocks[flagged++] = i;
  }
  for (; i < m; ++i) {
    dz[i] = d[i] * v[i];
    ds[i] = -(v[i] * dinv[i] + s[i]);
    Reduce(s[i], ds[i], step);
  }
  return StepRuleOnBlocks(z, dz, m, blocks, flagged, step);
}

namespace {

OSMIRA_CLONED_KERNEL_WIDE void MpcCentringVectors(const double* __restrict z, const double* __restrict dz,
                                                  const double* __restrict ds, int m, double* __restrict zinv,
                                                  double* __restrict dsdz) {
  for (int i = 0; i < m; ++i) zinv[i] = 1.0 / z[i];
  if (dsdz)
    for (int i = 0; i < m; ++i) dsdz[i] = ds[i] * dz[i] * zinv[i];
}

}  // namespace

double MpcCentringTerms(const double* z, const double* s, const double* dz, const double* ds, int m, double alpha,
                        double* zinv, double* dsdz) {
  MpcCentringVectors(z, dz, ds, m, zinv, dsdz);
  return GapAfterStep(z, s, dz, ds, m, alpha);
}

OSMIRA_CLONED_KERNEL_WIDE void MpcCorrectorRhs(const double* __restrict rz, const double* __restrict s,
                                               const double* __restrict zinv, const double* __restrict dsdz, int m,
                                               double keep, double sigmaMu, double* __restrict v) {
  if (dsdz)
    for (int i = 0; i < m; ++i) v[i] = rz[i] - s[i] + sigmaMu * zinv[i] - dsdz[i];
  else
    for (int i = 0; i < m; ++i) v[i] = keep * rz[i] - s[i] + sigmaMu * zinv[i];
}

OSMIRA_CLONED_KERNEL_WIDE double MpcCorrectorDirections(const double* __restrict d, const double* __restrict dinv,
                                                        const double* __restrict v, const double* __restrict s,
                                                        const double* __restrict z, const double* __restrict zinv,
                                                        const double* __restrict dsdz, int m, double sigmaMu,
                                                        double* __restrict cz, double* __restrict cs,
                                                        int* __restrict blocks) {
  double step = 1.0;
  int flagged = 0;
  const Lanes sm = Splat(sigmaMu);
  int i = 0;
  for (; i + 4 <= m; i += 4) {
    const Lanes vv = Load(v + i), sv = Load(s + i);
    Lanes csv = sm * Load(zinv + i) - (vv * Load(dinv + i) + sv);
    if (dsdz) csv -= Load(dsdz + i);
    const Lanes czv = Load(d + i) * vv;
    Store(cz + i, czv);
    Store(cs + i, csv);
    ReduceBlock(s + i, cs + i, sv, csv, step);
    if (AnyNegative(Load(z + i) + Splat(step) * czv)) blocks[flagged++] = i;
  }
  for (; i < m; ++i) {
    cs[i] = sigmaMu * zinv[i] - (v[i] * dinv[i] + s[i]);
    if (dsdz) cs[i] -= dsdz[i];
    cz[i] = d[i] * v[i];
    Reduce(s[i], cs[i], step);
  }
  return StepRuleOnBlocks(z, cz, m, blocks, flagged, step);
}

OSMIRA_CLONED_KERNEL_WIDE bool MpcAllWithin(const double* __restrict x, int n, double limit) {
  long long within = 1;
  for (int i = 0; i < n; ++i) within &= (x[i] <= limit) & (x[i] >= -limit);
  return within != 0;
}

// ---- min/max problem ------------------------------------------------------

OSMIRA_CLONED_KERNEL_WIDE double MpcMinMaxDualResidual(const MpcMinMaxRows& r, const double* __restrict x,
                                                       const double* __restrict z, const double* __restrict aty,
                                                       double* __restrict rx, double* objective) {
  // The objective's sum runs beside the t column's.
  const int n = r.n, ubRow = r.bounds.ubRow, lbRow = r.bounds.lbRow;
  const double* __restrict k = r.k, * __restrict q = r.q, * __restrict c = r.c;
  const Lanes half = Splat(0.5);
  LaneSum pairs, terms;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const Lanes lo = Load(z + i), hi = Load(z + n + i), xv = Load(x + i), qv = Load(q + i), cv = Load(c + i);
    Lanes v = qv * xv + cv;
    v = v + Load(k + i) * (lo - hi);
    if (ubRow >= 0) v = v + Load(z + ubRow + i);
    if (lbRow >= 0) v = v - Load(z + lbRow + i);
    if (aty) v = v + Load(aty + i);
    Store(rx + i, v);
    pairs.Add(lo + hi);
    terms.Add(cv * xv + half * qv * xv * xv);
  }
  double t = pairs.Total(), sum = terms.Total();
  for (; i < n; ++i) {
    double v = q[i] * x[i] + c[i];
    v = v + k[i] * (z[i] - z[n + i]);
    if (ubRow >= 0) v = v + z[ubRow + i];
    if (lbRow >= 0) v = v - z[lbRow + i];
    if (aty) v = v + aty[i];
    rx[i] = v;
    t += z[i] + z[n + i];
    sum += c[i] * x[i] + 0.5 * q[i] * x[i] * x[i];
  }
  *objective = x[n] + sum;
  return t;
}

OSMIRA_CLONED_KERNEL_WIDE void MpcMinMaxPrimalResidual(const MpcMinMaxRows& r, const double* __restrict x,
                                                       const double* __restrict s, double* __restrict rz) {
  const int n = r.n, ubRow = r.bounds.ubRow, lbRow = r.bounds.lbRow;
  const double* __restrict k = r.k;
  const double t = x[n];
  for (int i = 0; i < n; ++i) {
    rz[i] = (k[i] * x[i] - t) + s[i];
    rz[n + i] = (-k[i] * x[i] - t) + s[n + i];
  }
  if (ubRow >= 0)
    for (int i = 0; i < n; ++i) rz[ubRow + i] = (x[i] - r.bounds.ub[i]) + s[ubRow + i];
  if (lbRow >= 0)
    for (int i = 0; i < n; ++i) rz[lbRow + i] = (-x[i] + r.bounds.lb[i]) + s[lbRow + i];
}

namespace {

/// to_i += from_i * from_i.
inline __attribute__((always_inline)) void AddSquares(int n, const double* __restrict from, double* __restrict to) {
  for (int i = 0; i < n; ++i) to[i] += from[i] * from[i];
}

/// to_i += d_i * u_i, or with `negate` to_i += d_i * -u_i.
inline __attribute__((always_inline)) void AddScaled(int n, const double* __restrict d, const double* __restrict u,
                                                     bool negate, double* __restrict to) {
  if (negate)
    for (int i = 0; i < n; ++i) to[i] += d[i] * -u[i];
  else
    for (int i = 0; i < n; ++i) to[i] += d[i] * u[i];
}

}  // namespace

OSMIRA_CLONED_KERNEL_WIDE bool MpcMinMaxArrowhead(const MpcMinMaxRows& r, const double* __restrict d,
                                                  double* __restrict root, double* __restrict rootInverse,
                                                  double* __restrict l, double* __restrict w,
                                                  double* __restrict inverse, double& schur) {
  // The diagonal gathers its terms in `inverse` first, the coupling in `l`;
  // the corner's sum and then the Schur complement's run beside the
  // element-wise work.
  const int n = r.n, ubRow = r.bounds.ubRow, lbRow = r.bounds.lbRow;
  const double* __restrict k = r.k, * __restrict q = r.q;
  double corner = 0.0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const Lanes dlo = Load(d + i), dhi = Load(d + n + i), kv = Load(k + i);
    const Lanes lo = dlo * dlo, hi = dhi * dhi;
    Store(inverse + i, Load(q + i) + kv * kv * (lo + hi));
    Store(l + i, kv * (hi - lo));
    const Lanes pair = lo + hi;
    corner += pair[0];
    corner += pair[1];
    corner += pair[2];
    corner += pair[3];
  }
  for (; i < n; ++i) {
    const double lo = d[i] * d[i], hi = d[n + i] * d[n + i];
    inverse[i] = q[i] + k[i] * k[i] * (lo + hi);
    l[i] = k[i] * (hi - lo);
    corner += lo + hi;
  }
  if (ubRow >= 0) AddSquares(n, d + ubRow, inverse);
  if (lbRow >= 0) AddSquares(n, d + lbRow, inverse);
  long long bad = 0;
  for (i = 0; i < n; ++i) {
    bad |= !(inverse[i] > 0.0);
    root[i] = std::sqrt(inverse[i]);
    rootInverse[i] = 1.0 / root[i];
  }
  double rest = corner;
  i = 0;
  for (; i + 4 <= n; i += 4) {
    const Lanes delta = Load(inverse + i), eta = Load(l + i), rv = Load(rootInverse + i);
    const Lanes ratio = eta * eta / delta;
    const Lanes lv = eta * rv;
    Store(l + i, lv);
    Store(w + i, lv * rv);
    Store(inverse + i, Splat(1.0) / delta);
    rest -= ratio[0];
    rest -= ratio[1];
    rest -= ratio[2];
    rest -= ratio[3];
  }
  for (; i < n; ++i) {
    const double delta = inverse[i], eta = l[i];
    rest -= eta * eta / delta;
    l[i] = eta * rootInverse[i];
    w[i] = l[i] * rootInverse[i];
    inverse[i] = 1.0 / delta;
  }
  schur = rest;
  return bad == 0;
}

OSMIRA_CLONED_KERNEL_WIDE double MpcMinMaxScatter(const MpcMinMaxRows& r, const double* __restrict d,
                                                  const double* __restrict rootInverse, const double* __restrict l,
                                                  double* __restrict v, double* __restrict u, double* __restrict w,
                                                  double* __restrict lw) {
  const int n = r.n, ubRow = r.bounds.ubRow, lbRow = r.bounds.lbRow;
  const double* __restrict k = r.k;
  LaneSum pairs;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const Lanes dlo = Load(d + i), dhi = Load(d + n + i);
    const Lanes vlo = Load(v + i) * dlo, vhi = Load(v + n + i) * dhi;
    Store(v + i, vlo);
    Store(v + n + i, vhi);
    const Lanes glo = dlo * vlo, ghi = dhi * vhi;
    Lanes uv = Load(u + i) + Load(k + i) * (glo - ghi);
    if (ubRow >= 0) {
      const Lanes du = Load(d + ubRow + i), vu = Load(v + ubRow + i) * du;
      Store(v + ubRow + i, vu);
      uv = uv + du * vu;
    }
    if (lbRow >= 0) {
      const Lanes dl = Load(d + lbRow + i), vl = Load(v + lbRow + i) * dl;
      Store(v + lbRow + i, vl);
      uv = uv - dl * vl;
    }
    Store(u + i, uv);
    const Lanes wv = uv * Load(rootInverse + i);
    Store(w + i, wv);
    Store(lw + i, Load(l + i) * wv);
    pairs.Add(glo + ghi);
  }
  double t = pairs.Total();
  for (; i < n; ++i) {
    v[i] *= d[i];
    v[n + i] *= d[n + i];
    const double glo = d[i] * v[i], ghi = d[n + i] * v[n + i];
    double uv = u[i] + k[i] * (glo - ghi);
    if (ubRow >= 0) {
      v[ubRow + i] *= d[ubRow + i];
      uv = uv + d[ubRow + i] * v[ubRow + i];
    }
    if (lbRow >= 0) {
      v[lbRow + i] *= d[lbRow + i];
      uv = uv - d[lbRow + i] * v[lbRow + i];
    }
    u[i] = uv;
    w[i] = uv * rootInverse[i];
    lw[i] = l[i] * w[i];
    t += glo + ghi;
  }
  return t;
}

OSMIRA_CLONED_KERNEL_WIDE void MpcArrowheadBack(int n, const double* __restrict rootInverse, const double* __restrict l,
                                                double t, double* __restrict u) {
  for (int i = 0; i < n; ++i) u[i] = (u[i] - l[i] * t) * rootInverse[i];
}

OSMIRA_CLONED_KERNEL_WIDE double MpcArrowheadGather(int n, const double* __restrict rootInverse,
                                                    const double* __restrict l, const double* __restrict aty,
                                                    double minusOne, double start, double* __restrict u) {
  const Lanes sign = Splat(minusOne);
  LaneSum products;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Lanes uv = Load(u + i);
    if (aty) uv = uv + Load(aty + i);
    uv = uv * sign * Load(rootInverse + i);
    Store(u + i, uv);
    products.Add(Load(l + i) * uv);
  }
  double sum = products.Total();
  for (; i < n; ++i) {
    double uv = u[i];
    if (aty) uv = uv + aty[i];
    uv = uv * minusOne * rootInverse[i];
    u[i] = uv;
    sum += l[i] * uv;
  }
  return start - sum;
}

OSMIRA_CLONED_KERNEL_WIDE void MpcMinMaxBack(const MpcMinMaxRows& r, const double* __restrict d,
                                             const double* __restrict rootInverse, const double* __restrict l, double t,
                                             double* __restrict u, double* __restrict v) {
  const int n = r.n, ubRow = r.bounds.ubRow, lbRow = r.bounds.lbRow;
  const double* __restrict k = r.k, * __restrict dlo = d, * __restrict dhi = d + n;
  double* __restrict vlo = v, * __restrict vhi = v + n;
  for (int i = 0; i < n; ++i) {
    const double ui = (u[i] - l[i] * t) * rootInverse[i];
    u[i] = ui;
    vlo[i] += dlo[i] * (k[i] * ui - t);
    vhi[i] += dhi[i] * (-k[i] * ui - t);
  }
  if (ubRow >= 0) AddScaled(n, d + ubRow, u, false, v + ubRow);
  if (lbRow >= 0) AddScaled(n, d + lbRow, u, true, v + lbRow);
}

// ---- power problem --------------------------------------------------------

namespace {

/// |a|^K as the products 1 * |a| * ... * |a| of the power criterion's whole
/// exponents (K >= 0), or pow for K < 0.
template <int K>
inline __attribute__((always_inline)) double PowerOf(double a, double exponent) {
  const double magnitude = std::fabs(a);
  if constexpr (K < 0) {
    return std::pow(magnitude, exponent);
  } else {
    double result = 1.0;
    for (int k = K; k > 0; --k) result *= magnitude;
    return result;
  }
}

/// The whole exponent K in [0, 8] that `exponent` equals, else -1.
inline int WholeExponent(double exponent) {
  return exponent >= 0.0 && exponent <= 8.0 && exponent == std::floor(exponent) ? static_cast<int>(exponent) : -1;
}

// The passes below are inlined into the dispatching functions, each of which
// has its AVX2 and base builds: a template instance of its own would only be
// built for the base x86-64.
#define OSMIRA_MPC_INLINE inline __attribute__((always_inline))

/// Calls Pass<K>::Run(args...) for K = WholeExponent(exponent).
template <template <int> class Pass, typename... Args>
OSMIRA_MPC_INLINE auto WithExponent(double exponent, Args&&... args) {
  switch (WholeExponent(exponent)) {
    case 0:
      return Pass<0>::Run(args...);
    case 1:
      return Pass<1>::Run(args...);
    case 2:
      return Pass<2>::Run(args...);
    case 3:
      return Pass<3>::Run(args...);
    case 4:
      return Pass<4>::Run(args...);
    case 5:
      return Pass<5>::Run(args...);
    case 6:
      return Pass<6>::Run(args...);
    case 7:
      return Pass<7>::Run(args...);
    case 8:
      return Pass<8>::Run(args...);
    default:
      return Pass<-1>::Run(args...);
  }
}

/// to_i := to_i + from_i, or with `negate` to_i := to_i - from_i.
OSMIRA_MPC_INLINE void AddTo(int n, const double* __restrict from, bool negate, double* __restrict to) {
  if (negate)
    for (int i = 0; i < n; ++i) to[i] = to[i] - from[i];
  else
    for (int i = 0; i < n; ++i) to[i] = to[i] + from[i];
}

// Each pass is a loop of the element-wise terms, then a plain loop per
// added term, in the order of the terms, so that every loop vectorises.

template <int K>
struct PowerDualResidual {
  static OSMIRA_MPC_INLINE bool Run(const MpcPowerRows& r, const double* __restrict x, const double* __restrict z,
                                    const double* __restrict aty, double* __restrict rx, double* objective) {
    const int n = r.n, ubRow = r.bounds.ubRow, lbRow = r.bounds.lbRow;
    const double* __restrict a = r.a, * __restrict o = r.o;
    const double power = r.power, exponent = power - 1.0;
    // A whole power below 8 is the product of this one and |shift| once more
    // (the objective's power, as PowerOf forms it): the objective's sum then
    // runs beside the gradient.
    const bool withObjective = objective && K >= 0 && K < 8;
    double f = 0.0;
    if (withObjective) {
      for (int i = 0; i < n; ++i) {
        const double shift = a[i] * x[i] - o[i];
        const double magnitude = PowerOf<K>(shift, exponent);
        f += magnitude * std::fabs(shift);
        const double g = power * a[i] * magnitude;
        rx[i] = shift >= 0.0 ? g : -g;
      }
      *objective = f;
    } else {
      for (int i = 0; i < n; ++i) {
        const double shift = a[i] * x[i] - o[i];
        const double g = power * a[i] * PowerOf<K>(shift, exponent);
        rx[i] = shift >= 0.0 ? g : -g;
      }
    }
    if (ubRow >= 0) AddTo(n, z + ubRow, false, rx);
    if (lbRow >= 0) AddTo(n, z + lbRow, true, rx);
    if (aty) AddTo(n, aty, false, rx);
    return withObjective;
  }
};

template <int K>
struct PowerObjective {
  static OSMIRA_MPC_INLINE double Run(const MpcPowerRows& r, const double* __restrict x) {
    const double* __restrict a = r.a, * __restrict o = r.o;
    double value = 0.0;
    for (int i = 0; i < r.n; ++i) value += PowerOf<K>(a[i] * x[i] - o[i], r.power);
    return value;
  }
};

template <int K>
struct PowerDiagonal {
  static OSMIRA_MPC_INLINE bool Run(const MpcPowerRows& r, const double* __restrict x, const double* __restrict d,
                                    double* __restrict h, double* __restrict root, double* __restrict inverse) {
    const int n = r.n, ubRow = r.bounds.ubRow, lbRow = r.bounds.lbRow;
    const double* __restrict a = r.a, * __restrict o = r.o;
    const double power = r.power, exponent = power - 2.0;
    for (int i = 0; i < n; ++i) h[i] = power * (power - 1.0) * a[i] * a[i] * PowerOf<K>(a[i] * x[i] - o[i], exponent);
    if (ubRow >= 0) AddSquares(n, d + ubRow, h);
    if (lbRow >= 0) AddSquares(n, d + lbRow, h);
    long long zero = 0;
    for (int i = 0; i < n; ++i) {
      zero |= h[i] == 0.0;
      root[i] = std::sqrt(h[i]);
      inverse[i] = 1.0 / h[i];
    }
    return zero == 0;
  }
};

}  // namespace

OSMIRA_CLONED_KERNEL_WIDE bool MpcPowerDualResidual(const MpcPowerRows& r, const double* x, const double* z,
                                                    const double* aty, double* rx, double* objective) {
  return WithExponent<PowerDualResidual>(r.power - 1.0, r, x, z, aty, rx, objective);
}

OSMIRA_CLONED_KERNEL_WIDE void MpcPowerPrimalResidual(const MpcPowerRows& r, const double* __restrict x,
                                                      const double* __restrict s, double* __restrict rz) {
  const int n = r.n, ubRow = r.bounds.ubRow, lbRow = r.bounds.lbRow;
  if (ubRow >= 0)
    for (int i = 0; i < n; ++i) rz[ubRow + i] = (x[i] - r.bounds.ub[i]) + s[ubRow + i];
  if (lbRow >= 0)
    for (int i = 0; i < n; ++i) rz[lbRow + i] = (-x[i] + r.bounds.lb[i]) + s[lbRow + i];
}

OSMIRA_CLONED_KERNEL_WIDE double MpcPowerObjective(const MpcPowerRows& r, const double* x) {
  return WithExponent<PowerObjective>(r.power, r, x);
}

OSMIRA_CLONED_KERNEL_WIDE bool MpcPowerDiagonal(const MpcPowerRows& r, const double* x, const double* d, double* h,
                                                double* root, double* inverse) {
  return WithExponent<PowerDiagonal>(r.power - 2.0, r, x, d, h, root, inverse);
}

namespace {

/// v := d o v and u += sign (d o v) over the rows of one bound list.
OSMIRA_MPC_INLINE void ScatterBoundRows(int n, const double* __restrict d, bool negate, double* __restrict v,
                                        double* __restrict u) {
  for (int i = 0; i < n; ++i) {
    v[i] *= d[i];
    u[i] = negate ? u[i] - d[i] * v[i] : u[i] + d[i] * v[i];
  }
}

}  // namespace

OSMIRA_CLONED_KERNEL_WIDE void MpcPowerScatter(const MpcPowerRows& r, const double* __restrict d,
                                               const double* __restrict h, double* __restrict v, double* __restrict u,
                                               double* __restrict w) {
  const int n = r.n, ubRow = r.bounds.ubRow, lbRow = r.bounds.lbRow;
  if (ubRow >= 0) ScatterBoundRows(n, d + ubRow, false, v + ubRow, u);
  if (lbRow >= 0) ScatterBoundRows(n, d + lbRow, true, v + lbRow, u);
  for (int i = 0; i < n; ++i) w[i] = u[i] / h[i];
}

OSMIRA_CLONED_KERNEL_WIDE void MpcPowerBack(const MpcPowerRows& r, const double* __restrict d,
                                            const double* __restrict h, const double* __restrict aty,
                                            double* __restrict u, double* __restrict v) {
  const int n = r.n, ubRow = r.bounds.ubRow, lbRow = r.bounds.lbRow;
  if (aty)
    for (int i = 0; i < n; ++i) u[i] = -(u[i] + aty[i]) / h[i];
  else
    for (int i = 0; i < n; ++i) u[i] = -u[i] / h[i];
  if (ubRow >= 0) AddScaled(n, d + ubRow, u, false, v + ubRow);
  if (lbRow >= 0) AddScaled(n, d + lbRow, u, true, v + lbRow);
}

namespace {

/// The lane sum of term(i, at) over i < n: `at` reads four elements from
/// its pointer on the whole blocks of four, one after them, so each sum's
/// term is written once for both.
template <typename Term>
[[gnu::always_inline]] inline double LaneSumOf(int n, Term term) {
  LaneSum sum;
  int i = 0;
  for (; i + 4 <= n; i += 4) sum.Add(term(i, [](const double* p) { return Load(p); }));
  double total = sum.Total();
  for (; i < n; ++i) total += term(i, [](const double* p) { return *p; });
  return total;
}

}  // namespace

OSMIRA_CLONED_KERNEL_WIDE double MpcSum(const double* __restrict a, int n) {
  return LaneSumOf(n, [a](int i, auto at) { return at(a + i); });
}

OSMIRA_CLONED_KERNEL_WIDE double MpcPairSum(const double* __restrict a, const double* __restrict b, int n) {
  return LaneSumOf(n, [a, b](int i, auto at) { return at(a + i) + at(b + i); });
}

OSMIRA_CLONED_KERNEL_WIDE double MpcProductSum(const double* __restrict a, const double* __restrict b, int n) {
  return LaneSumOf(n, [a, b](int i, auto at) { return at(a + i) * at(b + i); });
}

OSMIRA_CLONED_KERNEL_WIDE double MpcQuadraticSum(const double* __restrict c, const double* __restrict q,
                                                 const double* __restrict x, int n) {
  return LaneSumOf(n, [c, q, x](int i, auto at) {
    const auto xv = at(x + i);
    return at(c + i) * xv + 0.5 * at(q + i) * xv * xv;
  });
}

}  // namespace AMath::Opt::detail
