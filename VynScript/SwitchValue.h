#pragma once
/// Switches: the enumeration with the two states "Off" (0) and "On" (1) that
/// every on/off member uses. The global root owns the two states; the
/// switch classes take their list of allowed states from it.

#include "VynScript/EnumValue.h"

/// A switch value of any shape.
class VynSwitch : public VynEnum {
  VYN_RUNTIME_CLASS(VynSwitch)

  VynSwitch(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSwitch() override;

  /// {Off, On}: the global root's states. Empty while there is no global
  /// root holding them.
  VynEnumState* const* GetStates() const override;
};

/// A scalar switch; starts Off.
class VynSwitchVar : public VynEnumVar {
  VYN_RUNTIME_CLASS(VynSwitchVar)

  VynSwitchVar(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSwitchVar() override;

  VynEnumState* const* GetStates() const override;
  /// True when the switch holds On.
  bool IsOn() const { return GetValue() == 1; }
};

/// The two switch states of a global root.
struct ASwitchStates {
  VynEnumState* off = nullptr;
  VynEnumState* on = nullptr;
};

/// Makes "Off" (0) and "On" (1) as members of the global root; the root
/// calls it while it is constructed, before its first System folder.
ASwitchStates CreateSwitchStates(VynFolder* globalRoot);
