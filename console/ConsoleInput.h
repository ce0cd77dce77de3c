#pragma once
/// Reading the user's answers: whole lines for the prompt and the text
/// dialogs, single keys for the message boxes. The end of input is an
/// answer, never a wait.

#include <cstdio>
#include <functional>
#include <string>

namespace IOsmira {

/// Reads one line without its line end. A last line without a line end is
/// still a line. False at the end of input with nothing read. With stopped
/// given, the read gives up (false) as soon as stopped() says so: checked
/// before each wait for input and whenever WakeConsoleInput() wakes it.
bool ReadConsoleLine(std::FILE* input, std::string& out, const std::function<bool()>& stopped);

/// Wakes a ReadConsoleLine waiting for input, so that it asks stopped()
/// again. Safe in a signal handler, on any thread; call it after setting
/// what stopped() reads.
void WakeConsoleInput();

/// Reads one key: unbuffered from a terminal, else the first character of
/// the next line (an empty line gives a carriage return, as the Enter key).
/// -1 at the end of input.
int ReadConsoleKey(std::FILE* input);

}  // namespace IOsmira
