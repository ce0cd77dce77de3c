// An output folder of 10,000 float values of 1,000 steps each (80 MB of
// doubles) saved and loaded in both object-tree layouts, beside h5py doing
// the same through bench/VynStd/objtree_peers.py: one 1,000 x 10,000 array
// written and read in one call (the Flat yardstick, target at most 1.5
// times), and 10,000 datasets with three string attributes (the Tree
// yardstick, target at most 1 times). The peers' times are their own
// measurement, without the interpreter's start-up.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "VynScript/MemberAttributes.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnArrBase.h"
#include "VynStd/ObjectTreeFlat.h"
#include "VynStd/ObjectTreeTree.h"
#include "bench/BenchPaths.h"
#include "bench/BenchRepeats.h"

namespace {

constexpr int32_t kSteps = 1000;
constexpr int32_t kOutputs = 10000;

/// Main.Output with the values, and a scratch folder removed at the end.
struct Fixture {
  Fixture() {
    main.SetRuntimeClass(VynFolder::RuntimeClass());
    output = new VynFolder(
        &main, ACollectedStr("Output"),
        AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal));
    output->SetRuntimeClass(VynFolder::RuntimeClass());
    const int32_t shape[] = {kSteps, -2};
    for (int32_t i = 0; i < kOutputs; ++i) {
      std::string name = "v";
      name += std::to_string(i);
      VynFloatVar* value = CreateFloatVarMember(
          output, ACollectedStr::Get(name),
          AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal));
      value->GetData()->SetDimensions(shape);
      auto* elements = static_cast<double*>(value->GetData()->GetElements());
      // Each element gets a value of its own, as in one array with steps as rows and values as
      // columns: step 2 of v5 holds 20005. The product is taken in int; the largest value, 999 *
      // 10000 + 9999 = 9999999, fits, but larger sizes need a check against the int range.
      for (int32_t k = 0; k < kSteps; ++k) elements[k] = k * kOutputs + i;
    }
    // The process id keeps the scratch folders of benchmarks running at the same time apart.
    folder = std::filesystem::temp_directory_path() / ("osmira_objtree_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
  }
  // The one Fixture is a static, so this runs at the normal end of the process and the files last
  // until then.
  ~Fixture() { std::filesystem::remove_all(folder); }

  VynFolder main{nullptr, ACollectedStr("Main"),
                 AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal)};
  VynFolder* output;
  std::filesystem::path folder;
};

Fixture& Shared() {
  // Built by the first benchmark that asks and shared by the later ones. Callers fetch it before
  // their timed loop, so filling 10,000,000 doubles is not measured.
  static Fixture fixture;
  return fixture;
}

template <class Layout>
void Save(benchmark::State& state, const char* name) {
  Fixture& f = Shared();
  const std::string file = (f.folder / name).string();
  for (auto _ : state) {
    // A new saver for each iteration, so its construction and destruction are part of the time.
    // Each iteration writes to the same path again.
    Layout saver(f.output);
    if (!saver.Save(file)) state.SkipWithError(saver.GetErrorText().c_str());
  }
  // Counts the doubles alone, 1000 * 10000 * 8 = 80000000 bytes per iteration, without names or
  // attributes.
  state.SetBytesProcessed(state.iterations() * int64_t{kSteps} * kOutputs * 8);
}

template <class Layout>
void Load(benchmark::State& state, const char* name) {
  Fixture& f = Shared();
  const std::string file = (f.folder / name).string();
  // Writes the file first, untimed, so that a load can run alone under a benchmark filter. The
  // loads then go into the same folder that was saved.
  if (!Layout(f.output).Save(file)) state.SkipWithError("save failed");
  for (auto _ : state) {
    Layout loader(f.output);
    if (!loader.Load(file)) state.SkipWithError(loader.GetErrorText().c_str());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSteps} * kOutputs * 8);
}

void BM_FlatSave(benchmark::State& state) { Save<CHDF_VynObject_VynDataFlat>(state, "flat.vyndata.h5"); }
void BM_FlatLoad(benchmark::State& state) { Load<CHDF_VynObject_VynDataFlat>(state, "flat.vyndata.h5"); }
void BM_TreeSave(benchmark::State& state) { Save<CHDF_VynObject_VynDataTree>(state, "tree.vyndata.h5"); }
void BM_TreeLoad(benchmark::State& state) { Load<CHDF_VynObject_VynDataTree>(state, "tree.vyndata.h5"); }
// Wall-clock time, since CPU time would leave out waits for the disk.
BENCHMARK(BM_FlatSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlatLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The peer script's own time for one operation; the write runs before a read.
void Peer(benchmark::State& state, const char* mode, const char* prepare) {
  Fixture& f = Shared();
  const std::string script = osmira::bench::SourcePath("bench/VynStd") + "/objtree_peers.py ";
  auto run = [&](const char* what) {
    // Error output joins the pipe, where a Python traceback does not scan as a number and so ends
    // as -1.
    const std::string command = "/usr/bin/python3 " + script + what + " " + f.folder.string() + " 2>&1";
    // pclose waits for the script to end, so the preparing write has finished before the read
    // starts. A null pipe is not passed to pclose.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    double seconds = -1;
    if (!pipe || std::fscanf(pipe.get(), "%lf", &seconds) != 1) seconds = -1;
    return seconds;
  };
  // The time of the preparing run is tested for failure and then dropped. With a null prepare
  // nothing runs here.
  if (prepare && run(prepare) < 0) state.SkipWithError("h5py is not available");
  for (auto _ : state) {
    const double seconds = run(mode);
    if (seconds < 0) {
      state.SkipWithError("h5py is not available");
      // SkipWithError does not leave a range loop by itself; the break also keeps -1 from being
      // recorded as a time.
      break;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_H5pyFlatWrite(benchmark::State& state) { Peer(state, "flat-write", nullptr); }
void BM_H5pyFlatRead(benchmark::State& state) { Peer(state, "flat-read", "flat-write"); }
void BM_H5pyTreeWrite(benchmark::State& state) { Peer(state, "tree-write", nullptr); }
void BM_H5pyTreeRead(benchmark::State& state) { Peer(state, "tree-read", "tree-write"); }
// UseManualTime reports what SetIterationTime received; a clock around popen would include the
// interpreter's start.
BENCHMARK(BM_H5pyFlatWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(osmira::bench::Iterations<3>);
BENCHMARK(BM_H5pyFlatRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(osmira::bench::Iterations<3>);
BENCHMARK(BM_H5pyTreeWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(osmira::bench::Iterations<3>);
BENCHMARK(BM_H5pyTreeRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(osmira::bench::Iterations<3>);

}  // namespace
