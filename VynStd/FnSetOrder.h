#pragma once
/// The element ordering of the set functions and their one evaluation
/// routine. Every value type has one strict weak order; two elements that
/// neither orders before the other are the same element of a set. The order
/// reads a key of each element, taken once per element: the number itself,
/// the text of a string, the complete name of an object pointer's object,
/// the lower-cased complete path of a file, the address of an enumeration
/// state.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "VynScript/VynFunction.h"
#include "base/CollectedStr.h"

class AData;
class VynEnum;
class VynEnumState;
class VynFile;
class VynFloat;
class VynInt;
class VynObjectPtr;
class VynString;
struct TFileData;
struct TObjectPtrData;

namespace setfn {

/// The text rule of the ordering: bytes compared as unsigned values; when
/// the shorter text is a prefix of the longer one, the shorter comes first.
inline bool TextLess(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  return c != 0 ? c < 0 : a.size() < b.size();
}

/// The ordering of the elements of value class T: Element is the data's
/// element type, KeyOf what the order reads of an element, Less the order of
/// keys.
template <class T>
struct SetOrder;

/// Numbers ascending, -0.0 the same as 0.0. A NaN orders after every number
/// and all NaNs are one element, so that the order stays a strict weak order
/// and no element is lost or duplicated.
template <>
struct SetOrder<VynFloat> {
  using Element = double;
  using Key = double;
  static Key KeyOf(double x) { return x; }
  static bool Less(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
  }
};

template <>
struct SetOrder<VynInt> {
  using Element = int32_t;
  using Key = int32_t;
  static Key KeyOf(int32_t x) { return x; }
  static bool Less(int32_t a, int32_t b) { return a < b; }
};

/// Interned texts live as long as the process, so the key may view them.
template <>
struct SetOrder<VynString> {
  using Element = ACollectedStr;
  using Key = std::string_view;
  static Key KeyOf(const ACollectedStr& x) { return x.Str(); }
  static bool Less(Key a, Key b) { return TextLess(a, b); }
};

/// By the complete dotted name of the object pointed to; a record that
/// points to no object has the empty name.
template <>
struct SetOrder<VynObjectPtr> {
  using Element = TObjectPtrData;
  using Key = std::string;
  static Key KeyOf(const TObjectPtrData& x);
  static bool Less(const Key& a, const Key& b) { return TextLess(a, b); }
};

/// By the complete local path with the letters A to Z lowered (whatever
/// locale the process runs in), so that paths differing only in letter case
/// are one element.
template <>
struct SetOrder<VynFile> {
  using Element = TFileData;
  using Key = std::string;
  static Key KeyOf(const TFileData& x);
  static bool Less(const Key& a, const Key& b) { return TextLess(a, b); }
};

/// By the address of the state: only references to the same state are equal.
template <>
struct SetOrder<VynEnum> {
  using Element = VynEnumState*;
  using Key = const VynEnumState*;
  static Key KeyOf(const VynEnumState* x) { return x; }
  static bool Less(Key a, Key b);
};

/// What a set function makes of its arguments.
enum class SetFamily {
  kUnion,         ///< every element of every argument
  kDifference,    ///< the first argument's elements that no other argument holds
  kIntersection,  ///< the first argument's elements that every other argument holds
};

/// Combines the first count arguments (all of T's element type, any shape,
/// taken in storage order) and writes the result into out: one-dimensional,
/// ascending, one element per class of equal elements, the first one met.
/// Throws boost's positive-overflow error, with out untouched, when the
/// result would hold more than 2147483647 elements.
template <class T>
void CalcSet(SetFamily family, const ADataList& arguments, int32_t count, AData& out);

}  // namespace setfn
