/*
 * Sorts the rows of an array by building a list of row indices, ordering that list by the key's
 * elements and then copying the rows in that order into the signature's Return member. The key
 * comes from the key argument, from the function object's Key member or, failing both, from the
 * data itself. The signatures read direction, text mode and default key from the VynFunObjSort
 * that owns them at each call, so a change to those members takes effect at the next evaluation.
 * An unsupported key type or a key of the wrong length raises an error.
 */
#include "VynStd/FnObjSort.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/EnumValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SwitchValue.h"
#include "base/TextCodec.h"

VYN_IMPLEMENT_CLASS(VynFunObjSort)

namespace {

constexpr const char* kKeyTypeNotSupported = "Sorting-key's data type is not supported";
constexpr const char* kKeyLengthDiffers = "Sorting-key's number of elements differs from the number of rows to sort";

// The wide form of an interned text, made once per text: character
// references decoded; a text with a malformed reference compares by its
// undecoded characters.
const std::u16string& WideOf(const ACollectedStr& text) {
  // The key is the address of the text, not its characters, which relies on equal interned texts
  // sharing one address. The comparators hold two results of this function at once; the second
  // call may grow the map, but an unordered_map keeps references to its entries valid when it
  // rehashes.
  static std::unordered_map<const char*, std::u16string> cache;
  auto it = cache.find(text.CStr());
  if (it != cache.end()) return it->second;
  std::u16string wide;
  if (auto converted = TextCodec::AnsiToWide(text.Str())) {
    auto decoded = TextCodec::DecodeEntities(std::u16string_view(*converted));
    wide = decoded ? std::move(*decoded) : std::move(*converted);
  } else {
    // When the conversion fails, each byte becomes one wide character. The step through unsigned
    // char keeps bytes from 0x80 up in the range 128 to 255 instead of extending their sign.
    for (const char c : text.Str()) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  }
  return cache.emplace(text.CStr(), std::move(wide)).first->second;
}

template <class Char>
Char Folded(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

/// Case-insensitive order: A to Z folded, then code values.
template <class Text>
int CompareFolded(const Text& a, const Text& b) {
  using Unit = std::make_unsigned_t<typename Text::value_type>;
  // Units compare as unsigned, so bytes above 0x7F come after ASCII whether or not char is signed.
  // If one text is the start of the other, the shorter comes first: "ab" before "ABC".
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const Unit x = Folded(static_cast<Unit>(a[i]));
    const Unit y = Folded(static_cast<Unit>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

/// The sort order of key element indices; false when the key's type cannot
/// be sorted. NaN keys come last in both directions.
bool SortIndices(const AData& key, bool ascending, bool wide, std::vector<int32_t>& order) {
  const auto before = [ascending](int comparison) { return ascending ? comparison < 0 : comparison > 0; };
  switch (key.GetTypeCode()) {
    case kAFloatDataCode: {
      const double* x = ElementsOf<double>(key);
      std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        // std::sort needs a strict weak order, which plain < on NaN does not give. Here all NaN
        // keys are equivalent to one another and come after every number. Keys {2, NaN, 1} give
        // the order 2, 0, 1 ascending and 0, 2, 1 descending.
        if (std::isnan(x[a]) || std::isnan(x[b])) return !std::isnan(x[a]) && std::isnan(x[b]);
        return ascending ? x[a] < x[b] : x[a] > x[b];
      });
      return true;
    }
    case kAIntDataCode: {
      const int32_t* x = ElementsOf<int32_t>(key);
      std::sort(order.begin(), order.end(),
                [&](int32_t a, int32_t b) { return ascending ? x[a] < x[b] : x[a] > x[b]; });
      return true;
    }
    case kAEnumDataCode: {
      // States in the order of their integer values; no state first.
      VynEnumState* const* x = ElementsOf<VynEnumState*>(key);
      // The rank is widened to 64 bits so that INT64_MIN can stand for a missing state below any
      // 32-bit value. Unlike NaN, a missing state follows the direction and comes last when
      // descending.
      const auto rank = [&](int32_t i) { return x[i] ? static_cast<int64_t>(x[i]->GetValue()) : INT64_MIN; };
      std::sort(order.begin(), order.end(),
                [&](int32_t a, int32_t b) { return ascending ? rank(a) < rank(b) : rank(a) > rank(b); });
      return true;
    }
    case kAStringDataCode: {
      const ACollectedStr* x = ElementsOf<ACollectedStr>(key);
      std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return before(wide ? CompareFolded(WideOf(x[a]), WideOf(x[b])) : CompareFolded(x[a].Str(), x[b].Str()));
      });
      return true;
    }
    case kAFileDataCode: {
      const auto& files = static_cast<const AFileData&>(key);
      // Paths compare in the wide form whatever the encoding switch says; the switch affects
      // String keys only.
      std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return before(CompareFolded(WideOf(files.GetCompletePath(a)), WideOf(files.GetCompletePath(b))));
      });
      return true;
    }
    default:
      return false;
  }
}

/// Where the key came from, for the argument part of the messages.
enum class KeySource { kData, kMember, kArgument };

/// The signatures: Return of class T, data of class K, with a key pointer
/// argument when WithKey.
template <class T, class K, bool WithKey>
class VynMonoFunObjSort final : public VynMonoFunObjBase<T> {
 public:
  VynMonoFunObjSort(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunObjBase<T>(owner, name, std::move(attributes)), sorter_(dynamic_cast<VynFunObjSort*>(owner)) {
    CreateValueMember<K>(this->GetArgList(), ACollectedStr::Get("Data2Sort"), ArgumentAttributes());
    if (WithKey) CreateObjectPtrVarMember(this->GetArgList(), ACollectedStr::Get("Key"), ArgumentAttributes());
  }

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override {
    const AData& data = *arguments[0];
    const ADimensions& shape = *data.GetDimensions();
    // Data without dimensions counts as one row. A 3 by 2 array has 3 rows of length 6 / 3 = 2;
    // with 0 rows the length is set to 0 to avoid the division by zero.
    const int32_t rows = shape.GetDimensionCount() == 0 ? 1 : shape.GetExtents()[0];
    const int32_t rowLength = rows == 0 ? 0 : data.GetNumberOfElements() / rows;
    KeySource source = KeySource::kData;
    const AData* key = FindKey(arguments, source);
    // A pointer that is empty or names something without data leaves no key, and the data then
    // sorts by its own elements.
    if (!key) key = &data;
    // The messages name argument 1 for the data and 2 for the key argument. A key from the member
    // is no argument, so it gets 0 and no data to show.
    const int32_t argument = source == KeySource::kData ? 1 : (source == KeySource::kArgument ? 2 : 0);
    const AData* shown = source == KeySource::kMember ? nullptr : key;
    const bool ascending = !sorter_ || sorter_->IsAscending();
    const bool wide = !sorter_ || sorter_->IsUsingEncodingInStrings();
    // The list has one index per key element, not per row, so the length check below must pass
    // before order[j] is read for every row. A 3 by 2 array as its own key has 6 elements for 3
    // rows and raises the length error; such data needs a separate key. Rows with equal keys may
    // come out in either order, since std::sort is not stable.
    std::vector<int32_t> order(static_cast<size_t>(key->GetNumberOfElements()));
    std::iota(order.begin(), order.end(), 0);
    if (key->GetTypeCode() == kAObjectPtrDataCode || !SortIndices(*key, ascending, wide, order))
      AErrorInFunction_General(function, call, kKeyTypeNotSupported, argument, shown).Raise();
    // Every row needs exactly one key element.
    if (key->GetNumberOfElements() != rows)
      AErrorInFunction_General(function, call, kKeyLengthDiffers, argument, shown).Raise();
    AData& out = *this->return_->GetData();
    out.SetDimensions(ExtentListOf(data));
    // With the order {2, 0, 1} and rows of length 2, the first pass copies elements 4 and 5 to
    // positions 0 and 1.
    for (int32_t j = 0; j < rows; ++j) CopyRow(data, order[j], out, j, rowLength);
    return this->return_;
  }

 private:
  // The owner's Key member first; a key argument decides alone when given.
  const AData* FindKey(const ADataList& arguments, KeySource& source) const {
    const AData* key = nullptr;
    if (sorter_ && sorter_->GetKey()) {
      const AData* member = sorter_->GetKey()->GetData();
      const VynObject* target =
          member && member->GetNumberOfElements() > 0 ? ElementsOf<TObjectPtrData>(*member)[0].object : nullptr;
      if (target) {
        source = KeySource::kMember;
        const VynValue* value = AsVynValue(target);
        key = value ? value->GetData() : nullptr;
      }
    }
    if (WithKey) {
      // From here on the member no longer counts: an empty pointer as argument resets the key to
      // null, so the data sorts by itself even when the Key member is set.
      source = KeySource::kArgument;
      const AData& pointer = *arguments[1];
      const VynObject* target =
          pointer.GetNumberOfElements() > 0 ? ElementsOf<TObjectPtrData>(pointer)[0].object : nullptr;
      const VynValue* value = target ? AsVynValue(target) : nullptr;
      key = value ? value->GetData() : nullptr;
    }
    return key;
  }

  static void CopyRow(const AData& from, int32_t fromRow, AData& to, int32_t toRow, int32_t length) {
    const int32_t first = fromRow * length;
    const int32_t target = toRow * length;
    // Enum data is answered as Int, so each state pointer is turned into its integer value and a
    // missing state into 0. The other types have equal element types on both sides and are copied
    // as a block.
    if constexpr (std::is_same_v<K, VynEnum>) {
      VynEnumState* const* states = ElementsOf<VynEnumState*>(from);
      int32_t* values = ElementsOf<int32_t>(to);
      for (int32_t i = 0; i < length; ++i) values[target + i] = states[first + i] ? states[first + i]->GetValue() : 0;
    } else {
      to.CopyElements(from.GetElements(), target, first, length);
    }
  }

  VynFunObjSort* sorter_;
};

template <class T, class K>
using Sort1 = VynMonoFunObjSort<T, K, false>;
template <class T, class K>
using Sort2 = VynMonoFunObjSort<T, K, true>;

// A switch member that starts as the global root's "On".
VynSwitchVar* NewOnSwitch(VynFolder* owner, const char* name) {
  VynSwitchVar* value = NewSwitchVarMember({owner, name, AMemberAttributes::Optional, AMemberAttributes::DesignVar});
  VynFolder* global = GetGlobalRoot();
  auto* on = global ? dynamic_cast<VynEnumState*>(global->FindMemberByName(ACollectedStr::Get("On"))) : nullptr;
  // The state is written straight into the switch's data. Without a global root or an "On" state
  // in it, the switch keeps the value it was created with.
  if (on && value->GetData() && value->GetData()->GetNumberOfElements() > 0)
    ElementsOf<VynEnumState*>(*value->GetData())[0] = on;
  return value;
}

}  // namespace

VynFunObjSort::VynFunObjSort(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunObjBase(owner, name, std::move(attributes)) {
  key_ = CreateObjectPtrVarMember(this, ACollectedStr::Get("Key"), BuiltInFunctionAttributes());
  for (const VynRuntimeClass* allowed : {RuntimeClassOf(VynTypeTag<VynObjectPtrNone>{}), VynFloat::RuntimeClass(),
                                         VynInt::RuntimeClass(), VynString::RuntimeClass()})
    key_->AddAllowedClass(allowed);
  ascending_ = NewOnSwitch(this, "Ascending");
  useEncodingInStrings_ = NewOnSwitch(this, "UseEncodingInStrings");
  AddSignature<Sort1<VynFloat, VynFloat>>(this, "FunctionFloat1");
  AddSignature<Sort1<VynInt, VynInt>>(this, "FunctionInt1");
  AddSignature<Sort1<VynString, VynString>>(this, "FunctionString1");
  // Object pointers cannot serve as a key, so this signature raises the type error unless the Key
  // member leads to a value that can be sorted.
  AddSignature<Sort1<VynObjectPtr, VynObjectPtr>>(this, "FunctionObjectPtr1");
  AddSignature<Sort1<VynFile, VynFile>>(this, "FunctionFile1");
  AddSignature<Sort1<VynInt, VynEnum>>(this, "FunctionEnum1");
  AddSignature<Sort2<VynFloat, VynFloat>>(this, "FunctionFloat2");
  AddSignature<Sort2<VynInt, VynInt>>(this, "FunctionInt2");
  AddSignature<Sort2<VynString, VynString>>(this, "FunctionString2");
  AddSignature<Sort2<VynObjectPtr, VynObjectPtr>>(this, "FunctionObjectPtr2");
  AddSignature<Sort2<VynFile, VynFile>>(this, "FunctionFile2");
  AddSignature<Sort2<VynInt, VynEnum>>(this, "FunctionEnum2");
}
VynFunObjSort::~VynFunObjSort() = default;

bool VynFunObjSort::IsAscending() const { return ascending_->IsOn(); }
bool VynFunObjSort::IsUsingEncodingInStrings() const { return useEncodingInStrings_->IsOn(); }
