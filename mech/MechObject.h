#pragma once
/// The base of every object of the mechanical numerics (surfaces, tensors,
/// kinematic models, solvers, problems): a numerical object with its own log stream.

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
