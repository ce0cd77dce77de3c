#pragma once
/// The model library's class table as C++: every row of ModelLibClasses.def
/// (listed and unlisted) becomes a forward declaration, a row trait and the
/// declaration of its record accessor, exactly as the core table's rows do
/// (VynScript/ClassTable.h). Code that only needs records includes this
/// header; the classes themselves are in ModelLibEnums.h and
/// ModelLibPlaceholders.h.

#include <vector>

#include "VynStd/StdClassTable.h"

#define VYN_CLASS VYN_CLASS_FORWARD
#define VYN_UNLISTED VYN_CLASS_FORWARD
#include "VynModelLib/ModelLibClasses.def"
#define VYN_CLASS VYN_CLASS_ROW
#define VYN_UNLISTED VYN_CLASS_ROW
#include "VynModelLib/ModelLibClasses.def"
#define VYN_CLASS VYN_CLASS_ACCESSOR
#define VYN_UNLISTED VYN_CLASS_ACCESSOR
#include "VynModelLib/ModelLibClasses.def"

/// The records the model library lists, in list order; builds every record
/// on the way (and, through the parent accessors, its ancestors).
std::vector<const VynRuntimeClass*> GetModelLibClassList();

/// The records of the classes no library lists, built on the first call.
std::vector<const VynRuntimeClass*> GetModelLibUnlistedClasses();

// Every row's member documentation (after the rows, which it specialises on).
#include "VynModelLib/MemberDocsModelLib.h"
