/*
 * Turns an array of object pointers into an array of the numbers or texts their values hold. The
 * result has the shape of the pointer array followed by one common block shape, large enough for
 * the largest pointed value, so that each pointer owns one block of equal size. CommonExtents
 * finds that block shape, BlockPosition places each element in it, and NumberOf or TextOf converts
 * the element. Places that no value fills hold 0 or the empty text.
 */
#include "VynStd/FnObjValue.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/EnumValue.h"
#include "VynScript/ObjectDump.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/NumberStyle.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/SettingsRoot.h"

VYN_IMPLEMENT_CLASS(VynFunObjBase)
VYN_IMPLEMENT_CLASS(VynFunObjPtr2Float)
VYN_IMPLEMENT_CLASS(VynFunObjPtr2String)

VynFunObjBase::VynFunObjBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunction(owner, name, std::move(attributes)) {}
VynFunObjBase::~VynFunObjBase() = default;

ACollectedStr FormatNumberText(double value) {
  // An application whose settings hold no number style writes the default form.
  const ANumberStyle* style = FindSettingsNumberStyle();
  if (!style) style = GetApplicationNumberStyle();
  return ACollectedStr::Get(style->NumberToString(value));
}

namespace {

/// The value an element points to, or null.
const AData* PointedData(const TObjectPtrData& element) {
  const VynValue* value = element.object ? AsVynValue(element.object) : nullptr;
  return value ? value->GetData() : nullptr;
}

std::vector<int32_t> ExtentsOf(const AData& data) {
  const ADimensions& shape = *data.GetDimensions();
  const std::vector<int32_t>& list = shape.GetExtents();
  // Only the first GetDimensionCount entries are extents of the shape, so the copy stops there.
  return std::vector<int32_t>(list.begin(), list.begin() + shape.GetDimensionCount());
}

/// The common trailing extents of the pointed values: each value aligned
/// with the last entries, each entry the largest extent met.
std::vector<int32_t> CommonExtents(const AData& pointers) {
  std::vector<int32_t> common;
  const TObjectPtrData* elements = ElementsOf<TObjectPtrData>(pointers);
  for (int i = 0; i < pointers.GetNumberOfElements(); ++i) {
    const AData* data = PointedData(elements[i]);
    if (!data) continue;
    const std::vector<int32_t> extents = ExtentsOf(*data);
    // New leading entries start at 0 and take the value's own extents just below. Extents {3}
    // followed by {2, 2} first widen to {0, 3} and end as {2, 3}.
    if (common.size() < extents.size()) common.insert(common.begin(), extents.size() - common.size(), 0);
    const size_t offset = common.size() - extents.size();
    for (size_t j = 0; j < extents.size(); ++j) common[offset + j] = std::max(common[offset + j], extents[j]);
  }
  return common;
}

double NumberOf(const AData& data, int index) {
  switch (data.GetTypeCode()) {
    case kAFloatDataCode:
      return ElementsOf<double>(data)[index];
    case kAIntDataCode:
      return ElementsOf<int32_t>(data)[index];
    case kAStringDataCode: {
      std::istringstream in(std::string(ElementsOf<ACollectedStr>(data)[index].Str()));
      double number = 0.0;
      in >> number;
      // The leading number of the text counts, so "3.5 kg" gives 3.5, while a text without a
      // number gives 0.
      return in.fail() ? 0.0 : number;
    }
    case kAEnumDataCode: {
      const VynEnumState* state = ElementsOf<VynEnumState*>(data)[index];
      return state ? state->GetValue() : 0.0;
    }
    default:
      return 0.0;
  }
}

ACollectedStr TextOf(const AData& data, int index) {
  switch (data.GetTypeCode()) {
    case kAFloatDataCode:
    case kAIntDataCode:
      // An Int passes through double without loss, so both number types are written in the same
      // number style.
      return FormatNumberText(NumberOf(data, index));
    case kAStringDataCode:
      return ElementsOf<ACollectedStr>(data)[index];
    case kAEnumDataCode: {
      const VynEnumState* state = ElementsOf<VynEnumState*>(data)[index];
      return state ? state->GetName() : ACollectedStr::GetEmpty();
    }
    case kAFileDataCode:
      return static_cast<const AFileData&>(data).GetCompletePath(index);
    case kAObjectPtrDataCode: {
      const VynObject* object = ElementsOf<TObjectPtrData>(data)[index].object;
      // A pointer inside a pointed value is not followed again; its object's complete name is the
      // text.
      return object ? ACollectedStr::Get(GetCompleteName(object)) : ACollectedStr::GetEmpty();
    }
  }
  return ACollectedStr::GetEmpty();
}

/// The position, inside a block of the common extents, of element index of
/// a value with the given extents (aligned with the last common extents).
int32_t BlockPosition(const std::vector<int32_t>& common, const std::vector<int32_t>& extents, int32_t index) {
  const size_t offset = common.size() - extents.size();
  int32_t position = 0;
  int32_t rest = index;
  int32_t stride = 1;
  int32_t valueStride = 1;
  // The walk runs from the last dimension to the first, splitting the index by the value's strides
  // and rebuilding it with those of the block. In a {2, 3} block, index 3 of a {2, 2} value splits
  // into 1 and 1 and lands at 1 * 3 + 1 = 4. Leading dimensions the value lacks use component 0.
  // The modulo never meets an extent of 0, because such a value has no elements to place.
  for (size_t j = common.size(); j-- > 0;) {
    int32_t component = 0;
    if (j >= offset) {
      const int32_t extent = extents[j - offset];
      component = (rest / valueStride) % extent;
      valueStride *= extent;
    }
    position += component * stride;
    stride *= common[j];
  }
  return position;
}

/// The signature "Function1" of both functions; Element is the element of
/// Return (double or ACollectedStr).
template <class T, class Element>
class VynMonoFunObjPtr2ANYTYPE final : public VynMonoFunObjBase<T> {
 public:
  VynMonoFunObjPtr2ANYTYPE(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunObjBase<T>(owner, name, std::move(attributes)) {
    CreateObjectPtrMember(this->GetArgList(), ACollectedStr::Get("Objects"), ArgumentAttributes());
  }

  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList& arguments) override {
    const AData& pointers = *arguments[0];
    const std::vector<int32_t> common = CommonExtents(pointers);
    std::vector<int32_t> shape = ExtentsOf(pointers);
    shape.insert(shape.end(), common.begin(), common.end());
    // SetDimensions gets a bare pointer without a length, so the terminator has to mark the end of
    // the list.
    shape.push_back(ADimensions::kTerminator);
    AData& out = *this->return_->GetData();
    out.SetDimensions(shape.data());
    const int32_t total = out.GetNumberOfElements();
    Element* result = ElementsOf<Element>(out);
    // The loop below skips null pointers and the gaps beside smaller values, so every element
    // needs its default first.
    std::fill(result, result + total, Element());
    const int32_t n = pointers.GetNumberOfElements();
    if (total == 0 || n == 0) return this->return_;
    // The common extents are the last dimensions, so each pointer's block is contiguous. Two
    // pointers with the common extents {2, 3} give 12 elements in blocks of 6, and the second
    // block starts at 6.
    const int32_t block = total / n;
    const TObjectPtrData* elements = ElementsOf<TObjectPtrData>(pointers);
    for (int32_t i = 0; i < n; ++i) {
      const AData* data = PointedData(elements[i]);
      if (!data) continue;
      const std::vector<int32_t> extents = ExtentsOf(*data);
      for (int32_t e = 0; e < data->GetNumberOfElements(); ++e)
        result[i * block + BlockPosition(common, extents, e)] = Convert(*data, e);
    }
    return this->return_;
  }

 private:
  static Element Convert(const AData& data, int index) {
    if constexpr (std::is_same_v<Element, double>)
      return NumberOf(data, index);
    else
      return TextOf(data, index);
  }
};

using VynMonoFunObjPtr2Float1 = VynMonoFunObjPtr2ANYTYPE<VynFloat, double>;
using VynMonoFunObjPtr2String1 = VynMonoFunObjPtr2ANYTYPE<VynString, ACollectedStr>;

}  // namespace

VynFunObjPtr2Float::VynFunObjPtr2Float(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunObjBase(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunObjPtr2Float1>(this, "Function1");
}
VynFunObjPtr2Float::~VynFunObjPtr2Float() = default;

VynFunObjPtr2String::VynFunObjPtr2String(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunObjBase(owner, name, std::move(attributes)) {
  AddSignature<VynMonoFunObjPtr2String1>(this, "Function1");
}
VynFunObjPtr2String::~VynFunObjPtr2String() = default;
