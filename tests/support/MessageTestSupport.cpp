/*
 * Turns messages into strings for tests, through a string stream or by capturing standard output.
 */
#include "tests/support/MessageTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace osmira::test {

std::string MessageHeader(const AUsrIO::AUsrMsg& msg, ATex::TOutputMode mode, int kindFlag) {
  std::ostringstream os;
  msg.WriteHeader(os, mode, kindFlag);
  return os.str();
}

std::string Reported(const AUsrIO::AStdUsrMsg& msg) {
  testing::internal::CaptureStdout();
  try {
    msg.Report();
  } catch (const AUsrIO::AStdUsrMsg&) {
    // Ends the capture on this path too, because GoogleTest aborts when a second one starts.
    testing::internal::GetCapturedStdout();
    return "thrown";
  }
  return testing::internal::GetCapturedStdout();
}

}  // namespace osmira::test
