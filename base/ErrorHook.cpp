#include "base/ErrorHook.h"

#include <exception>
#include <stdexcept>

std::optional<ErrorHookFn>& GetErrorHook() {
  static std::optional<ErrorHookFn> hook;
  return hook;
}

void DisplayLastError(const char* text, const char* caption, bool platformError) {
  const std::optional<ErrorHookFn>& hook = GetErrorHook();
  if (hook) {
    (*hook)(text, caption, platformError);  // an empty routine throws bad_function_call
    return;
  }
  throw std::runtime_error(std::string("DisplayLastError not installed. Overall description: ") +
                           (caption ? caption : "") + (text ? text : ""));
}

std::optional<std::string> CurrentExceptionText() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return std::nullopt;
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string("Unknown error (*)");
  }
}
