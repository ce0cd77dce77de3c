/*
 * Gives outside callers one wrapper interface over script objects, with the wrapper class chosen
 * by the object's kind. The base class refuses the kind-specific requests, and the folder, value
 * and reference wrappers override those their kind can answer. Members and targets are handed out
 * through each object's own GetInterface. Editing a value from outside takes a pair of calls,
 * LockAndGetData and then SetDataAndUnlock, around the installed critical section.
 */
#include "VynScript/ObjectInterface.h"

#include <boost/numeric/conversion/cast.hpp>
#include <string>

#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValue.h"

namespace {

ACriticalSectionHost* gCriticalSection = nullptr;

}  // namespace

void SetCriticalSectionHost(ACriticalSectionHost* host) { gCriticalSection = host; }

std::unique_ptr<IIVynObject> MakeObjectInterface(VynObject& object) {
  // The first test that holds decides the kind. The folder wrapper casts its object without a
  // check, so it relies on being built for folders.
  if (object.IsRefObject()) return std::make_unique<IIVynRefObject>(object);
  if (object.IsFolder()) return std::make_unique<IIVynFolder>(object);
  if (object.IsValue()) return std::make_unique<IIVynValue>(object);
  return std::make_unique<IIVynObject>(object);
}

// ---- IIVynObject: what every kind answers ----

const char* IIVynObject::GetName() const { return object_.GetName().CStr(); }

const char* IIVynObject::GetCompleteName() const {
  // Interned, so that the text outlives the call.
  return ACollectedStr::Get(::GetCompleteName(&object_)).CStr();
}

const char* IIVynObject::GetClassName() const {
  const VynRuntimeClass* record = object_.GetRuntimeClass();
  return record ? record->ClassName.c_str() : nullptr;
}

bool IIVynObject::IsKindOf(const char* className) const {
  return className && object_.IsKindOfName(ACollectedStr::Get(className));
}

// A count of -1 tells a non-folder from an empty folder, which answers 0.
int32_t IIVynObject::GetMemberCount() const { return -1; }
IOsmira::I2VynObject* IIVynObject::GetMember(int32_t) const { return nullptr; }
IOsmira::I2VynObject* IIVynObject::FindMember(const char*) const { return nullptr; }
int32_t IIVynObject::GetData(AData**) const { return IOsmira::kDataWrongType; }
int32_t IIVynObject::SetData(const AData*) { return IOsmira::kDataWrongType; }
IOsmira::I2VynObject* IIVynObject::GetTarget() const { return nullptr; }

AData* IIVynObject::LockAndGetData() {
  auto* value = object_.IsValue() ? AsVynValue(&object_) : nullptr;
  // The value test comes before the entry, so a request on a non-value never enters the critical
  // section.
  if (!value || !gCriticalSection || !gCriticalSection->EnterCriticalSection()) return nullptr;
  // Ownership of the clone passes to the caller, who hands it back through SetDataAndUnlock.
  return value->CloneData().release();
}

bool IIVynObject::SetDataAndUnlock(AData** data) {
  bool result = gCriticalSection && gCriticalSection->CanLeaveCriticalSection();
  if (result) {
    auto* value = object_.IsValue() ? AsVynValue(&object_) : nullptr;
    result = value && data && *data && value->SetValue(*data, false) == 0;
  }
  // The data is consumed whether or not it was stored, and the caller's pointer is cleared so that
  // it cannot be deleted twice.
  if (data) {
    delete *data;
    *data = nullptr;
  }
  if (gCriticalSection) gCriticalSection->LeaveCriticalSection();
  return result;
}

// ---- IIVynFolder ----

int32_t IIVynFolder::GetMemberCount() const {
  const auto* folder = static_cast<const VynFolder*>(&GetObject());
  // Throws boost::numeric::positive_overflow rather than wrap.
  return boost::numeric_cast<int32_t>(folder->GetMembers().size());
}

IOsmira::I2VynObject* IIVynFolder::GetMember(int32_t index) const {
  const auto* folder = static_cast<const VynFolder*>(&GetObject());
  // With 3 members, 0 to 2 are looked up, while -1 and 3 give null.
  if (index < 0 || static_cast<size_t>(index) >= folder->GetMembers().size()) return nullptr;
  VynObject* member = folder->GetMembers()[static_cast<size_t>(index)];
  return member ? member->GetInterface() : nullptr;
}

IOsmira::I2VynObject* IIVynFolder::FindMember(const char* path) const {
  if (!path) return nullptr;
  VynObject* found = GetObject().FindMember(path, std::char_traits<char>::length(path));
  return found ? found->GetInterface() : nullptr;
}

// ---- IIVynValue ----

int32_t IIVynValue::GetData(AData** data) const {
  if (!data) return IOsmira::kDataCreationFailed;
  const VynValue* value = AsVynValue(&GetObject());
  std::unique_ptr<AData> copy = value ? value->CloneData() : nullptr;
  if (!copy) return IOsmira::kDataCreationFailed;
  // Deleted after the copy exists, so a failed clone leaves the caller's data as it was. On entry
  // *data must be null or own heap data.
  delete *data;
  *data = copy.release();
  return IOsmira::kDataOk;
}

int32_t IIVynValue::SetData(const AData* data) {
  if (!data || !data->GetDimensions()->IsDefined()) return IOsmira::kDataShapeNotDefined;
  VynValue* value = AsVynValue(&GetObject());
  return value ? value->SetValue(data, false) : IOsmira::kDataCreationFailed;
}

// ---- IIVynRefObject ----

IOsmira::I2VynObject* IIVynRefObject::GetTarget() const {
  // The checked cast turns an object of another class into a null target.
  const auto* reference = dynamic_cast<const VynRefObject*>(&GetObject());
  VynObject* target = reference ? reference->GetTarget() : nullptr;
  return target ? target->GetInterface() : nullptr;
}
