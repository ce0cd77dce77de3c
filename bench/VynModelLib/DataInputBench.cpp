// Load time of the data inputs, on one core, with files this program makes
// in a scratch folder of its working directory (removed at exit):
// - BM_MirrorXmlDocument: a model whose VynInputXML mirrors a 10 MB document
//   of 100,000 elements holding 1,000,000 numbers (half integers, half
//   floats); the target is at most 1 s per load;
// - BM_ImportDatabaseRows: a model whose VynInputDB imports 100,000 rows of
//   4 columns (integer, double, text, small integer) from an SQLite file
//   through the SQLite ODBC driver; the target is at most 1 s per load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VynModelLib/ModelLibStartup.h"
#include "VynStd/VynStdApp.h"
#include "tests/math/dataio/DatabaseTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string& Scratch() {
  static const std::string folder = [] {
    const std::string path = fs::current_path().string() + "/data_input_bench_files";
    fs::create_directories(path);
    std::atexit([] { fs::remove_all(fs::current_path().string() + "/data_input_bench_files"); });
    return path;
  }();
  return folder;
}

void WriteXmlDocument(const std::string& path) {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\"?>\n<data>\n";
  char number[32];
  for (int element = 0; element < 100000; ++element) {
    out << "  <v>";
    for (int k = 0; k < 10; ++k) {
      const int value = (element * 7919 + k * 104729) % 2000003 - 1000001;
      if (element % 2 == 0)
        std::snprintf(number, sizeof number, "%d", value * 10);
      else
        std::snprintf(number, sizeof number, "%.4f", value / 997.0);
      out << (k ? " " : "") << number;
    }
    out << "</v>\n";
  }
  out << "</data>\n";
}

// The model file that loads the input; empty when the data could not be made.
std::string PrepareXml() {
  static const std::string model = [] {
    WriteXmlDocument(Scratch() + "/bench.xml");
    const std::string path = Scratch() + "/xml_bench.vyn";
    std::ofstream(path) << "Main = { VynInputXML Xml = { FileName = \"bench.xml\"; }; };\n";
    return path;
  }();
  return model;
}

std::string PrepareDatabase(std::string& why) {
  static std::string reason;
  static const std::string model = []() -> std::string {
    reason = dbtest::PrepareDriverRegistry(Scratch() + "/registry");
    if (!reason.empty()) return {};
    const std::string file = Scratch() + "/bench.sqlite";
    reason =
        dbtest::MakeDatabase(file, {"CREATE TABLE t (i INTEGER, d DOUBLE, s VARCHAR(16), k SMALLINT)",
                                    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
                                    "INSERT INTO t SELECT x, x * 0.25, 'row ' || x, x % 7 FROM c"});
    if (!reason.empty()) return {};
    const std::string path = Scratch() + "/db_bench.vyn";
    std::ofstream(path) << "Main = { VynInputDB Db = { DatabaseType = MySQL; DatabaseName = \"" << file
                        << "\"; SQLCommand = {\"SELECT i, d, s, k FROM t\"}; }; };\n";
    return path;
  }();
  why = reason;
  return model;
}

void LoadRepeatedly(benchmark::State& state, const std::string& model, const char* probe) {
  StartModelLibProgram();
  auto app = std::make_unique<VynStdApp>();
  for (auto _ : state) {
    app->LoadModel(nullptr, model, "");
    state.PauseTiming();
    const bool loaded = app->UpdMainFolder().FindObject(probe) != nullptr;
    // Unloading is not part of the load.
    app->UnloadModel(nullptr);
    state.ResumeTiming();
    if (!loaded) {
      state.SkipWithError("the model did not load");
      return;
    }
  }
}

void BM_MirrorXmlDocument(benchmark::State& state) {
  const std::string model = PrepareXml();
  state.counters["MB"] = static_cast<double>(fs::file_size(Scratch() + "/bench.xml")) / 1e6;
  LoadRepeatedly(state, model, "Xml.Contents.data.v_99999._Data");
}
BENCHMARK(BM_MirrorXmlDocument)->Unit(benchmark::kMillisecond);

void BM_ImportDatabaseRows(benchmark::State& state) {
  std::string why;
  const std::string model = PrepareDatabase(why);
  if (model.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  LoadRepeatedly(state, model, "Db.Data.Data0.s");
}
BENCHMARK(BM_ImportDatabaseRows)->Unit(benchmark::kMillisecond);

}  // namespace
