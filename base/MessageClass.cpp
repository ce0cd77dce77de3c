#include "base/MessageClass.h"

#include <algorithm>
#include <ostream>

#include "base/LogSystem.h"

namespace {

std::vector<MessageGroup*>& TopLevelList() {
  static std::vector<MessageGroup*> list;
  return list;
}

// Start-up definitions of the script core, in this order: the log registry
// (made by its first text, which no one sees at DEBUG), then the groups,
// which must exist before any library registers its messages.
[[maybe_unused]] const bool kScriptCoreStarted = [] {
  Log(LogChan::SYSTEM.Debug, "LogSystem initialized");
  GetScriptCoreMessageGroups();
  return true;
}();

}  // namespace

MessageClass::MessageClass(std::unique_ptr<AUsrIO::AUsrMsg> prototype) : prototype_(std::move(prototype)) {}

MessageClass::~MessageClass() = default;

bool MessageClass::Bind(MessageGroup& group, int32_t number) {
  if (group_) return group_ == &group;
  if (number_ == 0) {
    group_ = &group;
    number_ = number;
    return true;
  }
  return number_ == number;
}

void MessageClass::WritePath(std::ostream& os, const char* separator) const {
  if (group_) group_->WritePath(os, separator);
  os << number_;
}

MessageGroup::MessageGroup(const char* code, MessageGroup* parent, const char* description)
    : parent_(parent), code_(code), description_(description) {
  if (parent_)
    parent_->childGroups_.push_back(this);
  else
    TopLevelList().push_back(this);
}

MessageGroup::~MessageGroup() {
  std::vector<MessageGroup*>& list = TopLevelList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The whole list is searched: stopping at the first record of the same
// number would enter the second of two records sharing a number again on
// every further registration pass, and list it twice in the catalogue.
MessageClass& MessageGroup::AddMessageClass(MessageClass& record) {
  if (std::find(messageClasses_.begin(), messageClasses_.end(), &record) == messageClasses_.end())
    messageClasses_.push_back(&record);
  return record;
}

void MessageGroup::WritePath(std::ostream& os, const char* separator) const {
  if (parent_) {
    parent_->WritePath(os, ".");
    os << separator;
  }
  os << code_;
}

const std::vector<MessageGroup*>& MessageGroup::GetTopLevelGroups() { return TopLevelList(); }

ScriptCoreMessageGroups& GetScriptCoreMessageGroups() {
  static ScriptCoreMessageGroups groups;
  return groups;
}

MessageClass& RegisterMessageClass(MessageClass& record, MessageGroup& group, int32_t number) {
  record.Bind(group, number);
  return group.AddMessageClass(record);
}
