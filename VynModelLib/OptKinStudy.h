#pragma once
/// The kinematic optimisation study: an optimisation study whose Analysis is
/// one kinematic analysis and whose own operation identifies the design
/// variables (segment lengths, marker positions...) from all the analysis's
/// time steps at once, by the identification solver of the kinematic
/// solvers over the study model with design parameters.

#include <memory>

#include "VynModelLib/OptStudy.h"

namespace AMech {
class CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints;
class CKinScaleSolver_NewtonRaphson;
}  // namespace AMech
namespace AMechStudy {
class CVynMechStudyModelParStudy;
}  // namespace AMechStudy

class VynMechOprKinAnl;
class VynMechStudyBase;
class VynOptKinStudy;

class VynOptKinStudyOpr : public VynOperation {
  VYN_RUNTIME_CLASS(VynOptKinStudyOpr)

  VynOptKinStudyOpr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOptKinStudyOpr() override;

  void Execute(Control* control) override;

  double GetMaxKKTError() const;
  double GetObjectiveFunctionValue() const;

 private:
  void CreateSolver(Control* control);
  void Iterate(Control* control);

  VynOptKinStudy* study_;
  VynVar* convergenceTol_;
  VynVar* maxKKTError_;
  VynVar* absSumKKTError_;
  VynVar* currentStepLength_;
  VynVar* objectiveFunctionValue_;
  VynVar* relax0_;
  std::unique_ptr<AMechStudy::CVynMechStudyModelParStudy> model_;
  std::unique_ptr<AMech::CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints> problem_;
  std::unique_ptr<AMech::CKinScaleSolver_NewtonRaphson> solver_;
};

class VynOptKinStudy : public VynOptStudy {
  VYN_RUNTIME_CLASS(VynOptKinStudy)

  VynOptKinStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOptKinStudy() override;

  /// The optimisation study's classification, then at DesignVar the check
  /// that Analysis holds exactly one kinematic analysis.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  bool OnEvaluationMoment(TEvaluationMoment moment) override;

  VynDesMeasure* GetKinObjective() const { return kinObjective_; }
  VynMechOprKinAnl* GetKinematicAnalysis() const { return kinematicAnalysis_; }
  VynMechStudyBase* GetKinematicStudy() const { return kinematicStudy_; }

 private:
  VynDesMeasure* kinObjective_;
  VynOptKinStudyOpr* parameterOptimization_;
  VynMechOprKinAnl* kinematicAnalysis_ = nullptr;
  VynMechStudyBase* kinematicStudy_ = nullptr;
};
