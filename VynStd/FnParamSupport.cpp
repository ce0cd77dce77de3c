/*
 * Reads member data through the typed pointers of AData and answers an empty span or the caller's
 * fallback where the value, its data or the wanted element type is absent. Writing looks up its
 * target first: SetFloats reshapes the data before it copies, and SetEnumValue searches the
 * value's own class for the state object to store. Messages are reported one by one, each resolved
 * to a member of the function before the matching error object is built.
 */
#include "VynStd/FnParamSupport.h"

#include <algorithm>

#include "VynScript/EnumValue.h"
#include "VynScript/FileMessages.h"
#include "VynScript/ObjectCast.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValue.h"

namespace fnparam {

std::span<const double> FloatsOf(const AData* data) {
  if (!data) return {};
  const double* elements = data->GetDoubleData();
  if (!elements) return {};
  // The span borrows the elements and owns nothing, so use it up before the data is reshaped or
  // destroyed.
  return {elements, static_cast<size_t>(data->GetNumberOfElements())};
}

std::span<const double> FloatsOf(const VynValue* value) {
  return value ? FloatsOf(value->GetData()) : std::span<const double>();
}

std::array<double, 3> ThreeOf(const VynValue* value, const std::array<double, 3>& fallback) {
  const std::span<const double> v = FloatsOf(value);
  std::array<double, 3> out = fallback;
  // A value {4, 5} with fallback {0, 0, 1} gives {4, 5, 1}; elements after the third are ignored.
  std::copy_n(v.begin(), std::min<size_t>(3, v.size()), out.begin());
  return out;
}

std::vector<int32_t> ExtentsOf(const AData* data) {
  if (!data) return {};
  std::vector<int32_t> extents = data->GetDimensions()->GetExtents();
  // The last extent is the terminator: {2, 3, terminator} becomes {2, 3}.
  if (!extents.empty()) extents.pop_back();
  return extents;
}

void SetFloats(AData& data, std::vector<int32_t> extents, std::span<const double> values) {
  extents.push_back(ADimensions::kTerminator);
  // The shape comes first, because the element pointer and the count below are those of the new
  // extents.
  data.SetDimensions(extents.data());
  double* target = data.GetDoubleData();
  // The smaller count wins: surplus values are dropped, and elements beyond the values are not
  // written here.
  const size_t count = std::min(values.size(), static_cast<size_t>(data.GetNumberOfElements()));
  if (target) std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count), target);
}

int32_t IntOf(const VynValue* value, int32_t fallback) {
  const AData* data = value ? value->GetData() : nullptr;
  if (!data || data->GetNumberOfElements() < 1) return fallback;
  if (const int32_t* ints = data->GetIntData()) return ints[0];
  // The cast cuts off towards zero: 2.9 gives 2 and -2.9 gives -2.
  if (const double* floats = data->GetDoubleData()) return static_cast<int32_t>(floats[0]);
  return fallback;
}

double FloatOf(const VynValue* value, double fallback) {
  // An integer member reads as its number, as the value types convert.
  const AData* data = value ? value->GetData() : nullptr;
  if (!data || data->GetNumberOfElements() < 1) return fallback;
  if (const double* floats = data->GetDoubleData()) return floats[0];
  if (const int32_t* ints = data->GetIntData()) return ints[0];
  return fallback;
}

int32_t EnumValueOf(const VynValue* value, int32_t index) {
  const auto* e = ObjectCast<const VynEnum>(value);
  // A value that is no enumeration answers 0, which a caller cannot tell from a state whose value
  // is 0.
  return e ? e->GetStateValue(index) : 0;
}

void SetEnumValue(VynValue* value, int32_t stateValue, int32_t index) {
  auto* e = ObjectCast<VynEnum>(value);
  AData* data = value ? value->GetData() : nullptr;
  if (!e || !data || index < 0 || index >= data->GetNumberOfElements()) return;
  for (VynEnumState* const* state = e->GetStates(); state && *state; ++state)
    if ((*state)->GetValue() == stateValue) {
      // The data holds pointers to state objects, not integers, so the state found is stored
      // itself; the first match wins.
      data->GetEnumData()[index] = *state;
      return;
    }
}

void SetSwitchOn(VynValue* value) { SetEnumValue(value, 1); }

VynEnumState* const* FindGlobalStates(std::span<const char* const> names, VynEnumState** buffer) {
  // Read from the global root each time: a list kept from an earlier root
  // would point at states that are gone.
  VynFolder* root = GetGlobalRoot();
  size_t count = 0;
  for (const char* name : names) {
    VynObject* found = root ? root->FindMemberByName(ACollectedStr(name)) : nullptr;
    auto* state = ObjectCast<VynEnumState>(found);
    // One missing name makes the whole list empty. If the second of three names is not found,
    // count is 1 here, is reset to 0 below, and the terminator lands in buffer[0].
    if (!state) break;
    buffer[count++] = state;
  }
  if (count != names.size()) count = 0;
  buffer[count] = nullptr;
  return buffer;
}

namespace {

const VynObject* FindTarget(VynFolder* function, const char* member) {
  // Without a member name, or with one that the function does not have, the message goes to the
  // function itself, so it is still reported.
  if (!member || !*member) return function;
  VynObject* found = function->FindMemberByName(ACollectedStr(member));
  return found ? found : function;
}

}  // namespace

void ReportFunMessage(VynFolder* function, const AMath::FunMsg& message) {
  const VynObject* target = FindTarget(function, message.GetMember());
  if (message.GetKind() == AMath::FunMsgKind::InFile) {
    AErrorInFile(target, message.text.c_str(), static_cast<uint64_t>(message.line), message.type).Report();
    return;
  }
  VynErrorInObject_IncompleteCppCodedError(target, message.text.c_str(), message.type).Report();
}

void ReportFunMessages(VynFolder* function, const AMath::FunMsgList& messages) {
  for (const AMath::FunMsg& message : messages) ReportFunMessage(function, message);
}

}  // namespace fnparam
