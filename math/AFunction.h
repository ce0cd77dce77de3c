#pragma once
/// Function objects of one real parameter with one or more real outputs,
/// which deliver the outputs and their first and second derivatives with
/// respect to the parameter: the interpolations, the polynomial and the
/// square wave behind the parametric functions and interpolation drivers.

#include <string>

/// Base of the parametric evaluators. The owner sets the parameter, then asks
/// for the outputs of a derivative order.
class AFunction {
 public:
  AFunction() = default;
  AFunction(const AFunction&) = delete;
  AFunction& operator=(const AFunction&) = delete;
  virtual ~AFunction() = default;

  /// Sets input number inputIndex (only 0 exists) from x[0]; false when the
  /// index or the value cannot be used.
  virtual bool SetInput(const double* x, int inputIndex) = 0;
  /// Writes the derivative of the given order (0 = the value) of every output
  /// into out; false for an order that is not supported or a failed
  /// evaluation.
  virtual bool GetOutput(double* out, int order) = 0;
  virtual int GetOutputCount() const { return 0; }

  int GetInputCount() const { return inputCount_; }
  /// The problem found at construction, for the owner to report; empty when
  /// there is none.
  const std::string& GetError() const { return error_; }
  void SetError(const char* text) { error_ = text ? text : ""; }
  double GetTolerance() const { return tolerance_; }

 protected:
  int inputCount_ = 1;
  int outputCount_ = 1;
  std::string error_;
  double tolerance_ = 1e-12;
};
