// One position, velocity and acceleration sweep over moving frames
// standing in for segments, each carrying three nodes
// (two turned against it, one not): 50 stand-ins make 200 frames, 100 make
// 400. The target is at most 40 ns per frame for the three levels together,
// no allocation in a sweep, and at most 2.1 times the time for twice the
// frames.
//
// allocs_per_sweep comes from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/VynValueClasses.h"
#include "bench/math/CountingMalloc.h"
#include "math/Rotation3x3.h"
#include "tests/VynModelLib/support/MechTestObjects.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

using mechtest::ATestMovingFrame;

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

double* Elements(VynObject* value) { return static_cast<VynFloat*>(value)->GetData()->GetDoubleData(); }

// A pose turned and moving, so that every term of the nodes is busy.
ATestMovingFrame::Pose MovingPose(double angle) {
  ATestMovingFrame::Pose pose{};
  pose.r = {0.1, 0.2, 0.3};
  pose.rDot = {1.0, -0.5, 0.25};
  pose.rDDot = {0.0, -9.81, 0.5};
  pose.omega = {0.3, -0.2, 1.1};
  pose.omegaDot = {0.05, 0.4, -0.3};
  AMath::AxisRotationMatrix(pose.axes.data(), angle, 2);
  AMath::Amatrix2eulerpar(pose.axes.data(), pose.euler.data());
  return pose;
}

// The stand-ins with their nodes below one root, configured as a load does.
struct Model {
  explicit Model(int standIns) {
    std::vector<VynConfigFolder*> order;
    for (int k = 0; k < standIns; ++k) {
      auto* frame = NewMember<ATestMovingFrame>(&root, ACollectedStr::Get("Seg" + std::to_string(k)), Attributes());
      order.push_back(frame);
      for (int n = 0; n < 3; ++n) {
        auto* node = NewMember<VynRefNode>(frame, ACollectedStr::Get("Node" + std::to_string(n)), Attributes());
        double* sRel = Elements(node->FindMemberByName(ACollectedStr::Get("sRel")));
        sRel[0] = 0.1 * n, sRel[1] = -0.2, sRel[2] = 0.05 * k;
        if (n < 2) AMath::AxisRotationMatrix(Elements(node->FindMemberByName(ACollectedStr::Get("ARel"))), 0.3 + n, n);
        node->UpdateConfig();
        order.push_back(node);
      }
      frame->SetPose(MovingPose(0.01 * k));
      frames.push_back(frame);
    }
    for (VynConfigFolder* folder : order) VynConfigFolder::Configure(folder);
    for (VynConfigFolder* folder : order) folder->UpdateDesign();
    study = std::make_unique<mechtest::MechTestStudy>(&root);
    study->ResetToLoadTimePositions();
  }
  // The stand-ins are no segments of the study: each level is walked from
  // them, once per counter value as the study's levels do.
  void Sweep() {
    for (EMechLevel level : {EMechLevel::Pos, EMechLevel::Vel, EMechLevel::Acc}) {
      ++VynMechObject::EvaluationCounter;
      for (ATestMovingFrame* frame : frames) frame->UpdateLevel(level);
    }
  }

  VynFolder root{nullptr, ACollectedStr::Get("Root"), Attributes()};
  std::vector<ATestMovingFrame*> frames;
  std::unique_ptr<mechtest::MechTestStudy> study;
};

void BM_FrameSweep(benchmark::State& state) {
  StartModelLibProgram();
  const int standIns = static_cast<int>(state.range(0));
  Model model(standIns);
  model.Sweep();  // anything lazy happens here, outside the count
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) model.Sweep();
  const long allocations = osmira::bench::gAllocations.load() - before;
  const double frames = 4.0 * standIns;
  state.counters["frames"] = frames;
  state.counters["time_per_frame"] = benchmark::Counter(frames * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_sweep"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameSweep)->Arg(50)->Arg(100);

}  // namespace
