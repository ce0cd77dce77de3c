// The optimisation operation: settings checks at load, the solver chosen by
// Solver, and the run that records step 0 and one row per iteration.
#include <boost/numeric/conversion/cast.hpp>
#include <cmath>
#include <exception>
#include <fstream>
#include <string>

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/OptStudy.h"
#include "VynModelLib/VynMechOpr.h"
#include "VynModelLib/VynOprSetForceDepKin.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogStream.h"
#include "base/LogSystem.h"
#include "math/opt/OptSolverComplex.h"
#include "math/opt/OptSolverFeasibleDirSearch.h"

VYN_IMPLEMENT_CLASS(VynOptStudyOpr)

namespace {

using M = AMemberAttributes;
using namespace AMath::Opt;

// These values are compared with the Solver setting and also index its state table, so they must
// keep the order of that table.
enum TSolver : int32_t { kSimpleSearch = 0, kFeasibleDir1, kFeasibleDir2, kComplexPenalty };

// Shared by all optimisation operations in the process and kept until it is set again.
// CreateSolver reads it, so a change takes effect at the next run.
std::optional<uint32_t> complexSeed;

// Type 3 goes with the messages that an array overrides its scalar and that the iterations ran
// out; the other calls here pass 5.
void Report(VynObject* on, const char* text, int32_t type) {
  VynErrorInObject_IncompleteCppCodedError(on, text, type).Report();
}

// Gives the member a default value. Later checks use IsDefinedInModel to tell a value written in
// the model from this default, so the two must not be confused.
VynVar* Setting(VynFolder* owner, const char* name, double value) {
  VynVar* member = NewVarMember({owner, name, M::Optional, M::Const});
  member->SetAllElements(value);
  return member;
}

VynIntVar* IntSetting(VynFolder* owner, const char* name, int32_t value) {
  VynIntVar* member = NewIntVarMember({owner, name, M::Optional, M::Const});
  member->GetData()->SetInt(value, 0);
  return member;
}

double Number(const VynVar* value) { return value->GetData()->GetDoubleData()[0]; }

int32_t Integer(const VynIntVar* value) {
  int out = 0;
  value->GetData()->GetInt(out, 0);
  return out;
}

// The data pointer is fetched after SetDimensions, because reshaping may move the storage. A
// dimension of zero gives no elements and the loop does nothing.
void Fill(VynFloat* value, const int32_t* dimensions, double number) {
  value->GetData()->SetDimensions(dimensions);
  double* data = value->GetData()->GetDoubleData();
  for (int32_t i = 0; i < value->GetData()->GetNumberOfElements(); ++i) data[i] = number;
}

}  // namespace

void VynOptStudyOpr::SetComplexSeed(std::optional<uint32_t> seed) { complexSeed = seed; }

// study_ is null when the owner is not an optimisation study; AfterLoad and Execute then return
// without doing their work.
VynOptStudyOpr::VynOptStudyOpr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOperation(owner, name, std::move(attributes)), study_(dynamic_cast<VynOptStudy*>(owner)) {
  solver_ = NewMember<VynEnumOptSolver>({this, "Solver", M::Optional, M::Const});
  // The entries are tested in order before the second is used, so a table that ends early with a
  // null entry is not read past its end.
  if (VynEnumState* const* states = VynEnumOptSolver::Table(); states && states[0] && states[1])
    solver_->GetData()->SetAt(states[kFeasibleDir1], 0);
  convergenceObjectiveTol_ = Setting(this, "ConvergenceObjectiveTol", 1e-5);
  convergenceDesignTol_ = Setting(this, "ConvergenceDesignTol", 1e-5);
  // The array settings get no default here. AfterLoad fills those the model leaves out from the
  // scalar of the same name.
  convergenceDesignTolArr_ = NewVectorMember({this, "ConvergenceDesignTolArr", M::Optional, M::ConfigVar});
  constraintActivationTol_ = Setting(this, "ConstraintActivationTol", 1e-4);
  constraintActivationTolArr_ = NewVectorMember({this, "ConstraintActivationTolArr", M::Optional, M::ConfigVar});
  numSensitivityPerturbation_ = Setting(this, "NumSensitivityPerturbation", 1e-5);
  numSensitivityPerturbationArr_ = NewVectorMember({this, "NumSensitivityPerturbationArr", M::Optional, M::ConfigVar});
  // One point is enough for the solvers that move a single design. The Complex solver needs more
  // than that, so its models must set this member.
  populationSize_ = IntSetting(this, "PopulationSize", 1);
  populationBoxSize_ = Setting(this, "PopulationBoxSize", 1.0);
  populationBoxSizeArr_ = NewVectorMember({this, "PopulationBoxSizeArr", M::Optional, M::ConfigVar});
  complexAlpha_ = Setting(this, "ComplexAlpha", 1.3);
  complexMaxNumRepeat_ = IntSetting(this, "ComplexMaxNumRepeat", 4);
  complexPenalty_ = Setting(this, "ComplexPenalty", 1000.0);
  complexPenaltyPowerExponent_ = Setting(this, "ComplexPenaltyPowerExponent", 2.0);
  complexAnalysisFailedPenalty_ = Setting(this, "ComplexAnalysisFailedPenalty", 1e6);
  solverData_ = NewMember<VynOptStudyOprSolverData>({this, "SolverData", M::Denied, M::ConfigVar});
}

// The solver refers to the problems: it goes first.
VynOptStudyOpr::~VynOptStudyOpr() {
  optimizer_.reset();
  penaltyProblem_.reset();
  problem_.reset();
}

// Lets the rest of the code read just the array, whichever form the model used. With three design
// variables and a scalar of 1e-5, an array left out becomes 1e-5, 1e-5, 1e-5. An array the model
// defines is kept as written, and its length is checked against count.
void VynOptStudyOpr::CheckArrayLength(VynVector* array, VynVar* scalar, int32_t count, const char* lengthText,
                                      const char* overrideText) {
  if (array->IsDefinedInModel()) {
    if (array->GetData()->GetNumberOfElements() != count) Report(array, lengthText, 5);
    if (scalar->IsDefinedInModel()) Report(array, overrideText, 3);
    return;
  }
  const int32_t dimensions[] = {count, -2};
  array->GetData()->SetDimensions(dimensions);
  const double value = Number(scalar);
  double* data = array->GetData()->GetDoubleData();
  for (int32_t i = 0; i < count; ++i) data[i] = value;
}

// Prepares the settings once the model is loaded. The constraints are counted from the measures
// because the study's own lists are not built until the DesignVar moment is validated.
void VynOptStudyOpr::AfterLoad() {
  VynOperation::AfterLoad();
  if (!study_) return;
  const int32_t n = static_cast<int32_t>(study_->GetDesignVariables()->Size());
  int32_t equalities = 0;
  int32_t inequalities = 0;
  CountConstraintMeasures(study_, equalities, inequalities);
  const char* perVariable = "There must be one element for each design variable in the problem.";
  CheckArrayLength(convergenceDesignTolArr_, convergenceDesignTol_, n, perVariable,
                   "Values in ConvergenceDesignTolArr overrides ConvergenceDesignTol.");
  // Two variables, one equality and two inequalities need 3 + 2 * 2 = 7 elements: one for each
  // constraint measure and two for the bounds of each variable.
  CheckArrayLength(constraintActivationTolArr_, constraintActivationTol_, equalities + inequalities + 2 * n,
                   "There must be one element for each constraint in the problem, including the design variable box "
                   "constraints.",
                   "Values in ConstraintActivationTolArr overrides ConstraintActivationTol.");
  CheckArrayLength(numSensitivityPerturbationArr_, numSensitivityPerturbation_, n, perVariable,
                   "Values in NumSensitivityPerturbationArr overrides NumSensitivityPerturbation.");
  CheckArrayLength(populationBoxSizeArr_, populationBoxSize_, n, perVariable,
                   "Values in PopulationBoxSizeArr overrides PopulationBoxSize.");
  // Runs before SizeSolverData, which multiplies the population size into its arrays.
  if (solver_->GetValue() == kComplexPenalty) CheckComplexSettings(n);
  // The Complex solver works on a problem without constraints, so its constraint array gets zero
  // rows and RecordSolverData leaves it alone.
  SizeSolverData(n, solver_->GetValue() == kComplexPenalty ? 0 : equalities + inequalities);
  if (complexAnalysisFailedPenalty_->IsDefinedInModel() && Number(complexAnalysisFailedPenalty_) < 0.0)
    Report(complexAnalysisFailedPenalty_, "The penalty must be greater than or equal to zero", 5);
}

void VynOptStudyOpr::CheckComplexSettings(int32_t designCount) {
  // CheckArrayLength has already filled the array by now. The test therefore relies on
  // IsDefinedInModel, which still separates a filled array from one the model wrote.
  if (!populationBoxSizeArr_->IsDefinedInModel() && !populationBoxSize_->IsDefinedInModel())
    Report(populationBoxSize_, "The size of the box must be specified when the Complex solver is used", 5);
  const int32_t size = Integer(populationSize_);
  if (populationSize_->IsDefinedInModel() && size < 1)
    Report(populationSize_, "The population size must be greater than zero", 5);
  // Also applies when the model leaves the size at its default. With three design variables the
  // smallest accepted population is 4.
  if (size < designCount + 1)
    Report(populationSize_, "The population size must be at least one larger than the number of design variables", 5);
  // The solver data are sized by the population right after this check.
  if (size > kMaxComplexPopulation)
    AErrorInObject_IntegerValueOutOfRange(populationSize_, 1, true, true, kMaxComplexPopulation, false, false).Raise();
  if (Integer(complexMaxNumRepeat_) < 1)
    AErrorInObject_IntegerValueOutOfRange(complexMaxNumRepeat_, 1, true, false, 0, false, true).Raise();
}

// The population is the last dimension: one row per variable or constraint, one column per point.
// For five variables and a population of 8, DesVars is 5 by 8. Fill also zeroes the arrays, so
// values from an earlier load do not remain.
void VynOptStudyOpr::SizeSolverData(int32_t designCount, int32_t constraintCount) {
  const int32_t population = Integer(populationSize_);
  const int32_t objective[] = {population, -2};
  const int32_t desVars[] = {designCount, population, -2};
  const int32_t constraints[] = {constraintCount, population, -2};
  Fill(solverData_->GetObjective(), objective, 0.0);
  Fill(solverData_->GetDesVars(), desVars, 0.0);
  Fill(solverData_->GetConstraints(), constraints, 0.0);
}

// Builds the solver for the current problem_, which must exist already. The old solver is dropped
// before the old penalty problem because it refers to it.
void VynOptStudyOpr::CreateSolver() {
  optimizer_.reset();
  penaltyProblem_.reset();
  switch (solver_->GetValue()) {
    case kSimpleSearch:
      if (problem_->GetEqualityCount() + problem_->GetInequalityCount() > 0)
        Report(solver_, "The Simple Search Optimizer does not work for constrained problems like the current problem.",
               5);
      optimizer_ = std::make_unique<COptSolverSimpleSearch>(*problem_);
      break;
    case kFeasibleDir1:
    case kFeasibleDir2:
      // Both feasible direction settings share one solver class; the flag picks the second
      // variant.
      optimizer_ = std::make_unique<COptSolverFeasibleDirSearch>(*problem_, solver_->GetValue() == kFeasibleDir2);
      break;
    case kComplexPenalty: {
      // A value the exponent cannot hold stops the run with the conversion's
      // own error rather than a wrapped-around power.
      const double exponent = Number(complexPenaltyPowerExponent_);
      // NaN compares false with both limits of the integer range, so the range check inside
      // numeric_cast would let it through.
      if (std::isnan(exponent)) throw boost::numeric::bad_numeric_cast();
      // The conversion cuts off the fraction, so 2.7 gives the power 2, while 3e9 lies outside
      // int32_t and throws.
      const int power = boost::numeric_cast<int32_t>(exponent);
      // Wraps the constrained problem so that the solver sees a single penalised value. It must be
      // built before the solver, which takes a reference to it, and problem_ must outlive them
      // both.
      penaltyProblem_ = std::make_unique<COptProbUnconstrainedPolynomial>(*problem_, Number(complexPenalty_), power);
      auto complex =
          std::make_unique<COptSolverComplexPenalty>(*penaltyProblem_, Number(complexAnalysisFailedPenalty_));
      // The seed is set while the pointer still has the Complex type; after the move optimizer_
      // knows it as a COptSolver.
      if (complexSeed) complex->SetRandomSeed(*complexSeed);
      optimizer_ = std::move(complex);
      break;
    }
    default:
      Report(solver_, "Unknown solver type.", 5);
  }
}

// Copies the settings into the solver and the problem. CreateSolver must have run first, because a
// new solver knows none of these values.
void VynOptStudyOpr::ConfigureSolver() {
  const uint64_t n = problem_->GetDesignCount();
  optimizer_->SetObjectiveTolerance(Number(convergenceObjectiveTol_));
  const double* designTol = convergenceDesignTolArr_->GetData()->GetDoubleData();
  for (uint64_t i = 0; i < n; ++i) optimizer_->SetDesignTolerance(i, designTol[i]);
  const int32_t type = solver_->GetValue();
  if (type == kFeasibleDir1 || type == kFeasibleDir2) {
    const double* activation = constraintActivationTolArr_->GetData()->GetDoubleData();
    const uint64_t count = static_cast<uint64_t>(constraintActivationTolArr_->GetData()->GetNumberOfElements());
    // Output 0 is the objective, so the tolerances are shifted by one: output 1 takes element 0,
    // output 2 element 1. The second limit stops the loop when the array has fewer elements than
    // the solver has constraints.
    for (uint64_t j = 1; j < optimizer_->GetOutputCount() && j - 1 < count; ++j)
      optimizer_->SetConstraintActivationTolerance(j, activation[j - 1]);
  }
  if (type == kComplexPenalty) {
    const int32_t size = Integer(populationSize_);
    if (size < static_cast<int32_t>(n) + 1)
      Report(solver_,
             "The Complex solver requires a least one more element in the population than the number of design "
             "variables",
             5);
    // The cast is valid because CreateSolver makes this class for exactly this setting.
    auto* complex = static_cast<COptSolverComplexPenalty*>(optimizer_.get());
    complex->SetPopulationSize(size);
    const double* box = populationBoxSizeArr_->GetData()->GetDoubleData();
    for (uint64_t i = 0; i < n; ++i) complex->SetBoxSize(i, box[i]);
    complex->SetAlpha(Number(complexAlpha_));
    complex->SetRepeatConstant(Integer(complexMaxNumRepeat_));
  }
  const double* perturbation = numSensitivityPerturbationArr_->GetData()->GetDoubleData();
  // Copies the values, so the problem does not depend on the member's storage during the run.
  // EvaluateGradients reads them from there.
  problem_->GetPerturbations().assign(perturbation, perturbation + n);
}

// Hands the study's log to the solver, so optimizer_ must exist. A study without a log stream
// passes null instead.
void VynOptStudyOpr::OpenLog() {
  std::ofstream* log = study_->GetLogStream();
  if (!log) {
    optimizer_->SetLogStream(nullptr);
    return;
  }
  // A stream that is already open is used as it stands. Otherwise the state bits of an earlier use
  // are cleared and the file is opened for appending, so the text of previous runs is kept.
  if (!log->is_open()) {
    log->clear();
    log->open(std::string(study_->GetLogFile()->GetData()->GetFileName(0).Str()), std::ios::out | std::ios::app);
    if (!log->is_open()) AErrorInFile(study_->GetLogFile(), "Error while opening logfile.", 0, int32_t{5}).Report();
  }
  optimizer_->SetLogStream(log);
  *log << "Optimization started (Operation: " << GetCompleteName(this) << ")\n";
}

void VynOptStudyOpr::CloseLog() {
  std::ofstream* log = study_->GetLogStream();
  if (!log) return;
  *log << "Optimization finished (Operation: " << GetCompleteName(this) << ")\n\n\n";
  // Closing here makes the next run go through the opening branch of OpenLog again.
  log->close();
}

// Records the start design as row 0, so that the iterations can begin at row 1. SolverData is not
// written in this step.
void VynOptStudyOpr::RunStepZero(Control* control) {
  study_->SetIterationStep(0.0);
  BeginStep(control, nullptr);
  // Must precede Initialize and the first evaluation, because Evaluate passes this operation and
  // control on to the analysis.
  problem_->SetRun(this, control);
  if (!optimizer_->Initialize()) Report(this, "initialization of optimizer failed", 5);
  // The design is set and evaluated again after Initialize, so the study's variables and measures
  // belong to the start design when the row is written, whatever designs the solver tried in
  // between.
  if (penaltyProblem_) {
    penaltyProblem_->SetDesign(problem_->GetDesign());
    penaltyProblem_->Evaluate();
  } else {
    problem_->SetDesign(problem_->GetDesign());
    problem_->Evaluate();
  }
  study_->UpdateOutputVariables();
  study_->SetStepIndex(0, 0);
  study_->FinishStep(true);
  // The population is generated after row 0 is finished; otherwise the row could show one of its
  // points instead of the start design.
  if (penaltyProblem_ && !static_cast<COptSolverComplexPenalty*>(optimizer_.get())->GeneratePopulation())
    Report(this, "initialization of optimizer failed", 5);
  EndStep(control, nullptr, true);
}

// Copies the solver's current state into SolverData, whose arrays were sized at load. The Complex
// solver delivers its whole population, the others a single design.
void VynOptStudyOpr::RecordSolverData() {
  double* objective = solverData_->GetObjective()->GetData()->GetDoubleData();
  double* desVars = solverData_->GetDesVars()->GetData()->GetDoubleData();
  const int32_t n = static_cast<int32_t>(problem_->GetDesignCount());
  if (penaltyProblem_) {
    auto* complex = static_cast<COptSolverComplexPenalty*>(optimizer_.get());
    const int32_t size = solverData_->GetObjective()->GetData()->GetNumberOfElements();
    const auto& values = complex->GetValues();
    for (int32_t j = 0; j < size && j < static_cast<int32_t>(values.size()); ++j) {
      objective[j] = values[j];
      // Variables are rows and points are columns. With a population of 4, variable 1 of point 2
      // goes to element 1 * 4 + 2 = 6.
      for (int32_t i = 0; i < n; ++i) desVars[i * size + j] = complex->GetPopulation()(i, j);
    }
    // The penalised problem has no constraints to record, and the array has no elements in this
    // case.
    return;
  }
  const double* outputs = problem_->GetOutputs();
  objective[0] = outputs[0];
  double* constraints = solverData_->GetConstraints()->GetData()->GetDoubleData();
  // Leaves out output 0, the objective, which has its own member.
  const uint64_t count = problem_->GetOutputCount() - 1;
  if (static_cast<uint64_t>(solverData_->GetConstraints()->GetData()->GetNumberOfElements()) >= count)
    for (uint64_t k = 0; k < count; ++k) constraints[k] = outputs[k + 1];
  // With a population of several points the columns after the first keep
  // their values: only point 0 is the current design.
  const int32_t columns = solverData_->GetObjective()->GetData()->GetNumberOfElements();
  // The step of one full row selects the first column: with 4 columns, variable 2 goes to element
  // 8.
  for (int32_t i = 0; i < n; ++i) desVars[i * columns] = problem_->GetDesign()[i];
}

// Returns true as soon as the solver reports convergence and false when the rows run out. With a
// maximum of 0 or 1 the loop never starts and the result is false.
bool VynOptStudyOpr::RunIterations(Control* control) {
  int32_t designConverged = 0;
  int32_t objectiveConverged = 0;
  const int32_t maxSteps = study_->GetMaxIterationStep();
  for (int32_t w = 1; w < maxSteps; ++w) {
    study_->SetIterationStep(w);
    BeginStep(control, nullptr);
    // Without this, a failing iteration could be reported with the text of an earlier failure.
    optimizer_->ClearLastFailureText();
    if (!optimizer_->Iterate()) {
      const char* failure = optimizer_->GetLastFailureText();
      AErrorInDesignStudy_OptimizationFailed(this, failure ? failure : "", 5).Report();
    }
    // Done before the output variables are updated and the step is finished, so that the row holds
    // this iteration's values.
    RecordSolverData();
    study_->UpdateOutputVariables();
    study_->SetStepIndex(0, w);
    study_->FinishStep(true);
    EndStep(control, nullptr, true);
    // Counts consecutive steps: the sequence yes, yes, no, yes gives 1. Both counters serve the
    // log alone; the solver decides about convergence itself.
    designConverged = optimizer_->IsDesignConverged() ? designConverged + 1 : 0;
    objectiveConverged = optimizer_->IsObjectiveConverged() ? objectiveConverged + 1 : 0;
    // Tested after EndStep, so the iteration that converged has its row in the output.
    if (optimizer_->IsConverged()) {
      LogLine(LogChan::SYSTEM.Info, "Optimization converged");
      LogLine(LogChan::SYSTEM.Info, "  Number of steps with design convergence: " + std::to_string(designConverged));
      LogLine(LogChan::SYSTEM.Info,
              "  Number of steps with objective convergence: " + std::to_string(objectiveConverged));
      return true;
    }
  }
  return false;
}

// Builds the problem and the solver afresh for each run, then records step 0 and the iterations.
// The study's constraint lists must be filled by then, since the problem takes its size from them.
void VynOptStudyOpr::Execute(Control* control) {
  if (!study_) return;
  BeginOperation(control, "Optimization");
  CheckDesignVariables(study_, this, true);
  study_->OpenOutput(this);
  bool converged = false;
  {
    // Lives for this block, so it is destroyed before CloseOutput below and also when an exception
    // leaves the block.
    AOutputCloseGuard guard(study_, study_->GetLogStream());
    auto* variables = study_->GetDesignVariables();
    const uint64_t n = variables->Size();
    // Assigning problem_ destroys the previous problem, so the solver and penalty problem that
    // refer to it must go first.
    optimizer_.reset();
    penaltyProblem_.reset();
    problem_ =
        std::make_unique<AOptStudyProblem>(n, study_->GetEqualities().size(), study_->GetInequalities().size(), study_);
    for (uint64_t i = 0; i < n; ++i) {
      VynDesVar* variable = variables->GetAt(i);
      // Starts from the values the variables have now. The override also writes each value back to
      // its variable, which leaves it unchanged.
      problem_->SetDesignVariable(i, variable->GetValue());
      problem_->SetDesignBounds(i, variable->GetMin(), variable->GetMax());
    }
    // The order matters: OpenLog and ConfigureSolver both need the solver that CreateSolver makes,
    // and the log is attached before the solver is configured and initialised.
    CreateSolver();
    OpenLog();
    ConfigureSolver();
    RunStepZero(control);
    converged = RunIterations(control);
    CloseLog();
  }
  study_->CloseOutput();
  EndOperation(control, nullptr);
  // Reported last, when the output is closed and the operation has ended, so the recorded rows are
  // complete.
  if (!converged) Report(this, "Maximum number of iterations exceeded, optimization did not converge properly", 3);
}
