#pragma once
/// The base of every mechanical numerical object (surfaces, kinematic models,
/// problems and solvers): a numerical object with its own log stream.

#include "math/MathObject.h"

namespace AMech {

/// Common base so that owners can delete any mechanical object through one
/// virtual destructor.
class CMechObject : public AMath::CMathObject {
 public:
  CMechObject() = default;
  ~CMechObject() override = default;
};

}  // namespace AMech
