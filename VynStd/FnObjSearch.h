#pragma once
/// The object search functions: "ObjSearch" resolves a search string from
/// the folder that holds the calling value, "ObjSearchRecursive" resolves a
/// pattern in a named folder and the folders below it, and "ObjSelect"
/// applies search steps and value conditions in turn. Each answers a
/// one-dimensional object-pointer array, every object once.

#include <string_view>
#include <vector>

#include "VynStd/FnObjBase.h"

class VynFunObjSearch : public VynFunObjBase {
  VYN_RUNTIME_CLASS(VynFunObjSearch)
  VynFunObjSearch(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunObjSearch() override;
};

class VynFunObjSearchRecursive : public VynFunObjBase {
  VYN_RUNTIME_CLASS(VynFunObjSearchRecursive)
  VynFunObjSearchRecursive(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunObjSearchRecursive() override;
};

class VynFunObjSelect : public VynFunObjBase {
  VYN_RUNTIME_CLASS(VynFunObjSelect)
  VynFunObjSelect(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunObjSelect() override;
};

using AObjectList = std::vector<VynObject*>;

/// The folder that holds the value whose expression makes the call; null
/// when the call has no such value.
VynObject* FindSearchBase(const AExpression3Gen* call);

/// The objects of the list whose class is the named class or derives from
/// it; a trailing "&" first replaces references by their targets. A name the
/// registry holds neither as abstract nor as declarable class keeps nothing.
AObjectList FilterByClassName(const AObjectList& list, std::string_view className);

/// Stores each object of the list once into the object-pointer data, as a
/// vector: in order of first occurrence, or sorted by complete name.
void StoreObjectList(AData& data, const AObjectList& list, bool sorted);

/// True when the object is a Float, Int or String value with an element and
/// its first element satisfies the condition ("<5", "=abc", "!=0", ...).
bool MatchesCondition(const VynObject* object, std::string_view condition);
