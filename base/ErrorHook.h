#pragma once
/// Errors that arise outside the message model: a slot in which a host can
/// install the routine that shows an error to the user, and the text of the
/// exception being handled.

#include <functional>
#include <optional>
#include <string>

/// Shows an error: (text, caption, flag). The flag says that a platform
/// call failed; it is passed through unchanged.
using ErrorHookFn = std::function<void(const char* text, const char* caption, bool platformError)>;

/// The process-wide slot. Empty until a host stores its routine in it; the
/// console edition installs none.
std::optional<ErrorHookFn>& GetErrorHook();

/// Reports through the installed routine. Without one, throws
/// std::runtime_error("DisplayLastError not installed. Overall description: "
/// + caption + text); an installed but empty routine throws
/// std::bad_function_call.
void DisplayLastError(const char* text, const char* caption, bool platformError);

/// The message of the exception being handled: its what() text for a
/// standard exception, "Unknown error (*)" for anything else, nothing
/// outside every handler.
std::optional<std::string> CurrentExceptionText();
