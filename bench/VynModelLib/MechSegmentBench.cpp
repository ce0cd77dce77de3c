// Segments with three nodes each, driven through the test study harness:
// - BM_SegmentCoordinateSweep: SetAllPosCoords/Vel/Acc with their three
//   sweeps; target at most 50 ns per frame (a segment and its three nodes
//   are four frames), no allocation, 100 segments at most 2.1 times 50.
// - BM_SegmentRightHandSide: the inertia wrenches relative to a moving
//   reference frame plus gravity of 50 segments; target 1.5 us.
// - BM_SegmentMassMatrixBlocks: the 50 diagonal 6x6 blocks; target 0.5 us.
// - BM_SegmentMassMatrixStoreFloor: only the stores of those blocks, their
//   values made beforehand and copied entry by entry: what the 300 block
//   rows cost, each on a cache line of its own in the 300 x 300 matrix. The
//   row above writes a block row with two wide stores and can run under it.
// - BM_KdlChainRne: KDL's recursive Newton-Euler inverse dynamics of a
//   50-joint chain in the same run, which the right-hand side should beat.
//
// allocs_per_* come from a counting malloc interposed in this program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Before the counting malloc, whose allocation functions Eigen declares too.
#ifdef OSMIRA_HAVE_KDL
#include <kdl/chain.hpp>
#include <kdl/chainidsolver_recursive_newton_euler.hpp>
#endif

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynSeg.h"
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

void SetMember(VynFolder* folder, const char* name, std::initializer_list<double> values) {
  auto* member = static_cast<VynFloat*>(folder->FindMemberByName(ACollectedStr::Get(name)));
  std::copy(values.begin(), values.end(), member->GetData()->GetDoubleData());
}

// Segments with a full inertia and an offset centre of mass (the general
// branch of every term), three nodes each, and a state for each of them.
struct Model {
  explicit Model(int segments) {
    std::mt19937 random(49);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<VynConfigFolder*> order;
    for (int k = 0; k < segments; ++k) {
      auto* seg = NewMember<VynSeg>(&root, ACollectedStr::Get("Seg" + std::to_string(k)), Attributes());
      SetMember(seg, "Mass", {1.5 + 0.01 * k});
      SetMember(seg, "Jii", {0.9, 1.1, 0.8});
      SetMember(seg, "Jij", {0.05, -0.03, 0.02});
      SetMember(seg, "sCoM", {0.12, -0.2, 0.07});
      order.push_back(seg);
      for (int n = 0; n < 3; ++n) {
        auto* node = NewMember<VynRefNode>(seg, ACollectedStr::Get("Node" + std::to_string(n)), Attributes());
        SetMember(node, "sRel", {0.1 * n, -0.2, 0.05});
        if (n < 2) {
          auto* aRel = static_cast<VynFloat*>(node->FindMemberByName(ACollectedStr::Get("ARel")));
          AMath::AxisRotationMatrix(aRel->GetData()->GetDoubleData(), 0.3 + n, n);
        }
        node->UpdateConfig();
        order.push_back(node);
      }
      double e[4] = {unit(random), unit(random), unit(random), unit(random)};
      q.insert(q.end(), {unit(random), unit(random), unit(random), e[0], e[1], e[2], e[3]});
      for (int i = 0; i < 6; ++i) {
        qd.push_back(unit(random));
        qdd.push_back(unit(random));
      }
    }
    for (VynConfigFolder* folder : order) VynConfigFolder::Configure(folder);
    for (VynConfigFolder* folder : order) folder->UpdateDesign();
    study = std::make_unique<mechtest::MechTestStudy>(&root);
    study->ResetToLoadTimePositions();
    Sweep();
    // A reference frame in motion, outside the study.
    ATestMovingFrame::Pose pose{};
    pose.r = {0.1, 0.2, 0.3};
    pose.rDot = {1.0, -0.5, 0.25};
    pose.rDDot = {0.0, -1.0, 0.5};
    pose.omega = {0.3, -0.2, 1.1};
    pose.omegaDot = {0.05, 0.4, -0.3};
    AMath::AxisRotationMatrix(pose.axes.data(), 0.4, 2);
    AMath::Amatrix2eulerpar(pose.axes.data(), pose.euler.data());
    frame = NewMember<ATestMovingFrame>(&outside, ACollectedStr::Get("Frame"), Attributes());
    frame->SetPose(pose);
    study->SetReferenceFrame(frame);
  }
  void Sweep() {
    study->SetAllPosCoords(q.data());
    study->SetAllVelCoords(qd.data());
    study->SetAllAccCoords(qdd.data());
  }

  VynFolder root{nullptr, ACollectedStr::Get("Root"), Attributes()};
  VynFolder outside{nullptr, ACollectedStr::Get("Outside"), Attributes()};
  std::unique_ptr<mechtest::MechTestStudy> study;
  ATestMovingFrame* frame = nullptr;
  std::vector<double> q, qd, qdd;
};

void CountAllocations(benchmark::State& state, long before, const char* name) {
  const long allocations = osmira::bench::gAllocations.load() - before;
  state.counters[name] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_SegmentCoordinateSweep(benchmark::State& state) {
  StartModelLibProgram();
  const int segments = static_cast<int>(state.range(0));
  Model model(segments);
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) model.Sweep();
  CountAllocations(state, before, "allocs_per_sweep");
  const double frames = 4.0 * segments;
  state.counters["frames"] = frames;
  state.counters["time_per_frame"] = benchmark::Counter(frames * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SegmentCoordinateSweep)->Arg(50)->Arg(100);

void BM_SegmentRightHandSide(benchmark::State& state) {
  StartModelLibProgram();
  Model model(static_cast<int>(state.range(0)));
  std::vector<double> rhs(6 * model.study->GetSegs().size());
  // The first call lays the segments out, as the first step after a design
  // change does.
  model.study->GetGravityAndInertiaForces(rhs.data(), nullptr);
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    model.study->GetGravityAndInertiaForces(rhs.data(), nullptr);
    benchmark::DoNotOptimize(rhs.data());
  }
  CountAllocations(state, before, "allocs_per_call");
}
BENCHMARK(BM_SegmentRightHandSide)->Arg(50);

void BM_SegmentMassMatrixBlocks(benchmark::State& state) {
  StartModelLibProgram();
  Model model(static_cast<int>(state.range(0)));
  const int n = static_cast<int>(6 * model.study->GetSegs().size());
  std::vector<double> M(static_cast<size_t>(n) * n, 0.0);
  // The first call lays the segments out, as the first step after a design
  // change does.
  model.study->GetMassMatrixBlocks(M.data(), n);
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    model.study->GetMassMatrixBlocks(M.data(), n);
    benchmark::DoNotOptimize(M.data());
  }
  CountAllocations(state, before, "allocs_per_call");
}
BENCHMARK(BM_SegmentMassMatrixBlocks)->Arg(50);

void BM_SegmentMassMatrixStoreFloor(benchmark::State& state) {
  StartModelLibProgram();
  Model model(static_cast<int>(state.range(0)));
  const int n = static_cast<int>(6 * model.study->GetSegs().size());
  std::vector<double> M(static_cast<size_t>(n) * n, 0.0);
  model.study->GetMassMatrixBlocks(M.data(), n);
  // The blocks' rows side by side, as the segments would have computed them.
  std::vector<double> rows(static_cast<size_t>(n) * 6);
  for (int r = 0; r < n; ++r) {
    const double* from = M.data() + static_cast<size_t>(r) * n + (r / 6) * 6;
    std::copy(from, from + 6, rows.begin() + 6 * r);
  }
  std::fill(M.begin(), M.end(), 0.0);
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(rows.data());
    for (int r = 0; r < n; ++r) {
      const double* from = rows.data() + 6 * r;
      double* to = M.data() + static_cast<size_t>(r) * n + (r / 6) * 6;
      for (int j = 0; j < 6; ++j) to[j] = from[j];
    }
    benchmark::DoNotOptimize(M.data());
  }
  CountAllocations(state, before, "allocs_per_call");
}
BENCHMARK(BM_SegmentMassMatrixStoreFloor)->Arg(50);

#ifdef OSMIRA_HAVE_KDL
void BM_KdlChainRne(benchmark::State& state) {
  const int joints = static_cast<int>(state.range(0));
  KDL::Chain chain;
  const KDL::RigidBodyInertia inertia(1.5, KDL::Vector(0.12, -0.2, 0.07),
                                      KDL::RotationalInertia(0.9, 1.1, 0.8, 0.05, 0.02, -0.03));
  const KDL::Joint::JointType axes[] = {KDL::Joint::RotZ, KDL::Joint::RotX, KDL::Joint::RotY};
  for (int k = 0; k < joints; ++k)
    chain.addSegment(KDL::Segment(KDL::Joint(axes[k % 3]), KDL::Frame(KDL::Vector(0.0, 0.0, 0.3)), inertia));
  KDL::ChainIdSolver_RNE solver(chain, KDL::Vector(0.0, 0.0, -9.81));
  KDL::JntArray q(joints), qd(joints), qdd(joints), torques(joints);
  for (int k = 0; k < joints; ++k) {
    q(k) = 0.1 * k;
    qd(k) = 0.3 - 0.01 * k;
    qdd(k) = -0.2 + 0.02 * k;
  }
  const KDL::Wrenches external(joints, KDL::Wrench::Zero());
  for (auto _ : state) {
    solver.CartToJnt(q, qd, qdd, external, torques);
    benchmark::DoNotOptimize(torques.data.data());
  }
}
BENCHMARK(BM_KdlChainRne)->Arg(50);
#endif

}  // namespace
