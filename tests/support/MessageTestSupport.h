#pragma once
/// Helpers shared by the tests of message classes.

#include <string>

#include "base/TextObject.h"
#include "base/UsrMsg.h"

namespace osmira::test {

/// The message's header as rendered in the given mode.
std::string MessageHeader(const AUsrIO::AUsrMsg& msg, ATex::TOutputMode mode = ATex::kModePlain, int kindFlag = 0);

/// What reporting the message does: "thrown", or what it printed.
std::string Reported(const AUsrIO::AStdUsrMsg& msg);

/// The plain header of the message f throws; empty when it throws none.
template <class F>
std::string ThrownHeader(F f) {
  try {
    f();
  } catch (const AUsrIO::AStdUsrMsg& msg) {
    return MessageHeader(msg);
  }
  return "";
}

}  // namespace osmira::test
