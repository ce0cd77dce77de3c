#pragma once
/// The process's class registry with the application's five libraries
/// created and registered once, for every test of this binary.

#include "VynScript/ClassLibraries.h"
#include "VynStd/StdStartup.h"

inline ALibraryRegistry& RegisteredLibraries() {
  static bool done = [] {
    InstallStdStartup();
    CreateClassLibraries();
    ALibraryRegistry::Instance().RegisterAll();
    return true;
  }();
  (void)done;
  return ALibraryRegistry::Instance();
}
