/*
 * Supplies the float, integer and string values, whose data lives in the template base, with
 * whole-value filling and text reading that go straight to that data, and with type tests that use
 * the C++ dynamic type.
 */
#include "VynScript/VynValueBasic.h"

#include "VynScript/ClassRecordImpl.h"
#include "base/Check.h"

VYN_IMPLEMENT_CLASS(VynFloat)
VYN_IMPLEMENT_CLASS(VynInt)
VYN_IMPLEMENT_CLASS(VynString)

VynFloat::VynFloat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions)
    : VynValueTemplate(owner, name, std::move(attributes), dimensions) {}
VynFloat::~VynFloat() = default;

// Leaves the code initialisation kind as it was, unlike SetAllElements; any result but kDataOk
// trips the demand.
void VynFloat::SetElement(double number, int32_t index) {
  OSMIRA_DEMAND(GetData()->SetDouble(number, index) == IOsmira::kDataOk, "float element index out of range");
}

// Writes the element block directly, so it relies on the elements being contiguous doubles. The
// kind becomes 1 even when the count is 0 and nothing is written.
void VynFloat::SetAllElements(double number) {
  AFloatData* data = GetData();
  const int32_t count = data->GetDimensions()->GetElementCount();
  auto* elements = static_cast<double*>(data->GetElements());
  for (int32_t i = 0; i < count; ++i) elements[i] = number;
  SetCodeInitialisationKind(1);
}

VynInt::VynInt(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions)
    : VynValueTemplate(owner, name, std::move(attributes), dimensions) {}
VynInt::~VynInt() = default;

VynString::VynString(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions)
    : VynValueTemplate(owner, name, std::move(attributes), dimensions) {}
VynString::~VynString() = default;

// Reads element 0 only. A failed read or a null text gives "", so callers never receive null.
const char* VynString::GetText() const {
  const char* text = nullptr;
  if (GetData()->GetString(text, 0) != IOsmira::kDataOk || text == nullptr) return "";
  return text;
}

// The dynamic type decides, so an object made without its class record is
// classified like one that carries it.
bool VynFloat::IsFloat(const VynObject* object) { return dynamic_cast<const VynFloat*>(object) != nullptr; }

// A null object gives false, and a class derived from VynInt gives true.
bool VynInt::IsInt(const VynObject* object) { return dynamic_cast<const VynInt*>(object) != nullptr; }
