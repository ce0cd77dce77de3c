#pragma once
/// A message a model raises itself: a VynMessage object reports the text of
/// its member Message as a message of the type its member Type chooses, while
/// the model is parsed, when its constants are validated or whenever its
/// run-time values are validated, as its three trigger switches select. A
/// fatal one stops the load with its text.

#include "VynScript/PlaceholderClasses.h"

/// The message types a VynMessage can raise: the enumeration states
/// "MSG_Message", "MSG_Warning", "MSG_Error" and "MSG_ErrorFatal" of the
/// global root.
class VynEnumMessageType : public VynClassRow<VynEnumMessageType>::ParentType {
  VYN_RUNTIME_CLASS(VynEnumMessageType)
  using VynParent = VynClassRow<VynEnumMessageType>::ParentType;

  VynEnumMessageType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynEnumMessageType() override;
  /// The four states, null-terminated; empty when the global root has none.
  VynEnumState* const* GetStates() const override;
};

class VynMessage : public VynClassRow<VynMessage>::ParentType {
  VYN_RUNTIME_CLASS(VynMessage)
  using VynParent = VynClassRow<VynMessage>::ParentType;

  /// The members TriggerPreProcess, TriggerConst, TriggerRuntime, Type and
  /// Message, in that order, all optional.
  VynMessage(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMessage() override;

  /// With TriggerPreProcess on (evaluated from the declaration at once), the
  /// message is issued while the model is still being built.
  void AfterCreate() override;
  /// At Const with TriggerConst on, and at RuntimeVar with TriggerRuntime on,
  /// issues the message (answering true).
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// Reports Message as the type Type names; a fatal one is thrown.
  void Issue() const;

 private:
  VynSwitchVar* triggerPreProcess_;
  VynSwitchVar* triggerConst_;
  VynSwitchVar* triggerRuntime_;
  VynEnumMessageType* type_;
  VynStringVar* message_;
};
