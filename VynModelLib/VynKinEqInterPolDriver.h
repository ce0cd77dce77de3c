#pragma once
/// A driver whose d(t) interpolates data points: T and one row of Data per
/// driven component, given in the model or read at DesignVar from a text
/// file of one point per line (the time, then one value per component).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynKinEqDriver.h"
#include "VynStd/FnInterpol.h"
#include "math/FunMessage.h"

class VynFileVar;
class VynIntVar;
class VynInterPolType;
class VynSwitchVar;

class VynKinEqInterPolDriver : public VynKinEqDriver {
  VYN_RUNTIME_CLASS(VynKinEqInterPolDriver)

  VynKinEqInterPolDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinEqInterPolDriver() override;

  /// At DesignVar, a named file fills T and Data unless the model gives
  /// Data.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// At Const the file against the points; at DesignVar the checks of the
  /// points and the interpolation built from them.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void EvaluateDriverPos() override;
  void EvaluateDriverVel() override;
  void EvaluateDriverAcc() override;

 private:
  void ReadDataFile();
  /// The checks of the points; the interpolation itself is built at the
  /// first evaluation (a load alone never evaluates it).
  void Configure();
  AMath::InterpolSpec SpecOfMembers() const;
  /// The interpolation over the members' current points, built when
  /// missing; the whole configuration runs again first when T or Data was
  /// given new storage since.
  AInterpolFunction* Evaluator();
  /// A message of the numerical side with this driver's text, on the
  /// member it names or the driver.
  void Report(const AMath::FunMsg& message);
  [[noreturn]] void Fail(const VynObject* owner, const char* text) const;
  void Evaluate(int order, double* out) const;

  VynInterPolType* type_;
  VynIntVar* bsplineOrder_;
  VynVector* t_;
  VynMatrix* data_;
  VynFileVar* fileName_;
  VynSwitchVar* fileErrorContinue_;
  int32_t n_ = 0;
  AInterpolStorage configuredOn_;
  // Reads T and Data in place, over configuredOn_.
  std::unique_ptr<AInterpolFunction> function_;
};
