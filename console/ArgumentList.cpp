#include "console/ArgumentList.h"

#include <limits>

#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/IAData.h"
#include "VynScript/Parser/TypedData.h"

namespace IOsmira {

namespace {

// A scalar of the data's type holding its default element.
void MakeScalar(AData& data) {
  const int32_t list[] = {ADimensions::kTerminator};
  data.SetDimensions(list);
  data.SetDefaultElements(0, 1);
}

std::unique_ptr<AData> CloneData(const AData& data) {
  std::unique_ptr<AData> copy = data.CreateEmpty();
  copy->CopyFrom(data);
  return copy;
}

}  // namespace

ValueHandle::ValueHandle() = default;
ValueHandle::ValueHandle(std::unique_ptr<AData> data) : data_(std::move(data)) {}
ValueHandle::~ValueHandle() = default;

std::unique_ptr<ValueHandle> ValueHandle::Clone() const {
  return std::make_unique<ValueHandle>(data_ ? CloneData(*data_) : nullptr);
}

int ValueHandle::GetString(ACollectedStr& out, int index) const {
  out = ACollectedStr::GetEmpty();
  if (!data_) return kDataShapeNotDefined;
  const char* text = nullptr;
  const int code = data_->GetString(text, index);
  if (code == kDataOk) out = ACollectedStr::Get(text);
  return code;
}

int ValueHandle::GetInt(int32_t& out, int index) const {
  if (!data_) return kDataShapeNotDefined;
  int value = 0;
  const int code = data_->GetInt(value, index);
  if (code == kDataOk) out = value;
  return code;
}

int ValueHandle::GetFloat(double& out, int index) const {
  if (!data_) return kDataShapeNotDefined;
  return data_->GetDouble(out, index);
}

int32_t ValueHandle::GetIntOrThrow(int index) const {
  int32_t value = 0;
  const int code = GetInt(value, index);
  if (code != kDataOk) throw code;
  return value;
}

ArgumentList::~ArgumentList() = default;

std::unique_ptr<ArgumentList> ArgumentList::FromData(const std::vector<const AData*>& values) {
  auto list = std::make_unique<ArgumentList>();
  for (const AData* data : values) {
    list->Append(data ? std::make_unique<ValueHandle>(CloneData(*data)) : nullptr);
  }
  return list;
}

std::unique_ptr<ArgumentList> ArgumentList::OfString(const std::string& text) {
  auto data = std::make_unique<AStringData>();
  MakeScalar(*data);
  data->SetString(text.c_str(), 0);
  auto list = std::make_unique<ArgumentList>();
  list->Append(std::make_unique<ValueHandle>(std::move(data)));
  return list;
}

std::unique_ptr<ArgumentList> ArgumentList::OfInt(int32_t value) {
  auto data = std::make_unique<AIntData>();
  MakeScalar(*data);
  data->SetInt(value, 0);
  auto list = std::make_unique<ArgumentList>();
  list->Append(std::make_unique<ValueHandle>(std::move(data)));
  return list;
}

const ValueHandle* ArgumentList::At(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return handles_[static_cast<size_t>(index)].get();
}

std::unique_ptr<ArgumentList> ArgumentList::Clone(const ArgumentList* list) {
  if (!list) return nullptr;
  auto copy = std::make_unique<ArgumentList>();
  for (const auto& handle : list->handles_) copy->Append(handle ? handle->Clone() : nullptr);
  return copy;
}

}  // namespace IOsmira
