// The kinematic analysis: its members, the step loop and the single step,
// and the checks after each step.
#include "VynModelLib/VynMechOprKinAnl.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "VynModelLib/MechSysModel.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynOprSetKinSolver.h"
#include "VynModelLib/WrapAnalysisModes.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ExpressionHandler.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogStream.h"
#include "math/opt/SolverErrVal.h"
#include "mech/KinOptProblem.h"
#include "mech/KinSolverApproxVelAcc.h"
#include "mech/KinematicSolver.h"

// Solves the kinematics of a study, either over all its time steps or at one chosen step.
// DoAnalysis rebuilds the solvers, names itself as the study model's operation and picks StepLoop
// or SingleStep. Both get each time solved by DoKinematicAnalysis and pass the result through
// CheckStepResult, which can still turn a solved step into a failed one when it finds NaN in the
// coordinates. StepLoop opens the output and records its steps there, while SingleStep leaves the
// output alone and brings the dependent variables up to date as a second progress step.
VYN_IMPLEMENT_CLASS(VynMechOprKinAnl)

namespace {

using M = AMemberAttributes;

constexpr const char* kSolverNote =
    "VynMechOprKinAnl is being extended with new solver options that are currently in a beta phase and you have "
    "initialized one of these options.\nVersion 6.1 is preparing this extension by hidden(deprecated) members to "
    "select these new options. Future versions will make these options fully function, current functionality "
    "avaialble with these options is in a beta state and not recommended for actual use.";

int32_t KinAnlInt(const VynIntVar* value) {
  int out = 0;
  value->GetData()->GetInt(out, 0);
  return out;
}

// The value is written straight after creation and so acts as the member's default.
VynVar* KinAnlVar(VynFolder* owner, const char* name, TInitialisation init, TEvaluationMoment moment, double value) {
  VynVar* member = NewVarMember({owner, name, init, moment, M::Normal});
  member->SetAllElements(value);
  return member;
}

VynIntVar* KinAnlIntVar(VynFolder* owner, const char* name, int32_t value) {
  VynIntVar* member = NewIntVarMember({owner, name, M::Optional, M::DesignVar, M::Normal});
  member->GetData()->SetInt(value, 0);
  return member;
}

VynSwitchVar* KinAnlSwitch(VynFolder* owner, const char* name, bool on) {
  VynSwitchVar* member = NewSwitchVarMember({owner, name, M::Optional, M::DesignVar, M::Normal});
  // State 0 is off and state 1 is on. Without a state table the switch keeps the value it was
  // created with.
  if (VynEnumState* const* states = member->GetStates(); states != nullptr && states[0] != nullptr)
    member->GetData()->SetAt(states[on ? 1 : 0], 0);
  return member;
}

// Only NaN counts; an infinite coordinate passes.
bool HasNaN(const std::vector<double>& values) {
  return std::any_of(values.begin(), values.end(), [](double x) { return std::isnan(x); });
}

}  // namespace

VynMechOprKinAnl::VynMechOprKinAnl(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechOpr(owner, name, std::move(attributes)) {
  kinematicTol_ = KinAnlVar(this, "KinematicTol", M::Optional, M::DesignVar, 1e-6);
  maxIteration_ = KinAnlIntVar(this, "MaxIteration", 3000);
  maxFallback_ = KinAnlIntVar(this, "MaxFallback", 5);
  relax_ = KinAnlVar(this, "Relax", M::Optional, M::DesignVar, 1.0);
  kinematicError_ = KinAnlVar(this, "KinematicError", M::Denied, M::OutputVar, 0.0);
  singleStepOnOff_ = KinAnlSwitch(this, "SingleStepOnOff", false);
  singleStepNo_ = KinAnlIntVar(this, "SingleStepNo", 0);
  useStartGuessOnOff_ = KinAnlSwitch(this, "UseStartGuessOnOff", true);
  posAnalysisOnlyOnOff_ = KinAnlSwitch(this, "PosAnalysisOnlyOnOff", false);
  approxVelAccPerturb_ = KinAnlVar(this, "ApproxVelAccPerturb", M::Optional, M::DesignVar, 0.01);
  smallStepAssumptionOnOff_ = KinAnlSwitch(this, "SmallStepAssumptionOnOff", true);
  solver_ = NewMember<VynObjectPtrVar>({this, "Solver", M::Optional, M::Const, M::Deprecated});
  solver_->AddAllowedClass(VynOprSetKinematics::RuntimeClass());
  solverOptions_ = NewMember<VynKinAnlSolverOptions>({this, "SolverOptions", M::Optional, M::Const, M::Deprecated});
  sparseSolverDiagEps_ = KinAnlVar(this, "SparseSolverDiagEps", M::Optional, M::DesignVar, 1e-12);
  sparseSolverMaxIterativeRefinements_ = KinAnlIntVar(this, "SparseSolverMaxIterativeRefinements", 2);
  sparseSolver2x2pivoting_ = KinAnlSwitch(this, "SparseSolver2x2pivoting", false);
  solverType_ = NewMember<VynKinSolverType>({this, "SolverType", M::Optional, M::DesignVar, M::Normal});

  // By default Solver refers to the first settings object inside SolverOptions, so a SolverType
  // that leaves the choice to Solver finds settings even if the model names none. SolverOptions
  // must therefore be created before this line.
  solver_->GetData()->SetAt({solverOptions_->GetKinSolDet1(), nullptr}, 0);
  solver_->GetMemberAttributes().SetAppearance(M::Deprecated, kSolverNote);
  SetAppearanceRecursive(*solverOptions_, kSolverNote);
  if (study_ != nullptr) kinematicError_->AddDependency(study_->GetTime());
  replayCapable_ = true;
}

// The solver objects are members and go in their declared order's reverse.
VynMechOprKinAnl::~VynMechOprKinAnl() = default;

// With the start guess on, a run starts from the load-time positions; with it off, the positions
// the study has at that moment are the starting point.
bool VynMechOprKinAnl::NeedsLoadTimeReset() { return useStartGuessOnOff_->IsOn(); }

int32_t VynMechOprKinAnl::GetStepCount() {
  // SingleStep reports two progress steps: the solve and the update of the dependent variables.
  if (singleStepOnOff_->IsOn()) return 2;
  return study_ != nullptr ? study_->GetTimeStepCount() : 0;
}

int32_t VynMechOprKinAnl::GetSolverType() const { return solverType_->GetValue(); }

// An iteration limit below one leaves every step unsolved: refused where
// the model sets it rather than found out at the first step.
bool VynMechOprKinAnl::ValidateValuesOfMoment(TEvaluationMoment moment) {
  // The inherited check runs first and its answer is what is returned; the check below can only
  // raise an error. It is tied to the DesignVar moment because MaxIteration is declared with that
  // moment.
  const bool inherited = VynMechOpr::ValidateValuesOfMoment(moment);
  if (moment == M::DesignVar && KinAnlInt(maxIteration_) < 1)
    VynErrorInObject_IncompleteCppCodedError(maxIteration_, "MaxIteration must be positive integer", 5).Raise();
  return inherited;
}

void VynMechOprKinAnl::DoAnalysis(Control* control) {
  if (study_ == nullptr) return;
  CreateSolvers();
  // CreateSolvers has just replaced the study model, so the operation must be set after it. It is
  // cleared again on both ways out, normal return and exception, so that the model does not keep
  // pointing at an operation that is no longer running.
  studyModel_->SetOperation(this);
  study_->ClaimObjects();
  try {
    if (singleStepOnOff_->IsOn())
      SingleStep(control);
    else
      StepLoop(control);
  } catch (...) {
    studyModel_->SetOperation(nullptr);
    throw;
  }
  studyModel_->SetOperation(nullptr);
}

void VynMechOprKinAnl::StepLoop(Control* control) {
  const double tolerance = kinematicTol_->GetData()->GetDoubleData()[0];
  const int32_t n = study_->GetTimeStepCount();
  study_->OpenOutput(this);
  study_->ClaimObjects();
  t_ErrVal error;
  // Declared outside the loop because the failure report after it needs the index: the break skips
  // the increment, so i still names the failed step.
  int32_t i = 0;
  // Seven position coordinates per segment. With 3 segments a step takes 21 values, and 100 steps
  // reserve 2100.
  const size_t coordinates = 7 * static_cast<size_t>(study_->GetSizes().nSeg);
  stepPositions_.clear();
  // Reserving for all steps up front keeps the resize in the loop from reallocating and copying
  // the earlier blocks.
  stepPositions_.reserve(coordinates * static_cast<size_t>(n));
  {
    AOutputCloseGuard guard(study_);
    for (; i < n; ++i) {
      BeginStep(control, i == 0 ? "Kinematic analysis" : nullptr);
      study_->SetStepNumber(i);
      error = DoKinematicAnalysis(study_->GetTimes()[i], false, false);
      if (error.IsEmpty()) {
        // Grow by one block, then fill the new tail. With 21 coordinates the third step grows the
        // vector from 42 to 63 values and writes from index 42. Since a failed solve ends the
        // loop, block i belongs to step i.
        stepPositions_.resize(stepPositions_.size() + coordinates);
        study_->GetAllPosCoords(stepPositions_.data() + stepPositions_.size() - coordinates);
      }
      // Forces and output variables are refreshed before FinishStep, so the recorded step shows
      // the state just solved. This also happens for a failed step, which keeps its last state
      // visible in the output.
      study_->UpdateForces();
      study_->UpdateOutputVariables();
      study_->SetStepIndex(0, i);
      study_->FinishStep(true);
      RecordOutputState();
      // Must precede the test below, because it may fill an error that was empty until now.
      CheckStepResult(i, tolerance, error);
      if (!error.IsEmpty()) {
        EndStep(control, "Kinematic analysis terminated", true);
        break;
      }
      EndStep(control, i == n - 1 ? "Kinematic analysis completed" : nullptr, true);
    }
  }
  study_->CloseOutput();
  if (!error.IsEmpty()) ReportAnalysisFailure(i, error);
}

void VynMechOprKinAnl::SingleStep(Control* control) {
  const double tolerance = kinematicTol_->GetData()->GetDoubleData()[0];
  const int32_t n = study_->GetTimeStepCount();
  // The step number is limited to the existing steps: with n = 101, a SingleStepNo of 250 gives
  // 100 and -3 gives 0. The inner max keeps the upper bound at 0 when there are no steps, as
  // std::clamp requires a lower bound that does not exceed the upper one.
  const int32_t k = std::clamp(KinAnlInt(singleStepNo_), 0, std::max(n - 1, 0));
  BeginStep(control, nullptr);
  study_->SetStepNumber(0);
  // These modes are global and would affect later analyses, so they go back to 0 after the solve,
  // on the exception path as well.
  g_SPLineAnalysisModes.analysisMode = 2;
  g_SPSheetAnalysisModes.analysisMode = 2;
  t_ErrVal error;
  try {
    error = DoKinematicAnalysis(n > 0 ? study_->GetTimes()[k] : 0.0, false, false);
  } catch (...) {
    g_SPLineAnalysisModes.analysisMode = 0;
    g_SPSheetAnalysisModes.analysisMode = 0;
    throw;
  }
  g_SPLineAnalysisModes.analysisMode = 0;
  g_SPSheetAnalysisModes.analysisMode = 0;
  CheckStepResult(k, tolerance, error);
  if (!error.IsEmpty()) return;
  EndStep(control, "Kinematic analysis completed.", true);
  BeginStep(control, nullptr);
  // The second progress step. Positions, velocities, accelerations and forces are updated in that
  // order, and the output variables last, since they may read any of these.
  study_->GetPosHandler()->Update();
  study_->GetVelHandler()->Update();
  study_->GetAccHandler()->Update();
  study_->GetForceHandler()->Update();
  study_->UpdateOutputVariables();
  EndStep(control, "Dependent variables are fully updated.", true);
}

// The error goes both ways: a failure handed in gets the constraint violations listed, while an
// empty value is filled when the coordinates hold NaN, which is how the caller learns to stop.
// Positions are tested first, then velocities, then accelerations, and only the first kind with
// NaN is named.
void VynMechOprKinAnl::CheckStepResult(int32_t step, double tolerance, t_ErrVal& error) {
  if (!error.IsEmpty()) {
    study_->ReportConstraintViolation(tolerance);
  } else {
    const size_t segments = study_->GetSegments().size();
    std::vector<double> values(7 * segments);
    study_->GetAllPosCoords(values.data());
    if (HasNaN(values)) {
      error = AMath::SolverErr::StudyIndefinitePositions();
    } else {
      // Velocities and accelerations have six values per segment against seven for positions: with
      // 10 segments the buffer shrinks from 70 to 60 and then serves both.
      values.resize(6 * segments);
      study_->GetAllVelCoords(values.data());
      if (HasNaN(values)) {
        error = AMath::SolverErr::StudyIndefiniteVelocities();
      } else {
        study_->GetAllAccCoords(values.data());
        if (HasNaN(values)) error = AMath::SolverErr::StudyIndefiniteAccelerations();
      }
    }
  }
  if (!error.IsEmpty()) ReportAnalysisFailure(step, error);
}
