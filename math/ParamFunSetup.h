#pragma once
/// The numerical side of the parametric functions a model declares
/// (constant, polynomial, exponential series, square waves, the threshold
/// square wave's transition detection): the checks of their members, the
/// evaluators built from them, and their values and derivatives. Problems
/// come back as FunMsg values for the script layer to report. Arrays are
/// row-major; an empty extent list is a scalar.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "math/FunMessage.h"
#include "math/PolynomialFunction.h"
#include "math/SquareWaveFunction.h"

namespace AMath {

/// A float member: its extents and elements.
struct FunArray {
  std::span<const int> dims;
  std::span<const double> values;
};

/// A constant function needs at least one value.
std::optional<FunMsg> CheckConstValue(const FunArray& value);

/// Output shape = PolyCoef's extents without the last; that last extent is
/// the coefficient count (one for a single element). The polynomial borrows
/// the coefficients.
std::optional<FunMsg> ConfigurePolynomial(const FunArray& coefficients, std::vector<int>& outputShape,
                                          std::unique_ptr<APolynomialFunction>& polynomial);
/// The value or a derivative; "Polynomial function failed." for an order
/// below 0.
std::optional<FunMsg> EvaluatePolynomial(APolynomialFunction& polynomial, double t, int order, double* out);

/// C0 + sum_i C1_i Base^(C2_i t) per output element, with its derivatives.
class CExponentialSerie {
 public:
  /// Output shape = C1's extents without the last, whose extent counts the
  /// terms. C2 must have C1's extents; C0, when set, the output shape (else
  /// it is zeros, which the caller stores in its member). Copies the data.
  std::optional<FunMsg> Configure(double base, const FunArray& c0, bool c0Set, const FunArray& c1, const FunArray& c2);
  /// Order 0 the value, n >= 1 the n-th derivative (C0 drops out); false for
  /// a negative order.
  bool EvaluateDerivative(double* out, double t, int order) const;

  const std::vector<int>& GetOutputShape() const { return outputShape_; }
  const std::vector<double>& GetC0() const { return c0_; }

 private:
  double base_ = 0.0;
  std::vector<int> outputShape_;
  int outputs_ = 0;
  int terms_ = 0;
  std::vector<double> c0_, c1_, c2_;
};

/// The members of a square wave: InitialValues, Ts, the rows x columns
/// matrix Values and dT.
struct SquareWaveSpec {
  std::span<const double> initialValues;
  std::span<const double> Ts;
  std::span<const double> values;
  int rows = 0;
  int columns = 0;
  std::span<const double> dT;
};

/// Checks the members and builds one wave per row of Values (the waves borrow
/// Ts); a wave whose transitions overlap is an error with its text.
std::optional<FunMsg> ConfigureSquareWave(const SquareWaveSpec& spec,
                                          std::vector<std::unique_ptr<ASquareWaveFunctionOneDim>>& waves);
/// Output i from wave i; t is passed on only when it differs from the one a
/// wave holds. An output whose wave holds no segment for t (NaN) is left.
void EvaluateSquareWaves(std::span<const std::unique_ptr<ASquareWaveFunctionOneDim>> waves, double t, int order,
                         double* out);

/// The states of the transition-type enumeration.
enum class TransitionType { TransitionStart = 0, TransitionEnd = 1 };

/// What the threshold square wave detects in its data.
struct ThresholdSpec {
  /// The types of rising and falling crossings.
  TransitionType rising = TransitionType::TransitionEnd;
  TransitionType falling = TransitionType::TransitionStart;
  double threshold = 0.0;
  std::span<const double> T;
  std::span<const double> data;
  /// g rows of 2: the level below and the level above the threshold.
  std::span<const double> outputValues;
  std::span<const double> dT;
  bool initialValuesSet = false;
};

/// The detected transitions: the square wave's Ts, Values (g rows of Ts.size()
/// columns) and, when the model did not set them, InitialValues.
struct ThresholdTransitions {
  std::vector<double> Ts;
  std::vector<double> values;
  std::vector<double> initialValues;
  FunMsgList messages;
};

/// Finds the threshold crossings of the data; crossings closer than the
/// previous transition's duration are both dropped, with one warning.
ThresholdTransitions DetectTransitions(const ThresholdSpec& spec);

}  // namespace AMath
