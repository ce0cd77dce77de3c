#pragma once
// The reference values muscle_force_references.py writes, and the rows they
// fill: the arm's sweep, the recruited-force sequence, muscle outputs, the
// metabolism table and the ligament law.

#include <limits>

namespace muscle_refs {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ASweepRow {
  double t;
  double biceps, triceps, brachialis, general;
  double lig, ligForce, ligVia, ligViaForce, ligVia2, ligVia2Force;
};
struct AStep {
  double t, fm;
};
struct AMuscleRow {
  int step;
  const char* name;
  double lmt, lmtDot, strength, ft, activity, fout, pm, pmt, pt, pmet;
};
struct AMetabRow {
  double pm, activity, f0, nominal, lengthStrength, fiberLength, fiberVelocity, fiberForce, vol0, lf0, vs, vf;
  double b, u;
};
struct ALigamentRow {
  const char* model;
  double length, force;
};

#include "tests/VynModelLib/MuscleForceReferences.inc"

}  // namespace muscle_refs
