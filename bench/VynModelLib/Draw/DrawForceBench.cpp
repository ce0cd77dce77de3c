// One refresh of the reaction drawings of a chain of 50 segments on 50
// revolute joints (the first on the ground), every drawing shown with its
// total arrows and its five component arrows at both joint frames, after a
// new step: the segments take a new pose, the joints' measures and frame
// Jacobians are evaluated at it and new reactions are written, all outside
// the timed refresh. In the refresh each node brings its frame forces up to
// the reactions, and each of the 1200 arrows is scaled, clamped and laid out
// again. The benchmark stops with an error when the arrows are all zero or
// did not change with the step, which is what an unevaluated model shows.
// Target: at most 200 us per refresh on one core, and no allocation after
// the first refresh (allocs_per_update from a counting malloc in this
// program, after one warm-up refresh).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/ForceDrawing.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynDrawForce.h"
#include "VynModelLib/VynReacForce.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueCallback.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/VynModelLib/Draw/ChainPoses.h"
#include "bench/math/CountingMalloc.h"
#include "scene/ASGContainer.h"
#include "scene/ASGIllustrations.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

constexpr int kJoints = 50;

std::string ChainModel() {
  std::ostringstream m;
  m << "Main = {\n  VynFixedRefFrame Ground = { VynRefNode Tip = { sRel = {0.0, 0.0, 0.0}; }; };\n";
  for (int k = 0; k < kJoints; ++k) {
    m << "  VynSeg S" << k << " = { Mass = 1.0; Jii = {0.01, 0.02, 0.025}; r0 = {" << 0.3 * k << ", 0.0, 0.0};"
      << " VynRefNode Tip = { sRel = {0.3, 0.0, 0.0}; }; VynRefNode Base = { sRel = {0.0, 0.0, 0.0}; }; };\n";
    const std::string previous = k == 0 ? "Ground" : "S" + std::to_string(k - 1);
    m << "  VynRevoluteJoint J" << k << " = { VynRefFrame &F0 = Main." << previous << ".Tip; VynRefFrame &F1 = Main.S"
      << k << ".Base; Axis = z; Constraints.Reaction.viewForce.Visible = On;"
      << " Constraints.Reaction.viewForce.ShowComponentForces = On; };\n";
  }
  m << "};\n";
  return m.str();
}

struct Chain {
  VynStdApp* app = nullptr;
  std::unique_ptr<mechtest::MechTestStudy> study;
  asg::ASGContainer container;
  std::unique_ptr<asg::ASGCompositeObject> parent;
  std::vector<VynSeg*> segments;
  // The joints' measures, brought to every new pose.
  std::vector<VynKinMeasureBase*> measures;
  std::vector<VynReacForce*> reactions;
  std::vector<asg::ASGDrawForceBase*> nodes;
  // Each reaction's frame Jacobians after those of the measures below it.
  std::unique_ptr<AVynUpdateEngine> jacobians;
};

void BuildAll(asg::ASGCompositeObject* node) {
  node->LazyBuild();
  for (asg::ASGObject* child : node->GetChildren())
    if (auto* composite = dynamic_cast<asg::ASGCompositeObject*>(child)) BuildAll(composite);
}

Chain& Load() {
  static Chain chain;
  if (chain.app) return chain;
  StartModelLibProgram();
  asg::InstallDrawNodeMakers();
  chain.app = new VynStdApp;
  const std::string path = osmira::bench::ProgramFolder() + "/draw_force_bench.vyn";
  std::ofstream(path) << ChainModel();
  chain.app->LoadModel(nullptr, path, "");
  std::remove(path.c_str());
  VynMainFolder& main = chain.app->UpdMainFolder();
  chain.study = std::make_unique<mechtest::MechTestStudy>(&main);
  chain.study->ResetToLoadTimePositions();
  for (VynMechObject* object : chain.study->GetAll())
    if (auto* measure = dynamic_cast<VynKinMeasureBase*>(object); measure && !dynamic_cast<VynForceBase*>(object))
      chain.measures.push_back(measure);
  for (int k = 0; k < kJoints; ++k)
    if (auto* segment = dynamic_cast<VynSeg*>(main.FindObject(("S" + std::to_string(k)).c_str())))
      chain.segments.push_back(segment);
  chain.parent = std::make_unique<asg::ASGCompositeObject>(&chain.container, nullptr, false, true);
  for (int k = 0; k < kJoints; ++k) {
    auto* reaction =
        dynamic_cast<VynReacForce*>(main.FindObject(("J" + std::to_string(k) + ".Constraints.Reaction").c_str()));
    if (!reaction) continue;
    auto* drawing = static_cast<VynDrawForce*>(reaction->GetDrawing());
    auto* node =
        dynamic_cast<asg::ASGDrawForceBase*>(drawing->CreateSceneNode(&chain.container, chain.parent.get(), false));
    if (!node) continue;
    chain.parent->AddChild(node);
    BuildAll(node);
    chain.reactions.push_back(reaction);
    chain.nodes.push_back(node);
  }
  chain.jacobians = std::make_unique<AVynUpdateEngine>();
  for (VynKinMeasureBase* measure : chain.measures) measure->SetVisited(false);
  for (VynReacForce* reaction : chain.reactions) {
    reaction->SetVisited(false);
    VynKinMeasureBase::MarkMeasureTree(reaction, *chain.jacobians, &VynKinMeasureBase::EvaluateFrameJacobians);
  }
  return chain;
}

// A new step as a study runs it: a new pose, the measures and their frame
// Jacobians evaluated at it (measures before the forces along them), and
// new reactions on every joint, as a force solve writes them.
void Step(Chain& chain, int step) {
  osmira::bench::PoseChainSegments(chain.segments, step);
  for (VynKinMeasureBase* measure : chain.measures) {
    measure->UpdatePos();
    measure->UpdateVel();
  }
  chain.jacobians->CallAll();
  for (size_t j = 0; j < chain.reactions.size(); ++j) {
    const std::span<double> f = chain.reactions[j]->GetFout();
    for (size_t i = 0; i < f.size(); ++i) f[i] = 50.0 * std::sin(0.1 * step + 0.7 * j + 1.3 * i) + 60.0;
  }
}

void Refresh(Chain& chain) {
  for (asg::ASGDrawForceBase* node : chain.nodes) node->Update(true, false, false);
}

// The shown force arrows' lengths and directions, one after the other.
std::vector<double> ShownArrows(const Chain& chain) {
  std::vector<double> out;
  const uint32_t view = chain.container.GetCurrentView();
  for (const asg::ASGDrawForceBase* node : chain.nodes)
    for (const asg::ASGDrawRefFrameForce* frame : node->GetFrameNodes())
      for (const asg::ASGDrawForceComponent* component : frame->GetComponents()) {
        const asg::ASGArrow* arrow = component->GetForceArrow();
        if (!arrow || !arrow->IsVisible(view) || !(arrow->GetLength() > 0.0)) continue;
        out.push_back(arrow->GetLength());
        out.insert(out.end(), arrow->GetDirection().begin(), arrow->GetDirection().end());
      }
  return out;
}

void BM_DrawForceRefresh(benchmark::State& state) {
  Chain& chain = Load();
  if (chain.nodes.size() != kJoints || chain.segments.size() != kJoints || chain.reactions[0]->GetDim() != 5) {
    state.SkipWithError("the chain model did not load");
    return;
  }
  int step = 0;
  Step(chain, step);
  Refresh(chain);  // warm-up
  const std::vector<double> first = ShownArrows(chain);
  Step(chain, ++step);
  Refresh(chain);
  const std::vector<double> second = ShownArrows(chain);
  if (first.empty() || second.empty()) {
    state.SkipWithError("no force arrow shows: the reactions' frame forces are all zero (measures not evaluated?)");
    return;
  }
  if (first == second) {
    state.SkipWithError("the force arrows did not change with the step: the refresh would time a still picture");
    return;
  }
  state.counters["arrows_shown"] = static_cast<double>(second.size() / 4);
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Step(chain, ++step);
    state.ResumeTiming();
    const long before = osmira::bench::gAllocations.load();
    Refresh(chain);
    allocations += osmira::bench::gAllocations.load() - before;
  }
  state.counters["allocs_per_update"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawForceRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
