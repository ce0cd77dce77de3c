#pragma once
/// The arithmetic of a segment's inertia and gravity wrench, written once
/// for any lane type: a double for one segment, a vector of doubles for
/// several segments side by side (VynSegKernels.cpp). Every lane takes the
/// same operations in the same order as the one-segment form, and the
/// project compiles without contraction, so a lane's wrench is that of the
/// segment's own call to the bit. Private to the segment sources.

// Every function taking or giving a vector lane type is inlined, so none
// crosses a call, where the base and the AVX ABI pass it differently. The
// compiler notes that difference when it finishes the translation unit, so
// the note stays off to its end.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace segwrench {

template <class T>
struct Vec {
  T x, y, z;
};

template <class A, class B>
using Product = decltype(A{} * B{});

template <class A, class B>
[[gnu::always_inline]] inline Vec<Product<A, B>> Cross(const Vec<A>& a, const Vec<B>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/// M·v and Mᵀ·v with M row by row.
template <class M, class V>
[[gnu::always_inline]] inline Vec<Product<M, V>> Mul(const M* m, const Vec<V>& v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
          m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

template <class M, class V>
[[gnu::always_inline]] inline Vec<Product<M, V>> MulT(const M* m, const Vec<V>& v) {
  return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
          m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

/// The motion whose inertia forces are wanted: a0 at the origin, ω and ω̇
/// global, ω' and ω̇' in segment axes.
template <class T>
struct Motion {
  Vec<T> a0, w, wd, wL, wdL;
};

/// A wrench: the force in global axes, the moment about the origin in
/// segment axes.
template <class T>
struct Wrench {
  Vec<T> F, M;
};

/// The inertia wrench of the motion plus the gravity wrench of g, of a body
/// of mass m with the inertia J about its origin (both row by row, only the
/// diagonal read when diagonal) at rotation A; the centre of mass at s when
/// offset (s and A not read otherwise). With g zero the wrench is bit for
/// bit that of the inertia forces alone: m·(s × Aᵀ·(0 − a0)) is
/// −m·(s × Aᵀ·a0) exactly.
template <class T>
[[gnu::always_inline]] inline Wrench<T> RigidBodyWrench(const T& m, bool offset, const Vec<T>& s, bool diagonal,
                                                        const T* J, const T* A, const Motion<T>& q,
                                                        const Vec<double>& g) {
  // Gravity and the origin's acceleration act alike on the body.
  const Vec<T> e{g.x - q.a0.x, g.y - q.a0.y, g.z - q.a0.z};
  Vec<T> F = e;
  Vec<T> moment{T{}, T{}, T{}};
  if (offset) {
    const Vec<T> As = Mul(A, s);
    const Vec<T> t = Cross(q.wd, As);
    const Vec<T> c = Cross(q.w, Cross(q.w, As));
    const Vec<T> se = Cross(s, MulT(A, e));
    F = {e.x - (t.x + c.x), e.y - (t.y + c.y), e.z - (t.z + c.z)};
    moment = {m * se.x, m * se.y, m * se.z};
  }
  const Vec<T> wL = q.wL, wdL = q.wdL;
  Vec<T> M;
  if (diagonal) {
    // Euler's equations in principal axes.
    M = {moment.x + wL.y * wL.z * (J[4] - J[8]) - J[0] * wdL.x, moment.y + wL.z * wL.x * (J[8] - J[0]) - J[4] * wdL.y,
         moment.z + wL.x * wL.y * (J[0] - J[4]) - J[8] * wdL.z};
  } else {
    const Vec<T> Jwd = Mul(J, wdL);
    const Vec<T> gyro = Cross(wL, Mul(J, wL));
    M = {moment.x - Jwd.x - gyro.x, moment.y - Jwd.y - gyro.y, moment.z - Jwd.z - gyro.z};
  }
  return {{m * F.x, m * F.y, m * F.z}, M};
}

/// The motion of a frame: position r, velocity v, acceleration a, angular
/// velocity w and acceleration wd, global; K = [ω]×² − [ω̇]× and w2 = 2·ω,
/// the same for every segment and made once for all of them.
struct FrameMotion {
  Vec<double> r, v, a, w, wd;
  const double* K;
  Vec<double> w2;
};

/// The motion of a segment at r with rDot, rDDot, ω and ω̇ (global) and
/// rotation A, seen from the frame f: rates are derivatives taken in the
/// frame's rotating axes.
template <class T>
[[gnu::always_inline]] inline Motion<T> RelativeMotion(const FrameMotion& f, const T* A, const Vec<T>& r,
                                                       const Vec<T>& rDot, const Vec<T>& rDDot, const Vec<T>& w,
                                                       const Vec<T>& wd) {
  const Vec<T> d{r.x - f.r.x, r.y - f.r.y, r.z - f.r.z};
  const Vec<T> v{rDot.x - f.v.x, rDot.y - f.v.y, rDot.z - f.v.z};
  const Vec<T> wRel{w.x - f.w.x, w.y - f.w.y, w.z - f.w.z};
  const Vec<T> wRxwRel = Cross(f.w, wRel);
  const Vec<T> alphaRel{wd.x - f.wd.x - wRxwRel.x, wd.y - f.wd.y - wRxwRel.y, wd.z - f.wd.z - wRxwRel.z};
  const Vec<T> Kd = Mul(f.K, d);
  const Vec<T> coriolis = Cross(f.w2, v);
  const Vec<T> aRel{rDDot.x - f.a.x + (Kd.x - coriolis.x), rDDot.y - f.a.y + (Kd.y - coriolis.y),
                    rDDot.z - f.a.z + (Kd.z - coriolis.z)};
  return {aRel, wRel, alphaRel, MulT(A, wRel), MulT(A, alphaRel)};
}

}  // namespace segwrench
