#pragma once
/// The application's global root "Global": the scope every loaded model sees
/// beside its own root. It holds "None", "pi", the enumeration states of the
/// standard classes and the "System" tree of numeric limits, library
/// settings, compatibility switches, host texts, standard views and drawing
/// defaults. Members are found through the lookup hint their interned name
/// carries, so a global name costs one index check.

#include <cstdint>
#include <vector>

#include "VynScript/SwitchValue.h"
#include "VynScript/SystemFolder.h"
#include "VynStd/StdClassTable.h"

class VynSystemValuesFolder;

class VynStdGlobalRoot : public VynGlobalBase {
  VYN_RUNTIME_CLASS(VynStdGlobalRoot)

  /// "Global" without owner whatever it is given (see VynGlobalBase), then
  /// "None", "pi", the enumeration states and "System", in that order.
  /// mostDerived is kept for the factory form; every form builds the same.
  VynStdGlobalRoot(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  VynStdGlobalRoot();
  ~VynStdGlobalRoot() override;

  /// Registers the member, then records its position in its name's lookup
  /// hint unless the name already names an earlier global member.
  void AddMember(VynObject* member) override;
  /// The member the name's hint points at; no member for a name without a
  /// global hint; the folder's own lookup when the hinted member has
  /// another name.
  VynObject* FindMemberByName(const ACollectedStr& name) const override;
  /// At Const the host texts of System.Environment, so that a model's
  /// constants read them.
  void PrepareModelMoment(TEvaluationMoment moment) override;
  /// What the System folders found wrong in the environment when they were
  /// built (once): for a program to print when its messages are set up.
  void ReportStartupWarnings();

  /// The two switch states other classes compare with.
  const ASwitchStates& GetSwitchStates() const { return switchStates_; }
  VynEnumState* GetOnState() const { return switchStates_.on; }
  VynEnumState* GetOffState() const { return switchStates_.off; }
  /// {Off, On, null}: the state list of switches built inside this root,
  /// before the root can be installed as the application's.
  VynEnumState* const* GetSwitchStateList() const { return switchList_; }
  /// Every enumeration state, in construction order ("Off", "On", ...).
  const std::vector<VynEnumState*>& GetEnumStates() const { return states_; }
  VynSystemValuesFolder* GetSystemFolder() const { return system_; }

 private:
  void Build();

  ASwitchStates switchStates_;
  VynEnumState* switchList_[3] = {nullptr, nullptr, nullptr};
  std::vector<VynEnumState*> states_;
  VynSystemValuesFolder* system_ = nullptr;
};
