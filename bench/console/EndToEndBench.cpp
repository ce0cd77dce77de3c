// What a user waits for: the console program's own load of a body model and
// its inverse dynamics with muscle recruitment, end to end. The models come
// from make_end_to_end_models.py, run into a folder of the process beside
// the program and removed at the end: the 300-muscle body of
// recruitment_bench.vyn moving through 400 frames, every driver with a
// velocity, and the same body repeated k = 1, 2, 4 and 8 times in one model
// under one study.
//
// BM_EndToEnd/k runs the program's road in this process: the console
// application of osmiracon, and macros of its commands, "load",
// "operation Main.Study.InverseDynamics" and "run". It reports:
//   load_s, peak_rss_mb, heap_bytes_per_muscle: the load's wall time, the
//     process's peak resident set from the start of the load (the peak is
//     reset before it) and the heap the model holds per muscle;
//   frames_per_s, frame_ms: the run's frames over its wall time;
//   the parts of a frame, medians in ms of a second pass over the same
//     frames that runs the operation's step loop part by part on the loaded
//     model: kin_ms (the kinematic analysis), force_ms (the force analysis,
//     with the recruitment solve, solve_ms, inside it), output_ms (the
//     study's output variables), record_ms (storing the step), scene_ms (the
//     step's end with its scene update), and part_frame_ms, their sum;
//   allocs_per_frame: allocations per frame after the first, of that pass;
//   framework_share: the frame's time over its kinematic solve plus its
//     recruitment solve;
//   frame_ratio, load_ratio, rss_ratio: against k = 1, in the same process.
// The instruction counts of the same road are read with callgrind on
// osmiracon by callgrind_road.sh beside this file. A run whose recruitment or
// kinematics fails reports the failure's message as the benchmark's error.
//
// OSMIRA_BENCH_SMOKE: 20 frames per model instead of 400.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "VynModelLib/AMuscleSystemModel.h"
#include "VynModelLib/MechSysModel.h"
#include "VynModelLib/OsmiraStudy.h"
#include "VynModelLib/OsmiraStudyOpr.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynScript/VynScriptApp.h"
#include "bench/BenchPaths.h"
#include "bench/BenchRepeats.h"
#include "bench/math/CountingMalloc.h"
#include "console/ConsoleApp.h"
#include "console/Worker.h"
#include "math/opt/CvxSolver.h"
#include "musc/MuscleRecruitment.h"

namespace {

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The thread's CPU time: the parts run on this thread, and the machine is
// shared.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// The peak resident set in MB since the last reset; writing 5 to
// clear_refs resets it (where the kernel refuses, the peak is the process's).
double PeakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

double HeapBytes() { return static_cast<double>(mallinfo2().uordblks); }

int Frames() { return osmira::bench::SmokeRun() ? 20 : 400; }

// Runs the committed generator into a folder beside the program, once. The
// folder is the process's own: a smoke run beside a measurement would
// otherwise rewrite the models of 400 frames with those of 20 while they
// are still to be loaded.
const std::string& ModelFolder() {
  static const std::string folder = [] {
    const std::string out = osmira::bench::ProgramFolder() + "/end_to_end_models." + std::to_string(getpid());
    const std::string script = osmira::bench::SourcePath("bench/console/make_end_to_end_models.py");
    const std::string frames = std::to_string(Frames());
    const pid_t child = fork();
    if (child == 0) {
      execlp("python3", "python3", script.c_str(), out.c_str(), frames.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return std::string();
    return out;
  }();
  return folder;
}

struct AFigures {
  double load = 0.0, rss = 0.0, heapPerMuscle = 0.0, frame = 0.0;
  double kin = 0.0, force = 0.0, solve = 0.0, output = 0.0, record = 0.0, scene = 0.0, partFrame = 0.0;
  double allocsPerFrame = 0.0;
  std::string error;
};

// The operation's step loop, part by part, over the frames of the study:
// what VynMechOprInvDynAnl::RunStepLoop does without force-dependent
// kinematics, with the force analysis of VynMechOprInvMuscleDynAnl opened
// up as BM_RecruitmentStepParts does, to time its solve.
void TimeParts(OsmiraStudy* study, VynMechOprInvMuscleDynAnl* operation, AFigures& figures) {
  VynMechOprKinAnl* kinematics = operation->GetKinematicAnalysis();
  if (kinematics == nullptr) {
    figures.error = "the inverse dynamics has no kinematic analysis";
    return;
  }
  AMechStudy::CVynMechStudyModel bridge(*study);
  bridge.SetOperation(operation);
  kinematics->CreateSolvers();
  study->OpenOutput(operation);
  study->ClaimObjects();
  operation->PrepareSteps();
  AMusc::CMuscleSystemModelForOsmiraStudy model(study, operation->GetCriterion()->PrimaryTerm()->GetLowerLimit(),
                                                false);
  model.RecruitmentStart = std::make_unique<AMath::Opt::CCvxWarmStart>();
  VynMechOprInvMuscleDynAnl::AStepInputs inputs;
  const int32_t n = study->GetTimeStepCount();
  const double* times = study->GetTimes();
  std::vector<double> kin, force, solve, output, record, scene, frame;
  long allocations = 0;
  for (int32_t i = 0; i < n; ++i) {
    const long allocationsBefore = osmira::bench::gAllocations.load();
    const double t0 = ThreadMs();
    operation->BeginStep(nullptr, nullptr);
    study->SetStepNumber(i);
    const t_ErrVal error = operation->DoKinematics(times[i], false, false);
    const double t1 = ThreadMs();
    if (!error.IsEmpty()) {
      figures.error = std::string("frame ") + std::to_string(i) + ": " + error.what();
      break;
    }
    model.Update();
    operation->BuildWeightsAndBounds(model, inputs);
    auto criterion = operation->CreateCriterion(&model, inputs);
    const double s0 = ThreadMs();
    const t_ErrVal status = criterion != nullptr ? criterion->Solve() : t_ErrVal("no criterion");
    const double s1 = ThreadMs();
    model.StoreSolution(criterion != nullptr ? &criterion->Solution : nullptr);
    model.KeptCriterion = std::move(criterion);
    const double t2 = ThreadMs();
    if (!AMusc::IsSolverSuccess(status)) {
      figures.error = std::string("frame ") + std::to_string(i) + ": the recruitment failed: " + status.what();
      break;
    }
    study->UpdateOutputVariables();
    const double t3 = ThreadMs();
    study->SetStepIndex(0, i);
    study->FinishStep(true);
    const double t4 = ThreadMs();
    operation->EndStep(nullptr, nullptr, true);
    const double t5 = ThreadMs();
    if (i > 0) allocations += osmira::bench::gAllocations.load() - allocationsBefore;
    kin.push_back(t1 - t0);
    force.push_back(t2 - t1);
    solve.push_back(s1 - s0);
    output.push_back(t3 - t2);
    record.push_back(t4 - t3);
    scene.push_back(t5 - t4);
    frame.push_back(t5 - t0);
  }
  study->CloseOutput();
  figures.kin = Median(kin);
  figures.force = Median(force);
  figures.solve = Median(solve);
  figures.output = Median(output);
  figures.record = Median(record);
  figures.scene = Median(scene);
  figures.partFrame = Median(frame);
  figures.allocsPerFrame = n > 1 ? static_cast<double>(allocations) / (n - 1) : 0.0;
}

constexpr int kCopies[] = {1, 2, 4, 8};

// The prompt of the program, fed one command at a time. The program asks for
// its next line only when the last command has ended, so each read is where
// one command's time ends and the next one's starts; there, with the model
// still loaded, the figures of a model are taken and its frames timed part
// by part.
class APrompt {
 public:
  explicit APrompt(std::map<int, AFigures>& figures) : figures_(figures) {}

  // The next command line, empty at the end.
  std::string Next() {
    IOsmira::AWorker& worker = *worker_;
    const int32_t errors = worker.GetErrorCount() - errors_;
    errors_ = worker.GetErrorCount();
    const double now = WallSeconds();
    std::fflush(stdout);
    for (;;) {
      if (model_ >= static_cast<int>(std::size(kCopies))) return std::string();
      const int copies = kCopies[model_];
      AFigures& f = figures_[copies];
      const std::string body = ModelFolder() + "/body_k" + std::to_string(copies) + ".vyn";
      switch (step_++) {
        case 0:  // an empty model first: the heap the body holds is what its load adds
          return "load \"" + ModelFolder() + "/empty.vyn\"\n";
        case 1:
          heapBefore_ = HeapBytes();
          ResetPeakRss();
          start_ = WallSeconds();
          return "load \"" + body + "\"\n";
        case 2:
          f.load = now - start_;
          f.rss = PeakRssMb();
          if (errors != 0) {
            f.error = "the load of " + body + " reported errors: see the program's messages above";
            break;
          }
          study_ = dynamic_cast<OsmiraStudy*>(GetVynScriptApp()->UpdMainFolder().FindObject("Study"));
          operation_ = dynamic_cast<VynMechOprInvMuscleDynAnl*>(
              GetVynScriptApp()->UpdMainFolder().FindObject("Study.InverseDynamics"));
          if (study_ == nullptr || operation_ == nullptr) {
            f.error = "the model has no Main.Study.InverseDynamics";
            break;
          }
          f.heapPerMuscle = (HeapBytes() - heapBefore_) / std::max<double>(1.0, study_->GetMuscles().size());
          return "operation Main.Study.InverseDynamics\n";
        case 3:
          start_ = WallSeconds();
          return "run\n";
        case 4:
          f.frame = (now - start_) * 1e3 / Frames();
          if (errors != 0) {
            f.error = "the run reported " + std::to_string(errors) + " error(s): see the program's messages above";
            break;
          }
          TimeParts(study_, operation_, f);
          // The steps of the pass moved the operation's control as the
          // run's steps do: it ends as the run ended, and the next load is
          // taken.
          worker.ControlEventOf(IOsmira::kEventEnd, 0, nullptr);
          break;
      }
      // The model's figures are taken (or it failed): on to the next.
      ++model_;
      step_ = 0;
    }
  }

  void SetWorker(IOsmira::AWorker* worker) {
    worker_ = worker;
    errors_ = worker->GetErrorCount();
  }

 private:
  std::map<int, AFigures>& figures_;
  IOsmira::AWorker* worker_ = nullptr;
  int model_ = 0, step_ = 0;
  int32_t errors_ = 0;
  double start_ = 0.0, heapBefore_ = 0.0;
  OsmiraStudy* study_ = nullptr;
  VynMechOprInvMuscleDynAnl* operation_ = nullptr;
};

// The prompt's stream: each read hands over one whole command line.
struct APromptStream {
  APrompt* prompt;
  std::string pending;
};

ssize_t ReadPrompt(void* cookie, char* buffer, size_t size) {
  auto* stream = static_cast<APromptStream*>(cookie);
  if (stream->pending.empty()) stream->pending = stream->prompt->Next();
  const size_t n = std::min(size, stream->pending.size());
  std::copy_n(stream->pending.data(), n, buffer);
  stream->pending.erase(0, n);
  return static_cast<ssize_t>(n);
}

// Every model through one run of the program's job loop, as osmiracon reads
// its prompt; measured once per process.
const std::map<int, AFigures>& Measured() {
  static const std::map<int, AFigures> measured = [] {
    std::map<int, AFigures> figures;
    if (ModelFolder().empty()) {
      for (const int copies : kCopies)
        figures[copies].error = "make_end_to_end_models.py did not write the models (is python3 installed?)";
      return figures;
    }
    IOsmira::AWorker& worker = IOsmira::CreateConsoleApplication();
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    worker.SetSystemPaths(IOsmira::FindSystemPaths(program.c_str()));
    APrompt prompt(figures);
    prompt.SetWorker(&worker);
    APromptStream stream{&prompt, std::string()};
    cookie_io_functions_t functions{};
    functions.read = ReadPrompt;
    std::FILE* input = fopencookie(&stream, "r", functions);
    worker.SetInput(input);
    worker.RunCommand(nullptr, 0);
    worker.SetInput(stdin);
    std::fclose(input);
    std::fflush(stdout);
    std::error_code ignored;
    std::filesystem::remove_all(ModelFolder(), ignored);
    return figures;
  }();
  return measured;
}

const AFigures& Figures(int copies) { return Measured().at(copies); }

void BM_EndToEnd(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  for (auto _ : state) Figures(copies);
  const AFigures& f = Figures(copies);
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  const AFigures& one = Figures(1);
  state.counters["load_s"] = f.load;
  state.counters["peak_rss_mb"] = f.rss;
  state.counters["heap_bytes_per_muscle"] = f.heapPerMuscle;
  state.counters["frame_ms"] = f.frame;
  state.counters["frames_per_s"] = f.frame > 0.0 ? 1e3 / f.frame : 0.0;
  state.counters["kin_ms"] = f.kin;
  state.counters["force_ms"] = f.force;
  state.counters["solve_ms"] = f.solve;
  state.counters["output_ms"] = f.output;
  state.counters["record_ms"] = f.record;
  state.counters["scene_ms"] = f.scene;
  state.counters["part_frame_ms"] = f.partFrame;
  state.counters["allocs_per_frame"] = f.allocsPerFrame;
  const double mechanics = f.kin + f.solve;
  state.counters["framework_share"] = mechanics > 0.0 ? f.partFrame / mechanics : 0.0;
  if (one.error.empty() && one.frame > 0.0) {
    state.counters["frame_ratio"] = f.frame / one.frame;
    state.counters["load_ratio"] = f.load / one.load;
    state.counters["rss_ratio"] = f.rss / one.rss;
  }
}

// The figures are measured once per model, however the iterations are set.
BENCHMARK(BM_EndToEnd)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
