// Scanning a generated 20 MB model text: the pattern-table automaton alone,
// the same patterns compiled by flex, and the whole model scanner (tokens,
// interned texts, comment skipping).

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "bench/BenchRepeats.h"

#ifdef OSMIRA_BENCH_WITH_FLEX
struct yy_buffer_state;
extern "C++" {
int vynbenchlex();
yy_buffer_state* vynbench_scan_buffer(char* base, size_t size);
void vynbench_delete_buffer(yy_buffer_state* buffer);
}
#endif

namespace {

constexpr size_t kTextBytes = 20u << 20;

// A model-like text: folders, declarations, numbers, strings, references,
// and every kind of comment, with varying names and values. Texts made from
// other first numbers share no numbered name with it.
std::string MakeModelText(int64_t first) {
  std::string t;
  t.reserve(kTextBytes + 1024);
  for (int64_t n = first; t.size() < kTextBytes; ++n) {
    const std::string id = std::to_string(n);
    t += "/// Segment number " + id + " of the generated model.\n";
    t += "VynFolder Seg_" + id + " = {\n";
    t += "  VynVar Mass = 1.25e1 * " + id + ";   // mass in kg\n";
    t += "  VynVec3 r0 = {0.1, -2.5, " + id + ".75};\n";
    t += "  VynString Name = \"Segment " + id + "\";\n";
    t += "  /* block comment\n     spanning two lines */\n";
    t += "  VynFolder &Ref = .Seg_" + std::to_string(n / 2) + "; ///< the parent\n";
    t += "  x&#945;y_" + id + " = Mass + r0[0] <= 10 == 1 != 0 >= 2;\n";
    t += "};\n";
  }
  return t;
}

const std::string& ModelText() {
  static const std::string text = MakeModelText(0);
  return text;
}

void BM_PatternLexerMatch(benchmark::State& state) {
  const std::string& text = ModelText();
  const APatternLexer& lexer = GetModelLexer();
  int64_t tokens = 0;
  for (auto _ : state) {
    tokens = 0;
    const char* cursor = text.c_str();
    const char* end = cursor + text.size();
    while (cursor < end) {
      const char* start;
      int length;
      if (lexer.Match(cursor, start, length) < 0) {
        state.SkipWithError("text not accepted");
        return;
      }
      ++tokens;
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.counters["tokens"] = static_cast<double>(tokens);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PatternLexerMatch)->Unit(benchmark::kMillisecond);

#ifdef OSMIRA_BENCH_WITH_FLEX
void BM_FlexMatch(benchmark::State& state) {
  const std::string& text = ModelText();
  // flex scans in place in a buffer ended by two zero bytes, which it writes into.
  std::vector<char> buffer(text.size() + 2, '\0');
  int64_t tokens = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), text.data(), text.size());
    buffer[text.size()] = buffer[text.size() + 1] = '\0';
    yy_buffer_state* scan = vynbench_scan_buffer(buffer.data(), buffer.size());
    state.ResumeTiming();
    tokens = 0;
    for (int code; (code = vynbenchlex()) != 0;) {
      if (code < 0) {
        state.SkipWithError("text not accepted");
        break;
      }
      ++tokens;
    }
    benchmark::DoNotOptimize(tokens);
    state.PauseTiming();
    vynbench_delete_buffer(scan);
    state.ResumeTiming();
  }
  state.counters["tokens"] = static_cast<double>(tokens);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FlexMatch)->Unit(benchmark::kMillisecond);
#endif

// Scans text with a new parser per iteration; `next` (when given) makes the
// text of the next iteration while the clock is paused.
void ScanWholeText(benchmark::State& state, const std::function<std::string(int64_t)>& next = {}) {
  auto shared = std::make_shared<const std::string>(ModelText());
  int64_t tokens = 0, round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (next) shared = std::make_shared<const std::string>(next(++round));
    auto parser = std::make_unique<AVynScriptParser>();
    parser->UpdScannerInput().Set(shared, &ACollectedStr::Get("bench.vyn"), 1);
    state.ResumeTiming();
    tokens = 0;
    while (parser->ScanToken() != kTokEndOfInput) ++tokens;
    benchmark::DoNotOptimize(tokens);
    state.PauseTiming();
    parser.reset();
    state.ResumeTiming();
  }
  state.counters["tokens"] = static_cast<double>(tokens);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * shared->size()));
}

// The first scan of a fresh process also pays for memory the process touches
// for the first time (the token blocks, about 220 MB here) and for interning
// every name of the text. It runs once, before the other scans.
void BM_ScanTokenFirstInProcess(benchmark::State& state) { ScanWholeText(state); }
BENCHMARK(BM_ScanTokenFirstInProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

// Scanning as later loads of a session do it (a model reloaded): the token
// blocks are kept across loads and the names are known.
void BM_ScanToken(benchmark::State& state) { ScanWholeText(state); }
BENCHMARK(BM_ScanToken)->Unit(benchmark::kMillisecond)->Apply(osmira::bench::MinTime<3.0>);

// Another model in the same session: every numbered name is new to the
// interned-name pool.
void BM_ScanTokenNewNames(benchmark::State& state) {
  ScanWholeText(state, [](int64_t round) { return MakeModelText(round * 10'000'000); });
}
BENCHMARK(BM_ScanTokenNewNames)->Unit(benchmark::kMillisecond)->Apply(osmira::bench::Iterations<4>);

}  // namespace
