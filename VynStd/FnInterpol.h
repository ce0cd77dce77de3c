#pragma once
/// The interpolation function a model declares: data points given by the
/// members T and Data or read from a text file, interpolated as a constant,
/// piecewise-linearly, or by a Bezier or B-spline curve with the points as
/// control points.

#include <memory>
#include <vector>

#include "VynScript/EnumValue.h"
#include "VynStd/DataStorage.h"
#include "VynStd/FnParamFun.h"
#include "math/InterpolFunction.h"
#include "math/InterpolSetup.h"

class AData;
class ADimensions;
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

/// The storage an interpolation object reads in place: T's and Data's.
struct AInterpolStorage {
  ADataStorage times;
  ADataStorage points;

  static AInterpolStorage Of(const AData* times, const AData* points) {
    return {ADataStorage::Of(times), ADataStorage::Of(points)};
  }
  bool operator==(const AInterpolStorage&) const = default;
};

/// f(t) interpolates the points (T[k], Data[:, k]); the output has one
/// element per row of Data.
class VynFunInterpol : public VynParamFun {
  VYN_RUNTIME_CLASS(VynFunInterpol)
  VynFunInterpol(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunInterpol() override;

  /// At Const, when the model sets FileName: reads the data file into T
  /// and Data.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

  /// Sets the parameter, then gives the value.
  void Evaluate(double* out, double t) override;
  /// Sets the parameter only when it differs from the one held.
  void EvaluateDerivative(double* out, double t, int order) override;
  /// The interpolation object; none before the first configuration.
  AFunction* GetNumericalFunction() override;
  /// Checks the points and sets the output shape. The object itself waits
  /// for the first evaluation: a load that never evaluates the function
  /// holds no tables for it.
  void Configure() override;

  /// Reads the file FileName names into T and Data, reporting what the file
  /// holds wrong.
  void ReadDataFile();

 private:
  void EvaluateAt(double* out, double t, int order, bool setAlways);
  AMath::InterpolSpec SpecOfMembers() const;
  /// The object over the members' current points, built when missing;
  /// configured again first when the points were given new storage and
  /// other data since the last configuration.
  AInterpolFunction* Evaluator();

  VynInterPolType* type_;
  VynIntVar* bsplineOrder_;
  VynVector* t_;
  VynMatrix* data_;
  VynFileVar* fileName_;
  VynSwitchVar* fileErrorContinue_;
  AInterpolStorage configuredOn_;
  // Reads T and Data in place, over configuredOn_.
  std::unique_ptr<AInterpolFunction> function_;
};
