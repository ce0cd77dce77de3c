// The kinematic analysis's solvers: built from SolverType or from the
// Solver settings, and the solve of one time.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <stdexcept>
#include <string>

#include "VynModelLib/MechSysModel.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynOprSetKinSolver.h"
#include "VynModelLib/WrapAnalysisModes.h"
#include "VynScript/ExpressionHandler.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogStream.h"
#include "math/opt/NonLinEqSolverContinuation.h"
#include "math/opt/NonLinEqSolverNewtonRaphson.h"
#include "math/opt/SolverErrVal.h"
#include "mech/KinOptProblem.h"
#include "mech/KinOptProblemWeighted.h"
#include "mech/KinSolverApproxVelAcc.h"
#include "mech/KinSolverNewtonRaphson.h"
#include "mech/KinSolverOptNewtonRaphson.h"

namespace {

// Builds the solver objects of a kinematic analysis and solves the study for one time with them.
// CreateSolvers turns SolverType, or the settings Solver refers to, into a study model, a position
// solver and, for the optimization kinds, a problem and a velocity-acceleration solver.
// DoKinematicAnalysis later reads the same type again and takes the matching path, so
// CreateSolvers must have run since the type last changed. Both paths start from the study's
// current positions, solve positions, velocities and accelerations in that order, and refresh the
// study's handler after each.
double KinAnlDouble(const VynVar* value) { return value->GetData()->GetDoubleData()[0]; }

int32_t KinAnlSolverInt(const VynIntVar* value) {
  int out = 0;
  value->GetData()->GetInt(out, 0);
  return out;
}

// Only the first entry of the reference counts; a member with no data or no entries gives null.
VynObject* ObjectOf(const VynObjectPtrVar* pointer) {
  const auto* data = pointer->GetData();
  return data != nullptr && data->GetNumberOfElements() > 0 ? data->At(0).object : nullptr;
}

// The MKL setting's value; the PARDISO back end is in use unless it is 0.
int32_t PardisoOnOff() {
  VynFolder* root = GetGlobalRoot();
  VynObject* object = root != nullptr ? root->FindObject("System.Lib.MKL.PARDISO_OnOff") : nullptr;
  // A setting that is not found, or is not an integer variable, counts as 1, so the back end is on
  // by default.
  if (object == nullptr || !object->IsKindOf(VynIntVar::RuntimeClass())) return 1;
  return KinAnlSolverInt(static_cast<VynIntVar*>(object));
}

// Raise has to leave by an exception: returning from a noreturn function is undefined, and
// SettingsInUse goes on to use the pointers it has tested without a further check.
[[noreturn]] void ThrowEmptySetting(const VynObject* member, const char* text) {
  VynErrorInObject_IncompleteCppCodedError(member, text, 5).Raise();
}

}  // namespace

VynOprSetKinematics* VynMechOprKinAnl::SettingsInUse() const {
  VynObject* object = ObjectOf(solver_);
  // An object of another class is treated like an empty reference. The class test comes before the
  // static_cast, which checks nothing itself.
  auto* settings = object != nullptr && object->IsKindOf(VynOprSetKinematics::RuntimeClass())
                       ? static_cast<VynOprSetKinematics*>(object)
                       : nullptr;
  if (settings == nullptr)
    ThrowEmptySetting(solver_, "Solver must refer to kinematic solver settings (VynOprSetKinematics).");
  // Tested here because the callers use GetSolver() without a null test, for instance to read its
  // iteration limit.
  if (settings->GetSolver() == nullptr)
    ThrowEmptySetting(settings->GetSolverMember(),
                      "Solver must refer to nonlinear equation solver settings (VynOprSetNLEqSolver).");
  return settings;
}

void VynMechOprKinAnl::CreateSolvers() {
  using namespace AMech;
  study_->SetNormalizedEulerJacobian(solverOptions_->UseNormalizedEulerParInJacobian());
  const int32_t type = GetSolverType();
  // The settings are looked up before the old solvers are released, so an error raised for an
  // empty member leaves the previous solver objects in place.
  VynOprSetKinematics* settings = type == KinSolSettingNotUsed ? SettingsInUse() : nullptr;
  int32_t row = type;
  if (settings != nullptr) {
    // Translates the type of the settings into the codes of SolverType: 0 becomes
    // KinSolDeterminate, 1 KinSolDeterminate2 and 2 KinSolOverDeterminate. Values outside the
    // range are clamped, so 5 is taken as 2.
    const int32_t kinds[] = {KinSolDeterminate, KinSolDeterminate2, KinSolOverDeterminate};
    row = kinds[std::clamp(settings->GetType(), 0, 2)];
  }
  // Solvers over the model being replaced would outlive it: they go first.
  velAccSolver_.reset();
  positionSolver_.reset();
  problem_.reset();
  studyModel_ = std::make_unique<AMechStudy::CVynMechStudyModel>(*study_, row == KinSolDeterminate2 ? 1 : -1);
  AMechStudy::CVynMechStudyModel& model = *studyModel_;
  // KinSolOff matches neither branch and leaves all three solver pointers null; the study then
  // solves the step itself. KinSolDeterminate gets a position solver only, without a problem or a
  // velocity-acceleration solver.
  if (row == KinSolDeterminate) {
    positionSolver_ = std::make_unique<CKinSolver_NewtonRaphson>(model);
  } else if (row == KinSolDeterminate2 || row == KinSolOverDeterminate) {
    if (row == KinSolDeterminate2)
      problem_ = std::make_unique<CKinOptProbConstrainedLeastSquare>(model);
    else
      problem_ = std::make_unique<CKinOptProbConstrainedDiagWeightedLeastSquare>(model);
    // Kept under its concrete type until it is configured, as the base class pointer may not offer
    // these setters.
    auto solver = std::make_unique<CKinSolver_Optimization_NewtonRaphson>(model, *problem_);
    if (PardisoOnOff() == 1) solver->SetLinearSolverType(1);
    solver->SetMissingDiagonalValue(KinAnlDouble(sparseSolverDiagEps_));
    solver->SetIterativeRefinements(KinAnlSolverInt(sparseSolverMaxIterativeRefinements_));
    solver->Set2x2Pivoting(sparseSolver2x2pivoting_->IsOn());
    // Refers to the solver object, not to the unique_ptr. Moving the pointer into positionSolver_
    // on the next line leaves the object where it is, so the reference stays valid.
    velAccSolver_ = std::make_unique<CKinSolver_ApproximateVelAccAnal>(*solver);
    positionSolver_ = std::move(solver);
  }
  if (settings != nullptr && positionSolver_ != nullptr) {
    const double tolerance = KinAnlDouble(kinematicTol_);
    // positionSolver_ must already be set, because CreateNLEqSolver creates the equation solver
    // through it.
    positionSolver_->SetPrimarySolver(CreateNLEqSolver(settings->GetSolver(), tolerance));
    // Fallbacks are added in the order of the list. Entries that are not equation solver settings,
    // and those for which no solver can be created, are skipped.
    const auto* fallbacks = settings->GetFallBackSolverMember()->GetData();
    for (int i = 0; i < fallbacks->GetNumberOfElements(); ++i)
      if (VynOprSetNLEqSolver* entry = AsNLEqSolver(fallbacks->At(i).object))
        if (AMath::Opt::CNonLinEqSolver* solver = CreateNLEqSolver(entry, tolerance))
          positionSolver_->AddFallbackSolver(solver);
  }
  // Sized from the new model, since the number of coordinates may differ from that of the last
  // one. The zeros serve as start velocities and as the result of a position-only analysis.
  zeros_.assign(static_cast<size_t>(model.GetNumCoordinates()), 0.0);
  startPositions_.assign(zeros_.size(), 0.0);
  // The solvers' texts are the user's only account of a failed or redundant
  // step: CRITICAL reaches standard output and the console log.
  if (problem_) problem_->SetLogChannel(LogChan::KIN, LOG_CRITICAL);
  // The pointers are tested because which of them exist depends on the solver type.
  if (positionSolver_) positionSolver_->SetLogChannel(LogChan::KIN, LOG_CRITICAL);
  if (velAccSolver_) velAccSolver_->SetLogChannel(LogChan::KIN, LOG_CRITICAL);
  model.SetLogChannel(LogChan::KIN, LOG_CRITICAL);
}

// Used for the primary solver as well as for the fallbacks. Null comes back when there are no
// settings, no position solver, or no solver for the kind asked for.
AMath::Opt::CNonLinEqSolver* VynMechOprKinAnl::CreateNLEqSolver(VynOprSetNLEqSolver* settings, double tolerance) {
  using namespace AMath::Opt;
  if (settings == nullptr || positionSolver_ == nullptr) return nullptr;
  const int32_t kind = settings->GetType() + 1;  // NEWTON_RELAX 1 ... CONTINUATION2 4
  CNonLinEqSolver* solver = positionSolver_->CreateFallbackSolver(kind);
  if (solver == nullptr) return nullptr;
  solver->SetErrorToleranceValue(tolerance);
  solver->SetStepTolerance(1e-7);
  solver->SetResidualTolerance(1, nullptr);
  solver->SetErrorTolerance(0, nullptr);
  // The class of the created solver decides which settings apply: a Newton solver takes the search
  // interval length as its largest step, a continuation solver its step size, angle and distance.
  // The latter three are set only if the settings are of the continuation kind too.
  if (auto* newton = dynamic_cast<CNonLinEqSolverNewtonRaphsonBase*>(solver)) {
    newton->SetIterationLimit(static_cast<uint64_t>(settings->GetMaxIteration()));
    newton->SetMaximumStep(settings->GetSearchIntervalLength());
  } else if (auto* continuation = dynamic_cast<CNonLinEqSolverContinuationMethod*>(solver)) {
    continuation->SetIterationLimit(static_cast<uint64_t>(settings->GetMaxIteration()));
    if (VynOprSetNLEqSolverCont* cont = AsNLEqSolverCont(settings)) {
      continuation->SetStep(cont->GetInitStepSize());
      continuation->SetNominalAngle(cont->GetNomAngle());
      continuation->SetNominalDistance(cont->GetNomDistance());
    }
  }
  // The codes run the other way from SetLinearSolverType in CreateSolvers: here 1 is passed when
  // PARDISO is off and 0 otherwise.
  solver->SetLinearSolver(PardisoOnOff() == 0 ? 1 : 0);
  return solver;
}

// Writes the error to the operation's output member and to the study, so that both show the same
// value.
void VynMechOprKinAnl::StoreKinematicError(double error) {
  kinematicError_->GetData()->GetDoubleData()[0] = error;
  study_->SetKinematicErrorValue(error);
}

void VynMechOprKinAnl::LogPositions(const char* label) {
  // Leaves before the coordinates are copied, so that a run without debug logging does not pay for
  // it at every step. Scientific format with 15 decimals gives 16 significant digits, close to the
  // full precision of a double.
  if (!LogSystem::Instance().IsEnabled(LogChan::KIN.Debug.name, LOG_DEBUG)) return;
  std::vector<double> q(static_cast<size_t>(studyModel_->GetNumCoordinates()));
  studyModel_->GetPositions(q.data());
  LogStream log(LogChan::KIN.Debug);
  log << label << std::scientific << std::setprecision(15);
  for (double x : q) log << x << ";";
  log << "\n";
}

double VynMechOprKinAnl::GetKinematicTol() const { return KinAnlDouble(kinematicTol_); }

t_ErrVal VynMechOprKinAnl::DoKinematicAnalysis(double t, bool forceDependent, bool singleIteration) {
  LogStream(LogChan::KIN.Debug) << "VynMechOprKinAnl::DoKinematicAnalysis(t=" << t << ")\n";
  const double tolerance = KinAnlDouble(kinematicTol_);
  int32_t maxIterations = KinAnlSolverInt(maxIteration_);
  double relaxation = KinAnlDouble(relax_);
  const bool positionOnly = posAnalysisOnlyOnOff_->IsOn();
  // Mode 2 needs both conditions: the small-step assumption is off and this is not a single
  // iteration. A single iteration gets 0 whatever the switch says.
  const int32_t stepMode = !smallStepAssumptionOnOff_->IsOn() && !singleIteration ? 2 : 0;
  g_SPLineAnalysisModes.stepMode = stepMode;
  g_SPSheetAnalysisModes.stepMode = stepMode;
  // Set on every call, so the flag of an earlier force-dependent solve does not carry over into
  // this one.
  study_->SetForceDepKinematics(forceDependent);
  LogPositions("Positions(before): ");
  t_ErrVal error;
  // The paths below cast positionSolver_ to a concrete class without a check, relying on this type
  // being the one CreateSolvers built for.
  const int32_t type = GetSolverType();
  if (type != KinSolSettingNotUsed) {
    LogStream(LogChan::KIN.Debug) << "SolverType = " << solverType_->GetStateName().CStr() << "\n";
    if (type == KinSolOff) {
      LogStream(LogChan::KIN.Debug) << "KinSolOff - DoKinematicAnalysis(..):\n";
      const double kinError = study_->KinSolOffPositionAnalysis(t, tolerance, maxIterations, relaxation, positionOnly,
                                                                forceDependent, singleIteration);
      StoreKinematicError(kinError);
      // The study's own solve answers with an error measure instead of an error value, so it is
      // converted here. An error exactly equal to the tolerance still passes.
      if (std::fabs(kinError) > tolerance) return AMath::SolverErr::KinPositionConstraintsFailed();
    } else if (type == KinSolDeterminate) {
      error = NewtonRaphsonPath(t, maxIterations, relaxation, forceDependent, singleIteration, positionOnly);
    } else {
      // KinSolOverDeterminate and KinSolDeterminate2 both come here; they differ only in the
      // problem and model that CreateSolvers gave the solver.
      error = OptimizationPath(t, maxIterations, relaxation, true, singleIteration, positionOnly);
    }
  } else {
    VynOprSetKinematics* settings = SettingsInUse();
    VynOprSetNLEqSolver* primary = settings->GetSolver();
    LogStream(LogChan::KIN.Debug) << "Solver.Type = " << settings->GetTypeValue()->GetStateName().CStr() << "\n";
    // With settings in use, their iteration limit and search interval length replace the
    // operation's MaxIteration and Relax, while the tolerance still comes from KinematicTol.
    maxIterations = primary->GetMaxIteration();
    relaxation = primary->GetSearchIntervalLength();
    // Type 0 is the one for which CreateSolvers built the Newton-Raphson solver. The settings
    // bring their own fallback list, so MaxFallback is not applied on the optimization path.
    if (settings->GetType() == 0)
      error = NewtonRaphsonPath(t, maxIterations, relaxation, forceDependent, singleIteration, positionOnly);
    else
      error = OptimizationPath(t, maxIterations, relaxation, false, singleIteration, positionOnly);
  }
  if (!error.IsEmpty()) return error;
  LogPositions("Positions(after):  ");
  return t_ErrVal();
}

t_ErrVal VynMechOprKinAnl::NewtonRaphsonPath(double t, int32_t maxIterations, double relaxation, bool forceDependent,
                                             bool singleIteration, bool positionOnly) {
  auto* solver = static_cast<AMech::CKinSolver_NewtonRaphson*>(positionSolver_.get());
  solver->tolerance = KinAnlDouble(kinematicTol_);
  solver->iterationLimit = maxIterations;
  solver->initialRelaxation = relaxation;
  solver->SetForceDepIterationFlag(forceDependent);
  solver->SetSingleIteration(singleIteration ? 1 : 0);
  std::vector<double>& q = startPositions_;
  // The buffer normally has this size from CreateSolvers, in which case nothing is allocated.
  q.resize(static_cast<size_t>(studyModel_->GetNumCoordinates()));
  studyModel_->GetPositions(q.data());
  solver->SetPositions(q.data());
  solver->SetTime(t);
  t_ErrVal error = solver->DoPositionAnalysis();
  // Stored before the error is tested, so that a failed step also shows how far off it was.
  StoreKinematicError(solver->GetKinematicError());
  if (!error.IsEmpty()) return error;
  // The handlers are refreshed stage by stage, so that whatever depends on the positions is
  // current before the velocities are solved, and likewise for the accelerations. A failure
  // returns at once and leaves the later handlers untouched.
  study_->GetPosHandler()->Update();
  if (positionOnly) {
    // A position-only analysis writes zeros instead of skipping the stage; otherwise the
    // velocities of an earlier step would remain in the study. The accelerations are handled the
    // same way.
    study_->SetAllVelCoords(zeros_.data());
  } else if (error = solver->DoVelocityAnalysis(); !error.IsEmpty()) {
    return error;
  }
  study_->GetVelHandler()->Update();
  if (positionOnly) {
    study_->SetAllAccCoords(zeros_.data());
  } else if (error = solver->DoAccelerationAnalysis(); !error.IsEmpty()) {
    return error;
  }
  study_->GetAccHandler()->Update();
  return t_ErrVal();
}

// The limits are set on the position solver but the solve is called on velAcc, which was built
// around that same solver; this is why the kinematic error is read from the solver afterwards.
t_ErrVal VynMechOprKinAnl::OptimizationPath(double t, int32_t maxIterations, double relaxation, bool withFallbacks,
                                            bool singleIteration, bool positionOnly) {
  auto* solver = static_cast<AMech::CKinSolver_Optimization_NewtonRaphson*>(positionSolver_.get());
  // The PARDISO setting is read again at each solve, so switching it on after the solvers were
  // built still takes effect.
  if (PardisoOnOff() == 1) solver->SetLinearSolverType(1);
  solver->kinematicTolerance = KinAnlDouble(kinematicTol_);
  solver->maxIterations = static_cast<uint64_t>(maxIterations);
  solver->relaxation = relaxation;
  // A negative MaxFallback is raised to 0 before the cast, as -1 would turn into
  // 18446744073709551615 attempts. Without fallbacks the solver keeps the limit it already has.
  if (withFallbacks) solver->maxAttempts = static_cast<uint64_t>(std::max(KinAnlSolverInt(maxFallback_), 0));
  AMech::CKinSolver_ApproximateVelAccAnal& velAcc = *velAccSolver_;
  // The size of the perturbation with which velocities and accelerations are approximated; it has
  // no use in a position-only analysis.
  velAcc.perturbation = KinAnlDouble(approxVelAccPerturb_);
  velAcc.SetTime(t);
  std::vector<double>& q = startPositions_;
  q.resize(static_cast<size_t>(studyModel_->GetNumCoordinates()));
  studyModel_->GetPositions(q.data());
  velAcc.SetPositions(q.data());
  // Each solve starts from zero velocities, so no velocity of the previous step enters as a start
  // value.
  velAcc.SetVelocities(zeros_.data());
  velAcc.SetSingleIteration(singleIteration ? 1 : 0);
  t_ErrVal error = velAcc.DoPositionAnalysis();
  StoreKinematicError(solver->GetKinematicError());
  if (!error.IsEmpty()) return error;
  study_->GetPosHandler()->Update();
  if (positionOnly) {
    study_->SetAllVelCoords(zeros_.data());
  } else if (error = velAcc.DoVelocityAnalysis(); !error.IsEmpty()) {
    return error;
  }
  study_->GetVelHandler()->Update();
  if (positionOnly) {
    study_->SetAllAccCoords(zeros_.data());
  } else if (error = velAcc.DoAccelerationAnalysis(); !error.IsEmpty()) {
    return error;
  }
  study_->GetAccHandler()->Update();
  return t_ErrVal();
}
