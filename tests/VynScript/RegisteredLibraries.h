#pragma once
/// The process's class registry after the libraries' start-up (the standard
/// library's part installed), run once for every test of this binary.

#include "VynScript/LibraryRegistry.h"
#include "VynScript/LibraryStartup.h"
#include "VynStd/StdStartup.h"

inline ALibraryRegistry& RegisteredLibraries() {
  static bool done = [] {
    InstallStdStartup();
    StartLibraries();
    return true;
  }();
  (void)done;
  return ALibraryRegistry::Instance();
}
