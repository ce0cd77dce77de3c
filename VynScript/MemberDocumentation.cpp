#include "VynScript/MemberDocumentation.h"

#include "VynScript/RuntimeClass.h"
#include "base/LogSystem.h"

const MemberDocTable& EmptyMemberDocTable() {
  static const MemberDocTable table{0, nullptr};
  return table;
}

MemberDocumentationRegistry& MemberDocumentationRegistry::Instance() {
  static MemberDocumentationRegistry registry;
  return registry;
}

void MemberDocumentationRegistry::Register(const VynRuntimeClass* record, const MemberDocTable& table) {
  auto [it, added] = classes_.try_emplace(record);
  if (!added) {
    LogSystem::Instance().Write("SYSTEM", "Member documentation already registerd for " + record->ClassName + "\n",
                                LOG_ERROR);
    return;
  }
  // The first entry of a name wins, whatever the kinds.
  for (int32_t i = 0; i < table.count; ++i) {
    const MemberDocEntry& e = table.entries[i];
    it->second.try_emplace(std::string_view(e.name, e.nameLength), Entry{{e.text, e.textLength}, e.kind});
  }
}

std::string_view MemberDocumentationRegistry::Lookup(const VynRuntimeClass* record, std::string_view name,
                                                     MemberDocKind kind) const {
  // The class's own entry of name and kind, or null.
  auto find = [&](const VynRuntimeClass* cls) -> const Entry* {
    auto c = classes_.find(cls);
    if (c == classes_.end()) return nullptr;
    auto e = c->second.find(name);
    // An entry of the right name but another kind does not end the search.
    return e != c->second.end() && e->second.kind == kind ? &e->second : nullptr;
  };
  // The ancestor table once built, so that a lookup allocates nothing.
  if (record->Depth >= 0) {
    for (int32_t i = 0; i <= record->Depth; ++i)
      if (const Entry* e = find(record->Ancestors[i])) return e->text;
  } else {
    for (const VynRuntimeClass* cls : record->GetAncestry())
      if (const Entry* e = find(cls)) return e->text;
  }
  return std::string_view("", 0);
}

std::vector<MemberDocView> MemberDocumentationRegistry::Entries(const VynRuntimeClass* record) const {
  std::vector<MemberDocView> out;
  auto c = classes_.find(record);
  if (c == classes_.end()) return out;
  for (const auto& [name, entry] : c->second) out.push_back({name, entry.text, entry.kind});
  return out;
}

void RegisterMemberDocumentation(const VynRuntimeClass* record, const MemberDocTable& table) {
  MemberDocumentationRegistry::Instance().Register(record, table);
}

std::string_view LookupMemberDocumentation(const VynRuntimeClass* record, std::string_view name, MemberDocKind kind) {
  return MemberDocumentationRegistry::Instance().Lookup(record, name, kind);
}
