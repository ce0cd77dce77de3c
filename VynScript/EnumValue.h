#pragma once
/// Enumeration values: each element holds one state out of its class's
/// fixed, null-terminated list of allowed states. A state (VynEnumState) is
/// itself a small value, a named integer constant that lives in the global
/// root, so that models write its name wherever a value of its enumeration is
/// expected. Enumeration classes differ only in their list of states.

#include <cstdint>
#include <string>

#include "VynScript/Parser/ObjectData.h"
#include "VynScript/VynValue.h"

/// A value of enumeration data of any shape. Elements start without a state
/// until SetStateTable gives them the first allowed state.
class VynEnum : public VynValueTemplate<VynEnumState*, AEnumData> {
  VYN_RUNTIME_CLASS(VynEnum)

  /// dimensions: an extent list ended by -2, or null for the undefined shape.
  /// The list of allowed states starts empty.
  VynEnum(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions = nullptr);
  ~VynEnum() override;

  /// The class's list of allowed states; empty here.
  virtual VynEnumState* const* GetStates() const { return AEnumData::NoStates(); }

  /// Keeps the list (null-terminated, alive for the process) and sets every
  /// element the data has now to its first state.
  void SetStateTable(VynEnumState* const* states);
  /// The integer value of the state of element 0 / of element index. An
  /// element without a state (grown by a reshape, never assigned) answers 0.
  int32_t GetValue() const;
  int32_t GetStateValue(int32_t index) const;
  /// The name of the state of element 0 / of element index; the empty name
  /// for an element without a state or outside the data.
  ACollectedStr GetStateName() const;
  ACollectedStr GetStateNameAt(int32_t index) const;
  /// out becomes the names of the allowed states joined by ", ".
  void GetStateListText(std::string& out) const;

 private:
  const VynEnumState* FindState(int32_t index) const;
};

/// A scalar enumeration value.
class VynEnumVar : public VynEnum {
  VYN_RUNTIME_CLASS(VynEnumVar)

  VynEnumVar(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynEnumVar() override;
};

/// One state: a constant (Denied, Const, Normal) whose only element is the
/// state itself, so that evaluating its name yields enumeration data that
/// holds it. Its name is the object's name.
class VynEnumState : public VynEnumVar {
  VYN_RUNTIME_CLASS(VynEnumState)

  /// A state of the given integer value; owner is the global root.
  VynEnumState(VynFolder* owner, ACollectedStr name, int32_t value);
  /// The class's factory form: the value -1.
  VynEnumState(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynEnumState() override;

  /// The state's integer value, which model code switches on. Its position
  /// in a class's list may differ.
  int32_t GetValue() const { return value_; }

 private:
  int32_t value_;
};

/// The enumeration value that owns data, or null.
const VynEnum* FindEnumOwner(const AData* data);
