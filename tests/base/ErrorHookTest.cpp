/*
 * Covers the process-wide hook through which DisplayLastError reports, and the text
 * CurrentExceptionText gives for the exception being handled. The hook has three states: nothing
 * set, a routine set, and an empty routine set, each with its own outcome. The fixture clears it
 * after every test that uses it, so each starts with nothing set.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "base/ErrorHook.h"

namespace {

class ErrorHookTest : public testing::Test {
 protected:
  // Also drops the lambda that refers to a test's local variable, before another test could call
  // it.
  void TearDown() override { GetErrorHook().reset(); }
};

// Exceptions of other types pass through and fail the calling test.
std::string RuntimeErrorText(const char* text, const char* caption, bool flag) {
  try {
    DisplayLastError(text, caption, flag);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no exception";
}

// Caption and text are joined without a separator, and the flag leaves no trace in the message.
TEST_F(ErrorHookTest, WithoutRoutineTheReportBecomesAnException) {
  EXPECT_EQ(RuntimeErrorText("the tool ended with an error", "Plugin Error", false),
            "DisplayLastError not installed. Overall description: Plugin Errorthe tool ended with an error");
  EXPECT_EQ(RuntimeErrorText("exit code unknown", "GetExitCodeProcess failed", true),
            "DisplayLastError not installed. Overall description: GetExitCodeProcess failedexit code unknown");
  EXPECT_EQ(RuntimeErrorText("text", "", false), "DisplayLastError not installed. Overall description: text");
}

TEST_F(ErrorHookTest, InstalledRoutineGetsTheArgumentsUnchanged) {
  std::string seen;
  GetErrorHook() = [&](const char* text, const char* caption, bool flag) {
    seen = std::string(text) + "|" + caption + "|" + (flag ? "1" : "0");
  };
  EXPECT_NO_THROW(DisplayLastError("interpreter failed", "abort()", false));
  EXPECT_EQ(seen, "interpreter failed|abort()|0");
  EXPECT_NO_THROW(DisplayLastError("x", "y", true));
  EXPECT_EQ(seen, "x|y|1");
}

// An empty function still counts as set, so the call reaches it and throws instead of falling back
// to the runtime_error.
TEST_F(ErrorHookTest, EmptyRoutineThrowsBadFunctionCall) {
  GetErrorHook() = ErrorHookFn();
  EXPECT_THROW(DisplayLastError("x", "y", false), std::bad_function_call);
}

TEST(CurrentExceptionText, OutsideAndInsideHandlers) {
  EXPECT_EQ(CurrentExceptionText(), std::nullopt);
  try {
    throw std::bad_alloc();
  } catch (...) {
    EXPECT_EQ(CurrentExceptionText(), std::optional<std::string>(std::bad_alloc().what()));
  }
  try {
    throw std::invalid_argument("bad value");
  } catch (...) {
    EXPECT_EQ(CurrentExceptionText(), std::optional<std::string>("bad value"));
  }
  // An int has no what(), so a fixed text stands in.
  try {
    throw 42;
  } catch (...) {
    EXPECT_EQ(CurrentExceptionText(), std::optional<std::string>("Unknown error (*)"));
  }
  EXPECT_EQ(CurrentExceptionText(), std::nullopt);
}

}  // namespace
