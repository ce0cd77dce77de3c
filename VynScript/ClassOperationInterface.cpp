/*
 * Carries typed values between the command text of a class operation and its handler.
 * ParseClassOperationArguments runs the parser, converts each option into a data object and puts
 * it into an ArgumentList by option position, from which handlers read through ValueHandle.
 * Handles own their data, and lists own their handles; the factories and clones copy, so a list
 * never shares data with its source. A null handle marks an argument that was not given.
 */
#include "VynScript/ClassOperationInterface.h"

#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/IAData.h"
#include "VynScript/Parser/TypedData.h"
#include "base/ProgramArgParser.h"
#include "base/UsrMsg.h"

namespace IOsmira {

namespace {

// A scalar of the data's type holding its default element.
void MakeScalar(AData& data) {
  // A list that starts with the terminator has no dimensions, which makes the data a scalar with a
  // single element, number 0.
  const int32_t list[] = {ADimensions::kTerminator};
  data.SetDimensions(list);
  data.SetDefaultElements(0, 1);
}

std::unique_ptr<AData> CloneData(const AData& data) {
  // CreateEmpty is called on the source, so the copy gets its data type without a switch over
  // types here.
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

const char* ArgumentList::GetString(const ValueHandle* handle, int index) {
  if (!handle || !handle->GetData()) throw kDataShapeNotDefined;
  const char* text = nullptr;
  const int code = handle->GetData()->GetString(text, index);
  // The failure leaves as an IAError, while GetIntOrThrow throws the plain int code, so a handler
  // must match the function it guards.
  if (code != kDataOk) throw static_cast<IAError>(code);
  return text;
}

int ValueHandle::GetString(ACollectedStr& out, int index) const {
  // Cleared first, so a failing read leaves an empty string and not the caller's old text.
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
  const int code = data_->GetInt(&value, index);
  // On failure out keeps its old value, so a caller can preset a default.
  if (code == kDataOk) out = value;
  return code;
}

int ValueHandle::GetFloat(double& out, int index) const {
  if (!data_) return kDataShapeNotDefined;
  return data_->GetFloat(&out, index);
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
    // A null value still takes a place, so that the positions of the values behind it do not
    // shift.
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
  // Null stands both for an index outside the list and for an empty place, so handlers can ask for
  // any argument and treat the two alike.
  if (index < 0 || index >= GetCount()) return nullptr;
  return handles_[static_cast<size_t>(index)].get();
}

std::unique_ptr<ArgumentList> ArgumentList::Clone(const ArgumentList* list) {
  if (!list) return nullptr;
  auto copy = std::make_unique<ArgumentList>();
  for (const auto& handle : list->handles_) copy->Append(handle ? handle->Clone() : nullptr);
  return copy;
}

const ClassOperationInfo* IClassOperations::Find(const std::string& name) const {
  for (int32_t i = 0; i < GetCount(); ++i) {
    // Searches in table order, so the first of two entries with the same name wins.
    if (name == GetEntry(i).name.CStr()) return &GetEntry(i);
  }
  return nullptr;
}

namespace {

// A scalar data object of the type the value kind asks for, or null when the
// text does not convert.
std::unique_ptr<AData> ConvertOption(const CProgramArgParser::Option& option) {
  std::unique_ptr<AData> data;
  if (option.kind == CProgramArgParser::kInt) {
    // Only numbers can fail to convert; a text option always yields data.
    if (!option.valid) return nullptr;
    data = std::make_unique<AIntData>();
  } else if (option.kind == CProgramArgParser::kReal) {
    if (!option.valid) return nullptr;
    data = std::make_unique<AFloatData>();
  } else {
    data = std::make_unique<AStringData>();
  }
  // The type is settled above and the scalar shape here, before the element is set.
  const int32_t scalar[] = {ADimensions::kTerminator};
  data->SetDimensions(scalar);
  data->SetDefaultElements(0, 1);
  if (option.kind == CProgramArgParser::kInt) {
    data->SetInt(option.intValue, 0);
  } else if (option.kind == CProgramArgParser::kReal) {
    data->SetDouble(option.realValue, 0);
  } else {
    data->SetString(option.valueText.c_str(), 0);
  }
  return data;
}

}  // namespace

std::unique_ptr<ArgumentList> I2VynObject::ParseClassOperationArguments(const CProgramArgParser& parser,
                                                                        const std::string& text) {
  // Handlers read argument i as the i-th registered option, whatever order
  // the options were typed in; an option not given leaves its place empty,
  // so the handler takes its default or asks.
  // "-s -2" gives a class operation its negative number.
  CProgramArgParser own = parser;
  own.SetNegativeNumberValues(true);
  std::vector<CProgramArgParser::Option> perOption;
  own.Parse(text, nullptr, &perOption, nullptr, nullptr, nullptr);
  // The list ends at the last option given. With three registered options and only the second
  // typed, count is 2 and the list holds an empty place followed by the value; with none typed it
  // is empty, not null.
  size_t count = 0;
  for (size_t i = 0; i < perOption.size(); ++i) {
    if (perOption[i].index >= 0) count = i + 1;
  }
  auto list = std::make_unique<ArgumentList>();
  for (size_t i = 0; i < count; ++i) {
    const CProgramArgParser::Option& option = perOption[i];
    if (option.index < 0) {
      list->Append(nullptr);
      continue;
    }
    std::unique_ptr<AData> data =
        option.kind == CProgramArgParser::kText2 ? ConvertTypedArgument(option.valueText) : ConvertOption(option);
    if (!data && option.kind == CProgramArgParser::kText2) {
      // The reader has shown why the text does not convert; the operation
      // finds the argument empty and asks for the value itself.
      list->Append(nullptr);
      continue;
    }
    if (!data) {
      ReportInvalidArgument(option);
      // One bad number drops the whole list, along with the arguments converted so far. Callers
      // can thus tell null, invalid input already reported, from an empty list.
      return nullptr;
    }
    list->Append(std::make_unique<ValueHandle>(std::move(data)));
  }
  return list;
}

void I2VynObject::ReportInvalidArgument(const CProgramArgParser::Option& option) {
  AUsrIO::AStdUsrMsg message(4);
  message.UpdShortText().AddText(InvalidArgumentText(option));
  message.Report();
}

std::string I2VynObject::InvalidArgumentText(const CProgramArgParser::Option& option) {
  // For the option "count" with the text "x1" this gives: Invalid value of argument --count :
  // 'x1'.
  return "Invalid value of argument --" + option.longName + " : '" + option.valueText + "'";
}

std::unique_ptr<AData> I2VynObject::ConvertTypedArgument(const std::string& text) {
  CProgramArgParser::Option option;
  // Posing as a plain text option makes ConvertOption return a string scalar, never null, so this
  // version does not lead to the empty place kept for unreadable typed text.
  option.kind = CProgramArgParser::kText;
  option.valueText = text;
  return ConvertOption(option);
}

}  // namespace IOsmira
