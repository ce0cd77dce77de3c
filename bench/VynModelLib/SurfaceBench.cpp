// Surfaces and the point-on-surface measure:
// - BM_PointSurfaceLevels/<measure>: UpdatePos + UpdateVel + UpdateAcc of a
//   measure with three point frames, warm-started by its parameter records,
//   walks off; targets at most 1 us over the sphere (BallEach, BallMin) and
//   3 us over the ellipsoid (EggEach, EggMin). allocs_per_call must be 0.
// - BM_Fit<shape>: one fit of 10,000 points; target at most 5 ms.
//
// The measures are those of the test fixture surf/point_surface.vyn, driven
// to one state through the test study harness.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinPointSurface.h"
#include "VynModelLib/VynSurfFitSolve.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

// Returns the named measure, already evaluated once at all three levels in a fixed state. The app
// is shared by the four rows, but each call resets the positions and sets the same coordinates, so
// a row does not start from the state the row before it left. The study is handed to the caller,
// which keeps it alive while the measure is timed.
VynKinPointSurface* LoadedMeasure(const char* name, std::unique_ptr<mechtest::MechTestStudy>& study) {
  // The model loads on the first call only; later calls look up their measure in the same tree.
  static VynStdApp* app = [] {
    auto* loaded = new VynStdApp;
    loaded->LoadModel(nullptr, osmira::bench::SourcePath("tests/VynModelLib/models/surf/point_surface.vyn"), "");
    return loaded;
  }();
  VynFolder& main = app->UpdMainFolder();
  auto* measure = static_cast<VynKinPointSurface*>(main.FindMemberByName(ACollectedStr::Get(name)));
  study = std::make_unique<mechtest::MechTestStudy>(&main);
  study->ResetToLoadTimePositions();
  // In each group of seven the squares of the last four numbers sum to 1, as a unit quaternion
  // needs: 0.81 + 0.01 + 0.09 + 0.09 = 1. Keep that when changing the state.
  const double q[14] = {0.2, -0.1, 0.4, 0.9, 0.1, -0.3, 0.3, -0.1, 0.2, 0.1, 0.5, -0.5, 0.5, 0.5};
  const double qd[12] = {0.3, 0.1, -0.2, 0.7, -0.4, 0.9, -0.2, 0.3, 0.1, -0.3, 1.1, 0.6};
  const double qdd[12] = {0.5, -0.4, 0.3, 0.0, 0.0, 0.0, -0.3, 0.2, 0.4, 0.0, 0.0, 0.0};
  study->SetAllPosCoords(q);
  study->SetAllVelCoords(qd);
  study->SetAllAccCoords(qdd);
  // This first evaluation runs before the caller reads the allocation counter, so what it
  // allocates is not charged to the timed calls.
  measure->UpdatePos();
  measure->UpdateVel();
  measure->UpdateAcc();
  return measure;
}

void BM_PointSurfaceLevels(benchmark::State& state, const char* name) {
  StartModelLibProgram();
  std::unique_ptr<mechtest::MechTestStudy> study;
  VynKinPointSurface* measure = LoadedMeasure(name, study);
  // Stays in scope until the function returns, so it spans the whole timed loop but not the
  // evaluation inside LoadedMeasure.
  AMechWalkSwitchOff off;
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    measure->UpdatePos();
    measure->UpdateVel();
    measure->UpdateAcc();
    benchmark::ClobberMemory();
  }
  // Taken before the counter entry below is created, since that insertion can allocate too.
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_PointSurfaceLevels, BallEach, "BallEach");
BENCHMARK_CAPTURE(BM_PointSurfaceLevels, BallMin, "BallMin");
BENCHMARK_CAPTURE(BM_PointSurfaceLevels, EggEach, "EggEach");
BENCHMARK_CAPTURE(BM_PointSurfaceLevels, EggMin, "EggMin");

// 10,000 points on an ellipsoid of radii (0.6, 1.1, 1.7) turned about (1, 1,
// 1), or on a cylinder or plane, with noise of 1e-3.
std::vector<double> Cloud(int shape) {
  // The fixed seed gives every run the same cloud, so timings compare between runs.
  std::mt19937 random(7);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> points;
  const double c = std::cos(0.5), s = std::sin(0.5);
  for (int i = 0; i < 10000; ++i) {
    double p[3];
    if (shape == 0) {
      // The cylinder has radius 0.4 about the z axis and runs from z = 0 to z = 2.
      const double phi = 3.14159265358979 * uniform(random);
      p[0] = 0.4 * std::cos(phi), p[1] = 0.4 * std::sin(phi), p[2] = 1.0 + uniform(random);
    } else if (shape == 1) {
      // A normalised Gaussian vector has a uniformly spread direction; scaling its components then
      // puts the point on the ellipsoid.
      double u[3] = {normal(random), normal(random), normal(random)};
      const double n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
      p[0] = 0.6 * u[0] / n, p[1] = 1.1 * u[1] / n, p[2] = 1.7 * u[2] / n;
    } else {
      p[0] = uniform(random), p[1] = uniform(random), p[2] = 0.3;
    }
    // Turns by 0.5 rad about z, so (1, 0, 0) goes to about (0.878, 0.479, 0) and z is kept.
    const double turned[3] = {c * p[0] - s * p[1], s * p[0] + c * p[1], p[2]};
    // Noise is drawn for each coordinate separately, then all three shift by 0.2: the plane at z =
    // 0.3 ends up around z = 0.5.
    for (double x : turned) points.push_back(x + 1e-3 * normal(random) + 0.2);
  }
  return points;
}

void BM_FitCylinder(benchmark::State& state) {
  const std::vector<double> points = Cloud(0);
  std::vector<double> projection(points.size());
  surffit::ACylinderFit fit{};
  for (auto _ : state) {
    // The count must match the cloud, which holds 10,000 points as 30,000 consecutive doubles;
    // projection has the same size.
    benchmark::DoNotOptimize(surffit::FitCylinder(points.data(), 10000, false, nullptr, 2.0, projection.data(), fit));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FitCylinder)->Unit(benchmark::kMillisecond);

void BM_FitEllipsoidGeneral(benchmark::State& state) {
  // The three radii differ and the turn takes two of the axes off the coordinate axes.
  const std::vector<double> points = Cloud(1);
  surffit::AEllipsoidFit fit{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(surffit::FitEllipsoid(points.data(), 10000, surffit::EEllipsoidModel::General, 2, fit));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FitEllipsoidGeneral)->Unit(benchmark::kMillisecond);

void BM_FitPlane(benchmark::State& state) {
  const std::vector<double> points = Cloud(2);
  surffit::APlaneFit fit{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(surffit::FitPlane(points.data(), 10000, false, nullptr, false, nullptr, fit));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FitPlane)->Unit(benchmark::kMillisecond);

}  // namespace
