// Preprocessing a generated model of 2,000 files with 200,000 macro uses:
// scanning, inclusion, macro expansion and emission of the output list.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VynScript/Parser/NumberRun.h"
#include "VynScript/Parser/VynScriptParser.h"

namespace {

constexpr int kFiles = 2000;
constexpr int kUsesPerFile = 100;

// A model folder with the files written once per process; removed at exit.
class GeneratedModel {
 public:
  GeneratedModel() {
    folder_ = std::filesystem::temp_directory_path() / ("osmira_preprocessor_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::string main =
        "#define SCALE 2.5\n"
        "#define OFFSET(x) (x + 0.125)\n"
        "#define VEC(a, b, c) {a, OFFSET(b), c}\n"
        "#path PARTS \"" +
        folder_.string() + "\"\n";
    for (int f = 0; f < kFiles; ++f) {
      const std::string id = std::to_string(f);
      std::string part = "/// Part " + id + " of the generated model.\nAnyFolder Part_" + id + " = {\n";
      // Each line uses two macros, one of them with arguments.
      for (int u = 0; u < kUsesPerFile / 2; ++u) {
        const std::string n = std::to_string(u);
        part += "  VynVec3 r" + n + " = VEC(1.0, " + n + ", -2.5) * SCALE; // position\n";
      }
      part += "};\n";
      Write("part" + id + ".vyn", part);
      main += "#include \"<PARTS>/part" + id + ".vyn\"\n";
    }
    Write("main.vyn", main);
  }
  ~GeneratedModel() { std::filesystem::remove_all(folder_); }

  std::string MainFile() const { return (folder_ / "main.vyn").string(); }
  int64_t Bytes() const { return bytes_; }

 private:
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name) << text;
    bytes_ += static_cast<int64_t>(text.size());
  }

  std::filesystem::path folder_;
  int64_t bytes_ = 0;
};

const GeneratedModel& Model() {
  static const GeneratedModel model;
  return model;
}

std::unique_ptr<AVynScriptParser> Preprocess(benchmark::State& state) {
  auto parser = std::make_unique<AVynScriptParser>();
  parser->OpenMainFile(Model().MainFile());
  if (parser->DoScann({}) != 0) state.SkipWithError("preprocessing failed");
  return parser;
}

int64_t CountOutput(const AVynScriptParser& parser) {
  int64_t tokens = 0;
  // Commas and numbers held without tokens of their own count as the tokens they stand for.
  ForEachOutputToken(parser.GetOutputHead(), [&](const AToken&) { ++tokens; });
  return tokens;
}

void Report(benchmark::State& state, int64_t tokens) {
  state.SetBytesProcessed(state.iterations() * Model().Bytes());
  state.counters["output_tokens"] = static_cast<double>(tokens);
  state.counters["macro_uses"] = kFiles * kUsesPerFile;
}

// The load as a fresh process makes it: every token block is new memory.
void BM_PreprocessFirstLoad(benchmark::State& state) {
  Model();
  int64_t tokens = 0;
  for (auto _ : state) {
    const auto parser = Preprocess(state);
    state.PauseTiming();
    tokens = CountOutput(*parser);
    state.ResumeTiming();
  }
  Report(state, tokens);
}
BENCHMARK(BM_PreprocessFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// Later loads of the same process, which may find memory the earlier ones
// gave back.
void BM_PreprocessWarm(benchmark::State& state) {
  const int64_t tokens = CountOutput(*Preprocess(state));
  for (auto _ : state) Preprocess(state);
  Report(state, tokens);
}
BENCHMARK(BM_PreprocessWarm)->Unit(benchmark::kMillisecond);

}  // namespace
