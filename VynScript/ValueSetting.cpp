// "Set Value" and "Reset Value": a value set by the user keeps a copy of
// what its definition gave, is not recomputed while set, and gets that copy
// back when reset.
#include "VynScript/ValueSetting.h"

#include <memory>
#include <sstream>
#include <vector>

#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ADimensions.h"
#include "VynScript/VynValue.h"
#include "base/LogStream.h"
#include "base/StrUtil.h"

namespace {

#define TEXT(id, text) constexpr const char* id = text;
#include "VynScript/ValueTexts.def"
#undef TEXT

void ReportSetMessage(const VynValue* value, const char* text, int32_t type) {
  VynErrorInObject_IncompleteCppCodedError(value, text, type).Report();
}

// The value's data as the editor first shows it: the elements only, strings
// in quotes.
std::string CurrentValueText(const VynValue& value) {
  std::string text;
  if (const AData* data = value.GetData()) {
    int counter = 0;
    data->PrintElements(text, 0, 0, counter, nullptr, true);
  }
  return text;
}

}  // namespace

std::vector<int32_t> VynValue::GetAssignableExtents() const {
  const AData* data = GetData();
  // A shape the owning class gave the data later (a table sized by the
  // model) is the class's to keep: only a created shape the data still has
  // is held to.
  if (createdShape_ && createdShape_->GetState() != ADimensions::kUndefined && data &&
      createdShape_->Matches(data->GetDimensions()->GetExtents()))
    return createdShape_->GetExtents();
  std::vector<int32_t> open = data ? data->GetDimensions()->GetExtents() : std::vector<int32_t>();
  if (open.empty()) return {ADimensions::kTerminator};
  for (int32_t& extent : open)
    if (extent >= 0) extent = ADimensions::kOpen;
  return open;
}

int32_t VynValue::SetValue(const AData* data, bool throwing) {
  if (!CanSetValue()) {
    ReportSetMessage(this, kSetNotAllowed, throwing ? 5 : 4);
    return -9;
  }
  if (HasSymbolicDependency()) ReportSetMessage(this, kSetBreaksDependency, 3);
  try {
    AData* own = GetData();
    // Data of another element type cannot be copied element for element.
    if (!own || (data && data->GetTypeCode() != own->GetTypeCode()))
      throw ADataInitializationError("data of another type");
    if (!GetKeptCopy()) UpdRareParts().keptCopy = CloneData();
    if (data) own->CopyFrom(*data);
  } catch (...) {
    ReportSetMessage(this, kSetUnknownError, throwing ? 5 : 4);
    return -1;
  }
  return 0;
}

bool VynValue::DoSetValueOperation(std::span<const AData* const> arguments) {
  if (arguments.empty() || !arguments[0]) return false;
  SetValue(arguments[0], true);
  return true;
}

void VynValue::DoResetValueOperation() {
  RestoreKeptCopy();
  LogStream log(LogChan::VYNSCRIPT.Info);
  log << GetCompleteName(this) << (HasSymbolicDependency() ? kResettingWithDependency : kResetting);
}

void VynValue::ApplyLoadedValue(AExpression3Gen* expression) {
  SetValue(nullptr, true);
  if (!expression) return;
  expression->LinkIds(false);
  // The extents the declaration leaves open are open while the file's value
  // is taken, so that it may give them other counts than the model did; the
  // fixed ones stay, and the assignment refuses a value that does not fit
  // them with the model text's message.
  AData* data = GetData();
  const std::unique_ptr<AData> before = data ? CloneData() : nullptr;
  if (data && data->GetDimensions()->GetDimensionCount() > 0) {
    const std::vector<int32_t> assignable = GetAssignableExtents();
    data->SetDimensions(assignable.data());
  }
  try {
    expression->Evaluate(AMemberAttributes::Const, true, false);
    if (before && before->GetDimensions()->IsDefined() && !data->GetDimensions()->IsDefined()) data->CopyFrom(*before);
  } catch (...) {
    if (before) data->CopyFrom(*before);
    throw;
  }
}

void RunSetValueEditor(VynValue& value, AValueEditHost& host) {
  const std::string current = CurrentValueText(value);
  const std::string label = StrUtil::Format(kEditLabelFormat, value.GetName().CStr());
  std::string error;
  std::string entered;
  for (;;) {
    int outcome = 0;
    std::unique_ptr<AData> clone = value.CloneData();
    if (!clone) outcome = 1;
    if (outcome == 0) {
      if (entered.empty()) entered = current;
      if (host.EditDialog(kEditTitle, "", label, error, entered) != 1) outcome = 5;
    }
    if (outcome == 0) {
      try {
        if (host.ParseValueText(entered, value, *clone) == -1)
          outcome = 3;
        else
          outcome = value.SetValue(clone.get(), false) == 0 ? 4 : 1;
      } catch (const AUsrIO::AStdUsrMsg& message) {
        outcome = 2;
        std::ostringstream header;
        message.WriteHeader(header, ATex::kModePlain, 0);
        error = header.str();
      } catch (...) {
        outcome = 3;
      }
    }
    clone.reset();
    entered.clear();
    if (outcome == 2) continue;
    if (outcome == 1) host.MessageDialog(kSettingNotAllowed, 0);
    if (outcome == 3) host.MessageDialog(kSetNotAllowedInState, 0);
    return;
  }
}
