/*
 * Gives enumeration data its allowed states and reads elements back as a state's integer value or
 * name. SetStateTable stores the list and fills the elements; the value and name getters go
 * through FindState, which answers null for a missing state or an index outside the data, so each
 * getter needs just one fallback. A state is itself a scalar enumeration value whose element
 * points back at it.
 */
#include "VynScript/EnumValue.h"

#include "VynScript/ClassRecordImpl.h"

namespace {

const int32_t kScalar[] = {-2};

AMemberAttributes StateAttributes() {
  return AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal);
}

}  // namespace

VYN_IMPLEMENT_CLASS(VynEnum)
VYN_IMPLEMENT_CLASS(VynEnumVar)
VYN_IMPLEMENT_CLASS(VynEnumState)

VynEnum::VynEnum(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions)
    : VynValueTemplate(owner, name, std::move(attributes), dimensions) {}

VynEnum::~VynEnum() = default;

void VynEnum::SetStateTable(VynEnumState* const* states) {
  AEnumData* data = GetData();
  data->SetAllowedStates(states);
  // For an empty list states[0] is the ending null, so the elements are left without a state.
  for (int i = 0; i < data->GetNumberOfElements(); ++i) data->SetAt(states[0], i);
}

const VynEnumState* VynEnum::FindState(int32_t index) const {
  const AEnumData* data = GetData();
  if (index < 0 || index >= data->GetNumberOfElements()) return nullptr;
  return data->At(index);
}

int32_t VynEnum::GetValue() const { return GetStateValue(0); }

int32_t VynEnum::GetStateValue(int32_t index) const {
  const VynEnumState* state = FindState(index);
  // A real state may also have the value 0, so 0 alone does not prove that a state is missing.
  return state != nullptr ? state->GetValue() : 0;
}

ACollectedStr VynEnum::GetStateName() const { return GetStateNameAt(0); }

ACollectedStr VynEnum::GetStateNameAt(int32_t index) const {
  const VynEnumState* state = FindState(index);
  return state != nullptr ? state->GetName() : ACollectedStr::GetEmpty();
}

void VynEnum::GetStateListText(std::string& out) const {
  out.clear();
  for (VynEnumState* const* state = GetData()->GetEnumStates(); *state != nullptr; ++state) {
    // The first state gets no separator: states A and B give "A, B", an empty list gives an empty
    // text.
    if (state != GetData()->GetEnumStates()) out += ", ";
    out += (*state)->GetName().Str();
  }
}

VynEnumVar::VynEnumVar(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynEnum(owner, name, std::move(attributes), kScalar) {}

VynEnumVar::~VynEnumVar() = default;

VynEnumState::VynEnumState(VynFolder* owner, ACollectedStr name, int32_t value)
    : VynEnumVar(owner, name, StateAttributes()), value_(value) {
  GetData()->SetAt(this, 0);
}

VynEnumState::VynEnumState(VynFolder* owner, ACollectedStr name, AMemberAttributes) : VynEnumState(owner, name, -1) {}

VynEnumState::~VynEnumState() = default;

const VynEnum* FindEnumOwner(const AData* data) {
  return data != nullptr ? dynamic_cast<const VynEnum*>(data->GetOwner()) : nullptr;
}
