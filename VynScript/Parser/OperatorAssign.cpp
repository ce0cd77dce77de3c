// The assignment table and the compatibility test of signature selection.

#include <array>

#include "VynScript/ExpressionMessages.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/OperatorKernels.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/PlaceholderClasses.h"
#include "VynScript/VynValueBasic.h"
#include "base/PathUtil.h"

namespace {

constexpr const char* kDeprecatedIntToEnum =
    "This assignment conversion is deprecated and it may be an error in future version";

// Every assignment first matches the target's current shape against the
// source extents; a mismatch refuses and changes nothing.
bool ShapeFits(const AData& target, const AData& source) {
  // Shapes are shared: the same descriptor always matches.
  return target.GetDimensions() == source.GetDimensions() ||
         target.GetDimensions()->Matches(source.GetDimensions()->GetExtents());
}

// Call this after ShapeFits has agreed, since it does no check itself. Matching shapes may still
// have different descriptors, and then the target takes the source's extents. Fetch the target's
// element pointer afterwards, so that it belongs to the new shape.
void TakeShape(AData& target, const AData& source) {
  if (target.GetDimensions() != source.GetDimensions())
    target.SetDimensions(source.GetDimensions()->GetExtents().data());
}

// Gives null when the data has no owner or its owner is not an enumeration; the result only serves
// the error messages below.
const VynEnum* EnumerationOf(const AData& data) {
  return dynamic_cast<const VynEnum*>(static_cast<const VynObject*>(data.GetOwner()));
}

// A null list counts as empty, so AssignEnumFromInt then rejects every integer.
int32_t CountStates(VynEnumState* const* states) {
  int32_t n = 0;
  while (states && states[n]) ++n;
  return n;
}

int32_t AssignCopy(AExpression3Gen* node, const AData& source) {
  AData& target = *node->GetResult();
  if (!ShapeFits(target, source)) return kAssignRefused;
  target.CopyFrom(source);
  return kAssignCopied;
}

int32_t AssignFloatFromInt(AExpression3Gen* node, const AData& source) {
  AData& target = *node->GetResult();
  if (!ShapeFits(target, source)) return kAssignRefused;
  TakeShape(target, source);
  const auto* in = static_cast<const int32_t*>(source.GetElements());
  auto* out = static_cast<double*>(target.GetElements());
  const int n = source.GetDimensions()->GetElementCount();
  // Each int32_t has an exact double, so no value is rounded and no element can fail.
  for (int i = 0; i < n; ++i) out[i] = in[i];
  return kAssignConverted;
}

// Every state must be one of the target's allowed states (by identity); the
// whole source is checked before anything changes.
int32_t AssignEnumFromEnum(AExpression3Gen* node, const AData& source) {
  AData& target = *node->GetResult();
  if (!ShapeFits(target, source)) return kAssignRefused;
  VynEnumState* const* allowed = target.GetEnumStates();
  const auto* in = static_cast<VynEnumState* const*>(source.GetElements());
  const int n = source.GetDimensions()->GetElementCount();
  for (int i = 0; i < n; ++i) {
    bool found = false;
    // The search stops at the list's null end without comparing it, so a source element that is
    // still null is never found and raises the error too.
    for (int32_t s = 0; allowed && allowed[s] && !found; ++s) found = allowed[s] == in[i];
    if (!found)
      AError_OperationEnumToEnumAssignmentIncompatibility(node->GetToken(), EnumerationOf(target), in[i]).Raise();
  }
  TakeShape(target, source);
  target.CopyElements(in, 0, 0, n);
  return kAssignConverted;
}

// A deprecated conversion: each integer is a zero-based position in the
// target's allowed states.
int32_t AssignEnumFromInt(AExpression3Gen* node, const AData& source) {
  AData& target = *node->GetResult();
  if (!ShapeFits(target, source)) return kAssignRefused;
  // Reported once per assignment, not per element, and only when the shape fits; the conversion
  // then goes on.
  AError_IllegalTypeConversion(1, node->GetToken(), VynInt::RuntimeClass(), VynEnum::RuntimeClass(),
                               kDeprecatedIntToEnum)
      .Report();
  VynEnumState* const* allowed = target.GetEnumStates();
  const int32_t stateCount = CountStates(allowed);
  const auto* in = static_cast<const int32_t*>(source.GetElements());
  const int n = source.GetDimensions()->GetElementCount();
  for (int i = 0; i < n; ++i) {
    // With three allowed states, 0 to 2 pass while -1 and 3 raise. The whole source is tested
    // before the target changes, and the last loop indexes the list without a further test, so it
    // depends on this one.
    if (in[i] < 0 || in[i] >= stateCount)
      AError_OperationIntToEnumConversionIncompatibility(node->GetToken(), EnumerationOf(target), in[i]).Raise();
  }
  TakeShape(target, source);
  auto* out = static_cast<VynEnumState**>(target.GetElements());
  for (int i = 0; i < n; ++i) out[i] = allowed[in[i]];
  return kAssignConverted;
}

// Relative names resolve against the folder of the file the assignment was
// written in.
int32_t AssignFileFromString(AExpression3Gen* node, const AData& source) {
  AData& target = *node->GetResult();
  if (!ShapeFits(target, source)) return kAssignRefused;
  TakeShape(target, source);
  // These casts are unchecked: the table must pair this function with a file target and a string
  // source only.
  auto& files = static_cast<AFileData&>(target);
  const auto& names = static_cast<const AStringData&>(source);
  std::string folder;
  // The root file name wins over the token's own file name when it is set. Without a token the
  // folder stays empty.
  if (const AToken* token = node->GetToken()) {
    const ACollectedStr& root = token->GetRootFileName();
    folder = PathUtil::ParentPath(std::string(root.IsEmpty() ? token->GetFileName().Str() : root.Str()));
  }
  const ACollectedStr& base = ACollectedStr::Get(folder);
  const int n = source.GetDimensions()->GetElementCount();
  for (int i = 0; i < n; ++i) {
    // The name is stored as written, with the folder beside it; nothing is joined or looked up on
    // disk here.
    files.SetFileName(names.GetElement(i), i);
    files.SetBaseFolder(base, i);
  }
  return kAssignConverted;
}

// Stands for a pair of types with no assignment. CalcCompatibility recognises it by its address,
// so a function that refuses for another reason must not be replaced by it.
int32_t AssignNothing(AExpression3Gen*, const AData&) { return kAssignRefused; }

struct AssignTable {
  // One row per target type and one column per source type: target 2 with source 3 is at 2 * 6 + 3
  // = 15. The row width 6 is written out here and in both lookups, so it has to agree with
  // kValueTypeCount.
  std::array<TAssignFunction, kValueTypeCount * kValueTypeCount> functions;
  AssignTable() {
    // Filling comes first, so that pairs the included table does not name refuse instead of
    // calling through a null pointer.
    functions.fill(&AssignNothing);
#define ASSIGN(target, source, function) functions[(target)*6 + (source)] = &function;
#include "VynScript/Parser/OperatorTables.def"
  }
};

const AssignTable kAssign;

}  // namespace

const TAssignFunction* GetAssignFunctions() { return kAssign.functions.data(); }

// The node's result is the target, so it must exist before the call. The type codes alone choose
// the function, which then checks shape and values itself.
int32_t CalcAssignment(AExpression3Gen* node, const AData& source) {
  const AData& target = *node->GetResult();
  return kAssign.functions[target.GetTypeCode() * 6 + source.GetTypeCode()](node, source);
}

// Scores an argument without assigning it: 0 when the types have no assignment, 1 when they have
// one but the shapes differ, 2 when a conversion is needed and 3 for the same type. Thus an
// integer for a declared float of matching shape scores below a float. Element values are not
// looked at, so even a good score does not rule out an error from the assignment itself, such as a
// state the target does not allow.
int32_t CalcCompatibility(const AData& declared, const AData& actual) {
  if (kAssign.functions[declared.GetTypeCode() * 6 + actual.GetTypeCode()] == &AssignNothing) return 0;
  if (!declared.GetDimensions()->Matches(actual.GetDimensions()->GetExtents())) return 1;
  return declared.GetTypeCode() == actual.GetTypeCode() ? 3 : 2;
}
