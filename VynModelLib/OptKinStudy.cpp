/*
 * Fits design variables to all time steps of a kinematic analysis with an iterative solver. At
 * DesignVar the study checks its Analysis and keeps the kinematic operation and that operation's
 * study, on which its ParameterOptimization operation relies. Execute runs the analysis for
 * starting positions, CreateSolver builds model, problem and solver, and Iterate steps the solver
 * and copies the results of each step into the operation's members and KinObjective.
 */
#include "VynModelLib/OptKinStudy.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "VynModelLib/MechSysModelParStudy.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/OperationHost.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"
#include "base/LogStream.h"
#include "base/LogSystem.h"
#include "mech/KinIdentExtra.h"
#include "mech/KinIdentSolver.h"

VYN_IMPLEMENT_CLASS(VynOptKinStudy)
VYN_IMPLEMENT_CLASS(VynOptKinStudyOpr)

namespace {

using M = AMemberAttributes;

VynVar* KktVar(VynFolder* owner, const char* name, TInitialisation initialisation, TEvaluationMoment moment,
               double value) {
  VynVar* member = NewVarMember({owner, name, initialisation, moment});
  member->SetAllElements(value);
  return member;
}

void SetNumber(VynVar* value, double number) { value->GetData()->GetDoubleData()[0] = number; }

// The MKL setting of the global root: 1 (the default) selects PARDISO.
bool PardisoSelected() {
  // PARDISO is also chosen when there is no root, no such member or one that is no VynIntVar; a
  // member holding a number other than 1 turns it off.
  VynFolder* root = GetGlobalRoot();
  VynObject* object = root != nullptr ? root->FindObject("System.Lib.MKL.PARDISO_OnOff") : nullptr;
  if (object == nullptr || !object->IsKindOf(VynIntVar::RuntimeClass())) return true;
  int value = 0;
  static_cast<VynIntVar*>(object)->GetData()->GetInt(value, 0);
  return value == 1;
}

}  // namespace

// ---- VynOptKinStudy ----

VynOptKinStudy::VynOptKinStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOptStudy(owner, name, std::move(attributes)) {
  kinObjective_ = NewMember<VynDesMeasure>({this, "KinObjective", M::Denied, M::DesignMeasureVar});
  // The objective is the identification's own residual: the model may not
  // define it, and it is the study's objective for the classification.
  VynVar* val = kinObjective_->GetVal();
  val->GetMemberAttributes().SetInitialisation(M::Denied);
  val->SetAllElements(0.0);
  if (auto* type = dynamic_cast<VynEnum*>(kinObjective_->FindObject("Type")))
    if (VynEnumState* state = FindGlobalState("ObjectiveFun")) SetStateDefault(type, state);
  parameterOptimization_ = NewMember<VynOptKinStudyOpr>({this, "ParameterOptimization", M::Denied, M::Const});
}

VynOptKinStudy::~VynOptKinStudy() = default;

bool VynOptKinStudy::OnEvaluationMoment(TEvaluationMoment moment) {
  if (moment == M::DesignMeasureVar) return true;
  return VynOptStudy::OnEvaluationMoment(moment);
}

bool VynOptKinStudy::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool answer = VynOptStudy::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return answer;
  std::vector<VynOperation*> operations;
  // References count as what they point to, and members that are no operation are passed over: a
  // variable and one reference to a kinematic analysis count as one. A null target is passed over
  // too, since dynamic_cast of null gives null.
  for (VynObject* member : GetAnalysis()->GetMembers()) {
    VynObject* target = member;
    if (auto* reference = dynamic_cast<VynRefObject*>(member)) target = reference->GetTarget();
    if (auto* operation = dynamic_cast<VynOperation*>(target)) operations.push_back(operation);
  }
  if (operations.size() != 1)
    VynErrorInObject_IncompleteCppCodedError(this,
                                             "In this optimization study, the Analysis operation-sequence is only "
                                             "allowed to include exactly one kinematic analysis",
                                             5)
        .Report();
  auto* kinematics = dynamic_cast<VynMechOprKinAnl*>(operations[0]);
  if (!kinematics)
    VynErrorInObject_IncompleteCppCodedError(
        this, "The Analysis operation does not include a reference to a kinematic analysis operation", 5)
        .Raise();
  // Kept for the operation: until this has run, GetKinematicAnalysis returns null and
  // VynOptKinStudyOpr::Execute does nothing.
  kinematicAnalysis_ = kinematics;
  kinematicStudy_ = kinematics->GetStudy();
  return true;
}

// ---- VynOptKinStudyOpr ----

VynOptKinStudyOpr::VynOptKinStudyOpr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOperation(owner, name, std::move(attributes)), study_(dynamic_cast<VynOptKinStudy*>(owner)) {
  // study_ is null under an owner that is no VynOptKinStudy, and Execute then returns at once. The
  // two ConfigVar members are settings that CreateSolver reads; the four denied ones are results
  // that Iterate writes.
  convergenceTol_ = KktVar(this, "ConvergenceTol", M::Optional, M::ConfigVar, 1e-6);
  maxKKTError_ = KktVar(this, "MaxKKTError", M::Denied, M::DesignMeasureVar, 0.0);
  absSumKKTError_ = KktVar(this, "AbsSumKKTError", M::Denied, M::DesignMeasureVar, 0.0);
  currentStepLength_ = KktVar(this, "CurrentStepLength", M::Denied, M::DesignMeasureVar, 0.0);
  objectiveFunctionValue_ = KktVar(this, "ObjectiveFunctionValue", M::Denied, M::DesignMeasureVar, 0.0);
  relax0_ = KktVar(this, "Relax0", M::Optional, M::ConfigVar, 1.0);
}

// The solver refers to the problem, the problem to the model.
VynOptKinStudyOpr::~VynOptKinStudyOpr() {
  solver_.reset();
  problem_.reset();
  model_.reset();
}

double VynOptKinStudyOpr::GetMaxKKTError() const { return maxKKTError_->GetData()->GetDoubleData()[0]; }

double VynOptKinStudyOpr::GetObjectiveFunctionValue() const {
  return objectiveFunctionValue_->GetData()->GetDoubleData()[0];
}

void VynOptKinStudyOpr::CreateSolver(Control* control) {
  VynMechStudyBase* kinStudy = study_->GetKinematicStudy();
  // The old solver and problem must go before model_ is replaced, since they depend on it.
  solver_.reset();
  problem_.reset();
  model_ = std::make_unique<AMechStudy::CVynMechStudyModelParStudy>(*kinStudy, *study_);
  model_->SetOperation(this);
  model_->SetOperationControl(control);
  const int32_t steps = kinStudy->GetTimeStepCount();
  const double* times = kinStudy->GetTimes();
  problem_ = std::make_unique<AMech::CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints>(
      *model_, steps, steps > 0 ? times[0] : 0.0, steps > 0 ? times[steps - 1] : 0.0);
  if (PardisoSelected()) problem_->SetLinearSolverType(1);
  solver_ = std::make_unique<AMech::CKinScaleSolver_NewtonRaphson>(*problem_);
  // A negative limit would turn into a huge size_t, hence the lower bound of 0.
  solver_->iterationLimit = static_cast<size_t>(std::max(study_->GetMaxIterationStep(), 0));
  solver_->tolerance = convergenceTol_->GetData()->GetDoubleData()[0];
  solver_->initialStepLength = relax0_->GetData()->GetDoubleData()[0];
  std::vector<double> parameters(static_cast<size_t>(model_->GetNumParameters()));
  model_->GetParameters(parameters.data());
  solver_->SetDesignParameters(parameters.data());
  const std::vector<double>& positions = study_->GetKinematicAnalysis()->GetStepPositions();
  // One full set of coordinates per time step: 30 coordinates over 100 steps need 3000 values.
  // SetCoordinates gets a bare pointer without a length, so the size is checked here.
  const size_t needed = problem_->GetNumCoordinates() * static_cast<size_t>(steps);
  if (positions.size() < needed)
    AErrorInDesignStudy_OptimizationFailed(this, "The kinematic analysis did not solve every time step.", 5).Report();
  solver_->SetCoordinates(positions.data());
  // Multipliers start at 0. Hard constraints have one per constraint and step, so 20 over 100
  // steps take 2000; the extra ones have one each, whatever the number of steps.
  const std::vector<double> multipliers(problem_->GetNumHardConstraints() * static_cast<size_t>(steps), 0.0);
  solver_->SetMultipliers(multipliers.data());
  const std::vector<double> extra(problem_->GetNumExtraConstraints(), 0.0);
  solver_->SetExtraMultipliers(extra.data());
}

void VynOptKinStudyOpr::Iterate(Control* control) {
  const int32_t maxSteps = study_->GetMaxIterationStep();
  if (control) GetOperationHost().SetSubStepCount(control, maxSteps);
  solver_->Reset();
  for (int32_t i = 0; i < maxSteps; ++i) {
    BeginStep(control, nullptr);
    BeginOperation(control, "Optimization step");
    study_->SetIterationStep(i);
    const t_ErrVal error = solver_->Iterate();
    if (!error.IsEmpty()) AErrorInDesignStudy_OptimizationFailed(this, error.what(), 5).Report();
    study_->SetStepIndex(0, i);
    // The members are set before UpdateOutputVariables and FinishStep, so that these run with the
    // numbers of this step.
    SetNumber(maxKKTError_, solver_->maxAbsResidual);
    SetNumber(objectiveFunctionValue_, solver_->objective);
    SetNumber(absSumKKTError_, solver_->sumAbsResidual);
    SetNumber(currentStepLength_, solver_->stepLength);
    SetNumber(study_->GetKinObjective()->GetVal(), solver_->objective);
    study_->UpdateOutputVariables();
    study_->FinishStep(true);
    // An empty status means convergence here. The step is still closed before the return, to match
    // BeginStep and BeginOperation. If the steps run out first, the loop ends with the last
    // results and no message.
    const bool converged = solver_->GetStatus().IsEmpty();
    EndOperation(control, nullptr);
    EndStep(control, nullptr, true);
    if (converged) {
      LogLine(LogChan::SYSTEM.Info, "Optimization converged");
      return;
    }
  }
}

void VynOptKinStudyOpr::Execute(Control* control) {
  // CreateSolver and Iterate use study_ and its analysis without a test of their own, so this
  // check covers them.
  if (!study_ || !study_->GetKinematicAnalysis()) return;
  BeginOperation(control, "Kinematic optimization");
  CheckDesignVariables(study_, this, false);
  // Must come before CreateSolver, which reads the step count, the times and the positions.
  study_->GetAnalysis()->Execute(control);
  BeginOperation(control, "Optimization");
  CreateSolver(control);
  study_->OpenOutput(this);
  {
    // A failed iteration still leaves complete tables.
    struct ACloseOnError {
      VynStudy* study;
      // Counting tells a new exception from one already under way: if Execute itself runs during
      // unwinding, pending is 1 and an ordinary end also sees 1, so the guard does nothing.
      int pending = std::uncaught_exceptions();
      ~ACloseOnError() {
        if (std::uncaught_exceptions() <= pending) return;
        // An exception leaving a destructor during unwinding would end the program, so a failed
        // close is only logged and the first error goes on.
        try {
          study->CloseOutput();
        } catch (...) {
          LogStream(LogChan::SYSTEM.Error) << "Closing the output files failed.\n";
        }
      }
    } guard{study_};
    Iterate(control);
  }
  // The ordinary close stands outside the guard, so an exception from it reaches the caller.
  study_->CloseOutput();
  EndOperation(control, nullptr);
  // After an exception these three stay until the next CreateSolver or the destructor, which drop
  // them in the same order.
  solver_.reset();
  problem_.reset();
  model_.reset();
  EndOperation(control, nullptr);
}
