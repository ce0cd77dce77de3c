// The per-step costs of the drawing classes: the check of an in-range
// run-time colour (the 300 muscle colours of a full-body model run it at
// every step) and the orientation a rigid drawing hands the scene at each
// scene update (its Euler parameters from the frame's matrix). The
// "allocations" counter is the number of heap allocations per iteration.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "VynScript/VynFolder.h"
#include "VynStd/DrawObjectRigid.h"
#include "VynStd/StyleColour.h"
#include "bench/math/CountingMalloc.h"

using osmira::bench::gAllocations;

namespace {

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::RuntimeVar, AMemberAttributes::Normal);
}

void BM_CheckInRangeColour(benchmark::State& state) {
  VynFolder root(nullptr, ACollectedStr::Get("Root"), Attributes());
  auto* colour = new VynRGB(&root, ACollectedStr::Get("RGB"), Attributes());
  colour->SetColour(0.2, 0.5, 0.9);
  const int64_t before = gAllocations.load();
  for (auto _ : state) {
    colour->ValidateObject();
    benchmark::ClobberMemory();
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CheckInRangeColour);

/// A 3-D object holding a pose: a rotation of 0.7 rad about (1, 2, 2) / 3.
class PosedFrame : public Vyn3DObject {
 public:
  explicit PosedFrame(VynFolder* owner) : Vyn3DObject(owner, ACollectedStr::Get("Frame"), Attributes()) {
    SetRuntimeClass(Vyn3DObject::RuntimeClass());
  }
  const double* GetPosition() const override { return position_; }
  const double* GetAxes() const override { return axes_; }

 private:
  double position_[3] = {0.1, 0.2, 0.3};
  double axes_[9] = {0.78388, -0.31983, 0.53222, 0.46186, 0.87049, -0.17022, -0.41614, 0.37403, 0.82885};
};

class Drawing : public VynDrawObjectRigidFormatted {
 public:
  explicit Drawing(VynFolder* owner)
      : VynDrawObjectRigidFormatted(owner, ACollectedStr::Get("Drawing"), Attributes()) {}
};

void BM_RigidDrawingOrientation(benchmark::State& state) {
  VynFolder root(nullptr, ACollectedStr::Get("Root"), Attributes());
  auto* frame = new PosedFrame(&root);
  auto* drawing = new Drawing(frame);
  drawing->AfterLoad();
  drawing->Update();
  for (auto _ : state) benchmark::DoNotOptimize(drawing->GetDefaultOrientation());
}
BENCHMARK(BM_RigidDrawingOrientation);

}  // namespace
