#pragma once
/// Constraints on muscle activities that the body study's recruitment adds
/// to its problem: bounds on one muscle's activity, or general linear
/// relations over several muscles' activities. Each keeps its rows in one
/// fixed form, row . a <= constant or row . a = constant, over the muscles
/// of its force list.

#include <cstdint>
#include <vector>

#include "VynModelLib/VynForceConstraint.h"
#include "math/MatrixFR.h"

class VynForceConstraintType;
class VynIntVar;
class VynMatrix;
class VynMuscle;
class VynSwitchVar;
class VynVar;
class VynVector;

class VynForceConOnMuscleActivity : public VynForceConstraint {
  VYN_RUNTIME_CLASS(VynForceConOnMuscleActivity)

  VynForceConOnMuscleActivity(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForceConOnMuscleActivity() override;

  /// The picked muscles, each with its component 0, unless the model says.
  void SetDefaultForces() override;
  /// No rows of the generic form; the activity rows sized to the entries.
  void UpdateConfig() override;

  /// 1: row . a <= constant; 2: row . a = constant.
  virtual int32_t GetActivityRowKind() const { return 1; }
  int32_t GetActivityRowCount() const { return activityRowCount_; }
  double GetActivityCoefficient(int32_t row, int32_t column) const;
  double GetActivityConstant(int32_t row) const;

 protected:
  void SetActivityRowCount(int32_t count) { activityRowCount_ = count; }
  std::vector<VynMuscle*> PickMuscles();
  bool ActivityRowsBuilt() const { return activityBuilt_; }
  std::vector<AMath::LinAlg::Vector<double>>& Rows() { return rows_; }
  std::vector<double>& Constants() { return constants_; }

 private:
  VynPick<VynMuscle, VynPickOnce_PickPolicy<VynMuscle>>* musclePick_;
  int32_t activityRowCount_ = 0;
  bool activityBuilt_ = false;
  std::vector<AMath::LinAlg::Vector<double>> rows_;
  std::vector<double> constants_;
};

class VynMuscleActivityBound : public VynForceConOnMuscleActivity {
  VYN_RUNTIME_CLASS(VynMuscleActivityBound)

  VynMuscleActivityBound(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMuscleActivityBound() override;

  /// VelVar takes the bounds anew, so that they may change over time.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// A row of -1 for the lower bound, then one of 1 for the upper.
  void UpdateConfig() override;

 private:
  void WriteConstants();

  VynSwitchVar* lowerOn_;
  VynVar* lower_;
  VynSwitchVar* upperOn_;
  VynVar* upper_;
};

class VynMuscleActivityConstraint : public VynForceConOnMuscleActivity {
  VYN_RUNTIME_CLASS(VynMuscleActivityConstraint)

  VynMuscleActivityConstraint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMuscleActivityConstraint() override;

  /// VelVar checks Coef and Const against the rows and the force list and
  /// fills the rows.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// nCon rows; the relation from CType.
  void UpdateConfig() override;
  int32_t GetActivityRowKind() const override { return constraintKind_; }

 private:
  VynForceConstraintType* cType_;
  VynIntVar* nCon_;
  VynMatrix* coef_;
  VynVector* const_;
  int32_t constraintKind_ = 0;
  bool negateRows_ = false;
};
