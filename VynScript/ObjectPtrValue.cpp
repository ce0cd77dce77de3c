/*
 * Restricts object pointers to listed classes and supplies the lookups between script objects and
 * their complete names. A registration object hands the installer to start-up, which publishes one
 * shared access object. IsAllowed holds the class rule for both ways in: setting an element from
 * text tests the new object at once, while validation goes through the elements already stored.
 */
#include "VynScript/ObjectPtrValue.h"

#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/EnumValue.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/DataObjectAccess.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"
#include "base/InitRegistration.h"
#include "base/StrUtil.h"

namespace {

VynObject* FindInRoot(VynFolder* root, std::string_view completeName) {
  if (root == nullptr) return nullptr;
  const std::string_view name = root->GetName().Str();
  if (completeName == name) return root;
  // The size test demands a dot and at least one character after it, which also keeps the two
  // index reads below in range. With a root named "Ab", "Ab." and "Abc.d" are refused, while
  // "Ab.c" goes on with "c".
  if (completeName.size() <= name.size() + 1 || completeName.compare(0, name.size(), name) != 0 ||
      completeName[name.size()] != '.')
    return nullptr;
  // The rest must not climb above the root.
  const std::string rest(completeName.substr(name.size() + 1));
  return rest.front() == '.' ? nullptr : root->FindObject(rest.c_str());
}

class ScriptDataObjectAccess final : public ADataObjectAccess {
 public:
  std::string_view GetStateName(const VynEnumState& state) const override { return state.GetName().Str(); }
  std::string GetCompleteName(const VynObject& object) const override {
    // The leading :: reaches the free function; without it the name would resolve to this method.
    return StrUtil::Format("%s", ::GetCompleteName(&object).c_str());
  }
  VynObject* FindObject(std::string_view completeName) const override {
    // The model root comes first, so it wins when both roots hold an object of that name.
    if (VynObject* object = FindInRoot(GetModelRoot(), completeName)) return object;
    return FindInRoot(GetGlobalRoot(), completeName);
  }
  bool SetFileName(AFileData& data, std::string_view name, int index) const override {
    data.SetFileName(ACollectedStr(ACollectedStr::Get(name)), index);
    return true;
  }
};

const AInitRegistration kInstallAccess(&InstallScriptDataObjectAccess, 0);

}  // namespace

void InstallScriptDataObjectAccess() {
  // The static object outlives the call, as the pointer handed over must, and a repeated call
  // passes the same address.
  static const ScriptDataObjectAccess access;
  SetDataObjectAccess(&access);
}

VYN_IMPLEMENT_CLASS(VynObjectPtr)

VynObjectPtr::VynObjectPtr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                           const int32_t* dimensions)
    : VynValueTemplate(owner, name, std::move(attributes), dimensions) {}

VynObjectPtr::~VynObjectPtr() = default;

void VynObjectPtr::AddAllowedClass(const VynRuntimeClass* record) { allowedClasses_.push_back(record); }

bool VynObjectPtr::IsAllowed(const VynObject* object) const {
  if (allowedClasses_.empty() || object == nullptr) return true;
  for (const VynRuntimeClass* record : allowedClasses_)
    if (object->IsKindOf(record)) return true;
  return false;
}

void VynObjectPtr::ValidateObject() {
  const AObjectPtrData* data = GetData();
  if (!allowedClasses_.empty()) {
    for (int i = 0; i < data->GetNumberOfElements(); ++i) {
      const VynObject* object = data->At(i).object;
      if (!IsAllowed(object)) AErrorInObject_TypeErrorForTypeRestrictedPointer(this, object).Raise();
    }
  }
  VynValue::ValidateObject();
}

int32_t VynObjectPtr::SetElementFromText(const char* text, int32_t index, int32_t mark) {
  AObjectPtrData* data = GetData();
  TObjectPtrData before;
  // The old element is read first, both to have something to restore and to leave early when the
  // index cannot be read.
  if (data->GetAt(before, index) != IOsmira::kDataOk) return 0;
  if (!data->ParseElement(text != nullptr ? text : "", index)) return 0;
  if (!IsAllowed(data->At(index).object)) {
    // The class can only be tested once the parsed object is in the data, so a refused one is
    // replaced by the saved element. The expression and the initialisation mark are still
    // untouched here.
    data->SetAt(before, index);
    return 0;
  }
  SetExpression(nullptr);
  SetCodeInitialisationKind(mark);
  return 1;
}
