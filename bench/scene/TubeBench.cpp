// The muscles of a full-body model drawn as tubes: 300 ten-point polylines
// whose points move every step, rebuilt through the tube primitive, beside
// VTK's tube filter (12 sides, capped, radius by scalar) on the same
// polylines. "allocations" counts heap allocations per step after the
// first rebuild.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/math/CountingMalloc.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPLine.h"

#ifdef OSMIRA_BENCH_VTK
#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTubeFilter.h>
#endif

using osmira::bench::gAllocations;

namespace {

constexpr int kTubes = 300;
// Must be at least 2, since PathPoint divides by kPoints - 1.
constexpr int kPoints = 10;

// Point k of tube i at step s: a gently curved, moving muscle path.
std::array<double, 3> PathPoint(int i, int k, int step) {
  // Ten steps shift the phase by 0.1, as much as going to the next tube, so tube 0 at step 10 has
  // the phase tube 1 had at step 0.
  const double phase = 0.01 * step + 0.1 * i;
  return {0.05 * k + 0.01 * std::sin(phase + 0.3 * k), 0.02 * std::cos(phase + 0.2 * k) + 0.001 * i,
          0.4 * k / (kPoints - 1) + 0.005 * std::sin(phase)};
}

// Full width, not radius: 0.01 at the first point up to 0.028 at the tenth.
double PathWidth(int k) { return 0.01 + 0.002 * k; }

// One iteration is one step over all 300 tubes. The tubes are built at step 0 outside the timed
// loop, which starts at step 1 so that its first pass already moves the points.
void BM_RebuildMuscleTubes(benchmark::State& state) {
  asg::ASGContainer container;
  std::vector<std::unique_ptr<asg::ASGPLine3D>> tubes;
  for (int i = 0; i < kTubes; ++i) {
    auto tube = std::make_unique<asg::ASGPLine3D>(&container, nullptr, true);
    for (int k = 0; k < kPoints; ++k) tube->AddPoint(PathPoint(i, k, 0), PathWidth(k), {0.8, 0.2, 0.2});
    tube->BuildNode();
    tubes.push_back(std::move(tube));
  }
  int step = 1;
  const long before = gAllocations.load();
  for (auto _ : state) {
    for (int i = 0; i < kTubes; ++i) {
      for (int k = 0; k < kPoints; ++k) tubes[i]->SetPoint(k, PathPoint(i, k, step), PathWidth(k), {0.8, 0.2, 0.2});
      // Marked before Update, which is passed false for every flag.
      tubes[i]->SetDirty(true);
      tubes[i]->Update(false, false, false);
    }
    ++step;
  }
  // Averaged over iterations, not tubes: one allocation per tube and step would show as 300.
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * kTubes);
}
BENCHMARK(BM_RebuildMuscleTubes)->Unit(benchmark::kMicrosecond);

#ifdef OSMIRA_BENCH_VTK
// One separate pipeline per tube. The line refers to the points object rather than copying it, so
// coordinates changed in place reach the filter.
struct VtkTube {
  vtkSmartPointer<vtkPoints> points = vtkSmartPointer<vtkPoints>::New();
  vtkSmartPointer<vtkPolyData> line = vtkSmartPointer<vtkPolyData>::New();
  vtkSmartPointer<vtkTubeFilter> filter = vtkSmartPointer<vtkTubeFilter>::New();
};

void BM_VtkTubeFilter(benchmark::State& state) {
  std::vector<VtkTube> tubes(kTubes);
  for (int i = 0; i < kTubes; ++i) {
    VtkTube& t = tubes[i];
    t.points->SetNumberOfPoints(kPoints);
    auto radii = vtkSmartPointer<vtkDoubleArray>::New();
    radii->SetName("radius");
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    // Announces the cell's size; exactly kPoints InsertCellPoint calls have to follow.
    cells->InsertNextCell(kPoints);
    for (int k = 0; k < kPoints; ++k) {
      const auto p = PathPoint(i, k, 0);
      t.points->SetPoint(k, p.data());
      // The filter takes a radius, so the width is halved: 0.01 becomes 0.005.
      radii->InsertNextValue(PathWidth(k) / 2);
      cells->InsertCellPoint(k);
    }
    t.line->SetPoints(t.points);
    t.line->SetLines(cells);
    t.line->GetPointData()->SetScalars(radii);
    t.filter->SetInputData(t.line);
    t.filter->SetNumberOfSides(12);
    t.filter->CappingOn();
    // Uses the scalars as radii directly instead of scaling a base radius by them.
    t.filter->SetVaryRadiusToVaryRadiusByAbsoluteScalar();
    // Runs the pipeline once so that its first execution stays out of the timing.
    t.filter->Update();
  }
  int step = 1;
  for (auto _ : state) {
    for (int i = 0; i < kTubes; ++i) {
      VtkTube& t = tubes[i];
      for (int k = 0; k < kPoints; ++k) {
        const auto p = PathPoint(i, k, step);
        t.points->SetPoint(k, p.data());
      }
      // SetPoint does not advance the modification time; without this call Update would find
      // nothing new and skip the work.
      t.points->Modified();
      t.filter->Update();
    }
    ++step;
  }
  state.SetItemsProcessed(state.iterations() * kTubes);
}
BENCHMARK(BM_VtkTubeFilter)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
