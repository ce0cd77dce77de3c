#pragma once
/// Recruited forces and muscles. A recruited force acts along one
/// one-dimensional measure; the muscle recruitment chooses its magnitude each
/// step and hands it over through SetRecruitedForce. A muscle turns its
/// path's length and lengthening velocity into a strength through its muscle
/// model, applies the passive part Ft0 as a known load, and from the
/// recruited force reports tendon force, activity, energies and powers.
/// The path classes (VynMusclePath.h, and the wrapping and sheet muscles)
/// differ only in the measure the muscle acts along.

#include <array>
#include <cstdint>

#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynMuscleModel.h"

class VynMetabModelBase;
class VynObjectPtrVar;

class VynRecruitedForce : public VynAppliedForce {
  VYN_RUNTIME_CLASS(VynRecruitedForce)

  VynRecruitedForce(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynRecruitedForce() override;

  /// The force set-up, then the one-dimension check.
  void AfterLoad() override;
  /// A force the recruitment chooses delivers no power of its own.
  double GetPmech() const override { return 0.0; }
  void UpdateForce() override { VynMechObject::UpdateForce(); }

  // ---- What the recruitment asks ----

  virtual double GetStrength() const { return GetNominalStrength(); }
  virtual double GetNominalStrength() const { return 0.0; }
  virtual double GetPassiveForce() const { return 0.0; }
  virtual double GetForceGradient() const { return 0.0; }
  virtual double GetActivity() const { return 0.0; }
  virtual void SetRecruitedForce(double) {}
};

class VynMuscle : public VynRecruitedForce {
  VYN_RUNTIME_CLASS(VynMuscle)

  VynMuscle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMuscle() override;

  /// The force set-up and its checks, the muscle model search, then the
  /// output data bound.
  void AfterLoad() override;
  /// Resolves MetabModel.
  void UpdateDesign() override;
  /// Tendon force, fibre state, activity, energies and powers.
  void UpdateOutput() override;
  /// The measure's value as Lmt (sign by Direction).
  void UpdatePos() override;
  void UpdateVel() override;
  /// The model's strength at Lmt, LmtDot, and the known load -+Ft0.
  void UpdateForce() override;
  /// Only the recruited force is cleared: it must not survive into the next
  /// analysis. The stamps are left.
  void ResetUpdateStamps() override;
  double GetPmech() const override;

  double GetStrength() const override { return state_.strength; }
  double GetNominalStrength() const override;
  double GetPassiveForce() const override { return state_.fp; }
  double GetForceGradient() const override { return state_.ft0Grad; }
  double GetActivity() const override { return state_.activity; }
  /// Fm := value, clamped at 0 from below (a NaN gives 0).
  void SetRecruitedForce(double value) override;

  /// -1 for every muscle but a general one with a positive ForceDirection.
  int32_t GetDirection() const { return direction_; }
  VynMuscleModel* GetModel() const { return model_; }
  VynMetabModelBase* GetResolvedMetabModel() const { return resolvedMetab_; }
  VynObjectPtrVar* GetMetabModelMember() const { return metabModel_; }
  /// The fibre state copied at the last output update.
  const FiberState& GetFiberState() const { return fiber_; }

  /// The values the levels compute, readable without member look-up.
  struct AState {
    double lmt = 0.0, lmtDot = 0.0;
    double strength = 0.0, ft0 = 0.0, ft0Grad = 0.0;
    double fm = 0.0, ft = 0.0, fp = 0.0, activity = 0.0;
    double pm = 0.0, pmt = 0.0, pt = 0.0, pmet = 0.0;
  };
  const AState& GetState() const { return state_; }

 protected:
  void SetDirection(int32_t direction) { direction_ = direction; }

 private:
  /// The output members, in the order the constructor declares them.
  enum Output : int {
    kLmt,
    kLm,
    kLt,
    kLmtDot,
    kLmDot,
    kActivity,
    kCorrectedActivity,
    kFm,
    kFt,
    kFp,
    kStrength,
    kFt0,
    kFt0Grad,
    kPennationAngle,
    kEPOTt,
    kEPOTp,
    kEPOTmt,
    kPt,
    kPm,
    kPmt,
    kPmet,
    kOutputCount
  };
  void Write(Output which, double value) {
    if (data_[which] != nullptr) *data_[which] = value;
  }
  void SelectModel();
  /// Moves the elements of the outputs that have a field in the state into
  /// that field; stateOutputs_ says whether all of them fitted.
  void KeepOutputsInState();
  /// Pmet from the metabolism model or, without one, the fixed efficiencies.
  double MetabolicPower() const;

  // What UpdateForce, the recruitment step and the hand-over of the
  // recruited force read and write (the model, the side and the state up to
  // Fm) on one cache line: a step passes through hundreds of muscles. The
  // outputs Strength, Ft0, Ft0Grad and Fm keep their elements in the state
  // itself when they fit (stateOutputs_), so those writes stay on the line.
  alignas(64) VynMuscleModel* model_ = nullptr;
  int32_t direction_ = -1;
  bool stateOutputs_ = false;
  AState state_;
  std::array<double*, kOutputCount> data_{};
  VynObjectPtrVar* metabModel_;
  std::array<VynVar*, kOutputCount> outputs_{};
  VynMetabModelBase* resolvedMetab_ = nullptr;
  double previousTime_ = 0.0;
  double previousEPOTt_ = 0.0;
  FiberState fiber_;
};
