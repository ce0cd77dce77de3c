#pragma once
/// The three-element muscle model: a contractile element with force-length
/// and force-velocity factors, a parallel elastic element beside it and an
/// elastic tendon in series, the fibres pennated at an angle that grows as
/// they shorten (constant thickness). A strength update solves the internal
/// equilibrium for the tendon length at zero and at full activation; a
/// state update goes back from the chosen tendon force to the fibre and
/// tendon state. One model serves one muscle.

#include <cstdint>

#include "VynModelLib/Muscle3ELaws.h"
#include "VynModelLib/VynMuscleModel.h"

class VynMuscleModel3E : public VynMuscleModel {
  VYN_RUNTIME_CLASS(VynMuscleModel3E)

  VynMuscleModel3E(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMuscleModel3E() override;

  /// After the base: effective parameters (with their deprecation notices),
  /// the pennation form of the compatibility mode and the tendon search
  /// interval.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// Re-arms the stretch warning and the convergence error.
  void ResetUpdateStamps() override;
  void SetCalibratedFiberLength(IMuscleCalibration& calibration, double value) override;
  void SetCalibratedTendonLength(IMuscleCalibration& calibration, double value) override;
  /// Ft0 from the equilibrium at zero activation, Ft0Grad from the one at
  /// full activation; zero strength when overstretched, at Lmt = 0 and when
  /// a tendon search fails (the first failure of an analysis throws).
  void UpdateStrength(double lmt, double lmtDot, bool recompute) override;
  /// Tendon, fibre and pennation state, active and passive force split,
  /// corrected activity and stored energies for a tendon force.
  void UpdateState(double ft) override;

  /// The equilibrium residual at an activation and a trial tendon length;
  /// leaves the trial's fibre state in the model.
  double Residual(double activation, double lt);

  const AMuscle3ELaws& GetLaws() const { return laws_; }
  double GetTendonSearchLow() const { return searchLow_; }
  double GetTendonSearchHigh() const { return searchHigh_; }
  /// The current fibre length, contractile and parallel elastic forces.
  double GetFiberLength() const { return lf_; }
  double GetContractileForce() const { return fce_; }
  double GetParallelForce() const { return fpe_; }
  bool IsStretchWarningPending() const { return stretchWarningPending_; }
  bool IsFailureMessagePending() const { return failureMessagePending_; }
  /// How often the residual was evaluated since construction.
  int64_t GetResidualEvaluations() const { return residualEvaluations_; }

  /// The pennation angle at the optimal fibre length and the tendon strain
  /// at F0 as the model gives them.
  VynVar* GetGamma0() const { return gamma0_; }
  VynVar* GetEpsilon0() const { return epsilon0_; }

  VynObject* GetOwnerMuscle() const { return ownerMuscle_; }
  void SetOwnerMuscle(VynObject* muscle) { ownerMuscle_ = muscle; }

 private:
  /// The root of the residual in [lo, hi] to |R| < tol; false when there is
  /// no sign change while the error is still to be given, when a step
  /// stalls and after 1000 iterations.
  bool SolveTendonLength(double activation, double lo, double hi, double tol, double& root);
  /// The state of a muscle without strength.
  void SetNoStrength();
  /// The residual; the pennation angle is stored only when keepAngle.
  double TrialResidual(double activation, double lt, bool keepAngle);
  /// No strength, and the convergence error once per analysis.
  void FailSearch();
  void ReadCompatibilityMode();

  VynVar* lt0_;
  VynVar* gamma0_;
  VynVar* epsilon0_;
  VynVar* fcfast_;
  VynVar* jt_;
  VynVar* jpe_;
  VynVar* k1_;
  VynVar* k2_;
  VynVar* peFactor_;
  VynVar* lfbar_;
  VynVar* gammabar_;
  VynVar* epsilonbar_;

  AMuscle3ELaws laws_;
  bool legacyPennation_ = false;
  double searchLow_ = 0.0;
  double searchHigh_ = 0.0;
  double lf_ = 0.0;
  double fce_ = 0.0;
  double fpe_ = 0.0;
  bool stretchWarningPending_ = true;
  bool failureMessagePending_ = true;
  int64_t residualEvaluations_ = 0;
  VynObject* ownerMuscle_ = nullptr;
};
