#pragma once
/// The standard class library: its class list in the order of
/// StdClassLibrary.def, the built-in function objects it creates while
/// listing, and its message classes (StdClassLibraryMessages.h). The
/// start-up creates it once the library is installed (StdStartup.h).

#include <vector>

#include "VynScript/LibraryRegistry.h"

struct VynRuntimeClass;
class VynFunction;

/// The standard script classes' library.
class ALibInitVynStd : public ALibraryInit {
 public:
  void RegisterClasses() override;
  void RegisterMessages() override;
  int32_t RunSelfTest(const char*, int32_t&, int32_t&) override { return 0; }
};

/// The class records the library lists, in order (235 records).
std::vector<const VynRuntimeClass*> GetStdClassList();

/// The registration functions of the built-in function objects of a class
/// (FnBuiltIns.def rows of that class), in table order; empty for a class
/// without registered function objects.
std::vector<VynFunction* (*)()> FindFunctionRegistrations(const VynRuntimeClass* record);
