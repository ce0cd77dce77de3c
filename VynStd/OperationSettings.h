#pragma once
/// The settings folders of operations: the common base of settings folders
/// and of solver settings, the user-interface settings every operation has
/// as its member "Settings", and the display-priority enumeration. The bases
/// add no members: they give settings of one kind a runtime class that
/// models and tools can test.

#include "VynStd/StdPlaceholders.h"

class VynDisplayPriority;

/// The base of every settings folder of an operation or a study.
class VynOprSet : public VynOprBase {
  VYN_RUNTIME_CLASS(VynOprSet)

  VynOprSet(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynOprSet() override;
};

/// The base of the settings of a numerical solver (optimisers, nonlinear
/// equation solvers, ODE solvers).
class VynOprSetSolver : public VynOprSet {
  VYN_RUNTIME_CLASS(VynOprSetSolver)

  VynOprSetSolver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynOprSetSolver() override;
};

/// "Echo", "ModelSceneUpdate", "DisplayPriority" and "SelectOnLoad".
class VynOprSetUI : public VynOprSet {
  VYN_RUNTIME_CLASS(VynOprSetUI)

  VynOprSetUI(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynOprSetUI() override;

  VynSwitchVar* GetEcho() const { return echo_; }
  VynSwitchVar* GetModelSceneUpdate() const { return modelSceneUpdate_; }
  VynDisplayPriority* GetDisplayPriority() const { return displayPriority_; }
  VynSwitchVar* GetSelectOnLoad() const { return selectOnLoad_; }

 private:
  VynSwitchVar* echo_;
  VynSwitchVar* modelSceneUpdate_;
  VynDisplayPriority* displayPriority_;
  VynSwitchVar* selectOnLoad_;
};

/// PriorityLow, PriorityNormal or PriorityHigh of the global root.
class VynDisplayPriority : public VynEnumVar {
  VYN_RUNTIME_CLASS(VynDisplayPriority)

  VynDisplayPriority(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDisplayPriority() override;

  /// The three states of the global root that existed at the first call,
  /// built once, null-terminated.
  VynEnumState* const* GetStates() const override;
};

/// The global root's state of that name; null when there is no standard
/// global root or it has no such state.
VynEnumState* FindGlobalState(const char* name);
/// Copies the state's data into the value (the way defaults are given).
void SetStateDefault(VynEnum* value, VynEnumState* state);
