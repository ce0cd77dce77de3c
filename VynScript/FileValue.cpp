#include "VynScript/FileValue.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AToken.h"
#include "base/PathUtil.h"

namespace {

const int32_t kScalar[] = {-2};
const int32_t kOneElement[] = {1, -2};

}  // namespace

VYN_IMPLEMENT_CLASS(VynFile)
VYN_IMPLEMENT_CLASS(VynFileVar)
VYN_IMPLEMENT_CLASS(VynPath)

VynFile::VynFile(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions)
    : VynValueTemplate(owner, name, std::move(attributes), dimensions) {}

VynFile::~VynFile() = default;

void VynFile::SetFileName(const ACollectedStr& name, int32_t index) { GetData()->SetFileName(name, index); }

void VynFile::SetFileName(const std::string& name, int32_t index) {
  GetData()->SetFileName(ACollectedStr::Get(name), index);
}

void VynFile::SetFileName(const std::string& name) { SetFileName(name, 0); }

void VynFile::SetBaseFolder(const ACollectedStr& folder) { GetData()->SetBaseFolder(folder, 0); }

void VynFile::SetExtension(const std::string& extension, int32_t index) {
  GetData()->SetExtension(ACollectedStr::Get(extension), index);
}

void VynFile::ResetToDefinitionFolder() {
  GetData()->SetFileName(ACollectedStr::GetEmpty(), 0);
  const AToken* token = GetExpressionToken();
  if (token == nullptr) token = GetDefinitionToken();
  const std::string folder =
      token != nullptr ? PathUtil::ParentPath(std::string(token->GetRootFileName().Str())) : std::string();
  GetData()->SetBaseFolder(ACollectedStr::Get(folder), 0);
}

void VynFile::WriteBack() { GetData()->WriteBack(0); }

VynFileVar::VynFileVar(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFile(owner, name, std::move(attributes), kScalar) {
  GetData()->SetFileName(ACollectedStr::GetEmpty(), 0);
  GetData()->SetBaseFolder(ACollectedStr::GetEmpty(), 0);
}

VynFileVar::~VynFileVar() = default;

VynPath::VynPath(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynString(owner, name, std::move(attributes)) {
  GetData()->SetDimensions(kScalar);
  GetData()->SetAt(ACollectedStr("<PathName>"), 0);
}

VynPath::~VynPath() = default;

const AFileData* FindFileValueData(const VynObject* object) {
  const auto* file = dynamic_cast<const VynFile*>(object);
  return file != nullptr ? file->GetData() : nullptr;
}

VynFileVar* NewTempFileVar(const std::string& name, const std::string& baseFolder) {
  auto* variable =
      NewMember<VynFileVar>({nullptr, "TempVynFileVar", AMemberAttributes::Denied, AMemberAttributes::Const});
  AFileData* data = variable->GetData();
  data->SetDimensions(kOneElement);
  data->SetFileName(ACollectedStr::Get(name), 0);
  if (!baseFolder.empty()) data->SetBaseFolder(ACollectedStr::Get(baseFolder), 0);
  // Filled now, so that writing and then writing back replaces exactly what
  // was read.
  data->Materialise(0);
  return variable;
}

void DeleteTempFileVar(VynFileVar* variable, bool writeBack) {
  if (variable == nullptr) return;
  if (writeBack) variable->GetData()->WriteBack(0);
  delete variable;
}
