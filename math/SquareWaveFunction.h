#pragma once
/// A square wave of one output that holds a level and changes it at given
/// times along infinitely smooth steps: transition i ends at T[i], lasts
/// duration i and leads to target i; before the first the initial value holds.

#include <memory>
#include <vector>

#include "math/AFunction.h"

/// One piece of the wave over [start, end).
class ASquareWaveSegmentBase {
 public:
  ASquareWaveSegmentBase(double start, double end) : start_(start), end_(end), duration_(end - start) {}
  virtual ~ASquareWaveSegmentBase() = default;

  /// The derivative of the given order at t (0 = the value).
  virtual double ValueAt(double t, int order) const = 0;
  /// The level the segment ends at.
  virtual double HeldValue() const = 0;
  bool Contains(double t) const { return start_ <= t && t < end_; }

 protected:
  double start_;
  double end_;
  double duration_;
};

/// A level held over the segment.
class ASquareWaveSegmentConst : public ASquareWaveSegmentBase {
 public:
  ASquareWaveSegmentConst(double start, double end, double value) : ASquareWaveSegmentBase(start, end), value_(value) {}
  double ValueAt(double, int order) const override { return order == 0 ? value_ : 0.0; }
  double HeldValue() const override { return value_; }

 private:
  double value_;
};

/// from + (to - from) A / (A + B) with A = exp(-1/(t - start)) and
/// B = exp(-1/(end - t)): exactly from at the start and to at the end, with
/// every derivative zero at both.
class ASquareWaveSegmentStepBase : public ASquareWaveSegmentBase {
 public:
  ASquareWaveSegmentStepBase(double start, double end, double from, double to)
      : ASquareWaveSegmentBase(start, end), from_(from), to_(to), delta_(to - from) {}
  double ValueAt(double t, int order) const override;
  double HeldValue() const override { return to_; }

 protected:
  double from_;
  double to_;
  double delta_;
};

class ASquareWaveSegmentStepUpExp : public ASquareWaveSegmentStepBase {
 public:
  using ASquareWaveSegmentStepBase::ASquareWaveSegmentStepBase;
};

class ASquareWaveSegmentStepDownExp : public ASquareWaveSegmentStepBase {
 public:
  using ASquareWaveSegmentStepBase::ASquareWaveSegmentStepBase;
};

/// One output of a square wave; borrows the transition times T. Transitions
/// that start before the previous one ended give the error text
/// "Insufficient time-spacing between state transitions".
class ASquareWaveFunctionOneDim : public AFunction {
 public:
  /// Target i is values[i mod valueCount], duration i durations[i mod
  /// durationCount]; both counts are at least 1 when n > 0.
  ASquareWaveFunctionOneDim(const double* T, int n, const double* values, int valueCount, const double* durations,
                            int durationCount, double initialValue);
  ~ASquareWaveFunctionOneDim() override = default;

  /// Always true.
  bool SetParameter(double t);
  double GetParameter() const { return t_; }
  /// Input 0 only.
  bool SetInput(const double* x, int inputIndex) override;
  /// Writes out[0] from the first segment holding t; false when none does (a
  /// NaN parameter), leaving out[0] unchanged.
  bool GetOutput(double* out, int order) override;

 private:
  int n_;
  const double* T_;
  std::vector<double> targets_;
  std::vector<double> durations_;
  double initialValue_;
  std::vector<std::unique_ptr<ASquareWaveSegmentBase>> segments_;
  double t_ = 0.0;
};
