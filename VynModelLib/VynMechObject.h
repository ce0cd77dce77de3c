#pragma once
/// The base of every object of the mechanical model: the time variable, the
/// four update levels with their stamps, the moment hooks that run them,
/// the pose accessors forwarded to the object's frame and the energies a
/// study sums. Within one value of the evaluation counter a level walks an
/// object's mechanical members first and brings each up to date once.

#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "VynModelLib/ModelLibClasses.h"
#include "VynScript/FolderChanges.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/SystemFolderPick.h"
#include "VynScript/Vyn3DObject.h"

class VynMat33;
class VynMechObject;
class VynRefFrame;
class VynVar;
class VynVec3;

/// What mechanical objects need of the study that owns them.
class IMechStudy {
 public:
  virtual ~IMechStudy() = default;
  /// The gravity vector, in global coordinates.
  virtual void GetGravity(double gravity[3]) const = 0;
  /// True while the study solves force-dependent kinematics.
  virtual bool IsForceDepKinematics() const = 0;
};

/// The four update levels, each with a stamp of its own.
enum class EMechLevel : int32_t { Pos = 0, Vel = 1, Acc = 2, Force = 3 };

class VynMechObject : public Vyn3DObject {
  VYN_RUNTIME_CLASS(VynMechObject)

  VynMechObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMechObject() override;

  /// The number of the current update sweep; studies set and raise it.
  static int32_t EvaluationCounter;
  /// When false the levels return at once, walking and stamping nothing.
  static bool DependencyWalkOn;
  /// The sweep whose force handler a study runs right after its force
  /// sweep, else -1: the handler's ForceVar hook then leaves an object
  /// that this sweep already brought to the force level as it is.
  static int32_t HandledForceSweep;

  /// The drawings that show the object: its own members of the dependent
  /// classes, rebuilt by AfterLoad.
  const std::unordered_set<VynObject*>& GetDependencySet() const { return dependentSet_; }

  /// PosVar resets the stamps; other moments do nothing.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// PosVar to ForceVar run the matching level.
  bool OnEvaluationMoment(TEvaluationMoment moment) override;
  /// Empties the parent list and counts UpdConfig up once.
  void UpdateConfig() override;
  /// Rebuilds the dependency set.
  void AfterLoad() override;
  const double* GetPosition() const override;
  const double* GetAxes() const override;
  const double* GetEulerParameters() const override;

  virtual void UpdatePos() { Walk(EMechLevel::Pos); }
  virtual void UpdateVel() { Walk(EMechLevel::Vel); }
  virtual void UpdateAcc() { Walk(EMechLevel::Acc); }
  /// The frame that carries the object's pose; none here.
  virtual VynRefFrame* GetRefFrame() const { return nullptr; }
  virtual double GetEkin() const { return 0.0; }
  virtual double GetEpot() const { return 0.0; }
  virtual double GetPmech() const { return 0.0; }
  /// Sets the four stamps to 0.
  virtual void ResetUpdateStamps();
  virtual void CallResetUpdateStamps() { ResetUpdateStamps(); }
  /// Writes the time into t.
  virtual void SetTime(double time);
  virtual void UpdateForce() { Walk(EMechLevel::Force); }

  /// Runs the level's update (the object's own override).
  void UpdateLevel(EMechLevel level);
  int32_t GetStamp(EMechLevel level) const { return walk_.stamps[static_cast<size_t>(level)]; }
  /// True while the level's walk of this object is running.
  bool IsWalking(EMechLevel level) const { return (walk_.walking & LevelBit(level)) != 0; }

  IMechStudy* GetOwningStudy() const { return study_; }
  void SetOwningStudy(IMechStudy* study) { study_ = study; }
  const std::vector<VynMechObject*>& GetParents() const { return parents_; }
  VynVar* GetTimeVariable() const { return t_; }
  /// The mechanical members, references resolved, in member order.
  VynPick<VynMechObject, VynPick_PickPolicy<VynMechObject>>* GetDependencyList() const { return dependencies_; }

  /// The object when it is a reference frame, else none (also for none).
  static VynRefFrame* AsRefFrameOrNull(VynObject* object);

 protected:
  /// The level's walk: brings each mechanical member whose stamp is behind
  /// the counter up to date, then stamps the object. At force level an object
  /// none of whose members, at any depth, has a force level of its own
  /// stamps itself without walking them: nothing there would change.
  void Walk(EMechLevel level);
  void AddParent(VynMechObject* parent) { parents_.push_back(parent); }
  void AddDependentClass(const VynRuntimeClass* record) { dependentClasses_.push_back(record); }

 private:
  static uint8_t LevelBit(EMechLevel level) { return static_cast<uint8_t>(1u << static_cast<uint32_t>(level)); }
  /// True when the walk list is filled and the member list has not changed
  /// since; asks the folder's own counter only after some folder changed
  /// (a wrong answer would take 2^32 changes between two of its walks).
  bool IsWalkListCurrent() {
    if (!walk_.filled) return false;
    if (walk_.anyChanges == folderchanges::Count()) return true;
    if (walk_.changes != GetChangeCounter()) return false;
    walk_.anyChanges = folderchanges::Stamp();
    return true;
  }
  VynMechObject* const* WalkItems() const {
    return walk_.count <= walk_.items.size() ? walk_.items.data() : walkMore_.data();
  }
  void RefillWalkList();

  // What every walk of the object reads and writes, on one cache line: in
  // the object's folder part and scattered over two lines, a chain of 100
  // joints read three lines per object and level.
  struct alignas(64) AWalkState {
    std::array<int32_t, 4> stamps{};
    // One bit per level while its walk runs: an object reachable from
    // itself through its members is then not entered again.
    uint8_t walking = 0;
    bool filled = false;
    // The folder's change counter and every folder's when the list was
    // filled or last found current.
    int32_t changes = 0;
    uint32_t anyChanges = 0;
    uint32_t count = 0;
    // The dependency list as the walks read it, a copy: reading the pick
    // list itself cost a cache miss per object and per level. Refilled from
    // the pick list when the member list changed; longer lists in walkMore_.
    std::array<VynMechObject*, 4> items{};
  };

  VynPick<VynMechObject, VynPick_PickPolicy<VynMechObject>>* dependencies_;
  IMechStudy* study_ = nullptr;
  std::vector<VynMechObject*> parents_;
  VynVar* t_ = nullptr;
  AWalkState walk_;
  std::vector<VynMechObject*> walkMore_;
  std::vector<const VynRuntimeClass*> dependentClasses_;
  std::unordered_set<VynObject*> dependentSet_;
};

/// Marks the current sweep as the one whose force handler runs, for its
/// lifetime, and restores the previous mark also when the handler throws.
class AHandledForceSweep {
 public:
  AHandledForceSweep() : saved_(VynMechObject::HandledForceSweep) {
    VynMechObject::HandledForceSweep = VynMechObject::EvaluationCounter;
  }
  ~AHandledForceSweep() { VynMechObject::HandledForceSweep = saved_; }
  AHandledForceSweep(const AHandledForceSweep&) = delete;
  AHandledForceSweep& operator=(const AHandledForceSweep&) = delete;

 private:
  int32_t saved_;
};

/// Switches the dependency walks off for its lifetime and restores the
/// previous switch also when an update throws.
class AMechWalkSwitchOff {
 public:
  AMechWalkSwitchOff() : saved_(VynMechObject::DependencyWalkOn) { VynMechObject::DependencyWalkOn = false; }
  ~AMechWalkSwitchOff() { VynMechObject::DependencyWalkOn = saved_; }
  AMechWalkSwitchOff(const AMechWalkSwitchOff&) = delete;
  AMechWalkSwitchOff& operator=(const AMechWalkSwitchOff&) = delete;

 private:
  bool saved_;
};

class VynConstitutiveModel : public VynMechObject {
  VYN_RUNTIME_CLASS(VynConstitutiveModel)
  using VynMechObject::VynMechObject;
  ~VynConstitutiveModel() override;
};

/// The declared 3x3-matrix member (appearance Normal unless given).
VynMat33* NewMat33Member(const AMemberDeclaration& declaration);
/// The declared three-vector member.
VynVec3* NewVec3Member(const AMemberDeclaration& declaration);
