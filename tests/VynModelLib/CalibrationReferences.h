#pragma once
// The calibrated lengths of the sweep fixture, as calibration_references.py
// computes them from the geometry.

#include <limits>

namespace calibrationtest {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// {case, object, Lf0, Lt0 or L0}; kNaN: the value is left as loaded.
struct ReferenceRow {
  const char* kase;
  const char* object;
  double lf0;
  double lt0;
};

inline constexpr ReferenceRow kReferences[] = {
#include "tests/VynModelLib/CalibrationReferences.inc"
};

}  // namespace calibrationtest
