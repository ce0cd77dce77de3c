#pragma once
/// The standard class library (ALibInitVynStd, declared with the other
/// libraries in VynScript/ClassLibraries.h): its class list in the order of
/// StdClassLibrary.def, the built-in function objects it creates while
/// listing, and its message classes (StdClassLibraryMessages.h).

#include <vector>

struct VynRuntimeClass;
class VynFunction;

/// The class records the library lists, in order (235 records).
std::vector<const VynRuntimeClass*> GetStdClassList();

/// The registration functions of the built-in function objects of a class
/// (FnBuiltIns.def rows of that class), in table order; empty for a class
/// without registered function objects.
std::vector<VynFunction* (*)()> FindFunctionRegistrations(const VynRuntimeClass* record);
