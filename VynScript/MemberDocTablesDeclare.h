// Declares VynMemberDocs<Class> for every class the member-documentation file
// VYN_DOCS_FILE holds a table for. Included once per file (no include guard)
// by the header of the library that owns the file, after its class rows:
//
//   #define VYN_DOCS_FILE "VynScript/MemberDocsCore.def"
//   #include "VynScript/MemberDocTablesDeclare.h"
//
// VYN_DOCS_FILE is undefined again at the end. MemberDocTablesDefine.h
// defines what this declares.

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
#include VYN_DOCS_FILE
#undef VYN_DOCS
#undef VYN_DOC
#undef VYN_DOCS_END
#undef VYN_DOCS_SAME
#undef VYN_DOCS_NUMBERED
#undef VYN_DOCS_DECLARE
#undef VYN_DOCS_FILE
