#pragma once
/// What a declared filter, parametric or interpolation function finds wrong
/// in its members or its data file, as plain values: the numerical side
/// checks and the script side turns each value into its user message, on the
/// member named here, of the type given (3 warning, 4 error that is reported
/// while the work goes on, 5 error that ends it).

#include <cstdint>
#include <string>
#include <vector>

namespace AMath {

enum class FunMsgId {
#define X(id, kind, member, text) id,
#include "math/FunMessages.def"
#undef X
};

/// A message about the function itself, or an error in its data file.
enum class FunMsgKind { InObject, InFile };

inline constexpr int32_t kFunMsgWarning = 3;
inline constexpr int32_t kFunMsgReported = 4;
inline constexpr int32_t kFunMsgError = 5;

/// One message with its complete text.
struct FunMsg {
  FunMsgId id;
  int32_t type;
  std::string text;
  /// The data-file line (from 1) the message is about; 0 for none.
  int64_t line = 0;

  FunMsgKind GetKind() const;
  /// The member the message is on; "" for the function itself.
  const char* GetMember() const;
  bool EndsWork() const { return type >= kFunMsgError; }
};

/// The messages of one check or set-up step in the order they arose; an
/// error that ends the work is the last.
using FunMsgList = std::vector<FunMsg>;

/// The message with the table's text.
FunMsg MakeFunMsg(FunMsgId id, int32_t type = kFunMsgError, int64_t line = 0);
/// The message whose table text is a format with one %s.
FunMsg MakeFunMsgText(FunMsgId id, int32_t type, const std::string& argument);
/// The message whose table text is a format with one %d.
FunMsg MakeFunMsgCount(FunMsgId id, int32_t type, int count);
/// The table text of id (a format for the few that take an argument).
const char* GetFunMsgFormat(FunMsgId id);
/// True when the list holds a message that ends the work.
bool EndsWork(const FunMsgList& messages);

}  // namespace AMath
