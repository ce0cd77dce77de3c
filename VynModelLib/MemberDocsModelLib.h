#pragma once
/// The member documentation of the model library's classes, kept as data in
/// MemberDocsModelLib.def: the record of every class of the library's table
/// registers its table from there through VynMemberDocs<T> (the empty table
/// for a class the file has none for). The linear-algebra classes, whose
/// records the standard library builds, get theirs installed at start-up.

#include <span>

#include "VynModelLib/ModelLibClasses.h"
#include "VynScript/MemberDocTables.h"

#define VYN_CLASS(Name, Parent, Kind, Library, Flags, Description) \
  template <>                                                      \
  struct VynMemberDocs<Name> {                                     \
    static const MemberDocTable& Get();                            \
  };
#define VYN_UNLISTED VYN_CLASS
#include "VynModelLib/ModelLibClasses.def"

/// One table of MemberDocsModelLib.def: its class, the group of classes it
/// is filed under (VYN_DOCS_SECTION) and its entries as stored.
struct ModelLibDocTable {
  const char* className;
  int section;
  const MemberDocTable* table;
};

/// Every table of the file, in file order.
std::span<const ModelLibDocTable> GetModelLibDocTables();

/// Installs the tables of the classes whose records another library builds;
/// records built before keep the table they registered.
void InstallModelLibForeignDocs();
