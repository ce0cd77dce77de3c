/*
 * Fills three constant tables from one generated file, included three times with a different macro
 * defined each time to select the rows. The row structs are plain aggregates, so the order of
 * their fields must match the order of the values in the generated rows.
 */
#pragma once
/// The segment reference rows (KDL's and NumPy's figures, written by the
/// generator beside the table) in the shapes the segment tests read them.

#include <array>

#include "VynScript/MemberAttributes.h"

namespace segrefs {

struct AInertiaRef {
  const char* name;
  double mass;
  double jii[3], jij[3], s[3];
  bool aboutCoM;
  double jmatrix[9], jcom[9], moments[3];
};

struct AStateRef {
  int c;
  double q[7], qd[6], qdd[6];
  double ekin, epot;
  double wrench[6];
  double point[3], u[3], b[3];
  double projected;
};

struct AFrameMotion {
  double r[3], v[3], a[3], w[3], wd[3];
  double axes[9];
  double euler[4];
};

struct ARelativeRef {
  int c;
  double q[7], qd[6], qdd[6], wrench[6];
  AFrameMotion frame;
};

// The macro is undefined straight after the include, so the next table's include sees its own
// selector alone.
inline const AInertiaRef kInertia[] = {
#define SEGMENT_INERTIA_ROWS
#include "tests/VynModelLib/ref/SegmentReferences.inc"
#undef SEGMENT_INERTIA_ROWS
};
inline const AStateRef kStates[] = {
#define SEGMENT_STATE_ROWS
#include "tests/VynModelLib/ref/SegmentReferences.inc"
#undef SEGMENT_STATE_ROWS
};
inline const ARelativeRef kRelative[] = {
#define SEGMENT_RELATIVE_ROWS
#include "tests/VynModelLib/ref/SegmentReferences.inc"
#undef SEGMENT_RELATIVE_ROWS
};
// No component is zero, so a dropped or swapped axis changes the results.
inline constexpr std::array<double, 3> kGravity = {0.3, -9.81, 0.5};

inline AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

}  // namespace segrefs
