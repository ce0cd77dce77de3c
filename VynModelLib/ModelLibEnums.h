#pragma once
/// The model library's enumeration classes (ModelLibEnums.def). Each offers
/// a fixed, ordered list of states through its state-list operation; a new
/// value holds the list's first state in every element. The states live in
/// the global root: those of the start-up enumerations are made there by
/// CreateModelLibStates, the others by the root itself. The root may be
/// replaced between loads, so a list is looked up again on each call.

#include <span>

#include "VynModelLib/ModelLibClasses.h"
#include "VynScript/EnumValue.h"

// The class's state-list operation under its own name; GetStates is the
// virtual one every enumeration has.
#define ML_STATE_LIST_StateList \
  static VynEnumState* const* StateList() { return Table(); }
#define ML_STATE_LIST_GetEnumerators \
  static VynEnumState* const* GetEnumerators() { return Table(); }
#define ML_STATE_LIST_AllowedStates \
  static VynEnumState* const* AllowedStates() { return Table(); }
#define ML_STATE_LIST_GetEnumValues \
  static VynEnumState* const* GetEnumValues() { return Table(); }
#define ML_STATE_LIST_GetStates

#define ML_ENUM_CLASS(Class, StateListName, States)                                                   \
  class Class : public VynClassRow<Class>::ParentType {                                               \
    VYN_RUNTIME_CLASS(Class)                                                                          \
    Class(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);                        \
    ~Class() override;                                                                                \
    /** The class's states in list order, ended by null. */                                           \
    static VynEnumState* const* Table();                                                              \
    ML_STATE_LIST_##StateListName VynEnumState* const* GetStates() const override { return Table(); } \
  };
#define ML_STARTUP_ENUM ML_ENUM_CLASS
#define ML_ROOT_ENUM ML_ENUM_CLASS
#include "VynModelLib/ModelLibEnums.def"
#undef ML_ENUM_CLASS
#undef ML_STATE_LIST_StateList
#undef ML_STATE_LIST_GetEnumerators
#undef ML_STATE_LIST_AllowedStates
#undef ML_STATE_LIST_GetEnumValues
#undef ML_STATE_LIST_GetStates

/// One state that the model library makes in the global root.
struct AModelLibState {
  const char* name;
  int32_t value;
};

/// The states the model library makes at start-up, in the order they join
/// the global root; the ODE-solver states come last.
std::span<const AModelLibState> GetModelLibStartupStates();

/// Makes the model library's start-up states in global, skipping a name
/// global already holds as a state; does nothing without a folder.
void CreateModelLibStates(VynFolder* global);
