#pragma once
/// Where a class's member documentation comes from: the record of class T
/// registers VynMemberDocs<T>::Get(). A class that documents its members
/// specialises VynMemberDocs for itself in this header (declaration) and
/// defines the table beside its class; every other class registers the
/// empty table.

#include "VynScript/MemberDocumentation.h"

template <class T>
struct VynMemberDocs {
  static const MemberDocTable& Get() { return EmptyMemberDocTable(); }
};
