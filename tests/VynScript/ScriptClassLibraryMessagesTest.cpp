#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VynScript/ScriptMessages.h"
#include "base/MessageClass.h"

namespace {

// Each group run of the script core's message registration as
// "GROUP: numbers...", in registration order; "-" for a class without group.
std::string RegistrationRuns() {
  std::vector<MessageClass* (*)()> callbacks;
  RegisterScriptMessageClasses([&](MessageClass* (*callback)()) { callbacks.push_back(callback); });
  // Records are bound after their callback is listed, so read them afterwards.
  std::string out;
  std::string group;
  for (auto callback : callbacks) {
    const MessageClass* record = callback();
    const std::string code = record->GetGroup() ? record->GetGroup()->GetCode() : "-";
    if (code != group) out += (group.empty() ? "" : "\n") + code + ":";
    group = code;
    out += " " + std::to_string(record->GetNumber());
  }
  return out;
}

TEST(ScriptLibraryMessages, GroupsRegisterInLibraryOrderWithTheirNumbers) {
  const std::string expected =
      "SYS: 1 2 3 4 5 6\n"
      "FILE: 1 2 3\n"
      "FUN: 1 2\n"
      "OBJ: 1 2 3 4 5 6 7 8 9 10 11 12\n"
      "PRS: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34\n"
      "EXP: 0 1 2 3 11 4 5 6 7 8 9 10 12\n"
      "MPRS: 1\n"
      "SCN: 1 2 3 4 5 6 7 8 9 10 11 12 17 18 19 20 21 22";
  const std::string runs = RegistrationRuns();
  EXPECT_EQ(runs.substr(0, expected.size()), expected);
}

TEST(ScriptLibraryMessages, RegisteringTwiceBindsAndListsNothingAgain) {
  const std::string first = RegistrationRuns();
  std::vector<MessageClass* (*)()> callbacks;
  RegisterScriptMessageClasses([&](MessageClass* (*callback)()) { callbacks.push_back(callback); });
  std::vector<const MessageGroup*> groups;
  std::vector<size_t> sizes;
  for (auto callback : callbacks) {
    const MessageGroup* group = callback()->GetGroup();
    if (group && std::find(groups.begin(), groups.end(), group) == groups.end()) {
      groups.push_back(group);
      sizes.push_back(group->GetMessageClasses().size());
    }
  }
  EXPECT_EQ(RegistrationRuns(), first);
  for (size_t i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE(groups[i]->GetCode());
    EXPECT_EQ(groups[i]->GetMessageClasses().size(), sizes[i]);
    std::vector<const MessageClass*> listed(groups[i]->GetMessageClasses().begin(),
                                            groups[i]->GetMessageClasses().end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
  }
}

}  // namespace
