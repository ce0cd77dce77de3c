#pragma once
/// What the console program does at start-up, for tests that run console
/// commands in process: the message classes know their groups, the class
/// libraries are registered, and messages print as plain text.

#include "VynScript/LibraryStartup.h"
#include "VynStd/StdStartup.h"
#include "base/UsrMsg.h"

namespace osmira::test {

/// Runs once per process; later calls do nothing.
inline void StartLikeTheConsole() {
  static const bool started = [] {
    InstallStdStartup();
    StartLibraries();
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
    return true;
  }();
  (void)started;
}

}  // namespace osmira::test
