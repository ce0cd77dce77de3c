// Defines the tables of the member-documentation file VYN_DOCS_FILE and the
// VynMemberDocs<Class>::Get() that MemberDocTablesDeclare.h declares for
// them. Included once per file (no include guard) by one .cpp of the
// library that owns the file, after the declarations:
//
//   #define VYN_DOCS_FILE "VynScript/MemberDocsCore.def"
//   #include "VynScript/MemberDocTablesDefine.h"
//
// VYN_DOCS_FILE is undefined again at the end.

#include <iterator>

namespace {

#define VYN_DOCS(Class) const MemberDocEntry kDocs_##Class[] = {
#define VYN_DOC(Kind, Name, Text) VYN_MEMBER_DOC(Name, Text, Kind),
#define VYN_DOCS_END(Class) \
  }                         \
  ;
#define VYN_DOCS_SAME(Class, Other)
#define VYN_DOCS_NUMBERED(Class, First, Last)
#include VYN_DOCS_FILE
#undef VYN_DOCS
#undef VYN_DOC
#undef VYN_DOCS_END
#undef VYN_DOCS_SAME
#undef VYN_DOCS_NUMBERED

}  // namespace

#define VYN_DOCS(Class)
#define VYN_DOC(Kind, Name, Text)
#define VYN_DOCS_END(Class)                                                                           \
  const MemberDocTable& VynMemberDocs<Class>::Get() {                                                 \
    static const MemberDocTable table{static_cast<int32_t>(std::size(kDocs_##Class)), kDocs_##Class}; \
    return table;                                                                                     \
  }
#define VYN_DOCS_SAME(Class, Other) \
  const MemberDocTable& VynMemberDocs<Class>::Get() { return VynMemberDocs<Other>::Get(); }
#define VYN_DOCS_NUMBERED(Class, First, Last) \
  const MemberDocTable& VynMemberDocs<Class>::Get() { return NumberedSignatureDocs(First, Last); }
#include VYN_DOCS_FILE
#undef VYN_DOCS
#undef VYN_DOC
#undef VYN_DOCS_END
#undef VYN_DOCS_SAME
#undef VYN_DOCS_NUMBERED
#undef VYN_DOCS_FILE
