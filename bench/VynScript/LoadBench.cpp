// Loads a generated model of about 20 MB of text in 500 files with 200,000
// values through the standard script application, and reports the time of
// each load step and the peak memory of the process; and a model holding one
// array literal of 1,000,000 numbers (targets: 100 MB peak, 1 s a load); and
// a chain of 1,000,000 dependent values and a sum of 60,000 strings.
//
// The model is written into a temporary folder by the benchmark itself:
// main.vyn includes 500 part files; each part declares a folder of 400
// values, each computed from the one before it, padded with a comment to
// about 100 bytes a line.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "VynScript/LibraryStartup.h"
#include "VynScript/LoadHooks.h"
#include "VynStd/StdStartup.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchRepeats.h"

namespace {

constexpr int kFiles = 500;
constexpr int kValuesPerFile = 400;

namespace fs = std::filesystem;

// Writes the model; answers the main file and the bytes written.
std::string GenerateModel(const fs::path& folder, size_t& bytes) {
  fs::create_directories(folder);
  bytes = 0;
  std::string main = "// Generated load benchmark model.\nMain = {\n";
  for (int f = 0; f < kFiles; ++f) {
    const std::string name = "part" + std::to_string(f) + ".vyn";
    std::string text = "// Part " + std::to_string(f) + " of the generated model.\n";
    text += "VynFolder P" + std::to_string(f) + " = {\n";
    text += "  VynVar v0 = " + std::to_string(f) + " * 0.5 + 1; // the first value of the folder, a constant\n";
    for (int v = 1; v < kValuesPerFile; ++v) {
      std::string line = "  VynVar v" + std::to_string(v) + " = v" + std::to_string(v - 1) + " * 1.0001 + " +
                         std::to_string(v % 7) + ".25; // value " + std::to_string(v) + " of part " + std::to_string(f);
      line.resize(std::max<size_t>(line.size(), 99), '.');
      text += line + "\n";
    }
    text += "};\n";
    std::ofstream(folder / name, std::ios::binary) << text;
    bytes += text.size();
    main += "  #include \"" + name + "\"\n";
  }
  main += "  VynVar Last = P" + std::to_string(kFiles - 1) + ".v" + std::to_string(kValuesPerFile - 1) + ";\n};\n";
  std::ofstream(folder / "main.vyn", std::ios::binary) << main;
  bytes += main.size();
  return (folder / "main.vyn").string();
}

// The kernel's high-water mark of the process's resident memory, in KiB;
// -1 where the kernel does not report it.
long HighWaterKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Accumulates the time of each labelled step over all loads, and notes the
// growth of the process's peak memory during each step, so a report shows
// which step sets the peak and by how much.
class StepTimer : public ALoadProgress {
 public:
  void BeginStep(const char* label) override {
    label_ = label;
    peakBefore_ = HighWaterKiB();
    start_ = std::chrono::steady_clock::now();
  }
  void EndStep(int32_t) override {
    seconds[label_] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const long peak = HighWaterKiB();
    if (peak > peakBefore_) peakGrowthKiB[label_] += peak - peakBefore_;
  }
  std::map<std::string, double> seconds;
  std::map<std::string, long> peakGrowthKiB;

 private:
  std::string label_;
  long peakBefore_ = 0;
  std::chrono::steady_clock::time_point start_;
};

void PrepareProcess() {
  static const bool done = [] {
    InstallStdStartup();
    StartLibraries();
    return true;
  }();
  (void)done;
}

// The peak resident memory since the last ResetPeakMemory, from the kernel's
// high-water mark; the process's whole peak where that cannot be reset.
long PeakMemoryKiB() {
  if (const long peak = HighWaterKiB(); peak >= 0) return peak;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Each benchmark reports its own peak, whatever ran before it.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_LoadGeneratedModel(benchmark::State& state) {
  PrepareProcess();
  const fs::path folder = fs::temp_directory_path() / ("osmira_load_bench_" + std::to_string(getpid()));
  size_t bytes = 0;
  const std::string mainFile = GenerateModel(folder, bytes);
  VynStdApp app;
  StepTimer steps;
  ResetPeakMemory();
  for (auto _ : state) app.LoadModel(&steps, mainFile, "");
  state.counters["MB_text"] = static_cast<double>(bytes) / 1e6;
  state.counters["files"] = kFiles + 1;
  state.counters["values"] = static_cast<double>(kFiles) * kValuesPerFile + 1;
  state.counters["peak_MiB"] = static_cast<double>(PeakMemoryKiB()) / 1024.0;
  for (const auto& [label, seconds] : steps.seconds)
    state.counters["ms " + label] = 1000.0 * seconds / static_cast<double>(state.iterations());
  for (const auto& [label, kib] : steps.peakGrowthKiB) state.counters["peak+MiB " + label] = kib / 1024.0;
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  app.UnloadModel(nullptr);
  std::error_code error;
  fs::remove_all(folder, error);
}

BENCHMARK(BM_LoadGeneratedModel)->Unit(benchmark::kMillisecond)->Apply(osmira::bench::Iterations<3>);

// One value assigned an array literal of a million numbers, 7 MB of text.
void BM_LoadArrayLiteral(benchmark::State& state) {
  PrepareProcess();
  const fs::path folder = fs::temp_directory_path() / ("osmira_array_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  constexpr int kElements = 1000000;
  std::string text = "Main = {\n  VynFloat A = {";
  for (int i = 0; i < kElements; ++i) text += (i ? "," : "") + std::to_string(i % 1000) + ".5";
  text += "};\n};\n";
  const std::string mainFile = (folder / "main.vyn").string();
  std::ofstream(mainFile, std::ios::binary) << text;
  VynStdApp app;
  ResetPeakMemory();
  for (auto _ : state) app.LoadModel(nullptr, mainFile, "");
  state.counters["MB_text"] = static_cast<double>(text.size()) / 1e6;
  state.counters["peak_MiB"] = static_cast<double>(PeakMemoryKiB()) / 1024.0;
  state.SetItemsProcessed(static_cast<int64_t>(kElements) * state.iterations());
  app.UnloadModel(nullptr);
  std::error_code error;
  fs::remove_all(folder, error);
}

BENCHMARK(BM_LoadArrayLiteral)->Unit(benchmark::kMillisecond)->Apply(osmira::bench::Iterations<3>);

// A chain of a million values, each reading the one before, and a sum of
// 60,000 strings; each load is timed with the unload of the model before it.
void LoadOneModel(benchmark::State& state, const std::string& name, const std::string& text, int64_t items) {
  PrepareProcess();
  const fs::path folder = fs::temp_directory_path() / ("osmira_" + name + "_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string mainFile = (folder / "main.vyn").string();
  std::ofstream(mainFile, std::ios::binary) << text;
  VynStdApp app;
  ResetPeakMemory();
  for (auto _ : state) {
    app.LoadModel(nullptr, mainFile, "");
    app.UnloadModel(nullptr);
  }
  state.counters["MB_text"] = static_cast<double>(text.size()) / 1e6;
  state.counters["peak_MiB"] = static_cast<double>(PeakMemoryKiB()) / 1024.0;
  state.SetItemsProcessed(items * state.iterations());
  std::error_code error;
  fs::remove_all(folder, error);
}

void BM_LoadValueChain(benchmark::State& state) {
  constexpr int kValues = 1000000;
  std::string text = "Main = {\n  VynVar v0 = 0;\n";
  for (int i = 1; i < kValues; ++i) text += "  VynVar v" + std::to_string(i) + " = v" + std::to_string(i - 1) + "+1;\n";
  text += "  VynVar S = v" + std::to_string(kValues - 1) + ";\n};\n";
  LoadOneModel(state, "chain", text, kValues);
}

BENCHMARK(BM_LoadValueChain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadStringSum(benchmark::State& state) {
  constexpr int kTerms = 60000;
  std::string text = "Main = {\n  VynString S = \"a\"";
  for (int i = 1; i < kTerms; ++i) text += "+\"a\"";
  text += ";\n};\n";
  LoadOneModel(state, "strings", text, kTerms);
}

BENCHMARK(BM_LoadStringSum)->Unit(benchmark::kMillisecond)->Apply(osmira::bench::Iterations<3>);

}  // namespace
