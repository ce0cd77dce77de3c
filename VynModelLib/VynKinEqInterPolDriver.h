#pragma once
/// A driver whose d(t) interpolates data points: T and one row of Data per
/// driven component, given in the model or read at DesignVar from a text
/// file of one point per line (the time, then one value per component).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynKinEqDriver.h"
#include "math/FunMessage.h"

class AInterpolFunction;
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
  bool OnEvaluationMomentStart(int32_t moment) override;
  /// At Const the file against the points; at DesignVar the checks of the
  /// points and the interpolation built from them.
  bool ValidateValuesOfMoment(int32_t moment) override;
  void EvaluateDriverPos() override;
  void EvaluateDriverVel() override;
  void EvaluateDriverAcc() override;

 private:
  void ReadDataFile();
  void Configure();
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
  std::vector<double> times_;   // the interpolation borrows them
  std::vector<double> points_;  // nDim rows of n points, likewise
  std::unique_ptr<AInterpolFunction> function_;
};
