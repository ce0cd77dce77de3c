#pragma once
/// The contact pressure as a function of the penetration depth: one number
/// in, one number out. The contact force adapts its script function to it.

namespace AMech {

class ContactPressureFunction {
 public:
  virtual ~ContactPressureFunction() = default;
  /// The pressure at a signed depth.
  virtual double Evaluate(double depth) const = 0;
};

}  // namespace AMech
