/*
 * Turns enumeration states and object pointers into text and back, using the ADataObjectAccess
 * that GetDataObjectAccess returns. Without one, printing appends nothing and parsing fails,
 * except that empty text still clears an object pointer. Parsing writes an element only after its
 * lookup has succeeded, so a failure leaves the old value.
 */
#include "VynScript/Parser/ObjectData.h"

#include "VynScript/Parser/DataObjectAccess.h"

// The extra word does not count: two elements with the same object are equal whatever it holds.
bool DataElementEquals(const TObjectPtrData& a, const TObjectPtrData& b) { return a.object == b.object; }

VynEnumState* const* AEnumData::NoStates() {
  static VynEnumState* const none[] = {nullptr};
  return none;
}

VynEnumState* AEnumData::GetAllowedState(int position) const {
  // The list carries no length, so it is walked up to its null end; a negative position matches
  // nothing and gives null.
  for (int i = 0; states_[i] != nullptr; ++i) {
    if (i == position) return states_[i];
  }
  return nullptr;
}

void AEnumData::ElementToString(std::string& out, int index, const ANumberStyle* /*style*/, bool /*quote*/) const {
  const VynEnumState* state = elements_[index];
  const ADataObjectAccess* access = GetDataObjectAccess();
  if (state != nullptr && access != nullptr) out += access->GetStateName(*state);
}

bool AEnumData::ParseElement(std::string_view text, int index) {
  const ADataObjectAccess* access = GetDataObjectAccess();
  if (access == nullptr || !IsElementIndex(index)) return false;
  for (VynEnumState* const* state = states_; *state != nullptr; ++state) {
    if (access->GetStateName(**state) == text) {
      elements_[index] = *state;
      return true;
    }
  }
  return false;
}

std::unique_ptr<AData> AEnumData::CreateEmpty() const {
  auto copy = std::make_unique<AEnumData>();
  // A default-constructed AEnumData has the empty list, against which ParseElement would find no
  // name. Only the pointer is copied; both share the list.
  copy->states_ = states_;
  return copy;
}

void AObjectPtrData::ElementToString(std::string& out, int index, const ANumberStyle* /*style*/, bool /*quote*/) const {
  const VynObject* object = elements_[index].object;
  const ADataObjectAccess* access = GetDataObjectAccess();
  if (object != nullptr && access != nullptr) out += access->GetCompleteName(*object);
}

bool AObjectPtrData::ParseElement(std::string_view text, int index) {
  if (!IsElementIndex(index)) return false;
  if (text.empty()) {
    elements_[index] = TObjectPtrData{};
    return true;
  }
  const ADataObjectAccess* access = GetDataObjectAccess();
  VynObject* object = access != nullptr ? access->FindObject(text) : nullptr;
  if (object == nullptr) return false;
  elements_[index] = TObjectPtrData{object, nullptr};
  return true;
}
