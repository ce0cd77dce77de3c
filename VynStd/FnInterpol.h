#pragma once
/// The interpolation function a model declares: data points given by the
/// members T and Data or read from a text file, interpolated as a constant,
/// piecewise-linearly, or by a Bezier or B-spline curve with the points as
/// control points.

#include <memory>
#include <vector>

#include "VynScript/EnumValue.h"
#include "VynStd/FnParamFun.h"
#include "math/InterpolFunction.h"

class VynFileVar;
class VynMatrix;
class VynSwitchVar;
class VynVector;

/// The interpolation types ConstantValue, PiecewiseLinear, Bezier and
/// Bspline; the states are global constants.
class VynInterPolType : public VynEnum {
  VYN_RUNTIME_CLASS(VynInterPolType)
  /// A scalar that holds the first state.
  VynInterPolType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynInterPolType() override;
  VynEnumState* const* GetStates() const override;
};

/// f(t) interpolates the points (T[k], Data[:, k]); the output has one
/// element per row of Data.
class VynFunInterpol : public VynParamFun {
  VYN_RUNTIME_CLASS(VynFunInterpol)
  VynFunInterpol(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunInterpol() override;

  /// At Const, when the model sets FileName: reads the data file into T
  /// and Data.
  bool ValidateValuesOfMoment(int32_t moment) override;

  /// Sets the parameter, then gives the value.
  void Evaluate(double* out, double t) override;
  /// Sets the parameter only when it differs from the one held.
  void EvaluateDerivative(double* out, double t, int order) override;
  AFunction* GetNumericalFunction() override { return function_.get(); }
  void Configure() override;

  /// Reads the file FileName names into T and Data, reporting what the file
  /// holds wrong.
  void ReadDataFile();

 private:
  void EvaluateAt(double* out, double t, int order, bool setAlways);

  VynInterPolType* type_;
  VynIntVar* bsplineOrder_;
  VynVector* t_;
  VynMatrix* data_;
  VynFileVar* fileName_;
  VynSwitchVar* fileErrorContinue_;
  std::vector<double> times_;   // the interpolation borrows them
  std::vector<double> points_;  // rows x columns, likewise
  std::unique_ptr<AInterpolFunction> function_;
};
