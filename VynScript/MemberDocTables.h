#pragma once
/// Where a class's member documentation comes from: the record of class T
/// registers VynMemberDocs<T>::Get(). The tables are data, one file per
/// family (MemberDocsCore.def, MemberDocsFunctions.def); every class named
/// there gets a specialisation declared here and defined in
/// MemberDocTables.cpp, every other class registers the empty table.

#include "VynScript/ClassTable.h"
#include "VynScript/MemberDocumentation.h"

template <class T>
struct VynMemberDocs {
  static const MemberDocTable& Get() { return EmptyMemberDocTable(); }
};

#define VYN_DOCS_DECLARE(Class)         \
  template <>                           \
  struct VynMemberDocs<Class> {         \
    static const MemberDocTable& Get(); \
  };
#define VYN_DOCS(Class) VYN_DOCS_DECLARE(Class)
#define VYN_DOC(Kind, Name, Text)
#define VYN_DOCS_END(Class)
#define VYN_DOCS_SAME(Class, Other) VYN_DOCS_DECLARE(Class)
#define VYN_DOCS_NUMBERED(Class, First, Last) VYN_DOCS_DECLARE(Class)
#include "VynScript/MemberDocsCore.def"
#include "VynScript/MemberDocsFunctions.def"
#undef VYN_DOCS
#undef VYN_DOC
#undef VYN_DOCS_END
#undef VYN_DOCS_SAME
#undef VYN_DOCS_NUMBERED
#undef VYN_DOCS_DECLARE

/// The generated table of the set and concatenation functions: the six
/// signature member names with N appended, for N = first to last.
const MemberDocTable& NumberedSignatureDocs(int first, int last);
