#pragma once
// The arm sweep the wrapping benchmarks drive: the insertions' segment turns
// about the surfaces' z axis by one degree per step, 60 degrees back and
// forth, through the test study harness.

#include <cmath>
#include <memory>
#include <numbers>

#include "VynStd/VynStdApp.h"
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

}  // namespace osmira::bench
