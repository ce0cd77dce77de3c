#pragma once
/// The body study: a kinematic study whose inverse dynamics recruits the
/// model's muscles. It collects the muscles, ligaments and activity
/// constraints, owns the work arrays in which a step's muscle and reaction
/// columns are assembled, and reports the study-level muscle outputs
/// (largest activity, metabolic power).

#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "VynModelLib/VynKinStudy.h"
#include "VynModelLib/VynMechStudy.h"

class VynFileVar;
class VynForceConOnMuscleActivity;
class VynLigament;
class VynMechOprInvMuscleDynAnl;
class VynMetabModelBase;
class VynMuscle;
class VynObjectPtrArray;
class VynObjectPtrVar;
class VynVar;
class VynVector;

class OsmiraStudy : public VynKinStudy {
  VYN_RUNTIME_CLASS(OsmiraStudy)

  OsmiraStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~OsmiraStudy() override;

  void AfterLoad() override;
  void ClearObjectLists() override;
  void AddObject(VynMechObject* object) override;
  /// The base's set-up, then the muscle and reaction work arrays.
  void SetUpSystem() override;
  void FreeWorkArrays() override;
  void ResetToLoadTimePositions() override;
  /// Pmet as the muscles' sum, and Pmet2 per alternative model.
  virtual void UpdateMetabolism();

  VynMechOprInvMuscleDynAnl* GetInverseDynamics() const { return inverseDynamics_; }
  const std::vector<VynMuscle*>& GetMuscles() const { return muscles_; }
  const std::vector<VynLigament*>& GetLigaments() const { return ligaments_; }
  const std::vector<VynForceConOnMuscleActivity*>& GetActivityConstraints() const { return activityConstraints_; }
  VynMetabModelBase* GetResolvedMetabolicModel() const { return resolvedMetabolicModel_; }
  void SetMaxMuscleActivity(double value);
  double GetMaxMuscleActivity() const;

  // ---- The step's muscle equations (OsmiraStudyEquations.cpp) ----

  /// Brings every force to the step, recruits the muscles whose strength is
  /// above threshold (the others get force 0), and fills the muscle
  /// columns, the right-hand side and the reaction columns of each kind.
  void BuildMuscleEquations(double threshold);
  const std::vector<VynMuscle*>& GetRecruited() const { return recruited_; }
  /// Column i (NumStudyEquations long) of recruited muscle i.
  const double* GetMuscleColumn(size_t i) const { return muscleColumns_.data() + i * equationCount_; }
  /// One flag per segment's six rows of that column: 0 where they are all
  /// zero.
  const uint8_t* GetMuscleColumnBlocks(size_t i) const { return columnBlocks_.data() + i * GetSegments().size(); }
  /// The reaction columns of a kind, row-major equations x count.
  const double* GetReactionColumns(int32_t kind) const { return reactionColumns_[kind].data(); }
  /// For each row of the kind-1 block, a byte per kReachedGroup of its
  /// columns: 0 where those entries are all +0.
  const uint8_t* GetReachedReactionGroups() const { return reachedGroups_.data(); }
  const double* GetEquationRhs();
  size_t GetEquationCount() const { return equationCount_; }
  /// Hands each recruited muscle its force, in recruited order.
  void SetMuscleForces(const double* forces);
  /// The reaction object and component of each reaction component.
  struct AComponent {
    const VynObject* reaction;
    int32_t component;
  };
  const std::vector<AComponent>& GetComponents() const { return components_; }

  /// Once per reset: the warnings of an over-constrained or redundant step.
  bool TakeOverConstraintWarning();
  bool TakeRedundantReactionReport();

 private:
  /// Marks the reached segments' blocks of a column place written, and
  /// clears the other blocks written before.
  void MarkReachedBlocks(std::span<const uint32_t> reached, double* column, uint8_t* written) const;
  /// Whether the step's reaction kinds are those of the last complete fill
  /// of the reaction columns.
  bool FilledKindsAreCurrent() const;

  VynMechOprInvMuscleDynAnl* inverseDynamics_;
  VynFileVar* equilEqExportFileName_;
  VynVar* maxMuscleActivity_;
  VynObjectPtrVar* metabolicModel_;
  VynVar* pmet_;
  VynObjectPtrArray* metabolicModel2_;
  VynObjectPtrArray* metabolicMuscles2_;
  VynVector* pmet2_;

  std::vector<VynMuscle*> muscles_;
  std::vector<VynLigament*> ligaments_;
  std::vector<VynForceConOnMuscleActivity*> activityConstraints_;
  std::unique_ptr<std::ofstream> equilEqExportStream_;
  VynMetabModelBase* resolvedMetabolicModel_ = nullptr;
  bool overConstraintWarningArmed_ = true;
  bool redundantReportArmed_ = true;

  // ---- Work arrays, sized by SetUpSystem ----
  size_t equationCount_ = 0;
  std::vector<double> muscleColumns_;
  /// Per column place and segment: 1 where the last step wrote that
  /// segment's block; every other block of the place holds zeros.
  std::vector<uint8_t> columnBlocks_;
  /// Per column place: the force whose blocks columnBlocks_ marks there.
  std::vector<const VynObject*> columnHolders_;
  std::vector<double> reactionColumns_[6];
  std::vector<uint8_t> reachedGroups_;
  /// The reaction kinds the columns were last filled for, valid with
  /// reactionColumnsFilled_: a fill writes the same entries for the same
  /// kinds, so the others still hold the zeros of the last clear.
  std::vector<int32_t> filledKinds_;
  bool reactionColumnsFilled_ = false;
  std::vector<VynMuscle*> recruited_;
  std::vector<AComponent> components_;
};

/// The deprecated first-generation body study. No library lists it, so no
/// model declares it; its members, all deprecated and read by nothing, are
/// there so that its class documentation is whole.
class OsmiraStudy1 : public VynMechStudy1 {
  VYN_RUNTIME_CLASS(OsmiraStudy1)

  OsmiraStudy1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~OsmiraStudy1() override;
};
