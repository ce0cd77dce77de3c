// Closest-point queries on the analytic surfaces for points moving along
// smooth paths (each query starts from the previous location, as a tracked
// point or a wrapping line does), and the normal derivative at the found
// location. Run with --benchmark_repetitions and read the medians; the
// figures are per query.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "mech/SurfaceCylinder.h"
#include "mech/SurfaceEllipsoid.h"
#include "mech/SurfaceSphere.h"

namespace {

constexpr int kPathPoints = 4096;

using Path = std::vector<std::array<double, 3>>;

/// A closed smooth path q(s), s in [0, 1).
Path MakePath(const std::function<std::array<double, 3>(double)>& at) {
  Path path(kPathPoints);
  for (int i = 0; i < kPathPoints; ++i) path[i] = at(static_cast<double>(i) / kPathPoints);
  return path;
}

constexpr double kTwoPi = 6.283185307179586;

Path AroundPath(double radius, double wobble) {
  return MakePath([=](double s) {
    const double a = kTwoPi * s, b = 3.0 * kTwoPi * s;
    const double r = radius * (1.0 + wobble * std::sin(5.0 * a));
    return std::array<double, 3>{r * std::cos(a) * std::cos(0.6 * std::sin(b)),
                                 r * std::sin(a) * std::cos(0.6 * std::sin(b)), r * std::sin(0.6 * std::sin(b))};
  });
}

/// Points beside the barrel of a cylinder of radius 1 and length 4.
Path BarrelPath() {
  return MakePath([](double s) {
    const double a = kTwoPi * s;
    const double r = 1.0 + 0.5 * std::sin(3.0 * a);
    return std::array<double, 3>{r * std::cos(a), r * std::sin(a), 2.0 + 1.2 * std::sin(2.0 * a)};
  });
}

/// Points inside the cylinder just below its ellipsoidal top cap, nearer
/// the cap than the barrel, where the golden-section search decides.
Path CapPath() {
  return MakePath([](double s) {
    const double a = kTwoPi * s;
    const double r = 0.6 + 0.2 * std::sin(3.0 * a);
    return std::array<double, 3>{r * std::cos(a), r * std::sin(a), 4.0 - 0.05 - 0.04 * std::sin(2.0 * a)};
  });
}

void RunQueries(benchmark::State& state, const AMech::ParamSurf& surface, const Path& path) {
  double loc[AMech::kSurfaceLocationSize] = {0, 0, 0, 0};
  size_t i = 0;
  for (auto _ : state) {
    t_ErrVal status = surface.FindClosestPoint(path[i].data(), loc, false);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(loc);
    i = (i + 1) % path.size();
  }
}

void RunNormalDerivatives(benchmark::State& state, const AMech::ParamSurf& surface, const Path& path) {
  std::vector<std::array<double, 4>> locs(path.size());
  double loc[AMech::kSurfaceLocationSize] = {0, 0, 0, 0};
  for (size_t k = 0; k < path.size(); ++k) {
    surface.FindClosestPoint(path[k].data(), loc, false);
    locs[k] = {loc[0], loc[1], loc[2], loc[3]};
  }
  double d[9];
  size_t i = 0;
  for (auto _ : state) {
    surface.GetNormalDerivative(d, locs[i].data(), path[i].data());
    benchmark::DoNotOptimize(d);
    i = (i + 1) % path.size();
  }
}

const AMech::Sphere kSphere(1.0);
const AMech::Torus kTorus(0.3, 0.2);
const AMech::Ellipsoid kEllipsoid(3.0, 2.0, 1.0);
const AMech::Cylinder kCylinder(1.0, 4.0, 0.3, 0.3, false, false);

void BM_SphereClosest(benchmark::State& state) { RunQueries(state, kSphere, AroundPath(1.0, 0.4)); }
void BM_TorusClosest(benchmark::State& state) { RunQueries(state, kTorus, AroundPath(0.35, 0.5)); }
void BM_EllipsoidClosest(benchmark::State& state) { RunQueries(state, kEllipsoid, AroundPath(2.0, 0.5)); }
void BM_CylinderBarrelClosest(benchmark::State& state) { RunQueries(state, kCylinder, BarrelPath()); }
void BM_CylinderCapClosest(benchmark::State& state) { RunQueries(state, kCylinder, CapPath()); }

void BM_SphereNormalDerivative(benchmark::State& state) { RunNormalDerivatives(state, kSphere, AroundPath(1.0, 0.4)); }
void BM_TorusNormalDerivative(benchmark::State& state) { RunNormalDerivatives(state, kTorus, AroundPath(0.35, 0.5)); }
void BM_EllipsoidNormalDerivative(benchmark::State& state) {
  RunNormalDerivatives(state, kEllipsoid, AroundPath(2.0, 0.5));
}
void BM_CylinderBarrelNormalDerivative(benchmark::State& state) {
  RunNormalDerivatives(state, kCylinder, BarrelPath());
}
void BM_CylinderCapNormalDerivative(benchmark::State& state) { RunNormalDerivatives(state, kCylinder, CapPath()); }

}  // namespace

BENCHMARK(BM_SphereClosest);
BENCHMARK(BM_TorusClosest);
BENCHMARK(BM_EllipsoidClosest);
BENCHMARK(BM_CylinderBarrelClosest);
BENCHMARK(BM_CylinderCapClosest);
BENCHMARK(BM_SphereNormalDerivative);
BENCHMARK(BM_TorusNormalDerivative);
BENCHMARK(BM_EllipsoidNormalDerivative);
BENCHMARK(BM_CylinderBarrelNormalDerivative);
BENCHMARK(BM_CylinderCapNormalDerivative);
