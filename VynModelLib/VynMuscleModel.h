#pragma once
/// Muscle models: the constitutive part of a muscle. From the length and
/// lengthening velocity of the muscle-tendon unit a model computes the
/// strength and the linear law Ft = Ft0 + Ft0Grad * activity; from the
/// tendon force the recruitment chose it computes the internal state the
/// muscle reports. `VynMuscleModel` is a muscle of constant strength,
/// `VynMuscleModelUsr1` takes its strength from an expression and
/// `VynMuscleModel2ELin` is the two-element linear model; the three-element
/// model is in VynMuscleModel3E.h. Lengths in metres, forces in newtons.

#include <cstdint>

#include "VynModelLib/VynMechObject.h"

class VynVar;

/// What a muscle model hands to the calibration that adjusts its lengths.
class IMuscleCalibration {
 public:
  virtual ~IMuscleCalibration() = default;
  /// The member that holds a calibrated length, and its new value.
  virtual void SetCalibratedLength(VynVar* member, double value) = 0;
};

/// The fibre state a model computes with each state update; the muscle
/// copies it for the metabolism models.
struct FiberState {
  double NominalStrength = 0.0;
  double LengthStrength = 0.0;
  double LengthVelocityStrength = 0.0;
  double FiberLength = 0.0;
  double FiberVelocity = 0.0;
  double FiberForce = 0.0;
};

/// Inputs and results of a muscle model; the muscle reads them.
struct AMuscleModelValues {
  // Inputs: the last SetLength and SetTendonForce.
  double Lmt = 0.0;
  double LmtDot = 0.0;
  double Ft = 0.0;
  // Strength results.
  double Strength = 0.0;
  double Ft0Grad = 0.0;
  double Ft0 = 0.0;
  // State results.
  double Lm = 0.0;
  double LmDot = 0.0;
  double Lt = 0.0;
  double Fp = 0.0;
  double PennationAngle = 0.0;
  double CorrectedActivity = 0.0;
  double EPOTt = 0.0;
  double EPOTp = 0.0;
  double EPOTmt = 0.0;
  FiberState Fiber;
  // Fibre-type constants of the metabolism models.
  double FastFiberFraction = 0.5;
  double SlowFiberMaxVelocity = 0.0;
  double FastFiberMaxVelocity = 0.0;
  // The muscle divides its mechanical power by these when no metabolism
  // model is given.
  double ConcentricEfficiency = 0.25;
  double EccentricEfficiency = -1.25;
};

class VynMuscleModel : public VynConstitutiveModel {
  VYN_RUNTIME_CLASS(VynMuscleModel)

  VynMuscleModel(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMuscleModel() override;

  /// At DesignVar the fibre-type constants from the fibre length.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// Clears the process-wide deprecation-notice flag, so the next model
  /// validated may give its notice again.
  void UpdateConfig() override;

  /// Hands the fibre-length member and the value to the calibration.
  virtual void SetCalibratedFiberLength(IMuscleCalibration& calibration, double value);
  /// A constant-strength model has no tendon: nothing to hand.
  virtual void SetCalibratedTendonLength(IMuscleCalibration& calibration, double value);
  virtual void AfterCalibration() {}
  /// Strength = Ft0Grad = F0 as the last DesignVar validation took it,
  /// Ft0 = 0.
  virtual void UpdateStrength(double lmt, double lmtDot, bool recompute);
  /// The muscle length is all fibre; activity is force over strength.
  virtual void UpdateState(double ft);

  /// Stores changed inputs (a NaN on either side counts as a change) and
  /// updates the strength when one changed or recompute is true.
  void SetLength(double lmt, double lmtDot, bool recompute);
  /// Stores the tendon force and updates the state.
  void SetTendonForce(double ft);

  /// The corrected-activity rule: 0 for a force not above 0, force over
  /// strength otherwise; a NaN ratio is 0, and for a force of at least 1e-6
  /// an error is printed on object (the analysis goes on).
  static double ActivityRatio(const VynObject* object, double force, double strength);

  const AMuscleModelValues& GetValues() const { return values_; }
  /// The member holding the effective fibre length.
  VynVar* GetEffectiveLf0() const { return lf0Effective_; }
  VynVar* GetF0() const { return f0_; }
  /// F0 as the last DesignVar validation took it: F0 is a design variable,
  /// so this is its value for the whole of an analysis.
  double GetValidatedF0() const { return designF0_; }
  VynVar* GetLf0() const { return lf0_; }
  VynVar* GetVol0() const { return vol0_; }

  /// Set by the first deprecation notice of any muscle model, cleared by
  /// every muscle model's UpdateConfig.
  static bool DeprecationNoticeGiven;

 protected:
  /// The first element of a scalar member, 0 when it has none.
  static double ValueOf(const VynVar* member);
  /// The member that holds a value given in a current and an old form:
  /// the current one when the model assigns it, else the old one when
  /// assigned, with a deprecation notice on the old one when it is assigned
  /// (ignoredText when both are, deprecatedText otherwise) unless a notice
  /// was already given. Neither assigned: the define-demand error on the
  /// current member when demanded, else the current member.
  static VynVar* ChooseEffective(VynVar* current, VynVar* old, const char* ignoredText, const char* deprecatedText,
                                 bool demanded);

  // Whether UpdateStrength is this class's own (the object is of this
  // class, not a derived one) and F0 as the last DesignVar validation took
  // both, then the values: a step's strength update reads these and the
  // lengths and writes the strength, Ft0Grad and Ft0, all on this one cache
  // line, without the call through the object's first line.
  alignas(64) bool ownStrength_ = false;
  double designF0_ = 0.0;
  AMuscleModelValues values_;
  VynVar* lf0Effective_;

 private:
  VynVar* f0_;
  VynVar* lf0_;
  VynVar* vol0_;
};

class VynMuscleModelUsr1 : public VynMuscleModel {
  VYN_RUNTIME_CLASS(VynMuscleModelUsr1)

  VynMuscleModelUsr1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMuscleModelUsr1() override;

  /// Strength = Ft0Grad = S, Ft0 = 0.
  void UpdateStrength(double lmt, double lmtDot, bool recompute) override;

 private:
  VynVar* s_;
};

class VynMuscleModel2ELin : public VynMuscleModel {
  VYN_RUNTIME_CLASS(VynMuscleModel2ELin)

  VynMuscleModel2ELin(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMuscleModel2ELin() override;

  /// After the base: the effective fibre length and tendon strain, the
  /// tendon stiffness and the fibre-type constants from V0.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void SetCalibratedFiberLength(IMuscleCalibration& calibration, double value) override;
  void SetCalibratedTendonLength(IMuscleCalibration& calibration, double value) override;
  /// Linear in length and velocity; not clamped.
  void UpdateStrength(double lmt, double lmtDot, bool recompute) override;
  /// Tendon length from the tendon stiffness, the rest is fibre.
  void UpdateState(double ft) override;

  /// The tendon stiffness F0 / (Lt0 * epsilon0).
  double GetTendonStiffness() const { return k_; }
  /// The tendon strain at F0 as the model gives it.
  VynVar* GetEpsilon0() const { return epsilon0_; }

 private:
  VynVar* lfbar_;
  VynVar* lt0_;
  VynVar* epsilon0_;
  VynVar* epsilonbar_;
  VynVar* v0Member_;
  // Taken at the DesignVar validation (F0 by the base).
  double lf0Value_ = 0.0;
  double lt0Value_ = 0.0;
  double epsilonValue_ = 0.0;
  double v0_ = 0.0;
  double k_ = 0.0;
};
