#pragma once
/// The base of every object of the mechanical numerics (tensors, models,
/// solvers, problems): a numerical object with its own log stream.

#include "math/MathObject.h"

namespace AMech {

/// A numerical object that adds only its own virtual destructor.
class CMechObject : public AMath::CMathObject {
 public:
  CMechObject() = default;
  ~CMechObject() override = default;
};

}  // namespace AMech
