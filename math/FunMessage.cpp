/*
 * Builds messages from a constant table whose row is picked by id; kind and member are looked up
 * there again when asked for.
 */
#include "math/FunMessage.h"

#include <algorithm>

#include "base/StrUtil.h"

namespace AMath {

namespace {

struct Entry {
  FunMsgKind kind;
  const char* member;
  const char* text;
};

constexpr Entry kEntries[] = {
#define X(id, kind, member, text) {FunMsgKind::kind, member, text},
#include "math/FunMessages.def"
#undef X
};

// The id is the index, so enumerator values must count from 0 in the row order of FunMessages.def.
const Entry& EntryOf(FunMsgId id) { return kEntries[static_cast<int>(id)]; }

}  // namespace

FunMsgKind FunMsg::GetKind() const { return EntryOf(id).kind; }

const char* FunMsg::GetMember() const { return EntryOf(id).member; }

const char* GetFunMsgFormat(FunMsgId id) { return EntryOf(id).text; }

// The text is not formatted here, so a placeholder in it would stay as written.
FunMsg MakeFunMsg(FunMsgId id, int32_t type, int64_t line) { return FunMsg{id, type, EntryOf(id).text, line}; }

FunMsg MakeFunMsgText(FunMsgId id, int32_t type, const std::string& argument) {
  return FunMsg{id, type, StrUtil::Format(EntryOf(id).text, argument.c_str()), 0};
}

// The row's text must expect an int, not a C string as above.
FunMsg MakeFunMsgCount(FunMsgId id, int32_t type, int count) {
  return FunMsg{id, type, StrUtil::Format(EntryOf(id).text, count), 0};
}

// False for an empty list.
bool EndsWork(const FunMsgList& messages) {
  return std::any_of(messages.begin(), messages.end(), [](const FunMsg& m) { return m.EndsWork(); });
}

}  // namespace AMath
