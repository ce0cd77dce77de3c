#include "VynStd/FnSetOrder.h"

#include <boost/numeric/conversion/cast.hpp>
#include <functional>
#include <iterator>
#include <map>

#include "VynScript/EnumValue.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynScript/VynValueBasic.h"

namespace setfn {

SetOrder<VynObjectPtr>::Key SetOrder<VynObjectPtr>::KeyOf(const TObjectPtrData& x) {
  return x.object ? GetCompleteName(x.object) : std::string();
}

SetOrder<VynFile>::Key SetOrder<VynFile>::KeyOf(const TFileData& x) {
  std::string path(x.completeLocalPath.Str());
  for (char& c : path)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return path;
}

bool SetOrder<VynEnum>::Less(Key a, Key b) { return std::less<Key>()(a, b); }

namespace {

template <class T>
struct KeyLess {
  bool operator()(const typename SetOrder<T>::Key& a, const typename SetOrder<T>::Key& b) const {
    return SetOrder<T>::Less(a, b);
  }
};

/// The working set: element copies by key, ascending, no two equal keys.
template <class T>
using WorkingSet = std::map<typename SetOrder<T>::Key, typename SetOrder<T>::Element, KeyLess<T>>;

/// Adds every element of data in storage order. Each goes in with the end as
/// hint, so ascending input costs no search; an element equal to one held
/// already is dropped, so the first one met stays.
template <class T>
void AddElements(WorkingSet<T>& set, const AData& data) {
  using Element = typename SetOrder<T>::Element;
  const Element* elements = ElementsOf<Element>(data);
  const int32_t n = data.GetNumberOfElements();
  for (int32_t i = 0; i < n; ++i) set.emplace_hint(set.end(), SetOrder<T>::KeyOf(elements[i]), elements[i]);
}

/// Keeps those elements of running whose presence in other is keepPresent,
/// in one merge pass; the kept nodes move over, nothing is copied.
template <class T>
void Combine(WorkingSet<T>& running, const WorkingSet<T>& other, bool keepPresent) {
  WorkingSet<T> kept;
  auto theirs = other.begin();
  for (auto mine = running.begin(); mine != running.end();) {
    while (theirs != other.end() && SetOrder<T>::Less(theirs->first, mine->first)) ++theirs;
    const bool present = theirs != other.end() && !SetOrder<T>::Less(mine->first, theirs->first);
    auto next = std::next(mine);
    if (present == keepPresent) kept.insert(kept.end(), running.extract(mine));
    mine = next;
  }
  running.swap(kept);
}

template <class T>
void WriteResult(const WorkingSet<T>& set, AData& out) {
  using Element = typename SetOrder<T>::Element;
  const int32_t count = boost::numeric_cast<int32_t>(set.size());
  const int32_t extents[] = {count, ADimensions::kTerminator};
  out.SetDimensions(extents);
  Element* target = ElementsOf<Element>(out);
  for (const auto& entry : set) *target++ = entry.second;
}

}  // namespace

template <class T>
void CalcSet(SetFamily family, const ADataList& arguments, int32_t count, AData& out) {
  WorkingSet<T> running;
  if (count > 0) AddElements<T>(running, *arguments[0]);
  for (int32_t k = 1; k < count; ++k) {
    if (family == SetFamily::kUnion) {
      AddElements<T>(running, *arguments[k]);
      continue;
    }
    WorkingSet<T> other;
    AddElements<T>(other, *arguments[k]);
    Combine<T>(running, other, family == SetFamily::kIntersection);
  }
  WriteResult<T>(running, out);
}

template void CalcSet<VynObjectPtr>(SetFamily, const ADataList&, int32_t, AData&);
template void CalcSet<VynFloat>(SetFamily, const ADataList&, int32_t, AData&);
template void CalcSet<VynInt>(SetFamily, const ADataList&, int32_t, AData&);
template void CalcSet<VynString>(SetFamily, const ADataList&, int32_t, AData&);
template void CalcSet<VynFile>(SetFamily, const ADataList&, int32_t, AData&);
template void CalcSet<VynEnum>(SetFamily, const ADataList&, int32_t, AData&);

}  // namespace setfn
