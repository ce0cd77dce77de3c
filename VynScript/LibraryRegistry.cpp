#include "VynScript/LibraryRegistry.h"

#include "base/Check.h"
#include "base/LogSystem.h"
#include "base/StrUtil.h"

ALibraryInit::ALibraryInit() { ALibraryRegistry::Instance().libraries_.push_back(this); }

ALibraryRegistry& ALibraryRegistry::Instance() {
  static ALibraryRegistry registry;
  return registry;
}

void ALibraryRegistry::RegisterAll() {
  for (ALibraryInit* library : libraries_) {
    library->RegisterClasses();
    library->RegisterMessages();
    for (const VynRuntimeClass* record : library->GetClasses()) File(record);
  }
  // Builds every message class and prototype before a model is loaded.
  for (ALibraryInit* library : libraries_)
    for (ALibraryInit::Callback callback : library->GetCallbacks()) messageClasses_.push_back(callback());
}

void ALibraryRegistry::File(const VynRuntimeClass* record) {
  ClassSet* set = nullptr;
  switch (record->Kind) {
    case VynRuntimeClass::kDeclarable:
      set = &declarable_;
      break;
    case VynRuntimeClass::kAbstract:
      set = &abstract_;
      break;
    case VynRuntimeClass::kInternal:
      set = &internal_;
      break;
  }
  OSMIRA_DEMAND(set != nullptr, "a class library listed a base-only class");
  // The first registration of a name wins, also across libraries.
  if (!set->insert(record).second) {
    LogSystem::Instance().Write(
        "SYSTEM",
        FormatWithText("Warning : Class : %s : already registered. Second attempt to register ignored.\n",
                       record->ClassName.c_str()),
        LOG_WARNING);
  }
}

int32_t ALibraryRegistry::RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors) {
  int32_t ran = 0;
  for (ALibraryInit* library : libraries_) ran += library->RunSelfTest(name, testsRun, errors);
  return ran;
}

const VynRuntimeClass* ALibraryRegistry::Find(const ClassSet& set, std::string_view name) {
  auto it = set.find(name);
  return it == set.end() ? nullptr : *it;
}

std::string FormatWithText(const char* format, const char* text) { return StrUtil::Format(format, text); }
