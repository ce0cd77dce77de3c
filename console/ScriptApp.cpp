/*
 * Finds class operations by name and turns the argument text of one into an ArgumentList. The
 * option parser splits the text into typed options, each becomes a one-element data object, and
 * the list takes them in parsed order. An option that does not convert ends the whole parse with a
 * reported user message and a null result.
 */
#include "console/ScriptApp.h"

#include "VynScript/Parser/TypedData.h"
#include "base/ProgramArgParser.h"
#include "base/UsrMsg.h"
#include "console/ArgumentList.h"
#include "console/ConsoleOutput.h"

namespace IOsmira {

// The match is exact and case-sensitive, and the first of equal names wins. The result points at
// the table's own entry, so the caller must not delete it.
const ClassOperationInfo* IClassOperations::Find(const std::string& name) const {
  for (int32_t i = 0; i < GetCount(); ++i) {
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
    if (!option.valid) return nullptr;
    data = std::make_unique<AIntData>();
  } else if (option.kind == CProgramArgParser::kReal) {
    if (!option.valid) return nullptr;
    data = std::make_unique<AFloatData>();
  } else {
    data = std::make_unique<AStringData>();
  }
  // A list of just the terminator means no dimensions, so the value goes to element 0.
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

std::unique_ptr<ArgumentList> IIVynObject::ParseClassOperationArguments(const CProgramArgParser& parser,
                                                                        const std::string& text) {
  std::vector<CProgramArgParser::Option> parsed;
  parser.Parse(text, nullptr, nullptr, &parsed, nullptr, nullptr);
  auto list = std::make_unique<ArgumentList>();
  for (const CProgramArgParser::Option& option : parsed) {
    std::unique_ptr<AData> data = ConvertOption(option);
    if (!data) {
      AUsrIO::AStdUsrMsg message(4);
      message.UpdShortText().AddText("Invalid value of argument --" + option.longName + " : '" + option.valueText +
                                     "'");
      message.Report(__FILE__, __LINE__);
      return nullptr;
    }
    // The option's name is dropped here; only the value and its position reach the operation.
    list->Append(std::make_unique<ValueHandle>(std::move(data)));
  }
  return list;
}

}  // namespace IOsmira
