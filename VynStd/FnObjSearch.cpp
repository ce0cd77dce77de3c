/*
 * Resolves object searches and stores the hits as an object-pointer vector in the called
 * signature's own Return member, which the next call of that signature overwrites. A search starts
 * at the folder around the calling value, passes through a class filter where the signature has a
 * class name, and ends in StoreObjectList, which drops repeats. ObjSelect differs in that it feeds
 * the hits of one step into the next, where a step is either a search pattern or a comparison
 * against the object's first element. A missing base, an unknown class or an empty pattern gives
 * an empty vector, not an error.
 */
#include "VynStd/FnObjSearch.h"

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/LibraryRegistry.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/Parser/ExpressionScope.h"
#include "VynScript/Parser/ObjectData.h"

VYN_IMPLEMENT_CLASS(VynFunObjSearch)
VYN_IMPLEMENT_CLASS(VynFunObjSearchRecursive)
VYN_IMPLEMENT_CLASS(VynFunObjSelect)

VynObject* FindSearchBase(const AExpression3Gen* call) {
  // Each link from the call to its scope, to the calling value and to its owner may be null. The
  // callers take a null result as nothing to search and still store an empty list.
  const AExpressionScope* scope = call ? call->GetScope() : nullptr;
  const VynObject* caller = scope ? scope->GetRecordObject() : nullptr;
  return caller ? caller->GetOwner() : nullptr;
}

AObjectList FilterByClassName(const AObjectList& list, std::string_view className) {
  const bool throughReferences = !className.empty() && className.back() == '&';
  if (throughReferences) className.remove_suffix(1);
  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  // Abstract classes are looked up first, so an abstract class wins over a declarable one of the
  // same name.
  const VynRuntimeClass* record = ALibraryRegistry::Find(registry.GetAbstract(), className);
  if (!record) record = ALibraryRegistry::Find(registry.GetDeclarable(), className);
  AObjectList kept;
  if (!record) return kept;
  for (VynObject* object : list) {
    // A reference is followed one step only, and one without a target is tested as itself. Two
    // references to one target put that target in the list twice; StoreObjectList removes the
    // repeat.
    if (throughReferences && object->IsRefObject() && object->GetReferenceTarget())
      object = object->GetReferenceTarget();
    if (object->IsKindOf(record)) kept.push_back(object);
  }
  return kept;
}

void StoreObjectList(AData& data, const AObjectList& list, bool sorted) {
  // Each complete name is composed once; the first occurrence of a name wins.
  std::map<std::string, VynObject*> byName;
  AObjectList distinct;
  for (VynObject* object : list)
    if (byName.emplace(GetCompleteName(object), object).second) distinct.push_back(object);
  // The map iterates in byte order of the complete names. For objects named b, a, b the list is b,
  // a when unsorted and a, b when sorted.
  if (sorted) {
    distinct.clear();
    for (const auto& entry : byName) distinct.push_back(entry.second);
  }
  // An empty list gives the shape {0}, a vector without elements. The shape must be set before the
  // element pointer is fetched, because the elements are written through that pointer.
  const int32_t shape[] = {static_cast<int32_t>(distinct.size()), ADimensions::kTerminator};
  data.SetDimensions(shape);
  TObjectPtrData* elements = ElementsOf<TObjectPtrData>(data);
  for (size_t i = 0; i < distinct.size(); ++i) elements[i] = TObjectPtrData{distinct[i], nullptr};
}

namespace {

enum class Relation { kNone, kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual };

// The operator at the start of the condition, the longer form first; the
// constant is the rest.
Relation ReadRelation(std::string_view& condition) {
  static const std::pair<const char*, Relation> kOperators[] = {
      {"!=", Relation::kNotEqual},     {"<=", Relation::kLessEqual}, {"<>", Relation::kNotEqual},
      {"<", Relation::kLess},          {"==", Relation::kEqual},     {"=", Relation::kEqual},
      {">=", Relation::kGreaterEqual}, {">", Relation::kGreater}};
  // The first match wins, so the table order matters: if "<" stood before "<=", the condition
  // "<=5" would leave "=5" as its constant, which ReadNumber turns into 0. A condition shorter
  // than an operator cannot match it, since substr stops at the end of the text.
  for (const auto& [text, relation] : kOperators) {
    const size_t length = std::strlen(text);
    if (condition.substr(0, length) == text) {
      condition.remove_prefix(length);
      return relation;
    }
  }
  return Relation::kNone;
}

template <class Number>
Number ReadNumber(std::string_view text) {
  std::istringstream in{std::string(text)};
  Number number{};
  in >> number;
  // Only the leading number counts: "12abc" gives 12, and as an int "2.5" gives 2. A text without
  // a number, or one out of range, gives 0, so "=abc" on an Int value tests for 0.
  return in.fail() ? Number{} : number;
}

// Ordered comparisons of Float elements are false with a NaN, except that
// "<=" and ">=" only exclude the opposite order.
template <class Number>
bool Holds(Relation relation, Number a, Number b) {
  switch (relation) {
    case Relation::kEqual:
      return a == b;
    case Relation::kNotEqual:
      return !(a == b);
    case Relation::kLess:
      return a < b;
    case Relation::kLessEqual:
      return !(a > b);
    case Relation::kGreater:
      return a > b;
    case Relation::kGreaterEqual:
      return !(a < b);
    case Relation::kNone:
      break;
  }
  return false;
}

}  // namespace

bool MatchesCondition(const VynObject* object, std::string_view condition) {
  const Relation relation = ReadRelation(condition);
  const VynValue* value = object ? AsVynValue(object) : nullptr;
  const AData* data = value ? value->GetData() : nullptr;
  // An object that is no value, a value without elements and a condition without an operator all
  // fail here, even for "!=". For "<5" the relation is kLess and the condition has shrunk to "5",
  // so an Int value of 3 matches.
  if (relation == Relation::kNone || !data || data->GetNumberOfElements() == 0) return false;
  switch (data->GetTypeCode()) {
    case kAIntDataCode:
      return Holds(relation, ElementsOf<int32_t>(*data)[0], ReadNumber<int32_t>(condition));
    case kAFloatDataCode:
      return Holds(relation, ElementsOf<double>(*data)[0], ReadNumber<double>(condition));
    case kAStringDataCode: {
      // Byte order: the collation of the unchanged default locale.
      const int order = ElementsOf<ACollectedStr>(*data)[0].Str().compare(condition);
      // The sign of the comparison stands in for the two texts: "abc" against "<abd" gives a
      // negative order, and negative < 0 holds. The constant is used as written, so a blank after
      // the operator belongs to it.
      return Holds(relation, order, 0);
    }
    default:
      return false;
  }
}

namespace {

/// Every search signature answers an object-pointer vector.
using VynMonoFunObjSearchBase = VynMonoFunObjBase<VynObjectPtr>;

/// The first text of an argument; empty for none.
std::string_view FirstText(const AData& data) {
  return data.GetNumberOfElements() > 0 ? ElementsOf<ACollectedStr>(data)[0].Str() : std::string_view();
}

// The objects the search string names from the object: leading dots climb,
// "Main" and "Main." lead to the model root, dots below lead into member
// folders. The empty pattern names nothing.
void SearchFrom(const VynObject* object, std::string_view search, AObjectList& out) {
  const std::string pattern(search);
  // A pattern of dots alone is dropped here as well, not just the empty one, so it never reaches
  // CollectObjects.
  if (pattern.find_first_not_of('.') == std::string::npos) return;
  object->CollectObjects(out, pattern.c_str());
}

/// The two "ObjSearch" signatures.
template <bool WithClass>
class VynMonoFunObjSearch final : public VynMonoFunObjSearchBase {
 public:
  VynMonoFunObjSearch(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunObjSearchBase(owner, name, std::move(attributes)) {
    // The order of creation fixes the argument positions: Evaluate reads the search string as
    // arguments[0] and the class name as arguments[1].
    CreateStringVarMember(GetArgList(), ACollectedStr::Get("ObjectSearchString"), ArgumentAttributes());
    if (WithClass) CreateStringVarMember(GetArgList(), ACollectedStr::Get("ClassName"), ArgumentAttributes());
  }

  VynValue* Evaluate(VynFunction*, AExpression3Gen* call, const ADataList& arguments) override {
    AObjectList found;
    if (const VynObject* base = FindSearchBase(call)) SearchFrom(base, FirstText(*arguments[0]), found);
    if (WithClass) found = FilterByClassName(found, FirstText(*arguments[1]));
    StoreObjectList(*return_->GetData(), found, false);
    return return_;
  }
};

/// The three "ObjSearchRecursive" signatures: Arguments is 2, 3 or 4.
template <int Arguments>
class VynMonoFunObjSearchRecursive final : public VynMonoFunObjSearchBase {
 public:
  VynMonoFunObjSearchRecursive(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunObjSearchBase(owner, name, std::move(attributes)) {
    CreateStringVarMember(GetArgList(), ACollectedStr::Get("RootName"), ArgumentAttributes());
    CreateStringVarMember(GetArgList(), ACollectedStr::Get("ObjectSearchString"), ArgumentAttributes());
    if (Arguments >= 3) CreateStringVarMember(GetArgList(), ACollectedStr::Get("ClassName"), ArgumentAttributes());
    if (Arguments >= 4)
      CreateValueMember<VynIntVar>(GetArgList(), ACollectedStr::Get("LevelsDown"), ArgumentAttributes());
  }

  VynValue* Evaluate(VynFunction*, AExpression3Gen* call, const ADataList& arguments) override {
    int32_t levels = -1;
    // The count is tested first, so the shorter signatures never touch arguments[3]. Without a
    // LevelsDown element the level stays at -1.
    if (Arguments >= 4 && arguments[3]->GetNumberOfElements() > 0) levels = ElementsOf<int32_t>(*arguments[3])[0];
    AObjectList found;
    const std::string root(FirstText(*arguments[0]));
    const std::string pattern(FirstText(*arguments[1]));
    const VynObject* base = FindSearchBase(call);
    // The root must be a folder itself: a reference, even to a folder, is none.
    const VynObject* folder = base && !root.empty() ? base->FindMember(root.data(), root.size()) : nullptr;
    // The IsFolder test is what permits the static_cast. An unknown root name leaves the list
    // empty.
    if (folder && folder->IsFolder() && !pattern.empty())
      static_cast<const VynFolder*>(folder)->CollectObjectsRecursive(found, pattern.c_str(), levels, 0);
    if (Arguments >= 3) found = FilterByClassName(found, FirstText(*arguments[2]));
    StoreObjectList(*return_->GetData(), found, false);
    return return_;
  }
};

bool IsCondition(std::string_view step) { return !step.empty() && std::strchr("!<=>", step[0]) != nullptr; }

/// One "ObjSelect" signature with its count of "Condition" arguments.
class VynMonoFunObjSelect final : public VynMonoFunObjSearchBase {
 public:
  VynMonoFunObjSelect(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, int count)
      : VynMonoFunObjSearchBase(owner, name, std::move(attributes)) {
    for (int k = 1; k <= count; ++k)
      CreateStringVarMember(GetArgList(), ACollectedStr::Get("Condition" + std::to_string(k)), ArgumentAttributes());
  }

  VynValue* Evaluate(VynFunction*, AExpression3Gen* call, const ADataList& arguments) override {
    StoreObjectList(*return_->GetData(), Select(call, arguments), true);
    return return_;
  }

  // The selection starts as the base folder alone, and each argument replaces it by its result. A
  // pattern step searches from every selected object, while a condition step keeps the objects
  // that match. An empty argument counts as a pattern that names nothing, so it empties the
  // selection and the steps after it find nothing. Repeats may travel between steps until
  // StoreObjectList drops them.
  static AObjectList Select(const AExpression3Gen* call, const ADataList& arguments) {
    AObjectList selection;
    if (VynObject* base = FindSearchBase(call)) selection.push_back(base);
    for (const AData* argument : arguments) {
      const std::string_view step = FirstText(*argument);
      AObjectList next;
      for (VynObject* object : selection) {
        if (!IsCondition(step))
          SearchFrom(object, step, next);
        else if (MatchesCondition(object, step))
          next.push_back(object);
      }
      selection.swap(next);
    }
    return selection;
  }
};

}  // namespace

VynFunObjSearch::VynFunObjSearch(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunObjBase(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunObjSearch<false>>(this, "MonoFunObjSearch_ObjectSearchString");
  AddSignature<VynMonoFunObjSearch<true>>(this, "MonoFunObjSearch_ObjectSearchString_ClassName");
}
VynFunObjSearch::~VynFunObjSearch() = default;

VynFunObjSearchRecursive::VynFunObjSearchRecursive(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunObjBase(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunObjSearchRecursive<2>>(this, "MonoFunObjSearchRecursive_RootName_ObjectSearchString");
  AddSignature<VynMonoFunObjSearchRecursive<3>>(this,
                                                "MonoFunObjSearchRecursive_RootName_ObjectSearchString_ClassName");
  AddSignature<VynMonoFunObjSearchRecursive<4>>(
      this, "MonoFunObjSearchRecursive_RootName_ObjectSearchString_ClassName_LevelsDown");
}
VynFunObjSearchRecursive::~VynFunObjSearchRecursive() = default;

VynFunObjSelect::VynFunObjSelect(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunObjBase(owner, name, std::move(attributes)) {
  // One signature for each count from 1 to 10. They are created directly because the constructor
  // takes the count as an extra argument, and they carry the class record of VynMonoFunction since
  // they declare none of their own.
  for (int k = 1; k <= 10; ++k) {
    auto* signature =
        new VynMonoFunObjSelect(this, ACollectedStr::Get("Function" + std::to_string(k)), SignatureAttributes(), k);
    signature->SetRuntimeClass(VynMonoFunction::RuntimeClass());
  }
}
VynFunObjSelect::~VynFunObjSelect() = default;
