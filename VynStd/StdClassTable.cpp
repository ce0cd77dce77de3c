#include "VynStd/StdClassTable.h"

// Calling each accessor by name also keeps every class's object file, and so
// its record, in the program: nothing depends on static initialisation.
void BuildStdClassRecords() {
#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) RuntimeClassOf(VynTypeTag<Name>{});
#include "VynStd/StdClasses.def"
#undef VYN_CLASS
}

void ListStdClassRowsOf(VynClassLibrary library, const std::function<void(const VynRuntimeClass*)>& addClass) {
#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) \
  if (VynClassLibrary::Library == library) addClass(RuntimeClassOf(VynTypeTag<Name>{}));
#include "VynStd/StdClasses.def"
#undef VYN_CLASS
}

#define VYN_DOCS_FILE "VynStd/MemberDocsStd.def"
#include "VynScript/MemberDocTablesDefine.h"
#define VYN_DOCS_FILE "VynStd/MemberDocsFunctions.def"
#include "VynScript/MemberDocTablesDefine.h"
