// Measured surfaces and their contact:
// - BM_FirstLoad/<facets>: a surface-file value resolving a binary STL
//   sphere without cache: import with corner merging, neighbours and
//   normals, cache write and cache read. Target: at most 3 times
//   BM_VtkReadAndLinks of the same file; 200,000 facets at most 2.3 times
//   100,000.
// - BM_CacheLoad/<facets>: the next load, which reads the cache only.
//   Target: at most a third of BM_FirstLoad.
// - BM_CacheWrite/<facets>: the cache write of the first load alone, a new
//   file each time (no target; it shows the write's share of the first
//   load without the noise of the rest).
// - BM_VtkReadAndLinks/<facets>: vtkSTLReader with point merging, then
//   BuildLinks (only when VTK is found).
// - BM_ContactStep vs BM_ContactEvaluators: one step of a two-sided contact
//   of two balls of 5,120 facets, through the contact force and through
//   its two evaluators alone, each with a slightly moved slave frame.
//   Target: the difference at most 1 us, and no allocation of the contact's
//   own (allocs_per_call equal in both).
// Run with --benchmark_repetitions and read the medians.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynForceSurfaceContact.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurfSTL.h"
#include "VynScript/MemberCreation.h"
#include "VynStd/VynStdApp.h"
#include "bench/math/CountingMalloc.h"
#include "mech/SurfSurfKinVertexDist.h"
#include "mech/VynSurfFile.h"

#ifdef OSMIRA_BENCH_VTK
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>
#endif

namespace {

namespace fs = std::filesystem;

/// The files of one run, gone when the run ends.
struct AScratchFolder {
  fs::path path = fs::temp_directory_path() / ("osmira_surfstl_bench_" + std::to_string(getpid()));
  AScratchFolder() { fs::create_directories(path); }
  ~AScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

std::string Folder() {
  static const AScratchFolder folder;
  return folder.path.string();
}

/// A UV sphere of radius r with about the given number of facets, as a
/// binary STL file of that name.
std::string SphereSTL(const std::string& name, int facets, double r) {
  const std::string path = Folder() + "/" + name + ".stl";
  if (fs::exists(path)) return path;
  const int rings = int(std::sqrt(facets / 2.0)), segments = facets / (2 * rings);
  auto at = [&](int i, int j, float* p) {
    const double theta = M_PI * i / rings, phi = 2 * M_PI * (j % segments) / segments;
    p[0] = float(r * std::sin(theta) * std::cos(phi));
    p[1] = float(r * std::sin(theta) * std::sin(phi));
    p[2] = float(r * std::cos(theta));
  };
  std::vector<char> bytes(84);
  uint32_t count = 0;
  auto facet = [&](int i0, int j0, int i1, int j1, int i2, int j2) {
    char record[50] = {};
    at(i0, j0, reinterpret_cast<float*>(record + 12));
    at(i1, j1, reinterpret_cast<float*>(record + 24));
    at(i2, j2, reinterpret_cast<float*>(record + 36));
    bytes.insert(bytes.end(), record, record + 50);
    ++count;
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      if (i + 1 < rings) facet(i, j, i + 1, j, i + 1, j + 1);
      if (i > 0) facet(i, j, i + 1, j + 1, i, j + 1);
    }
  std::memcpy(bytes.data() + 80, &count, 4);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

/// One load through a surface-file value of its own; false on failure.
bool LoadThroughValue(const std::string& stl) {
  auto* value = NewMember<VynSurfFileVar>({nullptr, "Bench", AMemberAttributes::Denied, AMemberAttributes::Const});
  value->SetFileName(stl);
  value->ValidateTree();
  const bool loaded = value->GetReader(0) != nullptr && value->GetReader(0)->GetNumTriangles() > 0;
  delete value;
  return loaded;
}

void BM_FirstLoad(benchmark::State& state) {
  StartModelLibProgram();
  const std::string name = "sphere" + std::to_string(state.range(0));
  const std::string stl = SphereSTL(name, int(state.range(0)), 1.0);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(Folder() + "/" + name + ".vynsurf3");
    state.ResumeTiming();
    if (!LoadThroughValue(stl)) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_FirstLoad)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_CacheLoad(benchmark::State& state) {
  StartModelLibProgram();
  const std::string stl = SphereSTL("sphere" + std::to_string(state.range(0)), int(state.range(0)), 1.0);
  if (!LoadThroughValue(stl)) state.SkipWithError("load failed");
  for (auto _ : state)
    if (!LoadThroughValue(stl)) state.SkipWithError("load failed");
}
BENCHMARK(BM_CacheLoad)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CacheWrite(benchmark::State& state) {
  const std::string name = "sphere" + std::to_string(state.range(0));
  const std::string stl = SphereSTL(name, int(state.range(0)), 1.0);
  const std::string cache = Folder() + "/" + name + ".written.vynsurf3";
  AMech::CVynSurfFile_Implementation mesh(u"unused.vynsurf3");
  if (!mesh.ReadSTL(std::u16string(stl.begin(), stl.end()))) return state.SkipWithError("import failed");
  const std::u16string target(cache.begin(), cache.end());
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(cache);
    state.ResumeTiming();
    if (!mesh.WriteCacheFile(&target)) state.SkipWithError("write failed");
  }
  fs::remove(cache);
}
BENCHMARK(BM_CacheWrite)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef OSMIRA_BENCH_VTK
void BM_VtkReadAndLinks(benchmark::State& state) {
  const std::string stl = SphereSTL("sphere" + std::to_string(state.range(0)), int(state.range(0)), 1.0);
  for (auto _ : state) {
    auto reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName(stl.c_str());
    reader->MergingOn();
    reader->Update();
    reader->GetOutput()->BuildLinks();
    benchmark::DoNotOptimize(reader->GetOutput()->GetNumberOfPoints());
  }
}
BENCHMARK(BM_VtkReadAndLinks)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

/// Two balls of radius 0.1, centres 0.19 apart, in one two-sided contact.
VynForceSurfaceContact* LoadedContact() {
  static VynForceSurfaceContact* contact = [] {
    SphereSTL("ball", 5120, 0.1);
    const std::string model = Folder() + "/contact.vyn";
    std::ofstream(model) << "Main = {\n"
                            "  VynFixedRefFrame A = { VynSurfSTL S = { FileName = \"ball.stl\"; }; };\n"
                            "  VynFixedRefFrame B = { Origin = {0.19, 0.0, 0.0};\n"
                            "    VynSurfSTL S = { FileName = \"ball.stl\"; }; };\n"
                            "  VynForceSurfaceContact C = { VynSurface &M = Main.A.S; VynSurface &S = Main.B.S;\n"
                            "    PressureModule = 1000.0; };\n"
                            "};\n";
    auto* app = new VynStdApp;
    app->LoadModel(nullptr, model, "");
    VynObject* found = app->UpdMainFolder().FindObject("C");
    return found && found->IsKindOf(VynForceSurfaceContact::RuntimeClass())
               ? static_cast<VynForceSurfaceContact*>(found)
               : nullptr;
  }();
  return contact;
}

// Moves the slave frame's stored origin by a tiny step, so that every step
// evaluates again.
void Nudge(double* origin, int64_t step) { origin[1] = (step & 1) ? 1e-9 : 0.0; }

void BM_ContactStep(benchmark::State& state) {
  StartModelLibProgram();
  VynForceSurfaceContact* contact = LoadedContact();
  if (!contact) return state.SkipWithError("model did not load");
  auto* origin = const_cast<double*>(contact->GetSlaveSurface()->GetRefFrame()->GetPosition());
  contact->ComputeContact();
  int64_t step = 0;
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    Nudge(origin, ++step);
    contact->ComputeContact();
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_call"] =
      double(osmira::bench::gAllocations.load() - before) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_ContactStep)->Unit(benchmark::kMicrosecond);

void BM_ContactEvaluators(benchmark::State& state) {
  StartModelLibProgram();
  VynForceSurfaceContact* contact = LoadedContact();
  if (!contact) return state.SkipWithError("model did not load");
  const AMech::Surface& a = *contact->GetMasterSurface()->GetGeometry();
  const AMech::Surface& b = *contact->GetSlaveSurface()->GetGeometry();
  AMech::ASurfSurfKinVertexDist master(a, b, nullptr, 0.0, 100000.0), slave(b, a, nullptr, 0.0, 100000.0);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double ra[3] = {0, 0, 0}, rb[3] = {0.19, 0, 0};
  int64_t step = 0;
  AMech::ContactLoad load;
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    Nudge(rb, ++step);
    master.SetMasterPose(ra, identity, false);
    master.SetSlavePose(rb, identity, false);
    master.ComputeContactForce(1000.0, 0, load, false);
    slave.SetMasterPose(rb, identity, false);
    slave.SetSlavePose(ra, identity, false);
    slave.ComputeContactForce(1000.0, 0, load, true);
    benchmark::DoNotOptimize(load);
  }
  state.counters["allocs_per_call"] =
      double(osmira::bench::gAllocations.load() - before) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_ContactEvaluators)->Unit(benchmark::kMicrosecond);

}  // namespace
