/*
 * Checks the members of parametric functions, then builds or evaluates them; the first failed
 * check is returned as a message. Polynomials and exponential series share one layout, in which
 * the last extent counts coefficients or terms and the extents before it form the output shape.
 * Square waves are built as a list with one wave per output and evaluated in that order.
 * DetectTransitions turns sampled data into transition times and levels for a square wave.
 */
#include "math/ParamFunSetup.h"

#include <algorithm>
#include <cmath>

namespace AMath {

namespace {

/// Extents without the last, and the last (1 for a scalar).
void SplitLastExtent(std::span<const int> dims, std::vector<int>& head, int& last) {
  // Extents {2, 3} split into head {2} and last 3, {3} into an empty head and 3, and a scalar into
  // an empty head and 1.
  if (dims.empty()) {
    head.clear();
    last = 1;
    return;
  }
  head.assign(dims.begin(), dims.end() - 1);
  last = dims.back();
}

// An empty list gives 1, so a scalar output counts as one element.
int ElementCount(const std::vector<int>& dims) {
  int count = 1;
  for (int extent : dims) count *= extent;
  return count;
}

// Lists of no or one value pass. The negated comparison also rejects a NaN that has a neighbour,
// which a test for >= would let through.
bool IsStrictlyIncreasing(std::span<const double> values) {
  for (size_t i = 1; i < values.size(); ++i)
    if (!(values[i - 1] < values[i])) return false;
  return true;
}

}  // namespace

std::optional<FunMsg> CheckConstValue(const FunArray& value) {
  if (value.values.empty()) return MakeFunMsg(FunMsgId::ConstEmpty);
  return std::nullopt;
}

std::optional<FunMsg> ConfigurePolynomial(const FunArray& coefficients, std::vector<int>& outputShape,
                                          std::unique_ptr<APolynomialFunction>& polynomial) {
  if (coefficients.values.empty()) return MakeFunMsg(FunMsgId::PolyEmpty);
  int count = 0;
  SplitLastExtent(coefficients.dims, outputShape, count);
  polynomial = std::make_unique<APolynomialFunction>(ElementCount(outputShape), count, coefficients.values.data());
  return std::nullopt;
}

std::optional<FunMsg> EvaluatePolynomial(APolynomialFunction& polynomial, double t, int order, double* out) {
  polynomial.SetParameter(t);
  if (!polynomial.GetOutput(out, order)) return MakeFunMsg(FunMsgId::PolyFailed);
  return std::nullopt;
}

std::optional<FunMsg> CExponentialSerie::Configure(double base, const FunArray& c0, bool c0Set, const FunArray& c1,
                                                   const FunArray& c2) {
  if (c1.values.empty()) return MakeFunMsg(FunMsgId::ExpC1Empty);
  std::vector<int> shape;
  int terms = 0;
  SplitLastExtent(c1.dims, shape, terms);
  if (!std::equal(c1.dims.begin(), c1.dims.end(), c2.dims.begin(), c2.dims.end()))
    return MakeFunMsg(FunMsgId::ExpC2Dimensions);
  const int outputs = ElementCount(shape);
  if (c0Set && !std::equal(c0.dims.begin(), c0.dims.end(), shape.begin(), shape.end()))
    return MakeFunMsg(FunMsgId::ExpC0Dimensions);
  // Members are written only after the last check, so a rejected call leaves the earlier
  // configuration in force.
  base_ = base;
  outputShape_ = std::move(shape);
  outputs_ = outputs;
  terms_ = terms;
  if (c0Set)
    c0_.assign(c0.values.begin(), c0.values.end());
  else
    c0_.assign(outputs, 0.0);
  c1_.assign(c1.values.begin(), c1.values.end());
  c2_.assign(c2.values.begin(), c2.values.end());
  return std::nullopt;
}

bool CExponentialSerie::EvaluateDerivative(double* out, double t, int order) const {
  if (order < 0) return false;
  // Term i of output j is element (j, i) of C1 and C2: the same pairing of
  // extents that gave the output shape and the term count.
  const bool natural = base_ == std::exp(1.0);
  // Each differentiation by t brings down a factor c2 * ln(base): with base 2, c2 = 3 and order 2
  // the term is multiplied by (3 ln 2)^2. At order 0 the factor is 1, also for c2 = 0.
  const double logBase = std::log(base_);
  for (int j = 0; j < outputs_; ++j) {
    double sum = order == 0 ? c0_[j] : 0.0;
    for (int i = 0; i < terms_; ++i) {
      const double c1 = c1_[j * terms_ + i], c2 = c2_[j * terms_ + i];
      if (natural)
        sum += c1 * std::pow(c2, order) * std::exp(c2 * t);
      else
        sum += c1 * std::pow(c2 * logBase, order) * std::pow(base_, c2 * t);
    }
    out[j] = sum;
  }
  return true;
}

std::optional<FunMsg> ConfigureSquareWave(const SquareWaveSpec& spec,
                                          std::vector<std::unique_ptr<ASquareWaveFunctionOneDim>>& waves) {
  if (spec.initialValues.size() != static_cast<size_t>(spec.rows)) return MakeFunMsg(FunMsgId::SquareInitialCount);
  if (!IsStrictlyIncreasing(spec.Ts)) return MakeFunMsg(FunMsgId::SquareTsOrder);
  // Targets and durations repeat cyclically: an empty list has nothing to repeat.
  if (!spec.Ts.empty() && spec.columns < 1) return MakeFunMsg(FunMsgId::SquareValuesEmpty);
  if (!spec.Ts.empty() && spec.dT.empty()) return MakeFunMsg(FunMsgId::SquareDTEmpty);
  // Collected aside and moved out at the end, so that an error in a later row leaves the caller's
  // waves as they were.
  std::vector<std::unique_ptr<ASquareWaveFunctionOneDim>> built;
  for (int i = 0; i < spec.rows; ++i) {
    built.push_back(std::make_unique<ASquareWaveFunctionOneDim>(
        spec.Ts.data(), static_cast<int>(spec.Ts.size()), spec.values.data() + static_cast<size_t>(i) * spec.columns,
        spec.columns, spec.dT.data(), static_cast<int>(spec.dT.size()), spec.initialValues[i]));
    if (!built.back()->GetError().empty())
      return MakeFunMsgText(FunMsgId::SquareStatus, kFunMsgError, built.back()->GetError());
  }
  waves = std::move(built);
  return std::nullopt;
}

void EvaluateSquareWaves(std::span<const std::unique_ptr<ASquareWaveFunctionOneDim>> waves, double t, int order,
                         double* out) {
  for (size_t i = 0; i < waves.size(); ++i) {
    if (waves[i]->GetParameter() != t) waves[i]->SetParameter(t);
    waves[i]->GetOutput(out + i, order);
  }
}

// Walks the samples once, noting which side of the threshold each lies on, and keeps a transition
// where the side changes. A sample equal to the threshold counts as above.
ThresholdTransitions DetectTransitions(const ThresholdSpec& spec) {
  ThresholdTransitions result;
  if (!IsStrictlyIncreasing(spec.T)) return {{}, {}, {}, {MakeFunMsg(FunMsgId::ThresholdTOrder)}};
  if (spec.data.size() != spec.T.size()) return {{}, {}, {}, {MakeFunMsg(FunMsgId::ThresholdDataCount)}};
  if (spec.T.empty()) return {{}, {}, {}, {MakeFunMsg(FunMsgId::ThresholdTEmpty)}};
  struct Kept {
    double end;
    double duration;
    int column;
  };
  std::vector<Kept> kept;
  int skipped = 0;
  const double b = spec.threshold;
  bool above = b <= spec.data[0];
  for (size_t i = 1; i < spec.T.size(); ++i) {
    const bool now = b <= spec.data[i];
    if (now == above) continue;
    above = now;
    // Checked only at a crossing: data that stays on one side needs no durations.
    if (spec.dT.empty()) return {{}, {}, {}, {MakeFunMsg(FunMsgId::SquareDTEmpty)}};
    // Indexed by the transitions kept so far, so a dropped pair gives its place in the cycle back.
    const double duration = spec.dT[kept.size() % spec.dT.size()];
    const TransitionType type = now ? spec.rising : spec.falling;
    // The recorded time is where the transition ends. A crossing at 2 with duration 0.5 is
    // recorded as 2 if it marks the end, and as 2.5 if it marks the start.
    const double end = type == TransitionType::TransitionEnd ? spec.T[i] : spec.T[i] + duration;
    // With a kept end of 2 and duration 0.5, a new end of 2.3 is only 0.3 later, so both go.
    // Dropping the pair, not just one, keeps rising and falling transitions alternating; skipped
    // counts pairs.
    if (!kept.empty() && end - kept.back().end < kept.back().duration) {
      kept.pop_back();
      ++skipped;
      continue;
    }
    kept.push_back({end, duration, now ? 1 : 0});
  }
  if (skipped > 0) result.messages.push_back(MakeFunMsgCount(FunMsgId::ThresholdSkipped, kFunMsgWarning, skipped));
  const size_t rows = spec.outputValues.size() / 2;
  for (const Kept& k : kept) result.Ts.push_back(k.end);
  // One row per output, one column per kept transition: levels {0, 5} with a rising and then a
  // falling transition give the row 5, 0.
  result.values.resize(rows * kept.size());
  for (size_t r = 0; r < rows; ++r)
    for (size_t j = 0; j < kept.size(); ++j)
      result.values[r * kept.size() + j] = spec.outputValues[2 * r + kept[j].column];
  if (!spec.initialValuesSet) {
    // The first sample decides the level that holds before the first transition.
    const int column = spec.data[0] < b ? 0 : 1;
    for (size_t r = 0; r < rows; ++r) result.initialValues.push_back(spec.outputValues[2 * r + column]);
  }
  return result;
}

}  // namespace AMath
