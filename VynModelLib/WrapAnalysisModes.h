#pragma once
/// The process-wide analysis modes the wrapping lines and sheets read in
/// their position and velocity solves, one pair for each. The first is 0 in
/// normal operation, 1 while a study re-establishes its load-time state and
/// 2 during a single-step kinematic solve; the second is 2 when the
/// kinematic analysis asks for no small-step assumption, else 0. A non-zero
/// first mode takes the place of the second.

#include <cstdint>

struct AWrapAnalysisModes {
  int32_t analysisMode = 0;
  int32_t stepMode = 0;
};

/// Main thread only, like every update of the mechanical model.
extern AWrapAnalysisModes g_SPLineAnalysisModes;
extern AWrapAnalysisModes g_SPSheetAnalysisModes;
