/*
 * Turns the rows of MemberDocsModelLib.def into documentation tables by including the file three
 * times under different macros: for the entry arrays, for the DocsOf overloads that wrap them, and
 * for the ordered list of tables. The overloads must come before the code that calls DocsOf, or
 * those calls would quietly choose the template and its empty table.
 */
#include "VynModelLib/MemberDocsModelLib.h"

#include <iterator>
#include <vector>

#include "VynStd/FnLinAlg.h"

namespace {

// Each documented class needs at least one VYN_DOC row, because C++ does not accept an array of
// unknown size with an empty initialiser.
#define VYN_DOCS(Class) const MemberDocEntry kDocs_##Class[] = {
#define VYN_DOC(Kind, Name, Text) VYN_MEMBER_DOC(Name, Text, Kind),
#define VYN_DOCS_END(Class) \
  }                         \
  ;
#include "VynModelLib/MemberDocsModelLib.def"
#undef VYN_DOCS
#undef VYN_DOC
#undef VYN_DOCS_END
#undef VYN_DOCS_SECTION

// The table of a class the file documents is found by overload on its tag;
// every other class falls through to the empty table.
template <class T>
const MemberDocTable& DocsOf(VynTypeTag<T>) {
  return EmptyMemberDocTable();
}

#define VYN_DOCS(Class)
#define VYN_DOC(Kind, Name, Text)
// Being a non-template, this overload wins over the template for its class. The entry count is
// taken from the array, so a new row needs no other edit.
#define VYN_DOCS_END(Class)                                                                           \
  const MemberDocTable& DocsOf(VynTypeTag<Class>) {                                                   \
    static const MemberDocTable table{static_cast<int32_t>(std::size(kDocs_##Class)), kDocs_##Class}; \
    return table;                                                                                     \
  }
#include "VynModelLib/MemberDocsModelLib.def"
#undef VYN_DOCS
#undef VYN_DOC
#undef VYN_DOCS_END
#undef VYN_DOCS_SECTION

}  // namespace

#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) \
  const MemberDocTable& VynMemberDocs<Name>::Get() { return DocsOf(VynTypeTag<Name>{}); }
#define VYN_UNLISTED VYN_CLASS
#include "VynModelLib/ModelLibClasses.def"

std::span<const ModelLibDocTable> GetModelLibDocTables() {
  // The file's rows in order: a section mark (no class) starts a group.
  static const ModelLibDocTable rows[] = {
#define VYN_DOCS_SECTION(Number) ModelLibDocTable{nullptr, Number, nullptr},
#define VYN_DOCS(Class) ModelLibDocTable{#Class, 0, &DocsOf(VynTypeTag<Class>{})},
#define VYN_DOC(Kind, Name, Text)
#define VYN_DOCS_END(Class)
#include "VynModelLib/MemberDocsModelLib.def"
#undef VYN_DOCS
#undef VYN_DOC
#undef VYN_DOCS_END
#undef VYN_DOCS_SECTION
  };
  static const std::vector<ModelLibDocTable> tables = [] {
    std::vector<ModelLibDocTable> out;
    int section = 0;
    // A mark applies to the classes after it until the next mark: mark 2, A, B, mark 5, C gives A
    // and B section 2 and C section 5. Classes before the first mark get 0.
    for (const ModelLibDocTable& row : rows) {
      if (!row.className)
        section = row.section;
      else
        out.push_back({row.className, section, row.table});
    }
    return out;
  }();
  // The span points into the static vector, so it stays valid after the return.
  return tables;
}

void InstallModelLibForeignDocs() {
#define VYN_CLASS(Class, Parent, Kind, Library, Flags, Description) \
  InstallMemberDocs(VynTypeTag<Class>{}, DocsOf(VynTypeTag<Class>{}));
#include "VynStd/FnLinAlgClasses.def"
#undef VYN_CLASS
}
