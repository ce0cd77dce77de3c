// The reference cases of wrap_references.py as C++ tables.
#include "WrapTestUtil.h"

namespace wraptest {

#include "WrapReferences.inc"

const std::vector<StiffnessCase>& StiffnessCases() {
  static const std::vector<StiffnessCase> cases = {WRAP_STIFFNESS_CASES};
  return cases;
}

const std::vector<PositionCase>& PositionCases() {
  static const std::vector<PositionCase> cases = {WRAP_POSITION_CASES};
  return cases;
}

}  // namespace wraptest
