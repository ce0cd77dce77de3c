// One drawing update of a chain of 50 segments on 49 revolute joints, all
// drawn, after a new pose: each segment drawing re-reads its segment (pose,
// principal axes, nodes) and computes its ellipsoid; the ellipsoid's
// transform and each node link are laid out; each joint drawing hands its
// sizes to its illustration and lays out its solids at the frames' poses.
// BM_DrawChainSceneUpdate times the whole scene update the program runs
// instead: every drawing of the model updated, then the container's full
// update of the built node tree down to the primitives' transforms.
// Target: at most 150 us per update on one core (3 us per segment with its
// joint), frame_share its share of a 1 ms frame, and no allocation
// (allocs_per_update from a counting malloc in this program, after one
// warm-up update).
// BM_DrawChainMusclesRefresh is the whole drawing refresh of the same chain
// carrying 300 drawn via-point muscles of six points each, with new poses
// and activities at every step: every drawing updated (which the program
// does once, when it collects the drawings), the refresh pass and the
// container's full update. Target: at most 4 ms per pose.
// BM_DrawChainMusclesStep is what the program runs at each recorded step
// of the same model: the refresh pass and the container's full update;
// the drawings keep what they gathered at collection. The same target; BM_DrawChainMusclesShares refreshes segments,
// joints and muscles one class after the other and gives each class's time as a share of the 1 ms frame
// (segments_share, joints_share, muscles_share; the frames of the nodes and the rest in other_share).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/JointDrawing.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynDrawMuscle.h"
#include "VynModelLib/VynJoint.h"
#include "VynModelLib/VynMuscle.h"
#include "VynStd/DrawObject.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/VynModelLib/Draw/ChainPoses.h"
#include "bench/math/CountingMalloc.h"
#include "scene/ASGContainer.h"

namespace {

constexpr int kSegments = 50;

std::string ChainModel() {
  std::ostringstream m;
  m << "Main = {\n  VynFixedRefFrame Ground = {};\n";
  for (int k = 0; k < kSegments; ++k) {
    m << "  VynSeg S" << k << " = { Mass = 1.0; Jii = {0.01, 0.02, 0.025}; Jij = {0.001, 0.0, 0.002};"
      << " sCoM = {0.15, 0.0, 0.0}; r0 = {" << 0.3 * k << ", 0.0, 0.0};"
      << " VynRefNode Tip = { sRel = {0.3, 0.0, 0.0}; }; VynRefNode Base = { sRel = {0.0, 0.0, 0.0}; };"
      << " VynDrawSeg Drawing = {}; };\n";
    if (k > 0)
      m << "  VynRevoluteJoint J" << k << " = { VynRefFrame &F0 = Main.S" << k - 1 << ".Tip; VynRefFrame &F1 = Main.S"
        << k << ".Base; Axis = z; viewJoint.Visible = On; };\n";
  }
  m << "};\n";
  return m.str();
}

struct Chain {
  VynStdApp* app = nullptr;
  std::vector<VynSeg*> segments;
  std::vector<VynDrawSeg*> drawings;
  std::vector<const VynDrawStdJoint*> joints;
  std::vector<drawlayout::AJointDrawingPlan> plans;
};

Chain& Load() {
  static Chain chain;
  if (chain.app) return chain;
  StartModelLibProgram();
  chain.app = new VynStdApp;
  const std::string path = osmira::bench::ProgramFolder() + "/draw_chain_bench.vyn";
  std::ofstream(path) << ChainModel();
  chain.app->LoadModel(nullptr, path, "");
  std::remove(path.c_str());
  VynMainFolder& main = chain.app->UpdMainFolder();
  for (int k = 0; k < kSegments; ++k) {
    const std::string s = "S" + std::to_string(k);
    chain.segments.push_back(dynamic_cast<VynSeg*>(main.FindObject(s.c_str())));
    chain.drawings.push_back(dynamic_cast<VynDrawSeg*>(main.FindObject((s + ".Drawing").c_str())));
    if (k == 0) continue;
    const auto* joint = dynamic_cast<VynStdJoint*>(main.FindObject(("J" + std::to_string(k)).c_str()));
    if (!joint) continue;
    chain.joints.push_back(joint->GetJointDrawing());
    chain.plans.push_back(drawlayout::PlanJointDrawing(*joint->GetJointDrawing()));
  }
  return chain;
}

// A pose per segment that changes with the step, as a study writes it.
void Pose(Chain& chain, int step) {
  for (int k = 0; k < kSegments; ++k) {
    const double a = 0.01 * step + 0.05 * k;
    const double q[7] = {0.3 * k, 0.01 * step, 0.0, std::cos(a / 2), 0.0, 0.0, std::sin(a / 2)};
    chain.segments[k]->SetPosCoords(q);
  }
  ++VynMechObject::EvaluationCounter;
  // Nodes follow their segments.
  for (VynSeg* s : chain.segments) VynRefFrame::UpdatePosAlongOwnerChain(s->GetNodes()->GetAt(0));
  for (VynSeg* s : chain.segments) VynRefFrame::UpdatePosAlongOwnerChain(s->GetNodes()->GetAt(1));
}

double Update(Chain& chain) {
  double sink = 0.0;
  for (VynDrawSeg* d : chain.drawings) {
    d->Update();
    const double* p = d->GetSegment()->GetPosition();
    const drawlayout::Vec3 origin = {p[0], p[1], p[2]};
    const auto q = d->GetDefaultOrientation();
    const auto centre = drawlayout::CentreOfMass(origin, q, d->GetCentreOfMass());
    const auto m = drawlayout::EllipsoidMatrix(d->GetLastValidSemiAxes(), d->GetPrincipalAxes(), q, centre);
    sink += m[12];
    for (size_t i = 0; i < d->GetNodeCount(); ++i) {
      const double* n = d->GetSegment()->GetNodes()->GetAt(i)->GetPosition();
      sink += drawlayout::LayOutNodeLink(origin, {n[0], n[1], n[2]}).height;
    }
  }
  for (size_t j = 0; j < chain.joints.size(); ++j) {
    const auto& plan = chain.plans[j];
    const auto first = drawlayout::LayOutJointIllustration(plan.illustrations[0], drawlayout::AJointSizes{});
    const auto handed = drawlayout::HandedSizes(plan, *chain.joints[j], first.relativeA[0]);
    const auto sizes = drawlayout::DrawnSizes(*chain.joints[j], handed);
    for (int i = 0; i < plan.count; ++i)
      sink += drawlayout::LayOutJointIllustration(plan.illustrations[i], sizes).solids[2].centre[0];
  }
  return sink;
}

void BM_DrawChainUpdate(benchmark::State& state) {
  Chain& chain = Load();
  if (chain.drawings.size() != kSegments || chain.joints.size() != kSegments - 1) {
    state.SkipWithError("the chain model did not load");
    return;
  }
  int step = 0;
  Pose(chain, step);
  benchmark::DoNotOptimize(Update(chain));  // warm-up
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Pose(chain, ++step);
    state.ResumeTiming();
    const long before = osmira::bench::gAllocations.load();
    benchmark::DoNotOptimize(Update(chain));
    allocations += osmira::bench::gAllocations.load() - before;
  }
  state.counters["allocs_per_update"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["frame_share"] = benchmark::Counter(1e-3 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawChainUpdate)->Unit(benchmark::kMicrosecond);

// The chain's scene as the program builds it: the graph of the loaded
// model with every drawing's node, the OpenSceneGraph tree made.
struct ChainScene {
  asg::ASGContainer container;
  std::vector<VynDrawObject*> drawings;
  size_t segmentNodes = 0;
  size_t jointNodes = 0;
};

ChainScene& Scene(Chain& chain) {
  static ChainScene* scene = nullptr;
  if (scene) return *scene;
  scene = new ChainScene;
  asg::InstallDrawNodeMakers();
  for (const VynDrawStdJoint* drawing : chain.joints)
    if (VynStdJoint* joint = drawing->GetJoint()) joint->ApplyDrawSize();
  VynMainFolder& main = chain.app->UpdMainFolder();
  GetDrawObjectsInTree(&main, scene->drawings);
  scene->container.SetCurrentView(1);
  asg::LockGuard guard(scene->container.GetUpdateLock());
  scene->container.BuildGraph();
  scene->container.EnsureRootNode();
  for (VynDrawSeg* d : chain.drawings)
    if (dynamic_cast<asg::ASGDrawSeg*>(d->GetSceneNode())) ++scene->segmentNodes;
  for (const VynDrawStdJoint* d : chain.joints)
    if (dynamic_cast<asg::ASGDrawStdJoint*>(d->GetSceneNode())) ++scene->jointNodes;
  return *scene;
}

void SceneUpdate(ChainScene& scene) {
  for (VynDrawObject* drawing : scene.drawings) static_cast<ADrawObject*>(drawing)->Update();
  asg::LockGuard guard(scene.container.GetUpdateLock());
  scene.container.SetFullUpdate(true);
  scene.container.UpdateRoot(true, false, false);
  scene.container.SetFullUpdate(false);
}

void BM_DrawChainSceneUpdate(benchmark::State& state) {
  Chain& chain = Load();
  if (chain.drawings.size() != kSegments || chain.joints.size() != kSegments - 1) {
    state.SkipWithError("the chain model did not load");
    return;
  }
  ChainScene& scene = Scene(chain);
  if (scene.segmentNodes != kSegments || scene.jointNodes != kSegments - 1) {
    const std::string message = "the chain's scene lacks drawing nodes: " + std::to_string(scene.segmentNodes) +
                                " segments, " + std::to_string(scene.jointNodes) + " joints";
    state.SkipWithError(message.c_str());
    return;
  }
  int step = 0;
  Pose(chain, step);
  SceneUpdate(scene);  // warm-up
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Pose(chain, ++step);
    state.ResumeTiming();
    const long before = osmira::bench::gAllocations.load();
    SceneUpdate(scene);
    allocations += osmira::bench::gAllocations.load() - before;
  }
  state.counters["drawings"] = static_cast<double>(scene.drawings.size());
  state.counters["allocs_per_update"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["frame_share"] = benchmark::Counter(1e-3 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawChainSceneUpdate)->Unit(benchmark::kMicrosecond);

// ---- The chain with 300 muscles ----

constexpr int kMuscles = 300;
constexpr int kNodesPerSegment = 6;

// Each segment carries six nodes; muscle m spans segments k and k + 1
// (k = m mod 49) through three nodes of each.
std::string MuscleChainModel() {
  std::ostringstream m;
  m << "Main = {\n  VynFixedRefFrame Ground = {};\n";
  m << "  VynMuscleModel Strong = { F0 = 600.0; Lf0 = 0.12; };\n";
  for (int k = 0; k < kSegments; ++k) {
    m << "  VynSeg S" << k << " = { Mass = 1.0; Jii = {0.01, 0.02, 0.025}; Jij = {0.001, 0.0, 0.002};"
      << " sCoM = {0.15, 0.0, 0.0}; r0 = {" << 0.3 * k << ", 0.0, 0.0};"
      << " VynRefNode Tip = { sRel = {0.3, 0.0, 0.0}; }; VynRefNode Base = { sRel = {0.0, 0.0, 0.0}; };";
    for (int n = 0; n < kNodesPerSegment; ++n)
      m << " VynRefNode N" << n << " = { sRel = {" << 0.04 * n + 0.03 << ", " << 0.02 * std::cos(n) << ", "
        << 0.02 * std::sin(n) << "}; };";
    m << " VynDrawSeg Drawing = {}; };\n";
    if (k > 0)
      m << "  VynRevoluteJoint J" << k << " = { VynRefFrame &F0 = Main.S" << k - 1 << ".Tip; VynRefFrame &F1 = Main.S"
        << k << ".Base; Axis = z; viewJoint.Visible = On; };\n";
  }
  for (int i = 0; i < kMuscles; ++i) {
    const int k = i % (kSegments - 1);
    const int turn = (i / (kSegments - 1)) % 3;
    const std::string a = "Main.S" + std::to_string(k) + ".N";
    const std::string b = "Main.S" + std::to_string(k + 1) + ".N";
    m << "  VynViaPointMuscle M" << i << " = { VynRefFrame &O = " << a << turn << "; VynRefFrame &V1 = " << a
      << turn + 2 << "; VynRefFrame &V2 = " << a << turn + 3 << "; VynRefFrame &V3 = " << b << turn
      << "; VynRefFrame &V4 = " << b << turn + 1 << "; VynRefFrame &I = " << b << turn + 2
      << "; VynMuscleModel &M = Main.Strong; VynDrawMuscle Drawing = { ColorScale = 1; RGB = {0.8, 0.05, 0.05}; };"
      << " };\n";
  }
  m << "};\n";
  return m.str();
}

// The refresh the program runs, by class: each class's drawings and their
// nodes.
struct ADrawingClass {
  std::vector<ADrawObject*> drawings;
  std::vector<asg::ASGCompositeObject*> nodes;
};

struct MuscleChain {
  VynStdApp* app = nullptr;
  asg::ASGContainer container;
  std::vector<VynSeg*> segments;
  std::vector<VynMuscle*> muscles;
  std::vector<ADrawObject*> drawings;
  // Segments, joints, muscles, and the rest (the nodes' frames).
  std::array<ADrawingClass, 4> classes;
  size_t drawnMuscles = 0;
};

MuscleChain* LoadMuscleChain() {
  static MuscleChain* chain = nullptr;
  if (chain) return chain;
  StartModelLibProgram();
  asg::InstallDrawNodeMakers();
  chain = new MuscleChain;
  chain->app = new VynStdApp;
  const std::string path = osmira::bench::ProgramFolder() + "/draw_chain_muscles_bench.vyn";
  std::ofstream(path) << MuscleChainModel();
  chain->app->LoadModel(nullptr, path, "");
  std::remove(path.c_str());
  VynMainFolder& main = chain->app->UpdMainFolder();
  for (int k = 0; k < kSegments; ++k)
    if (auto* s = dynamic_cast<VynSeg*>(main.FindObject(("S" + std::to_string(k)).c_str())))
      chain->segments.push_back(s);
  for (int i = 0; i < kMuscles; ++i)
    if (auto* m = dynamic_cast<VynMuscle*>(main.FindObject(("M" + std::to_string(i)).c_str())))
      chain->muscles.push_back(m);
  std::vector<VynDrawObject*> drawings;
  GetDrawObjectsInTree(&main, drawings);
  for (VynDrawObject* d : drawings) {
    if (auto* j = dynamic_cast<VynDrawStdJoint*>(d))
      if (VynStdJoint* joint = j->GetJoint()) joint->ApplyDrawSize();
  }
  chain->container.SetCurrentView(1);
  {
    asg::LockGuard guard(chain->container.GetUpdateLock());
    chain->container.BuildGraph();
    chain->container.EnsureRootNode();
  }
  for (VynDrawObject* d : drawings) {
    auto* drawing = static_cast<ADrawObject*>(d);
    chain->drawings.push_back(drawing);
    const size_t c = dynamic_cast<VynDrawSeg*>(d)        ? 0
                     : dynamic_cast<VynDrawStdJoint*>(d) ? 1
                     : dynamic_cast<VynDrawMuscle*>(d)   ? 2
                                                         : 3;
    chain->classes[c].drawings.push_back(drawing);
    if (asg::ASGCompositeObject* node = d->GetSceneNode()) chain->classes[c].nodes.push_back(node);
    if (c == 2 && d->GetVisible() && d->GetVisible()->IsOn()) ++chain->drawnMuscles;
  }
  return chain;
}

// New segment poses and new muscle activities, as a study step writes them.
void PoseMuscleChain(MuscleChain& chain, int step) {
  osmira::bench::PoseChainSegments(chain.segments, step);
  for (size_t i = 0; i < chain.muscles.size(); ++i) {
    VynMuscle* m = chain.muscles[i];
    m->UpdatePos();
    m->UpdateVel();
    m->UpdateForce();
    const double activity = 0.5 + 0.45 * std::sin(0.02 * step + 0.1 * static_cast<double>(i));
    m->SetRecruitedForce(activity * m->GetStrength());
    m->UpdateOutput();
  }
}

void RefreshClass(ADrawingClass& c) {
  for (ADrawObject* d : c.drawings) d->Update();
  for (ADrawObject* d : c.drawings) d->RefreshGeometry();
  for (asg::ASGCompositeObject* node : c.nodes) node->Update(true, true, true);
}

bool MuscleChainLoaded(MuscleChain& chain, benchmark::State& state) {
  if (chain.segments.size() != kSegments || chain.muscles.size() != kMuscles ||
      chain.classes[0].nodes.size() != kSegments || chain.classes[1].nodes.size() != kSegments - 1 ||
      chain.drawnMuscles != kMuscles || chain.classes[2].nodes.size() < kMuscles) {
    const std::string message =
        "the muscle chain did not load: " + std::to_string(chain.segments.size()) + " segments, " +
        std::to_string(chain.muscles.size()) + " muscles, " + std::to_string(chain.drawnMuscles) + " drawn, nodes " +
        std::to_string(chain.classes[0].nodes.size()) + "/" + std::to_string(chain.classes[1].nodes.size()) + "/" +
        std::to_string(chain.classes[2].nodes.size());
    state.SkipWithError(message.c_str());
    return false;
  }
  return true;
}

// The program's step: the drawings' refresh pass, then the full update.
void MuscleChainStep(MuscleChain& chain) {
  for (ADrawObject* d : chain.drawings) d->RefreshGeometry();
  asg::LockGuard guard(chain.container.GetUpdateLock());
  chain.container.SetFullUpdate(true);
  chain.container.SetUpdateMode2(true);
  chain.container.SetUpdateMode3(true);
  chain.container.UpdateRoot(true, true, true);
  chain.container.SetFullUpdate(false);
  chain.container.SetUpdateMode2(false);
  chain.container.SetUpdateMode3(false);
}

// The step with every drawing's points gathered again first, as the
// collection of the drawings does.
void MuscleChainRefresh(MuscleChain& chain) {
  for (ADrawObject* d : chain.drawings) d->Update();
  MuscleChainStep(chain);
}

// Times pass over a new pose per iteration, after the collection's update.
void TimeMuscleChainPoses(benchmark::State& state, void (*pass)(MuscleChain&)) {
  MuscleChain& chain = *LoadMuscleChain();
  if (!MuscleChainLoaded(chain, state)) return;
  int step = 0;
  PoseMuscleChain(chain, step);
  MuscleChainRefresh(chain);  // the collection's update, and warm-up
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PoseMuscleChain(chain, ++step);
    state.ResumeTiming();
    const long before = osmira::bench::gAllocations.load();
    pass(chain);
    allocations += osmira::bench::gAllocations.load() - before;
  }
  state.counters["drawings"] = static_cast<double>(chain.drawings.size());
  state.counters["allocs_per_pose"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["frame_share"] = benchmark::Counter(1e-3 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DrawChainMusclesRefresh(benchmark::State& state) { TimeMuscleChainPoses(state, &MuscleChainRefresh); }
BENCHMARK(BM_DrawChainMusclesRefresh)->Unit(benchmark::kMicrosecond);

void BM_DrawChainMusclesStep(benchmark::State& state) { TimeMuscleChainPoses(state, &MuscleChainStep); }
BENCHMARK(BM_DrawChainMusclesStep)->Unit(benchmark::kMicrosecond);

void BM_DrawChainMusclesShares(benchmark::State& state) {
  MuscleChain& chain = *LoadMuscleChain();
  if (!MuscleChainLoaded(chain, state)) return;
  int step = 0;
  PoseMuscleChain(chain, step);
  for (ADrawingClass& c : chain.classes) RefreshClass(c);  // warm-up
  std::array<double, 4> seconds{};
  for (auto _ : state) {
    PoseMuscleChain(chain, ++step);
    double total = 0.0;
    asg::LockGuard guard(chain.container.GetUpdateLock());
    chain.container.SetFullUpdate(true);
    for (size_t c = 0; c < chain.classes.size(); ++c) {
      const auto start = std::chrono::steady_clock::now();
      RefreshClass(chain.classes[c]);
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      seconds[c] += took;
      total += took;
    }
    chain.container.SetFullUpdate(false);
    state.SetIterationTime(total);
  }
  const auto share = [&](size_t c) { return seconds[c] / static_cast<double>(state.iterations()) / 1e-3; };
  state.counters["segments_share"] = share(0);
  state.counters["joints_share"] = share(1);
  state.counters["muscles_share"] = share(2);
  state.counters["other_share"] = share(3);
}
BENCHMARK(BM_DrawChainMusclesShares)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
