// SetTime of the drivers (weights, then d, d' and d'') on a measure of three
// components between two segments, at a new time each call, through a model
// written into a scratch folder (removed when the run ends):
// - BM_DriverSetTime/Simple and /Polynomial (degree 5): target at most 50 ns
//   per driven component;
// - /Linear and /Bspline (order 4) over 10,000 points read from a data
//   file: at most 150 ns per component;
// - /Fourier (10 terms): at most 300 ns per component.
// ns_per_component is the time per call over the three components;
// allocs_per_call comes from a counting malloc interposed in this program
// and must be 0.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinEqDriver.h"
#include "VynStd/VynStdApp.h"
#include "bench/math/CountingMalloc.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

constexpr int kPoints = 10000;
constexpr double kStep = 0.001;
const char* const kDrivers[] = {"Simple", "Polynomial", "Fourier", "Linear", "Bspline"};

struct AScratchFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("osmira_driver_bench_" + std::to_string(getpid()));
  AScratchFolder() { std::filesystem::create_directories(path); }
  ~AScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

std::string WriteModel(const std::filesystem::path& folder) {
  {
    std::ofstream data(folder / "points.txt");
    char line[96];
    for (int i = 0; i < kPoints; ++i) {
      const double t = kStep * i;
      std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g\n", t, std::sin(t), std::cos(0.5 * t), 0.1 * t);
      data << line;
    }
  }
  const char* const on = "VynKinMeasure &m = Main.Lin;";
  std::ofstream model(folder / "drivers.vyn");
  model << "Main = {\n"
           "  VynSeg Seg1 = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };\n"
           "  VynSeg Seg2 = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };\n"
           "  VynKinLinear Lin = { VynRefFrame &F0 = Main.Seg1; VynRefFrame &F1 = Main.Seg2; };\n"
        << "  VynKinEqSimpleDriver Simple = { " << on
        << " DriverPos = {0.1, 0.2, 0.3}; DriverVel = {1.0, -1.0, 0.5}; DriverAcc = {0.2, 0.0, -0.3}; };\n"
        << "  VynKinEqPolynomialDriver Polynomial = { " << on
        << " PolyCoef = {{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, {0.6, 0.5, 0.4, 0.3, 0.2, 0.1}, "
           "{1.0, -1.0, 1.0, -1.0, 1.0, -1.0}}; };\n"
        << "  VynKinEqFourierDriver Fourier = { " << on << " Type = Cos; Freq = 0.7;\n"
        << "    A = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, "
           "10}};\n"
        << "    B = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}}; "
           "};\n"
        << "  VynKinEqInterPolDriver Linear = { " << on << " Type = PiecewiseLinear; FileName = \"points.txt\"; };\n"
        << "  VynKinEqInterPolDriver Bspline = { " << on << " Type = Bspline; FileName = \"points.txt\"; };\n"
        << "};\n";
  return (folder / "drivers.vyn").string();
}

struct Model {
  Model() {
    static const AScratchFolder folder;
    const std::string path = WriteModel(folder.path);
    app.LoadModel(nullptr, path, "");
    VynFolder& main = app.UpdMainFolder();
    study = std::make_unique<mechtest::MechTestStudy>(&main);
    study->ResetToLoadTimePositions();
    for (size_t i = 0; i < std::size(kDrivers); ++i)
      drivers[i] = static_cast<VynKinEqDriver*>(main.FindMemberByName(ACollectedStr::Get(kDrivers[i])));
  }

  VynStdApp app;
  std::unique_ptr<mechtest::MechTestStudy> study;
  VynKinEqDriver* drivers[std::size(kDrivers)] = {};
};

Model& TheModel() {
  StartModelLibProgram();
  static Model model;
  return model;
}

void BM_DriverSetTime(benchmark::State& state) {
  VynKinEqDriver* driver = TheModel().drivers[state.range(0)];
  if (driver == nullptr || driver->GetDim() != 3) return state.SkipWithError("the driver was not loaded");
  state.SetLabel(kDrivers[state.range(0)]);
  // Frame-sized steps through the points, wrapping before the last.
  double t = 0.0;
  const double end = kStep * (kPoints - 2);
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    t += 0.0173;
    if (t > end) t -= end;
    driver->SetTime(t);
    benchmark::DoNotOptimize(driver->GetDriverAcc().data());
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs_per_call"] = static_cast<double>(osmira::bench::gAllocations.load() - before) / calls;
  state.counters["ns_per_component"] =
      benchmark::Counter(calls * 3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DriverSetTime)->DenseRange(0, static_cast<int>(std::size(kDrivers)) - 1);

}  // namespace
