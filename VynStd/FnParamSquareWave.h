#pragma once
/// Square waves a model declares: levels held between transitions and
/// changed along infinitely smooth steps, given directly (VynFunSquareWave)
/// or detected where a measured signal crosses a threshold
/// (VynFunSquareWaveThreshold).

#include <memory>
#include <vector>

#include "VynScript/EnumValue.h"
#include "VynStd/FnParamFun.h"
#include "math/SquareWaveFunction.h"

class VynMatrix;
class VynVar;
class VynVector;

/// The transition types: a transition that starts (0) or ends (1) at the
/// time given; the states are global constants.
class VynFunTransitionType : public VynEnum {
  VYN_RUNTIME_CLASS(VynFunTransitionType)
  /// A scalar that holds the first state.
  VynFunTransitionType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  /// With the starting extents (ended by -2).
  VynFunTransitionType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions);
  ~VynFunTransitionType() override;
  /// TransitionStart, TransitionEnd.
  VynEnumState* const* GetStates() const override;
};

/// Output i is the square wave of row i of Values: before the first
/// transition InitialValues[i]; transition j ends at Ts[j], lasts
/// dT[j mod count] and leads to Values[i][j mod columns].
class VynFunSquareWave : public VynParamFun {
  VYN_RUNTIME_CLASS(VynFunSquareWave)
  VynFunSquareWave(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunSquareWave() override;

  void EvaluateDerivative(double* out, double t, int order) override;
  void Configure() override;

 protected:
  VynVector* initialValues_;
  VynVector* ts_;
  VynMatrix* values_;
  VynVector* dT_;

 private:
  std::vector<double> times_;  // the waves borrow them
  std::vector<std::unique_ptr<ASquareWaveFunctionOneDim>> waves_;
};

/// A square wave whose transitions are the crossings of Data (over T) of
/// Threshold: Ts, Values and, unless the model sets it, InitialValues are
/// computed; OutputValues holds the levels below and above per output.
class VynFunSquareWaveThreshold : public VynFunSquareWave {
  VYN_RUNTIME_CLASS(VynFunSquareWaveThreshold)
  VynFunSquareWaveThreshold(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunSquareWaveThreshold() override;

  /// The update callback of Ts: detects the transitions when the data they
  /// come from changed since the last detection.
  virtual void UpdateTransitions();
  /// Finds the crossings and stores Ts, Values and InitialValues.
  virtual void DetectTransitions();

  void Configure() override;
  void BeginEvaluationMoment(TEvaluationMoment moment) override;
  void BeforeDesignVar() override;

 private:
  bool SnapshotMatches() const;

  VynFunTransitionType* tType_;
  VynVar* threshold_;
  VynVector* t_;
  VynVector* data_;
  VynMatrix* outputValues_;
  std::vector<VynValue*> sources_;
  std::vector<std::unique_ptr<AData>> snapshot_;
  bool detected_ = false;
};
