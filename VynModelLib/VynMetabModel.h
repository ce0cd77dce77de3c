#pragma once
/// Metabolism models: the metabolic power of a muscle from its mechanical
/// state at the end of a step. `VynMetabModelSimple` divides the fibre power
/// by an efficiency; `VynMetabModelB` adds basal, activation, maintenance
/// and shortening-lengthening heat rates; `VynMetabModelU` combines
/// activation-maintenance and shortening-lengthening heat rates per unit
/// mass with a lower limit. One model serves any number of muscles and keeps
/// no per-muscle state.

#include <cstdint>

#include "VynModelLib/VynMuscleModel.h"

class VynMuscle;
class VynSwitchVar;

/// What a metabolism model reads of a muscle and its muscle model.
struct AMetabInputs {
  double pm = 0.0;
  double activity = 0.0;
  double f0 = 0.0;
  FiberState fiber;
  double vol0 = 0.0;
  double lf0 = 0.0;
  double fastFiberFraction = 0.5;
  double slowFiberMaxVelocity = 0.0;
  double fastFiberMaxVelocity = 0.0;
};

/// The heat rates behind a metabolic power (W); only the detailed models
/// fill them.
struct AMetabHeatRates {
  double basal = 0.0;
  double activation = 0.0;
  double maintenance = 0.0;
  double shorteningLengthening = 0.0;
  double total = 0.0;
};

class VynMetabModelBase : public VynConstitutiveModel {
  VYN_RUNTIME_CLASS(VynMetabModelBase)

  VynMetabModelBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMetabModelBase() override;

  /// Re-arms the two reports for the next analysis; nothing else.
  void ResetUpdateStamps() override;
  /// Pmet of the muscle in its current state.
  virtual void ComputeMetabolicPower(const VynMuscle& muscle, double& pmet, AMetabHeatRates& heat);

  /// The inputs read from the muscle (none: a muscle without a model).
  static AMetabInputs ReadInputs(const VynMuscle& muscle);

  int32_t GetZeroVolumeCount() const { return zeroVolumeCount_; }
  int32_t GetFiberLengthIssueCount() const { return fiberLengthIssueCount_; }

 protected:
  /// The first muscle with an issue is named in an error, the second gives
  /// one summary warning, the others are silent until the reset.
  void ReportZeroVolume(const VynMuscle* muscle, const char* text);
  void ReportFiberLengthIssue(const VynMuscle* muscle, const char* text);
  /// The muscle's mass; a volume of 0 or below (not given) gives 0.
  static double Mass(double vol0, double density);
  /// Pmet from the heat rate and the fibre power: a concentric fibre adds
  /// its power, an eccentric one only when asked to.
  static double PowerFromHeat(double heat, double pm, double v, bool addForEcc, double addCoef);
  static double ValueOf(const VynVar* member);

 private:
  void Report(int32_t& count, const VynMuscle* muscle, const char* issue, const char* text);

  int32_t zeroVolumeCount_ = 0;
  int32_t fiberLengthIssueCount_ = 0;
};

class VynMetabModelSimple : public VynMetabModelBase {
  VYN_RUNTIME_CLASS(VynMetabModelSimple)

  VynMetabModelSimple(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMetabModelSimple() override;

  /// Takes the efficiencies.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void UpdateDesign() override;
  void ComputeMetabolicPower(const VynMuscle& muscle, double& pmet, AMetabHeatRates& heat) override;
  double Compute(double pm) const { return pm >= 0.0 ? pm / etaCon_ : pm / etaEcc_; }

 private:
  void TakeEfficiencies();

  VynVar* etaConMember_;
  VynVar* etaEccMember_;
  double etaCon_ = 0.25;
  double etaEcc_ = -1.2;
};

class VynMetabModelB : public VynMetabModelBase {
  VYN_RUNTIME_CLASS(VynMetabModelB)

  VynMetabModelB(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMetabModelB() override;

  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void ComputeMetabolicPower(const VynMuscle& muscle, double& pmet, AMetabHeatRates& heat) override;
  /// Pmet from the inputs; the reports name muscle.
  double Compute(const AMetabInputs& in, const VynMuscle* muscle, AMetabHeatRates& heat);

 private:
  enum Coef : int {
    kBasal,
    kSLConIso,
    kSLCon,
    kSLEcc,
    kActPhi0,
    kActSlow,
    kActFast,
    kMaintSlow,
    kMaintFast,
    kDensity,
    kAddCoef,
    kCoefCount
  };
  VynVar* members_[kCoefCount];
  double coef_[kCoefCount] = {};
  VynSwitchVar* addForEcc_;
  bool addForEccOn_ = true;
};

class VynMetabModelU : public VynMetabModelBase {
  VYN_RUNTIME_CLASS(VynMetabModelU)

  VynMetabModelU(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMetabModelU() override;

  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void ComputeMetabolicPower(const VynMuscle& muscle, double& pmet, AMetabHeatRates& heat) override;
  double Compute(const AMetabInputs& in, const VynMuscle* muscle, AMetabHeatRates& heat);

 private:
  enum Coef : int { kAMSlow, kAMFast, kSLEcc, kAMAer, kHeatMin, kDensity, kAddCoef, kCoefCount };
  VynVar* members_[kCoefCount];
  double coef_[kCoefCount] = {};
  VynSwitchVar* addForEcc_;
  bool addForEccOn_ = false;
};
