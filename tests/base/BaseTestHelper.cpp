// A small program that the base tests run as a child process, for what
// only shows when a process ends: crash reports and the reports of static
// scope timers. The first argument names the case.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "base/CrashReport.h"
#include "base/LogSystem.h"
#include "base/ScopeTimer.h"

// Not static, so that their names appear in the report's frames.
__attribute__((noinline)) void HelperReadNull() {
  const int value = *reinterpret_cast<volatile int*>(0x10);
  std::printf("read %d\n", value);
}

__attribute__((noinline)) void HelperWriteNull() { *reinterpret_cast<volatile int*>(0x10) = 1; }

__attribute__((noinline)) void HelperExecuteNull() {
  auto* code = reinterpret_cast<void (*)()>(0x10);
  code();
}

__attribute__((noinline)) void HelperThrow() { throw std::runtime_error("nobody catches this"); }

void HelperTimedWork() {
  static ScopeTimer timer("helper::TimedWork::1");
  ScopeTimer::Scope scope(timer);
}

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "timer") {
    LogSystem::Instance().Configure("PROFILE=D");
    HelperTimedWork();
    HelperTimedWork();
    return 0;
  }
  if (mode == "preset") {
    // A host's own output is kept, and nothing is installed.
    GetCrashMessageSink().output = [](std::string_view) {};
    InstallCrashHandler();
    std::printf("%s\n", GetCrashMessageSink().installed ? "installed" : "not installed");
    return 0;
  }
  InstallCrashHandler();
  InstallCrashHandler();  // a second installation changes nothing
  if (mode == "read") HelperReadNull();
  if (mode == "write") HelperWriteNull();
  if (mode == "execute") HelperExecuteNull();
  if (mode == "abort") std::abort();
  if (mode == "raise-fpe") std::raise(SIGFPE);
  if (mode == "throw") HelperThrow();
  std::fprintf(stderr, "unknown case: %s\n", argv[argc > 1 ? 1 : 0]);
  return 2;
}
