#include "VynStd/StdClassLibrary.h"

#include <string_view>
#include <utility>

#include "VynScript/RuntimeClass.h"
#include "VynStd/FnRegistration.h"
#include "VynStd/StdClassLibraryMessages.h"
#include "VynStd/StdClassTable.h"

std::vector<const VynRuntimeClass*> GetStdClassList() {
  return {
#define STD_CLASS(Name) RuntimeClassOf(VynTypeTag<Name>{}),
#include "VynStd/StdClassLibrary.def"
#undef STD_CLASS
  };
}

std::vector<VynFunction* (*)()> FindFunctionRegistrations(const VynRuntimeClass* record) {
  // By class name: the table also holds classes of other libraries, which
  // have no row in the core class table.
  using Registration = std::pair<std::string_view, VynFunction* (*)()>;
  static const std::vector<Registration> table = {
#define FN_REGISTERED(name, Class, Register) {#Class, &Register},
#include "VynStd/FnBuiltIns.def"
  };
  std::vector<VynFunction* (*)()> found;
  for (const Registration& row : table)
    if (record && row.first == record->ClassName) found.push_back(row.second);
  return found;
}

// The registration functions create the function objects in the installed
// global root and do nothing without one; RegisterBuiltInFunctions creates
// whatever they could not, once the application's global root exists.
void ALibInitVynStd::RegisterClasses() {
  for (const VynRuntimeClass* record : GetStdClassList()) {
    AddClass(record);
    for (VynFunction* (*registration)() : FindFunctionRegistrations(record)) registration();
  }
}

void ALibInitVynStd::RegisterMessages() {
  RegisterStdMessageClasses([this](Callback callback) { AddCallback(callback); });
}
