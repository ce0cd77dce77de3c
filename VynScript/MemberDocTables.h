#pragma once
/// Where a class's member documentation comes from: the record of class T
/// registers VynMemberDocs<T>::Get(). The tables are data, one file per
/// family; every class named there gets a specialisation, declared by the
/// header of the library that owns the file (MemberDocTablesDeclare.h, here
/// for MemberDocsCore.def) and defined in one of its .cpp files
/// (MemberDocTablesDefine.h); every other class registers the empty table.
/// A library includes its declarations with its class rows, so that no
/// record of a documented class is built without them.

#include "VynScript/ClassTable.h"
#include "VynScript/MemberDocumentation.h"

template <class T>
struct VynMemberDocs {
  static const MemberDocTable& Get() { return EmptyMemberDocTable(); }
};

#define VYN_DOCS_FILE "VynScript/MemberDocsCore.def"
#include "VynScript/MemberDocTablesDeclare.h"

/// The generated table of the set and concatenation functions: the six
/// signature member names with N appended, for N = first to last.
const MemberDocTable& NumberedSignatureDocs(int first, int last);
