#pragma once
// The arm sweep the wrapping benchmarks drive: the insertions' segment turns
// about the surfaces' z axis by one degree per step, 60 degrees back and
// forth, through the test study harness.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

#include "VynModelLib/ModelLibStartup.h"
#include "VynStd/VynStdApp.h"
#include "base/UsrMsg.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace osmira::bench {

/// A study on the model of `path`, loaded once per program and put at its
/// load-time positions.
inline std::unique_ptr<mechtest::MechTestStudy> ArmSweepStudy(const char* path, VynFolder*& main) {
  static VynStdApp* app = [path] {
    auto* loaded = new VynStdApp;
    loaded->LoadModel(nullptr, path, "");
    return loaded;
  }();
  main = &app->UpdMainFolder();
  auto study = std::make_unique<mechtest::MechTestStudy>(main);
  study->ResetToLoadTimePositions();
  return study;
}

/// Turns the arm to the sweep's next angle; `update(pos)` then updates the
/// positions (true) or the velocities (false) of what is measured.
template <typename Update>
void ArmSweepStep(mechtest::MechTestStudy& study, int& step, Update&& update) {
  const double degree = std::numbers::pi / 180.0;
  const int phase = step++ % 120;
  const double angle = (phase < 60 ? phase - 30 : 90 - phase) * degree;
  const double rate = phase < 60 ? degree : -degree;
  const double q[7] = {0.0, 0.0, 0.0, std::cos(0.5 * angle), 0.0, 0.0, std::sin(0.5 * angle)};
  const double qd[6] = {0.0, 0.0, 0.0, 0.0, 0.0, rate};
  study.SetTime(step * 1.0);
  study.SetAllPosCoords(q);
  update(true);
  study.SetAllVelCoords(qd);
  update(false);
}

/// The sweep over one object below Main that updates its positions and
/// velocities: a wrapping line or sheet, or a muscle.
template <class Swept>
struct ArmSweepOf {
  void Step() {
    ArmSweepStep(*study, step, [this](bool pos) {
      if (pos)
        swept->UpdatePos();
      else
        swept->UpdateVel();
    });
  }

  std::unique_ptr<mechtest::MechTestStudy> study;
  Swept* swept = nullptr;
  int step = 0;
};

/// The sweep over the object `name` of the model at `path` after 240 warm-up
/// steps; `settle` runs after the first step. Null, with the benchmark
/// skipped on the message's header, when the model stops it.
template <class Swept, class Settle>
std::unique_ptr<ArmSweepOf<Swept>> WarmArmSweep(benchmark::State& state, const char* path, const char* name,
                                                Settle&& settle) {
  StartModelLibProgram();
  auto sweep = std::make_unique<ArmSweepOf<Swept>>();
  try {
    VynFolder* main = nullptr;
    sweep->study = ArmSweepStudy(path, main);
    sweep->swept = dynamic_cast<Swept*>(main->FindMemberByName(ACollectedStr::Get(name)));
    sweep->Step();
    settle(*sweep->swept);
    for (int warm = 0; warm < 240; ++warm) sweep->Step();
  } catch (const AUsrIO::AStdUsrMsg& message) {
    std::ostringstream header;
    message.WriteHeader(header, ATex::kModePlain, 0);
    state.SkipWithError(header.str().c_str());
    return nullptr;
  }
  return sweep;
}

/// After the warm-up every shape of the sweep's programs has been seen, so
/// a whole sweep back and forth allocates nothing. Checked before timing,
/// where the smoke run fails on it, since its one timed step rarely meets a
/// step that does. False, with the benchmark stopped, when one allocated.
template <class Swept>
bool WholeSweepAllocatesNothing(benchmark::State& state, ArmSweepOf<Swept>& sweep,
                                const std::atomic<long>& allocations) {
  const long start = allocations.load();
  for (int step = 0; step < 120; ++step) sweep.Step();
  if (allocations.load() == start) return true;
  state.SkipWithError("a step of the warm sweep allocated");
  return false;
}

}  // namespace osmira::bench
