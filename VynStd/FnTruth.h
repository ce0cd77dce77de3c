#pragma once
/// Truth of one value element wherever a built-in function takes a
/// condition, and the pairing of two arguments of the logical and comparison
/// functions.

#include <cstdint>

#include "VynScript/EnumValue.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/VynFunctionElementwise.h"
#include "base/CollectedStr.h"

class VynEnum;
class VynFile;
class VynFloat;
class VynInt;
class VynObjectPtr;
class VynString;
class VynSwitch;

namespace fn {

/// The element type of the data of a value class.
template <class T>
struct ElementOf;
template <>
struct ElementOf<VynFloat> {
  using Type = double;
};
template <>
struct ElementOf<VynInt> {
  using Type = int32_t;
};
template <>
struct ElementOf<VynSwitch> {
  using Type = VynEnumState*;
};
template <>
struct ElementOf<VynEnum> {
  using Type = VynEnumState*;
};
template <>
struct ElementOf<VynString> {
  using Type = ACollectedStr;
};
template <>
struct ElementOf<VynObjectPtr> {
  using Type = TObjectPtrData;
};
template <class T>
using ElementType = typename ElementOf<T>::Type;

/// Not equal to 0.0: a NaN is true, -0.0 false.
inline bool IsTrue(double x) { return x != 0.0; }
inline bool IsTrue(int32_t x) { return x != 0; }
/// The state's integer value is not 0; an element without a state is false.
inline bool IsTrue(const VynEnumState* state) { return state != nullptr && state->GetValue() != 0; }
/// The text is not empty.
inline bool IsTrue(const ACollectedStr& text) { return text.Length() != 0; }
/// The element refers to an object.
inline bool IsTrue(const TObjectPtrData& pointer) { return pointer.object != nullptr; }

/// How two arguments pair element by element without a shape check: a
/// one-element argument repeats against the other, otherwise the smaller
/// count wins with the shape of the argument that has it (the second's on a
/// tie; the first's when both have one element).
struct APairing {
  int32_t count;
  const AData* shape;
  bool repeatFirst;
  bool repeatSecond;
  int32_t First(int32_t i) const { return repeatFirst ? 0 : i; }
  int32_t Second(int32_t i) const { return repeatSecond ? 0 : i; }
};

APairing PairArguments(const AData& first, const AData& second);

/// Pairs the arguments, shapes ret to the pairing and writes op(a, b) as 1 or
/// 0 per pair: the element loop of the comparison and logical functions.
template <class E1, class E2, class Op>
void CalcPairs(const AData& first, const AData& second, VynInt* ret, Op op) {
  const APairing pairing = PairArguments(first, second);
  AData& out = *ret->GetData();
  out.SetDimensions(ExtentListOf(*pairing.shape));
  int32_t* result = ElementsOf<int32_t>(out);
  const E1* a = ElementsOf<E1>(first);
  const E2* b = ElementsOf<E2>(second);
  for (int32_t i = 0; i < pairing.count; ++i) result[i] = op(a[pairing.First(i)], b[pairing.Second(i)]) ? 1 : 0;
}

}  // namespace fn
