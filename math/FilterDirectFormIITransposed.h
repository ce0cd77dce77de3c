#pragma once
/// Infinite-impulse-response filters given by numerator and denominator
/// coefficients in ascending powers of the delay z^-1: one pass in transposed
/// direct form II over a strided sequence, zero-phase forward-backward
/// filtering with reflected edges, and the steady state of a step input.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/ErrVal.h"
#include "math/MathObject.h"

namespace AMath::DataIO {

/// Coefficients, stored and working state, the two switches and the status
/// of a filter; subclasses implement the pass.
class CFilterBase : public CMathObject {
 public:
  ~CFilterBase() override = default;

  /// One pass over count samples read at input[0], input[stride], ... and
  /// written at the same offsets of output (which must not overlap input).
  /// The running state starts from initialState (order values) when given,
  /// else from the automatic or the stored initial state.
  virtual t_ErrVal Filter(size_t count, const double* input, double* output, const double* initialState,
                          size_t stride) = 0;

  int32_t GetNA() const { return nA_; }
  int32_t GetNB() const { return nB_; }
  /// max(nA, nB) - 1; 0 for a pure gain.
  int32_t GetOrder() const { return order_; }
  /// order + 1 denominator coefficients, normalised unless A[0] is 0 or 1.
  const double* GetA() const { return A_.data(); }
  /// order + 1 numerator coefficients, normalised like A.
  const double* GetB() const { return B_.data(); }
  /// The order values every pass starts from when no state is given (scaled
  /// by the first sample when the automatic switch is on).
  const double* GetInitialState() const { return zi_.data(); }
  /// The state left by the last pass.
  const double* GetState() const { return z_.data(); }
  bool IsAutomaticInitialCondition() const { return automatic_ != 0; }
  /// Stored for the caller, which then calls FiltFilt instead of Filter.
  bool IsForwardBackward() const { return forwardBackward_ != 0; }
  /// Empty when the filter is usable, else the failure of its construction.
  const t_ErrVal& GetStatus() const { return status_; }

 protected:
  CFilterBase() = default;

  int32_t nA_ = 0;
  int32_t nB_ = 0;
  std::vector<double> A_;
  std::vector<double> B_;
  int32_t order_ = 0;
  std::vector<double> zi_;
  std::vector<double> z_;
  uint8_t automatic_ = 0;
  uint8_t forwardBackward_ = 0;
  t_ErrVal status_;
};

/// The transposed direct form II filter: y = B0 x + z0, then each state
/// z_j = B_(j+1) x + z_(j+1) - A_(j+1) y. An order-0 filter is the gain B0.
class CFilterDirectFormIITransposed : public CFilterBase {
 public:
  /// Filter with the given initial state zi (order values; none means zeros);
  /// the automatic switch is off.
  CFilterDirectFormIITransposed(int32_t nA, const double* a, int32_t nB, const double* b, const double* zi,
                                bool forwardBackward);
  /// Filter with a zero initial state, or, with automatic on, the steady
  /// state of a unit step (a failure stays in the status).
  CFilterDirectFormIITransposed(int32_t nA, const double* a, int32_t nB, const double* b, bool automatic,
                                bool forwardBackward);
  ~CFilterDirectFormIITransposed() override = default;

  /// Always succeeds. Allocates nothing; the final state stays in GetState().
  t_ErrVal Filter(size_t count, const double* input, double* output, const double* initialState,
                  size_t stride) override;

  /// Zero-phase filtering: the sequence extended at both ends by 3 (nA - 1)
  /// samples reflected about its end samples, filtered forward, then the
  /// reversed result filtered again. A signal of at most 3 (nA - 1) samples
  /// (but at least one) gives "signal too short" and writes nothing. The two
  /// work buffers stay with the filter for the next call.
  t_ErrVal FiltFilt(size_t count, const double* input, double* output, const double* initialState, size_t stride);

  /// The order values of the state a constant unit input keeps unchanged;
  /// "Failed to solve linear equations to obtain the steady-state state"
  /// when the system is singular.
  t_ErrVal SteadyStateInitialConditions(double* state) const;

 protected:
  /// An empty filter for the designs, which set their coefficients later.
  CFilterDirectFormIITransposed() = default;

  /// Stores copies of a and b (missing coefficients zero, counts below 0 as
  /// 0), copies zi (order values; none means zeros) into the stored and the
  /// working state, then normalises by a[0].
  void SetCoefficients(int32_t nA, const double* a, int32_t nB, const double* b, const double* zi);
  /// As SetCoefficients with a zero state.
  void SetCoefficientsZeroState(int32_t nA, const double* a, int32_t nB, const double* b);
  /// Switches automatic on and stores the steady state; a failure goes to
  /// the status and leaves the stored state zero.
  void SetAutomaticInitialState();

 private:
  void Normalise();
  /// One pass from the initial-state rule of Filter; strides may be negative.
  void Pass(size_t count, const double* input, ptrdiff_t inStride, double* output, ptrdiff_t outStride,
            const double* initialState);

  std::vector<double> extended_;
  std::vector<double> forward_;
};

}  // namespace AMath::DataIO
