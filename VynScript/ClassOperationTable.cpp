#include "VynScript/ClassOperationTable.h"

#include <map>
#include <stdexcept>

#include "VynScript/RuntimeClass.h"
#include "base/PathUtil.h"

namespace {

// The registered own entries of each class, and the tables built from them.
// Both live for the process; only the main thread builds or reads them.
struct ClassOperationRegistry {
  std::map<std::string, std::vector<ClassOperationEntry>> own;
  std::map<const VynRuntimeClass*, std::unique_ptr<AClassOperations>> tables;
  // Moves whenever a registration arrives; a table built at an older
  // generation is rebuilt at its next use.
  uint64_t generation = 1;
  std::map<const VynRuntimeClass*, uint64_t> builtAt;
};

ClassOperationRegistry& Registry() {
  // The object model's own lists come first, so that every later
  // registration replaces their entries in place.
  static ClassOperationRegistry registry = [] {
    ClassOperationRegistry initial;
    for (auto& [className, entries] : detail::CoreClassOperationLists()) initial.own[className] = std::move(entries);
    return initial;
  }();
  return registry;
}

const std::vector<ClassOperationEntry>& OwnEntries(const VynRuntimeClass* record) {
  static const std::vector<ClassOperationEntry> kNone;
  const auto found = Registry().own.find(record->ClassName);
  return found == Registry().own.end() ? kNone : found->second;
}

}  // namespace

void ThrowWrongClass(const ACollectedStr& operation) {
  throw std::logic_error(std::string("class operation \"") + operation.CStr() +
                         "\" reached an object outside its class");
}

ClassOperationEntry MakeClassOperationEntry(const char* name, const CDoClassOperationFunctionContainer* handler,
                                            std::initializer_list<ClassOperationArgument> arguments) {
  if (arguments.size() > static_cast<size_t>(kMaxClassOperationArguments))
    throw std::logic_error(std::string("too many arguments for class operation ") + name);
  ClassOperationEntry entry;
  entry.name = ACollectedStr::Get(name);
  entry.enabled = 1;
  entry.handler = handler;
  for (const ClassOperationArgument& argument : arguments) {
    IOsmira::ArgumentDescription description;
    description.shortName = ACollectedStr::Get(argument.shortName);
    description.longName = ACollectedStr::Get(argument.longName);
    description.description = ACollectedStr::Get(argument.description);
    description.kind = argument.kind;
    description.valueName = ACollectedStr::Get(argument.valueName);
    entry.arguments.push_back(std::move(description));
  }
  return entry;
}

AClassOperations::AClassOperations(const AClassOperations* parent, const std::vector<ClassOperationEntry>& own) {
  Build(parent, own);
}

void AClassOperations::Build(const AClassOperations* parent, const std::vector<ClassOperationEntry>& own) {
  entries_.clear();
  if (parent) entries_ = parent->entries_;
  const size_t inherited = entries_.size();
  for (const ClassOperationEntry& entry : own) {
    bool replaced = false;
    // Only inherited entries are overridden: two entries of one list with
    // the same name are both kept.
    for (size_t i = 0; i < inherited && !replaced; ++i) {
      if (entries_[i].name == entry.name) {
        entries_[i] = entry;
        replaced = true;
      }
    }
    if (!replaced) entries_.push_back(entry);
  }
  CopyEntries();
}

const ClassOperationEntry* AClassOperations::Find(const ACollectedStr& name) const {
  for (const ClassOperationEntry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

void AClassOperations::Disable(const ACollectedStr& name) {
  for (ClassOperationEntry& entry : working_) {
    if (entry.name == name) entry.enabled = 0;
  }
}

void RegisterClassOperations(const std::string& className, const std::vector<ClassOperationEntry>& entries) {
  std::vector<ClassOperationEntry>& list = Registry().own[className];
  for (const ClassOperationEntry& entry : entries) {
    bool replaced = false;
    for (ClassOperationEntry& present : list) {
      if (present.name == entry.name) {
        present = entry;
        replaced = true;
        break;
      }
    }
    if (!replaced) list.push_back(entry);
  }
  ++Registry().generation;
}

AClassOperations* GetClassOperationTable(const VynRuntimeClass* record) {
  if (!record) return nullptr;
  ClassOperationRegistry& registry = Registry();
  std::unique_ptr<AClassOperations>& table = registry.tables[record];
  uint64_t& builtAt = registry.builtAt[record];
  if (table && builtAt == registry.generation) return table.get();
  const VynRuntimeClass* parentRecord = record->ParentRuntimeClass ? record->ParentRuntimeClass() : nullptr;
  const AClassOperations* parent = parentRecord ? GetClassOperationTable(parentRecord) : nullptr;
  // The references above stay valid: std::map never moves its nodes.
  if (table)
    table->Build(parent, OwnEntries(record));
  else
    table = std::make_unique<AClassOperations>(parent, OwnEntries(record));
  builtAt = registry.generation;
  return table.get();
}

void GetOperationArgument(const IOsmira::ArgumentList* arguments, int32_t index, const char* baseFolder,
                          std::string& out) {
  const IOsmira::ValueHandle* handle = arguments ? arguments->At(index) : nullptr;
  if (!handle) return;
  ACollectedStr text;
  handle->GetString(text, 0);
  out = text.CStr();
  if (baseFolder && *baseFolder) out = PathUtil::Join(baseFolder, out);
}
