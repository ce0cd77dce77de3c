#pragma once
/// The base of every study of a mechanical system: the time stepping, the
/// mechanical objects below the study sorted into lists by class, the four
/// update levels, the sized system with its work arrays and update engines,
/// and the flat-array accessors through which the solvers read and write
/// the system (VynMechStudyAccessors.cpp). The system set-up and the model
/// checks are in VynMechStudySetUp.cpp.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "VynModelLib/VynMechObject.h"
#include "VynStd/Study.h"

class AVynUpdateEngine;
class VynKinEq;
class VynAppliedForce;
class VynKinMeasureBase;
class VynObjectPtrArray;
class VynOprSetMechStudyRefFrame;
class VynReacForce;
class VynSeg;
class VynVec3;
class VynVector;
namespace AMech {
struct CSparseRows;
}  // namespace AMech
namespace segkernel {
class ASegmentPack;
}

/// The sizes SetUpSystem gives the system.
/// The dense work arrays of the first-generation kinematic solve, sized at
/// its first call and kept for the next.
struct AKinSolOffWork {
  std::vector<double> q, r, dq, jacobian, jacobianCopy, residual, correction;
  std::vector<int> rowPermutation, columnPermutation;
};

struct AMechSystemSizes {
  uint64_t nFixed = 0, nSeg = 0, nJoint = 0, nDriver = 0, nKinEq = 0, nApplied = 0, nMeasure = 0;
  uint64_t nPos = 0, nVel = 0, maxRows = 7;
  int32_t nHardPos = 0, nHardVel = 0, nSoftPos = 0, nSoftVel = 0;
  uint64_t nAppliedDims = 0, nReac = 0;
  int32_t kindCount[6] = {0, 0, 0, 0, 0, 0};
};

class VynOperation;
namespace IOsmira {
class AWorkerControl;
}  // namespace IOsmira

class VynMechStudyBase : public VynTimeStudy, public IMechStudy {
  VYN_RUNTIME_CLASS(VynMechStudyBase)

  VynMechStudyBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMechStudyBase() override;

  // ---- Collection and set-up (slots a body study extends) ----

  virtual void ClearObjectLists();
  /// Enters the object into every list whose class it is.
  virtual void AddObject(VynMechObject* object);
  virtual void CollectObjects(const std::vector<VynMechObject*>& candidates, const std::vector<VynSeg*>& segments);
  /// The update function of Upd_tArray.
  virtual void UpdateTimeArray();
  virtual void SetUpSystem();
  virtual void FreeWorkArrays();
  virtual void ResetToLoadTimePositions();
  virtual int32_t GetForceDependentReactionCount() const { return static_cast<int32_t>(fdReactions_.size()); }
  virtual const std::vector<int32_t>& GetForceDependentRows() const { return fdRows_; }
  virtual const std::vector<int32_t>& GetOtherRows() const { return otherRows_; }
  virtual void UpdatePositions();
  virtual void UpdateVelocities();
  virtual void UpdateAccelerations();
  virtual void UpdateForces();
  /// The force level of UpdateForces without repeating the position and
  /// velocity levels of an applied force or reaction that is already
  /// current: one whose levels ran at this study's last position and
  /// velocity sweeps, with nothing but this study's own sweeps since, and
  /// whose objects read no value the position or velocity expressions
  /// compute after those levels ran. Every other object gets UpdateForces'
  /// full treatment; the counter still advances, so every force level is
  /// fresh.
  void RefreshForces();
  /// Solves the equilibrium of the rigid segments for the active reactions
  /// (and, with include, the force-dependent ones) and writes them back;
  /// an indeterminate system is raised as an error message.
  virtual bool DoKineticAnalysis(bool includeForceDependent);

  /// Marks obj as reached (or, a segment outside the segment list, as
  /// forgotten, with its warning), after its references when follow is set.
  void VisitObject(VynMechObject* object, const std::vector<VynSeg*>& segments, bool follow);
  /// Every collected object takes this study as its owner.
  void ClaimObjects();
  /// Classifies every reaction component; answers nReac.
  uint64_t ClassifyReactions();
  /// The hard constraint rows above the tolerance, to "SYSTEM" at INFO.
  void ReportConstraintViolation(double tolerance);

  // ---- Listings of the mechanical system (VynMechStudyInfo.cpp) ----

  /// The study's part of its object description, in plain text, ending
  /// with its configuration dependencies.
  void PrintModelInfo(std::ostream& os);
  /// The description page's system text: PrintModelInfo.
  void WriteSystemDescription(std::ostream& os) const override;
  void WriteSegmentConstraints(std::ostream& os, const VynSeg* segment) const;
  void WriteConstraintSegments(std::ostream& os, const VynKinMeasureBase* constraint) const;
  /// The shorter listing of the model-information operation, section by
  /// section as steps of the operation, to "SYSTEM".
  static void ListModelInformation(VynMechStudyBase* study, IOsmira::AWorkerControl* control, VynOperation* operation);

  // ---- Study protocol ----

  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void UpdateOutput() override;
  void AfterLoad() override;
  void RegisterHandlerObjects(AExpressionHandler* handler) override;
  bool IsTimeVariable(const VynValue* value) const override;
  VynObject* GetStepCountMember() override;
  void ResetOutput() override;
  void UpdateDesignVariables() override;
  void UpdateOutputVariables() override;
  void SetTime(double time) override;
  void EvaluateTimeDependents() override;

  // ---- IMechStudy ----

  /// Gravity in global axes: rotated by the reference frame when there is one.
  void GetGravity(double gravity[3]) const override;
  bool IsForceDepKinematics() const override { return forceDepMode_; }
  void SetForceDepKinematics(bool on) { forceDepMode_ = on; }
  VynRefFrame* GetReferenceFrame() const;

  // ---- Accessors for solvers (flat arrays sized from GetSizes()) ----

  void GetAllPosCoords(double* q) const;
  void SetAllPosCoords(const double* q);
  void GetAllVelCoords(double* qd) const;
  void SetAllVelCoords(const double* qd);
  void GetAllAccCoords(double* qdd) const;
  void SetAllAccCoords(const double* qdd);
  void GetAllPosCoordDerivs(double* qd) const;
  void GetConstraintPosValues(double* out) const;
  void GetConstraintVelValues(double* out) const;
  void GetConstraintAccValues(double* out) const;
  /// nPos rows by 7·nSeg columns, row-major.
  void GetConstraintPosJacobian(double* out);
  /// Σ nDim of the constraints by 6·nSeg.
  void GetConstraintVelJacobian(double* out);
  /// The two Jacobians above by rows (appended to the emptied `out`): a
  /// constraint's row holds the columns of the segments it depends on, the
  /// same numbers at the same places, and nothing of 7·nSeg per row.
  void GetConstraintPosJacobianRows(AMech::CSparseRows& out);
  void GetConstraintVelJacobianRows(AMech::CSparseRows& out);
  void GetAppliedForceJacobian(double* out);
  void GetReactionJacobian(double* out);
  /// −(segment inertia and gravity wrenches + applied-force rows · forces).
  void GetGravityAndInertiaForces(double* out, const double* appliedForceJacobian) const;
  /// Each segment's 6x6 mass matrix on the diagonal of the matrix at M
  /// (leading dimension ld), segment k's block at row and column 6k; nothing
  /// else is written.
  void GetMassMatrixBlocks(double* M, int ld) const;
  uint64_t GetNumberOfReactionComponents() const { return sizes_.nReac; }
  /// Row i of input (nReac × 6·nSeg) becomes column k of output for the
  /// k-th component of the kind.
  void GetReactionColumnsOfKind(int32_t kind, double* output, const double* input) const;
  /// What GetReactionJacobian and then GetReactionColumnsOfKind give for
  /// every kind 1 to 5 whose output is not null, taken block by block from
  /// the segments each reaction depends on, without the full Jacobian.
  /// zerosKept: the outputs hold zeros wherever the reactions do not reach
  /// (as a fill for the same kinds leaves them), so they are not cleared.
  /// reached, when given, has for each kind with an output and a non-null
  /// entry a byte per kReachedGroup columns of each of its rows (the
  /// kind's count rounded up): set where the fill wrote into those columns
  /// of the row, cleared along with the output, so that a clear byte's
  /// entries are +0.
  void GetReactionColumnsByKind(double* const (&outputs)[6], bool zerosKept = false, uint8_t* const* reached = nullptr);
  static constexpr size_t kReachedGroup = 8;
  /// The bytes of reached marks a row of `count` columns takes.
  static constexpr size_t ReachedGroupsPerRow(size_t count) { return (count + kReachedGroup - 1) / kReachedGroup; }
  /// Writes the values (or zeros) into the components of the kind; answers
  /// their number.
  int32_t SetReactionForcesOfKind(int32_t kind, const double* values);
  void GetSoftConstraintMask(int32_t* mask) const;
  void GetSoftConstraintWeights(double* weights) const;
  /// One entry per force-dependent component, in reaction order.
  void GetForceDependentConstraintValues(double* out) const;
  void GetForceDependentOffsets(double* out) const;
  void SetForceDependentOffsets(const double* in);
  void GetForceDependentReactionForces(double* out) const;

  // ---- First-generation kinematic solve (VynMechStudyKinSolOff.cpp) ----

  /// Positions by a damped Newton iteration on the constraints, then
  /// velocities and accelerations; answers the final kinematic error.
  double KinSolOffPositionAnalysis(double t, double tolerance, int32_t maxIterations, double relaxation,
                                   bool positionOnly, bool forceDependent, bool singleIteration);
  double GetKinematicErrorValue() const;
  void SetKinematicErrorValue(double error);

  // ---- State ----

  const AMechSystemSizes& GetSizes() const { return sizes_; }
  bool IsSystemSetUp() const { return systemSetUp_; }
  int32_t GetTimeStepCount() const { return timeStepCount_; }
  const double* GetTimes() const { return times_; }
  double GetFirstTime() const { return firstTime_; }
  double GetLastTime() const { return lastTime_; }
  bool IsFreshStart() const { return freshStart_; }
  void ClearFreshStart() { freshStart_ = false; }
  bool IsDesignChanged() const { return designChanged_; }
  void SetDesignChanged(bool changed) { designChanged_ = changed; }
  bool IsNormalizedEulerJacobian() const { return normalizedEulerJacobian_; }
  void SetNormalizedEulerJacobian(bool on) { normalizedEulerJacobian_ = on; }
  /// The kind (0 to 5) and index within its kind of reaction component i.
  int32_t GetReactionKind(size_t i) const { return reactionKind_[i]; }
  int32_t GetReactionIndexInKind(size_t i) const { return reactionIndex_[i]; }
  /// The number of the reaction's first component; −1 when not listed.
  int64_t GetFirstReactionComponent(const VynReacForce* reaction) const;

  const std::vector<VynMechObject*>& GetReachedObjects() const { return reached_; }
  const std::vector<VynMechObject*>& GetAllObjects() const { return all_; }
  const std::vector<VynKinMeasureBase*>& GetKinMeasures() const { return measures_; }
  const std::vector<VynMechObject*>& GetFixedFrames() const { return fixedFrames_; }
  const std::vector<VynSeg*>& GetSegments() const { return segments_; }
  const std::vector<VynSeg*>& GetForgottenSegments() const { return forgotten_; }
  const std::vector<VynKinMeasureBase*>& GetJoints() const { return joints_; }
  const std::vector<VynKinMeasureBase*>& GetDrivers() const { return drivers_; }
  const std::vector<VynKinEq*>& GetKinConstraints() const { return kinEqs_; }
  const std::vector<VynAppliedForce*>& GetAppliedForces() const { return appliedForces_; }
  const std::vector<VynReacForce*>& GetReactions() const { return reactions_; }
  const std::vector<VynMechObject*>& GetForceConstraints() const { return forceConstraints_; }

  AExpressionHandler* GetPosHandler() const { return posHandler_.get(); }
  AExpressionHandler* GetVelHandler() const { return velHandler_.get(); }
  AExpressionHandler* GetAccHandler() const { return accHandler_.get(); }
  AExpressionHandler* GetForceHandler() const { return forceHandler_.get(); }
  AVynUpdateEngine& GetConstraintEngine() const { return *engines_[0]; }
  AVynUpdateEngine& GetAppliedForceEngine() const { return *engines_[1]; }
  AVynUpdateEngine& GetReactionEngine() const { return *engines_[2]; }
  AVynUpdateEngine& GetMeasureEngine() const { return *engines_[3]; }

  /// The segments object j of a group (0 constraints, 1 applied forces,
  /// 2 reactions, 3 measures) depends on, as ascending segment indices.
  std::span<const uint32_t> GetDependentSegments(int32_t group, size_t j) const {
    const auto g = static_cast<size_t>(group);
    return {dependents_[g].data() + dependentStarts_[g][j], dependents_[g].data() + dependentStarts_[g][j + 1]};
  }
  /// Each constraint's frames as segment indices (−1 for other frames).
  const std::vector<std::vector<int32_t>>& GetFrameSegmentIndices() const { return frameSegments_; }
  /// The applied-force Jacobian and right-hand side work arrays.
  std::vector<double>& GetAppliedForceJacobianWork() { return appliedJacobian_; }
  std::vector<double>& GetRightHandSideWork() { return rhs_; }

 private:
  void SetTimeArrayFrom(const VynVector* array);
  /// Advances the evaluation counter for one of this study's sweeps; a
  /// counter that moved since the study's last sweep forgets the position
  /// and velocity sweeps, for coordinates or times may have changed with it.
  int32_t NextSweep();
  /// Forgets the position and velocity sweeps.
  void ForgetSweeps();
  /// Per applied force, then per reaction: whether its position and velocity
  /// levels read only mechanical state (see RefreshForces).
  void FindRefreshableForces();
  /// The force sweep of UpdateForces, or, with keepCurrent, of RefreshForces.
  void SweepForces(bool keepCurrent);
  void BuildDependencyMasks();
  void RegisterEngines();
  /// The constraint-count warning, or with reactions the reaction-count one.
  void WriteModelWarnings(bool reactions) const;
  /// The first-generation solve's parts: one Newton step (answers the rank),
  /// the failure exit, and the velocity and acceleration levels.
  int32_t KinSolOffNewtonStep(int32_t& attempts, double relaxation);
  double KinSolOffFailureExit(double tolerance, double relaxation);
  void KinSolOffVelocitiesAndAccelerations(bool positionOnly);
  /// Residuals into the work array; answers their absolute sum.
  double KinSolOffResiduals();
  /// Rows of each object of the group at 6 columns per segment.
  template <class T>
  void PlaceSegmentBlocks(const std::vector<T*>& objects, int32_t group, double* out) const;

  VynObjectPtrArray* exclude_;
  VynVar* tStart_;
  VynVar* tEnd_;
  VynIntVar* nStep_;
  VynVector* tArray_;
  VynIntVar* updTArray_;
  VynSwitchVar* tArrayOnOff_;
  VynOprSetMechStudyRefFrame* referenceFrame_;
  VynVec3* gravity_;
  VynVar* kinematicError_;
  VynVar* ekin_;
  VynVar* epot_;
  VynVar* emech_;
  VynVar* pmech_;
  VynObject* replay_;

  int32_t timeStepCount_ = 0;
  double firstTime_ = 0.0;
  double lastTime_ = 0.0;
  const double* times_ = nullptr;
  double loadTime_ = 0.0;

  std::vector<VynMechObject*> reached_;
  std::vector<VynMechObject*> all_;
  std::vector<VynKinMeasureBase*> measures_;
  std::vector<VynMechObject*> fixedFrames_;
  std::vector<VynSeg*> segments_;
  /// segments_ laid out for the right-hand side and the mass matrix.
  std::unique_ptr<segkernel::ASegmentPack> segmentPack_;
  std::vector<VynSeg*> forgotten_;
  std::vector<VynKinMeasureBase*> joints_;
  std::vector<VynKinMeasureBase*> drivers_;
  std::vector<VynKinEq*> kinEqs_;
  std::vector<VynAppliedForce*> appliedForces_;
  std::vector<VynReacForce*> reactions_;
  std::vector<VynMechObject*> forceConstraints_;

  std::unique_ptr<AExpressionHandler> posHandler_;
  std::unique_ptr<AExpressionHandler> velHandler_;
  std::unique_ptr<AExpressionHandler> accHandler_;
  std::unique_ptr<AExpressionHandler> forceHandler_;
  std::unique_ptr<AVynUpdateEngine> engines_[4];

  bool freshStart_ = true;
  // The counter after this study's last sweep, and the counters of its last
  // position and velocity sweeps; -1 for none.
  int32_t lastSweep_ = -1;
  int32_t positionSweep_ = -1;
  int32_t velocitySweep_ = -1;
  std::vector<uint8_t> refreshable_;
  bool refreshableFound_ = false;
  bool designChanged_ = false;
  bool forceDepMode_ = false;
  bool normalizedEulerJacobian_ = false;
  bool systemSetUp_ = false;

  // ---- Sizes and work arrays (SetUpSystem) ----
  AMechSystemSizes sizes_;
  std::vector<double> posWork_[3];
  std::vector<double> constraintValues_;
  std::vector<double> rowBuffer_;
  std::vector<int32_t> rowComponent_;
  std::vector<int32_t> intWork_[2];
  std::vector<int32_t> frameCounts_;
  std::vector<std::vector<int32_t>> frameSegments_;
  std::vector<double> appliedJacobian_;
  std::vector<double> rhs_;
  std::vector<double> equilibrium_[3];
  std::vector<int32_t> reactionKind_;
  std::vector<int32_t> reactionIndex_;
  /// Per group, object j's segments are dependents_[starts[j], starts[j + 1]).
  std::vector<uint32_t> dependents_[4];
  std::vector<size_t> dependentStarts_[4];
  /// Scratch for a constraint's rows of the position Jacobian.
  std::vector<double> blockScratch_;
  AKinSolOffWork kinSolOff_;
  /// The kinetic solve's pivot orders, sized with the other work arrays so
  /// that a step allocates nothing.
  std::vector<int> kineticRows_, kineticColumns_;

  // ---- Reaction bookkeeping ----
  std::map<const VynReacForce*, int64_t> reactionFirst_;
  std::vector<const VynObject*> constrainedScratch_;
  /// Each force constraint's "ForceArr" member, found once per set-up.
  std::vector<const VynObjectPtrArray*> forceArrays_;
  struct AForceDependent {
    VynKinEq* constraint;
    VynReacForce* reaction;
    int32_t component;
  };
  std::vector<AForceDependent> fdReactions_;
  std::vector<int32_t> fdRows_;
  std::vector<int32_t> otherRows_;
};
