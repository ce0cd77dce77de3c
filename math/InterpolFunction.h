#pragma once
/// Interpolation of data points: N parameter values T and m output columns
/// (column l at point k is data[k + l N], i.e. m rows of N points, row-major).
/// The objects borrow T and the data, which must stay unchanged and in place
/// while the object exists, and own everything they compute.

#include <vector>

#include "math/AFunction.h"

/// Base of the interpolations: the points, the parameter held and the range
/// [T[0] - eps, T[N-1] + eps] with eps = 1e-12 (T[N-1] - T[0]) / N.
class AInterpolFunction : public AFunction {
 public:
  AInterpolFunction(int n, const double* T, const double* data, int m);
  ~AInterpolFunction() override = default;

  /// True when N <= 1 or T is strictly increasing; called once by the owner.
  virtual bool CheckParameter() const;
  /// Stores t; false when t lies outside the range (subclasses refine this).
  virtual bool SetParameter(double t);
  /// The parameter held; NaN before the first set.
  virtual double GetParameter() const { return t_; }

  /// Input 0 only; sets the parameter from x[0].
  bool SetInput(const double* x, int inputIndex) override;
  int GetOutputCount() const override { return m_; }

 protected:
  double Data(int point, int column) const { return data_[point + column * n_]; }

  int n_;
  int nMinus1_;
  int m_;
  const double* T_;
  const double* data_;
  double t_;
  double range_ = 0.0;
  double upper_ = 0.0;
  double lower_ = 0.0;
};

/// The first point's values for every parameter; every derivative is zero.
class AConstInterpolFunction : public AInterpolFunction {
 public:
  AConstInterpolFunction(int n, const double* T, const double* data, int m) : AInterpolFunction(n, T, data, m) {}

  /// Any T will do: only the first point is used.
  bool CheckParameter() const override { return true; }
  /// Always usable; stores nothing.
  bool SetParameter(double) override { return true; }
  bool GetOutput(double* out, int order) override;
};

/// Base of the interpolations that work interval by interval.
class APiecewiseInterpolFunction : public AInterpolFunction {
 public:
  using AInterpolFunction::AInterpolFunction;

 protected:
  /// The interval found last, where the next search starts.
  int interval_ = 0;
};

/// Straight lines between the points; constant with zero derivatives before
/// the first and from the last point on.
class APiecewiseLinearInterpol : public APiecewiseInterpolFunction {
 public:
  APiecewiseLinearInterpol(int n, const double* T, const double* data, int m);

  /// Always true: outside the points the end values hold.
  bool SetParameter(double t) override;
  /// Order 0 the value, 1 the slope, higher orders zeros.
  bool GetOutput(double* out, int order) override;

 private:
  double Slope(int point, int column) const { return slopes_[point + column * n_]; }

  std::vector<double> slopes_;  // stored like the data; the last point's are 0
  int slopePoint_ = 0;
  double dt_ = 0.0;
  int valuePoint_ = 0;
};
