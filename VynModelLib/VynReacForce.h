#pragma once
/// The force a kinematic constraint exerts: its values are the unknowns of
/// the study's force solve, which writes them into Fout. Type says, per
/// coordinate, whether it carries a reaction and of which sign.

#include <cstdint>
#include <span>
#include <vector>

#include "VynModelLib/VynForce.h"

class VynReacForceType;

class VynReacForce : public VynForceBase {
  VYN_RUNTIME_CLASS(VynReacForce)

  /// The state values of Type.
  enum EType : int32_t { Off = 0, On = 1, NonPositive = 5, NonNegative = 6 };

  VynReacForce(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynReacForce() override;

  /// OutputVar keeps a Fout the force solve wrote in the same step.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// The force set-up, then Type filled or checked against nDim and the
  /// force-dependent coordinates.
  void AfterLoad() override;

  // ---- For the owning constraint, before the reaction is set up ----
  void SetOwningConstraint(VynMechObject* constraint) { owningConstraint_ = constraint; }
  void SetDefaultState(EType state) { defaultState_ = state; }
  /// Sizes the flags to count, all clear.
  void ResetForceDependent(int32_t count) { forceDep_.assign(static_cast<size_t>(count), false); }
  void SetForceDependent(int32_t index) { forceDep_.at(static_cast<size_t>(index)) = true; }

  // ---- For the study ----
  /// The state value of coordinate i.
  int32_t GetType(int32_t i) const;
  bool IsForceDependent(int32_t i) const { return forceDep_[static_cast<size_t>(i)]; }
  /// Writes the solved values (Off and force-dependent coordinates 0); the
  /// step's output moment keeps them.
  void WriteSolved(std::span<const double> values);

 private:
  VynReacForceType* type_;
  VynMechObject* owningConstraint_ = nullptr;
  std::vector<bool> forceDep_;
  EType defaultState_ = On;
  int64_t solvedAt_ = -1;
};
