// Parsing and constructing a generated model of 100,000 declarations: the
// grammar with its name binding and expression nodes, then the object tree.
// Half of the declarations stand in one folder, so binding through a folder
// of many members is measured too. Scanning and preprocessing are excluded.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "VynScript/LibraryStartup.h"
#include "VynScript/Parser/DottedName.h"
#include "VynScript/VynMainFolder.h"
#include "VynStd/StdStartup.h"

namespace {

constexpr int kFolders = 500;
constexpr int kValuesPerFolder = 100;
constexpr int kWideFolder = 50000;
constexpr int kDeclarations = kFolders * (kValuesPerFolder + 1) + kWideFolder + 1;

class GeneratedModel {
 public:
  GeneratedModel() {
    file_ = std::filesystem::temp_directory_path() / ("osmira_grammar_bench_" + std::to_string(::getpid()) + ".vyn");
    std::string text = "Main = {\n";
    for (int f = 0; f < kFolders; ++f) {
      const std::string id = std::to_string(f);
      text += "  VynFolder F" + id + " = {\n    VynVar v0 = " + id + ";\n";
      for (int v = 1; v < kValuesPerFolder; ++v)
        text += "    VynVar v" + std::to_string(v) + " = v" + std::to_string(v - 1) + " * 2.5 + {1, 2}[0];\n";
      text += "  };\n";
    }
    text += "  VynFolder Wide = {\n";
    for (int v = 0; v < kWideFolder; ++v)
      text += "    VynVar w" + std::to_string(v) + " = " + std::to_string(v) + ";\n";
    text += "  };\n};\n";
    std::ofstream(file_) << text;
  }
  ~GeneratedModel() { std::filesystem::remove(file_); }
  std::string File() const { return file_.string(); }

 private:
  std::filesystem::path file_;
};

void BM_ParseAndConstruct(benchmark::State& state) {
  static const bool registered = [] {
    InstallStdStartup();
    StartLibraries();
    return true;
  }();
  (void)registered;
  static const GeneratedModel model;
  VynMainFolder main;
  for (auto _ : state) {
    state.PauseTiming();
    main.DoLoad(nullptr, model.File(), "", ALoadStep::Scan);
    state.ResumeTiming();
    main.ContinueLoad(nullptr, ALoadStep::ConstructTree);
    state.PauseTiming();
    main.CloseModel(nullptr, 0);
    state.ResumeTiming();
  }
  // The load made this root the one dotted names resolve from.
  ObjectNamePath::SetMainRoot(nullptr);
  state.counters["declarations/s"] =
      benchmark::Counter(static_cast<double>(kDeclarations), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseAndConstruct)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
