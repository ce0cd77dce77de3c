#pragma once
/// Message classes and groups. Every message class has one static record
/// that carries its prototype and, once its library has registered its
/// messages, its group and number; users see them as the message identifier,
/// the dotted group path directly followed by the number (SCR.PRS11).

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "base/InitRegistration.h"
#include "base/UsrMsg.h"

class MessageGroup;

/// The static record of one message class; made on first use, never rebound.
class MessageClass {
 public:
  explicit MessageClass(std::unique_ptr<AUsrIO::AUsrMsg> prototype);
  MessageClass(const MessageClass&) = delete;
  MessageClass& operator=(const MessageClass&) = delete;
  ~MessageClass();

  /// Binds an unbound record. A bound record stays as it is: the result is
  /// true when the group is its own. A record with a number but no group
  /// takes neither and reports whether the numbers agree.
  bool Bind(MessageGroup& group, int32_t number);
  /// The group path with the given separator before the code, then the
  /// number; an unbound record writes the bare number 0.
  void WritePath(std::ostream& os, const char* separator) const;

  MessageGroup* GetGroup() const { return group_; }
  int32_t GetNumber() const { return number_; }
  /// The message the catalogue shows for the class; never reported.
  const AUsrIO::AUsrMsg& GetPrototype() const { return *prototype_; }

 private:
  MessageGroup* group_ = nullptr;
  int32_t number_ = 0;
  std::unique_ptr<AUsrIO::AUsrMsg> prototype_;
};

/// A node of the group tree; the message classes registered in it are kept
/// in registration order.
class MessageGroup {
 public:
  /// Entered into the parent's child list, or into the top-level list.
  MessageGroup(const char* code, MessageGroup* parent, const char* description);
  MessageGroup(const MessageGroup&) = delete;
  MessageGroup& operator=(const MessageGroup&) = delete;
  ~MessageGroup();

  /// Appends the record unless the list holds it already, so registering a
  /// second time changes nothing; records sharing a number are all listed.
  MessageClass& AddMessageClass(MessageClass& record);
  /// The parent's path joined with "." and then the separator, then the code.
  void WritePath(std::ostream& os, const char* separator) const;

  const char* GetCode() const { return code_; }
  const char* GetDescription() const { return description_; }
  MessageGroup* GetParent() const { return parent_; }
  const std::vector<MessageGroup*>& GetChildGroups() const { return childGroups_; }
  const std::vector<MessageClass*>& GetMessageClasses() const { return messageClasses_; }

  /// The groups without parent, in order of creation.
  static const std::vector<MessageGroup*>& GetTopLevelGroups();

 private:
  std::vector<MessageGroup*> childGroups_;
  std::vector<MessageClass*> messageClasses_;
  MessageGroup* parent_;
  const char* code_;
  const char* description_;
};

/// The groups of the script core, made in this order at start-up before any
/// library registers its messages. Libraries that add groups call this
/// first so that theirs come after.
struct ScriptCoreMessageGroups {
#define X(id, code, parent, description) MessageGroup id{code, parent, description};
#include "base/MessageGroups.def"
#undef X
};
ScriptCoreMessageGroups& GetScriptCoreMessageGroups();

/// A library's binding of one class: bind the record to the group and
/// number and enter it into the group's list.
MessageClass& RegisterMessageClass(MessageClass& record, MessageGroup& group, int32_t number);

/// A class's record factory in the form of a library callback.
template <class Message>
MessageClass* MessageClassCallback() {
  return &Message::StaticMessageClass();
}

/// The members a message class adds to AUsrIO::AStdUsrMsg: its record factory
/// and the override that returns the record. Place inside the class body.
#define OSMIRA_MESSAGE_CLASS()               \
 public:                                     \
  static MessageClass& StaticMessageClass(); \
  MessageClass* GetMessageClass() const override { return &StaticMessageClass(); }

/// Defines the record factory of a message class: its first call builds the
/// prototype from the given constructor arguments and the unbound record,
/// which owns the prototype until process exit. Also makes the class's
/// start-up registration at priority 10. Place in the class's source file.
#define OSMIRA_MESSAGE_CLASS_DEFINE(Class, ...)                                         \
  MessageClass& Class::StaticMessageClass() {                                           \
    static MessageClass record(std::make_unique<Class>(__VA_ARGS__));                   \
    return record;                                                                      \
  }                                                                                     \
  static const AInitRegistration OSMIRA_MESSAGE_CONCAT(kMessageClassInit, __COUNTER__)( \
      [] { Class::StaticMessageClass(); }, kMessageClassInitPriority)

#define OSMIRA_MESSAGE_CONCAT_(a, b) a##b
#define OSMIRA_MESSAGE_CONCAT(a, b) OSMIRA_MESSAGE_CONCAT_(a, b)

/// The priority of every message-class start-up registration.
inline constexpr int32_t kMessageClassInitPriority = 10;
