#include "VynScript/CoreClassStartup.h"

#include "VynScript/ClassTable.h"

// Calling each accessor by name also keeps every class's object file, and so
// its record, in the program: nothing depends on static initialisation.
void BuildCoreClassRecords() {
#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) RuntimeClassOf(VynTypeTag<Name>{});
#include "VynScript/CoreClasses.def"
#undef VYN_CLASS
}
