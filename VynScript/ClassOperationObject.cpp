// Class operations as the object model offers them: the tables of the three
// object-model classes, the object's own operations on them and its handle.
#include "VynScript/ClassOperationObject.h"

#include <span>
#include <vector>

#include "VynScript/ClassDocExport.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/FileStringExport.h"
#include "VynScript/ObjectInterface.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/SettingsRoot.h"
#include "VynScript/ValueSetting.h"
#include "VynScript/VynValue.h"
#include "VynScript/VynValueBasic.h"
#include "base/InitRegistration.h"

namespace {

AValueEditHost* gEditHost = nullptr;
ASaveFileDialog* gFileDialog = nullptr;

ATypedValueParser& TypedParser() {
  static ATypedValueParser parser;
  return parser;
}

// "Set Value": the first argument's data when there is one, else the editor.
void DoSetValue(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList* arguments, const char*) {
  auto* value = dynamic_cast<VynValue*>(&object);
  if (!value) ThrowWrongClass(ACollectedStr::Get("Set Value"));
  const IOsmira::ValueHandle* first = arguments ? arguments->At(0) : nullptr;
  if (first && first->GetData()) {
    const AData* data[] = {first->GetData()};
    value->DoSetValueOperation(std::span<const AData* const>(data));
    return;
  }
  if (gEditHost) RunSetValueEditor(*value, *gEditHost);
}

void DoResetValue(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList*, const char*) {
  auto* value = dynamic_cast<VynValue*>(&object);
  if (!value) ThrowWrongClass(ACollectedStr::Get("Reset Value"));
  value->DoResetValueOperation();
}

void DoSaveString(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
                  const char* context) {
  auto* value = dynamic_cast<VynString*>(&object);
  if (!value) ThrowWrongClass(name);
  std::string file;
  GetOperationArgument(arguments, 0, nullptr, file);
  DoSaveStringToFile(*value, file, context ? context : "", gFileDialog);
}

const CDoClassOperationFunction kSetValue(DoSetValue);
const CDoClassOperationFunction kResetValue(DoResetValue);
const CDoClassOperationFunction kSaveString(DoSaveString);

// Without a parser of typed values: a string value takes the text as it is,
// any other value reads it as its one element.
std::unique_ptr<AData> ConvertWithoutParser(const std::string& text, const VynValue& value) {
  std::unique_ptr<AData> data = value.CloneData();
  if (!data) return nullptr;
  if (dynamic_cast<AStringData*>(data.get())) {
    const int32_t scalar[] = {ADimensions::kTerminator};
    data->SetDimensions(scalar);
    data->SetDefaultElements(0, 1);
    data->SetString(text.c_str(), 0);
    return data;
  }
  if (data->GetNumberOfElements() != 1 || !data->ParseElement(text, 0)) return nullptr;
  return data;
}

class AClassOperationMLSources : public AClassMLSources {
 public:
  std::vector<ClassMLOperation> GetClassOperations(const VynObject& object) const override {
    std::vector<ClassMLOperation> out;
    const AClassOperations* table = object.GetClassOperations();
    for (int32_t i = 0; table && i < table->GetCount(); ++i) {
      const ClassOperationEntry& entry = table->GetEntry(i);
      ClassMLOperation operation{entry.name.CStr(), {}};
      for (const IOsmira::ArgumentDescription& argument : entry.arguments) {
        operation.arguments.push_back(ClassMLArgument{argument.shortName.CStr(), argument.longName.CStr(),
                                                      argument.valueName.CStr(), argument.description.CStr()});
      }
      out.push_back(std::move(operation));
    }
    return out;
  }
  const ANumberStyle* GetFloatNumberStyle() const override { return FindSettingsNumberStyle(); }
};

// Run when the worker is created, before any class-documentation export.
const AInitRegistration kInstallMLSources(InstallClassOperationMLSources, 100);

}  // namespace

// Entries without a handler are announced here so that the table order is
// fixed; the layer that prints and describes objects registers their handlers.
std::vector<std::pair<std::string, std::vector<ClassOperationEntry>>> detail::CoreClassOperationLists() {
  return {
      {"VynObject",
       {MakeClassOperationEntry("Object Description", nullptr), MakeClassOperationEntry("Dump", nullptr),
        MakeClassOperationEntry("Dump All", nullptr)}},
      {"VynValue",
       {MakeClassOperationEntry("Set Value", &kSetValue,
                                {{"v", "value", "New value to set.", 5, "value-string"},
                                 {"f", "file", "Path of design data file", 1, "design-data-file"}}),
        MakeClassOperationEntry("Reset Value", &kResetValue)}},
      {"VynString",
       {MakeClassOperationEntry(ASaveStringOperation::kName, &kSaveString,
                                {{ASaveStringOperation::kArgumentShort, ASaveStringOperation::kArgumentLong,
                                  ASaveStringOperation::kArgumentDescription, ASaveStringOperation::kArgumentKind,
                                  ASaveStringOperation::kArgumentValueType}})}},
  };
}

void SetClassOperationHosts(AValueEditHost* editHost, ASaveFileDialog* fileDialog) {
  gEditHost = editHost;
  gFileDialog = fileDialog;
}

void SetTypedValueParser(ATypedValueParser parser) { TypedParser() = std::move(parser); }

void InstallClassOperationMLSources() {
  static const AClassOperationMLSources kSources;
  SetClassMLSources(&kSources);
}

// ---- VynObject ----

AClassOperations* VynObject::GetClassOperations() const {
  AClassOperations* table = GetClassOperationTable(GetRuntimeClass());
  if (table) table->CopyEntries();
  return table;
}

AClassOperations* VynObject::GetEnabledClassOperations() const {
  AClassOperations* table = GetClassOperations();
  if (!table) return nullptr;
  // Objects that are no values answer 0 to both and have neither entry.
  if (!CanSetValue()) table->Disable(ACollectedStr::Get("Set Value"));
  if (!IsModified()) table->Disable(ACollectedStr::Get("Reset Value"));
  return table;
}

const ClassOperationEntry* VynObject::FindClassOperation(const ACollectedStr& name) const {
  const AClassOperations* table = GetEnabledClassOperations();
  return table ? table->Find(name) : nullptr;
}

void VynObject::DoClassOperation(const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
                                 const char* context) {
  const ClassOperationEntry* entry = FindClassOperation(name);
  if (entry && entry->handler) entry->handler->Invoke(*this, name, arguments, context);
}

IOsmira::I2VynObject* VynObject::GetInterface() {
  ARareParts& rare = UpdRareParts();
  if (!rare.handle) rare.handle = MakeObjectInterface(*this);
  return rare.handle.get();
}

// ---- IIVynObject ----

bool IIVynObject::IsOperation() const {
  static const ACollectedStr kOperation = ACollectedStr::Get("VynOperation");
  const VynObject* target = object_.GetReferenceTarget() ? object_.GetReferenceTarget() : &object_;
  return target->IsKindOfName(kOperation);
}

IOsmira::I2VynObject* IIVynObject::GetReferenceTarget() const {
  VynObject* target = object_.GetReferenceTarget();
  return target ? target->GetInterface() : nullptr;
}

IOsmira::I2VynObject* IIVynObject::FindObject(const std::string& completeName) const {
  const std::string own = ::GetCompleteName(&object_);
  if (completeName == own) return object_.GetInterface();
  std::string path = completeName;
  if (path.size() > own.size() && path.compare(0, own.size(), own) == 0 && path[own.size()] == '.')
    path = path.substr(own.size() + 1);
  if (path.empty()) return nullptr;
  VynObject* found = object_.FindObject(path.c_str());
  return found ? found->GetInterface() : nullptr;
}

const IOsmira::IClassOperations* IIVynObject::GetClassOperations() const { return object_.GetEnabledClassOperations(); }

void IIVynObject::DoClassOperation(const std::string& name, const IOsmira::ArgumentList* arguments,
                                   const char* folder) {
  object_.DoClassOperation(ACollectedStr::Get(name), arguments, folder);
}

void IIVynObject::ReportInvalidArgument(const CProgramArgParser::Option& option) {
  VynErrorInObject_IncompleteCppCodedError(&object_, InvalidArgumentText(option).c_str(), 4).Report();
}

std::unique_ptr<AData> IIVynObject::ConvertTypedArgument(const std::string& text) {
  const auto* value = dynamic_cast<const VynValue*>(&object_);
  if (!value) return I2VynObject::ConvertTypedArgument(text);
  if (!TypedParser()) return ConvertWithoutParser(text, *value);
  std::unique_ptr<AData> data = value->CloneData();
  if (!data || !TypedParser()(text, *value, *data)) return nullptr;
  return data;
}
