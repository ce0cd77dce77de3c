#pragma once
/// Crash reports: when the process dies of a fatal signal or an exception
/// that nobody catches, a report with the time, the version, the crash line
/// and the stack frames is written to the per-user folder CrashDump, and the
/// user is told where it is.

#include <functional>
#include <string_view>

/// Where the crash message goes. The default output writes the text to
/// standard output; a host may store its own before the installation. The
/// output runs inside a signal handler: it must not allocate or take locks.
struct CrashMessageSink {
  std::function<void(std::string_view text)> output;
  bool installed = false;
};

/// The process-wide slot, made on first use.
CrashMessageSink& GetCrashMessageSink();

/// Once, at start-up: when the slot holds no output, stores the default
/// output and installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and
/// SIGABRT (on an alternate stack) and for std::terminate. A slot that
/// already holds an output is left alone and nothing is installed.
void InstallCrashHandler();
