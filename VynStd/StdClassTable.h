#pragma once
/// The standard library's class table as C++: every row of StdClasses.def
/// becomes a forward declaration, a row trait and the declaration of its
/// record accessor, exactly as the core table's rows do
/// (VynScript/ClassTable.h), followed by the member documentation of the
/// library's classes. A header of a standard class includes this one (or
/// StdPlaceholders.h) to name its row; code that only needs records includes
/// it alone.

#include <functional>

#include "VynScript/ClassTable.h"
#include "VynScript/MemberDocTables.h"

#define VYN_CLASS VYN_CLASS_FORWARD
#include "VynStd/StdClasses.def"
#undef VYN_CLASS
#define VYN_CLASS VYN_CLASS_ROW
#include "VynStd/StdClasses.def"
#undef VYN_CLASS
#define VYN_CLASS VYN_CLASS_ACCESSOR
#include "VynStd/StdClasses.def"
#undef VYN_CLASS

// The member documentation of the library's classes, after the rows it
// specialises on; defined in StdClassTable.cpp.
#define VYN_DOCS_FILE "VynStd/MemberDocsStd.def"
#include "VynScript/MemberDocTablesDeclare.h"
#define VYN_DOCS_FILE "VynStd/MemberDocsFunctions.def"
#include "VynScript/MemberDocTablesDeclare.h"

/// Builds the record of every class of StdClasses.def, ancestors first, so
/// that the type map knows every class of the table, listed by a library or
/// not; the start-up runs it right after the core's records. Later calls
/// only return existing records.
void BuildStdClassRecords();

/// Hands addClass the record of each row of StdClasses.def whose Library
/// column names library, in row order.
void ListStdClassRowsOf(VynClassLibrary library, const std::function<void(const VynRuntimeClass*)>& addClass);
