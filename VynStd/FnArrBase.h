#pragma once
/// What the array-construction built-ins and the set functions share: the
/// base class VynFunInit (still the empty class of the placeholder table,
/// since it adds nothing to VynFunction), the creation of generated
/// signatures from a MemberSpec, the typed argument helpers, and the size
/// arithmetic that keeps every result inside the element range of a value.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynStd/StdPlaceholders.h"

/// The spec from which CreateMember makes a generated signature. The name
/// is borrowed: it has to live only until the creation returns (it is
/// interned there).
struct MemberSpec {
  MemberSpec(VynFolder* owner, const char* name, TInitialisation initialisation, TEvaluationMoment moment,
             std::optional<TObjectAppearanceState> appearance = std::nullopt)
      : owner(owner), name(name), initialisation(initialisation), moment(moment), appearance(appearance) {}

  VynFolder* owner;
  const char* name;
  TInitialisation initialisation;
  TEvaluationMoment moment;
  std::optional<TObjectAppearanceState> appearance;  ///< Normal when absent
};

/// Creates a signature of class T as the last member of spec.owner and
/// stamps it with the VynMonoFunction record: the generated signature
/// classes have no record of their own, and the framework finds signatures
/// by that record. Never null; a failed construction propagates.
template <class T>
T* CreateMember(const MemberSpec& spec) {
  AMemberAttributes attributes(spec.initialisation, spec.moment, spec.appearance.value_or(AMemberAttributes::Normal));
  T* object = new T(spec.owner, ACollectedStr::Get(spec.name), std::move(attributes));
  object->SetRuntimeClass(VynMonoFunction::RuntimeClass());
  return object;
}

/// A scalar float member (VynFloatVar) of owner, stamped with its record.
VynFloatVar* CreateFloatVarMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
/// An integer member with one open extent (VynIntArray).
VynIntArray* CreateIntArrayMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
/// A scalar integer member (VynIntVar).
VynIntVar* CreateIntVarMember(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

/// A value of class T made directly as the Return member of signature:
/// stamped with T's record and documented as hidden return data.
template <class T>
T* CreateReturnMember(VynFolder* signature, AMemberAttributes attributes) {
  T* value = NewMember<T>(signature, ACollectedStr::Get("Return"), std::move(attributes));
  DocumentReturnMember(value);
  return value;
}

/// Member attributes Denied, moment, Normal: the set every signature member
/// of this family is made with.
AMemberAttributes DeniedAttributes(TEvaluationMoment moment);

/// Name stems of the six value classes in signature names
/// ("FloatFunction" ...), and their creation order in the generated
/// families: ObjectPtr, Float, Int, String, File, Enum.
template <class T>
struct VynValueStem;
template <>
struct VynValueStem<VynObjectPtr> {
  static constexpr const char* kStem = "ObjectPtrFunction";
};
template <>
struct VynValueStem<VynFloat> {
  static constexpr const char* kStem = "FloatFunction";
};
template <>
struct VynValueStem<VynInt> {
  static constexpr const char* kStem = "IntFunction";
};
template <>
struct VynValueStem<VynString> {
  static constexpr const char* kStem = "StringFunction";
};
template <>
struct VynValueStem<VynFile> {
  static constexpr const char* kStem = "FileFunction";
};
template <>
struct VynValueStem<VynEnum> {
  static constexpr const char* kStem = "EnumFunction";
};

namespace arrfn {

#define ARR_TEXT(constant, text) inline constexpr const char constant[] = text;
#include "VynStd/FnArrTexts.def"
#undef ARR_TEXT

/// The largest element count (and extent) a value can hold.
constexpr int64_t kMaxElements = INT32_MAX;

/// True when a value can take these extents: none is negative and the
/// product of every run of trailing extents (the strides and the element
/// count) stays within kMaxElements. Computed in 64 bits.
bool FitsElementRange(const std::vector<int64_t>& extents);

/// Gives data the extents (checked by the caller with FitsElementRange).
/// Storage that the memory cannot give is refused before it is asked for,
/// and a failed allocation is refused too, each with an error of owner (the
/// function or signature) naming the count and the bytes; data then keeps
/// its shape and elements.
void SetExtents(const VynObject* owner, AData& data, const std::vector<int64_t>& extents);

/// The bytes one more block of memory can take at most: the computer's
/// memory, and under an address-space limit what the limit leaves beside
/// what the process holds.
double AllocatableBytes();

/// The extents of data as a list without terminator (empty for a scalar).
std::vector<int32_t> ExtentsOf(const AData& data);

/// Copies all elements of source to out from position at on; both hold the
/// same element type and out has room.
void CopyBlock(AData& out, int32_t at, const AData& source);

/// The single integer of a scalar argument.
int32_t ReadInt(const AData& data);

/// The first element of a Float or Int argument as a double. An argument
/// without elements is refused with AErrorInFunction_General naming the
/// argument (number counted from 1).
double ReadFirstNumber(const VynFunction* function, const AExpression3Gen* call, const AData& data,
                       int32_t argumentNumber);

/// Refuses an out-of-range integer argument of signature (index in its
/// ArgList from 0) with AErrorInObject_IntegerValueOutOfRange: the closed
/// range [lower..upper], a missing limit unbounded; limits beyond 32 bits
/// are written at the 32-bit bound.
[[noreturn]] void ReportIntRange(const VynMonoFunction* signature, int32_t argumentIndex, std::optional<int64_t> lower,
                                 std::optional<int64_t> upper);

/// Refuses the call with VynErrorInObject_IncompleteCppCodedError (an
/// error) owned by the signature.
[[noreturn]] void ReportSignatureError(const VynMonoFunction* signature, const char* text);

}  // namespace arrfn
