// One time step of the force export on a generated chain of 20 segments
// after an inverse-dynamics solve: segment k hangs from the tip of segment
// k - 1 (the first from the ground) by a point constraint, its rotation is
// driven or held, and every fourth joint carries an applied force. The
// export lists all segments of the study, so every reaction and applied
// force appears once on each of the two segments it acts on.
//
// BM_ForceExportRowPlain, BM_ForceExportRowXml: WriteRow of one time step
// into an open file. BM_FprintfRowNumbers: fprintf of the same floats, in
// the same number format, into the same kind of file; the numbers are read
// back from a plain row written once. Target: a row at most 1.5 times this.
// BM_ForceAtPointCollection: what a row computes before it writes, the
// force and moment tables of every force on every segment, as the export
// gathers them; it shows how much of a row is not writing at all.
// Each reports allocs_per_row from the counting malloc interposed in this
// program, and floats_per_row.
//
// The files are /dev/null: what is measured is the formatting, and a
// benchmark run would otherwise leave gigabytes behind.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynMechOutputFile.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynReacForce.h"
#include "VynStd/OutputFileNumbers.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/VynModelLib/ChainModel.h"
#include "bench/math/CountingMalloc.h"

namespace {

constexpr int kSegments = 20;

std::string ChainModel() {
  std::ostringstream m;
  m << osmira::bench::ChainModelFolder(kSegments);
  m << " VynMechStudyBase Study = { VynFolder &Model = Main.Model; Gravity = {0.0, -9.81, 0.0};\n"
    << "  VynMechOutputFileForceExport Plain = { FileName = \"unused.txt\"; AllSegmentsInStudyOnOff = On; };\n"
    << "  VynMechOutputFileForceExport Xml = { FileName = \"unused.xml\"; AllSegmentsInStudyOnOff = On;"
    << " XMLformatOnOff = On; };\n };\n};\n";
  return m.str();
}

struct Chain {
  VynMechStudyBase* study = nullptr;
  VynMechOutputFileForceExport* plain = nullptr;
  VynMechOutputFileForceExport* xml = nullptr;
};

// The chain solved once at a moving posture, so that every reaction holds a
// force; both exports prepared as a run would prepare them.
const Chain& LoadedChain() {
  static const Chain chain = [] {
    StartModelLibProgram();
    auto* app = new VynStdApp;
    const std::string path = osmira::bench::ProgramFolder() + "/force_export_bench_chain.vyn";
    std::ofstream(path) << ChainModel();
    app->LoadModel(nullptr, path, "");
    std::remove(path.c_str());
    Chain loaded;
    VynObject* object = app->UpdMainFolder().FindObject("Study");
    if (object == nullptr || !object->IsKindOf(VynMechStudyBase::RuntimeClass())) return loaded;
    auto* study = static_cast<VynMechStudyBase*>(object);
    study->ClaimObjects();
    study->ResetToLoadTimePositions();
    study->KinSolOffPositionAnalysis(0.1, 1e-10, 50, 1.0, false, false, false);
    study->DoKineticAnalysis(false);
    auto* plain = dynamic_cast<VynMechOutputFileForceExport*>(app->UpdMainFolder().FindObject("Study.Plain"));
    auto* xml = dynamic_cast<VynMechOutputFileForceExport*>(app->UpdMainFolder().FindObject("Study.Xml"));
    if (plain == nullptr || xml == nullptr) return loaded;
    plain->Prepare(study, nullptr);
    xml->Prepare(study, nullptr);
    loaded.study = study;
    loaded.plain = plain;
    loaded.xml = xml;
    return loaded;
  }();
  return chain;
}

std::string NumberFormat(const VynMechOutputFileForceExport* exporter) {
  return GetNumberFormatText(exporter->GetNumberFormat());
}

std::FILE* OpenNull() { return std::fopen("/dev/null", "w"); }

// One plain row as text, the header written first as a run does.
std::string PlainRowText(VynMechOutputFileForceExport* exporter) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* memory = open_memstream(&buffer, &size);
  std::string row;
  {
    Aostream os(memory, NumberFormat(exporter));
    exporter->WriteHeader(os);
    std::fflush(memory);
    const size_t headerEnd = size;
    exporter->WriteRow(os);
    std::fflush(memory);
    row.assign(buffer + headerEnd, size - headerEnd);
  }
  std::free(buffer);
  return row;
}

// The floats of a plain row: each value after '=', ';' or ',' written in
// scientific notation (integers such as SegmentID and indexes are not).
std::vector<double> RowFloats(const std::string& row) {
  std::vector<double> numbers;
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i] != '=' && row[i] != ';' && row[i] != ',') continue;
    const char* start = row.c_str() + i + 1;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start) continue;
    const std::string token(start, static_cast<size_t>(end - start));
    if (token.find_first_of("eE") != std::string::npos) numbers.push_back(value);
  }
  return numbers;
}

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs_per_row"] =
      static_cast<double>(osmira::bench::gAllocations.load() - before) / static_cast<double>(state.iterations());
}

void RunRow(benchmark::State& state, VynMechOutputFileForceExport* exporter) {
  if (exporter == nullptr) return state.SkipWithError("the chain model did not load");
  Aostream os(OpenNull(), NumberFormat(exporter));
  exporter->WriteHeader(os);
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) exporter->WriteRow(os);
  ReportAllocations(state, before);
  state.counters["floats_per_row"] = static_cast<double>(RowFloats(PlainRowText(LoadedChain().plain)).size());
}

void BM_ForceExportRowPlain(benchmark::State& state) { RunRow(state, LoadedChain().plain); }
BENCHMARK(BM_ForceExportRowPlain)->Unit(benchmark::kMicrosecond);

void BM_ForceExportRowXml(benchmark::State& state) { RunRow(state, LoadedChain().xml); }
BENCHMARK(BM_ForceExportRowXml)->Unit(benchmark::kMicrosecond);

void BM_FprintfRowNumbers(benchmark::State& state) {
  VynMechOutputFileForceExport* exporter = LoadedChain().plain;
  if (exporter == nullptr) return state.SkipWithError("the chain model did not load");
  const std::vector<double> numbers = RowFloats(PlainRowText(exporter));
  const std::string format = NumberFormat(exporter);
  std::FILE* file = OpenNull();
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    for (double number : numbers) std::fprintf(file, format.c_str(), number);
  }
  ReportAllocations(state, before);
  state.counters["floats_per_row"] = static_cast<double>(numbers.size());
  std::fclose(file);
}
BENCHMARK(BM_FprintfRowNumbers)->Unit(benchmark::kMicrosecond);

void BM_ForceAtPointCollection(benchmark::State& state) {
  const Chain& chain = LoadedChain();
  if (chain.study == nullptr) return state.SkipWithError("the chain model did not load");
  std::vector<std::unique_ptr<AForceAtPointMeasure>> entries;
  const long before = osmira::bench::gAllocations.load();
  for (auto _ : state) {
    for (VynSeg* segment : chain.study->GetSegments()) {
      entries.clear();
      for (VynAppliedForce* force : chain.study->GetAppliedForces()) force->CollectForceAtPoint(entries, segment);
      for (VynReacForce* force : chain.study->GetReactions()) force->CollectForceAtPoint(entries, segment);
      benchmark::DoNotOptimize(entries.data());
    }
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_ForceAtPointCollection)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
