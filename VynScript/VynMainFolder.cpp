#include "VynScript/VynMainFolder.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/LoadHooks.h"
#include "VynScript/NameOf.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/VynValue.h"
#include "base/LogSystem.h"

VYN_IMPLEMENT_RUNTIME_CLASS(VynMainFolder)

// There is one model root per process, embedded in the script application;
// the class's factory makes none.
VynObject* VynMainFolder::CreateInstance(VynFolder*, ACollectedStr, AMemberAttributes) { return nullptr; }

namespace {

AModifiedValuesFile*& ValuesFileSlot() {
  static AModifiedValuesFile* file = nullptr;
  return file;
}

// The load timer: accumulated milliseconds and the last reading.
struct LoadTimer {
  int64_t accumulated = 0;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

LoadTimer& Timer() {
  static LoadTimer timer;
  return timer;
}

}  // namespace

void ResetLoadTimer() {
  Timer().accumulated = 0;
  Timer().last = std::chrono::steady_clock::now();
}

void GetLoadElapsedTime() {
  const auto now = std::chrono::steady_clock::now();
  Timer().accumulated += std::chrono::duration_cast<std::chrono::milliseconds>(now - Timer().last).count();
  Timer().last = now;
  Log(LogChan::SYSTEM.Info, "Elapsed Time : %f\n", static_cast<double>(Timer().accumulated) / 1000.0);
}

VynMainFolder::VynMainFolder()
    : VynParent(nullptr, ACollectedStr("Main"),
                AMemberAttributes(AMemberAttributes::Obligatory, AMemberAttributes::Const, AMemberAttributes::Normal)) {
  SetRuntimeClass(RuntimeClass());
}

VynMainFolder::~VynMainFolder() {
  // Members go before the parser whose tokens they point at; the folder's
  // own destructor would delete them only after this body.
  DeleteMembers();
  parser_.reset();
}

void VynMainFolder::DeleteMembers() {
  // Each member leaves the list as it is destroyed. The list is turned round
  // first, so that the member deleted next is its last entry and leaves
  // without the others moving up.
  const size_t count = GetMemberCount();
  for (size_t i = 0; i < count / 2; ++i) std::swap(GetMemberAt(i), GetMemberAt(count - 1 - i));
  while (!GetMembers().empty()) delete GetMembers().back();
}

int VynMainFolder::CreateParser(const std::string& fileName, int32_t report) {
  parser_.reset();
  auto parser = std::make_unique<AVynScriptParser>();
  // The preprocessor warns of definitions that hide a global object and
  // refuses to undefine one; it asks the global root through this lookup.
  parser->SetGlobalSymbolLookup([this](const ACollectedStr& name) -> std::unique_ptr<ATex::TextObject> {
    VynObject* global = FindGlobalObject(name);
    if (!global && globalRoot_) global = globalRoot_->FindMemberByName(name);
    if (!global) return nullptr;
    return std::make_unique<ATex::CompleteNameOf>(global);
  });
  if (parser->OpenMainFile(fileName) != 1) {
    if (report != 0) AErrorScanner_FileWasNotFound(fileName.c_str(), nullptr, std::nullopt).Raise();
    return 0;
  }
  parser_ = std::move(parser);
  return 1;
}

const char* VynMainFolder::GetMainFileName() const { return GetMembers().empty() ? "" : mainFileName_.c_str(); }

VynObject* VynMainFolder::FindGlobalObject(const ACollectedStr& name) const {
  const ACollectedStr& master = name.Master();
  if (!globalRoot_ || master.Tag() != kCollectedStrTagGlobalRootMember || master.Index() < 0) return nullptr;
  const std::vector<VynObject*>& members = globalRoot_->GetMembers();
  if (static_cast<size_t>(master.Index()) >= members.size())
    throw std::out_of_range("global object index beyond the global root's members");
  return members[static_cast<size_t>(master.Index())];
}

VynSystemFolder* VynMainFolder::GetActiveProject() const {
  for (VynObject* member : GetMembers()) {
    auto* folder = dynamic_cast<VynSystemFolder*>(member);
    if (folder != nullptr && folder->IsActiveProject()) return folder;
  }
  return nullptr;
}

const char* VynMainFolder::GetValueInitFileName() {
  const VynSystemFolder* project = GetActiveProject();
  return project != nullptr ? project->GetValuesFileName() : nullptr;
}

void VynMainFolder::ClearPathFolder() {
  if (!globalRoot_) return;
  VynObject* path = globalRoot_->FindMemberByName(ACollectedStr("Path"));
  if (!path || !path->IsFolder()) return;
  auto* folder = static_cast<VynFolder*>(path);
  folder->MarkChanged();
  folder->ClearMembers();
}

void VynMainFolder::CollectObjectsOfTree(VynObject* root, std::vector<VynObject*>& out) {
  std::vector<VynObject*> stack{root};
  while (!stack.empty()) {
    VynObject* object = stack.back();
    stack.pop_back();
    out.push_back(object);
    if (object->IsFolder()) {
      const std::vector<VynObject*>& members = static_cast<VynFolder*>(object)->GetMembers();
      stack.insert(stack.end(), members.begin(), members.end());
    }
  }
}

void VynMainFolder::CollectValuesOfTree(VynObject* root, std::vector<VynValue*>& out) {
  std::vector<VynObject*> objects;
  CollectObjectsOfTree(root, objects);
  for (VynObject* object : objects)
    if (object->IsValue()) out.push_back(static_cast<VynValue*>(object));
}

bool VynMainFolder::HasModifiedValues() {
  // The closing of a model asks this, also after a load that ran out of
  // memory: a walk that keeps one position per level of the tree, on the
  // stack for the usual depth, instead of a list of every object.
  struct Level {
    const VynFolder* folder;
    size_t next;
  };
  constexpr size_t kStackLevels = 256;
  Level stackLevels[kStackLevels];
  std::vector<Level> deeper;  // allocated only for a deeper tree
  size_t depth = 0;
  const auto push = [&](const VynFolder* folder) {
    if (depth < kStackLevels)
      stackLevels[depth] = {folder, 0};
    else
      deeper.push_back({folder, 0});
    ++depth;
  };
  const auto top = [&]() -> Level& { return depth <= kStackLevels ? stackLevels[depth - 1] : deeper.back(); };
  push(this);
  while (depth > 0) {
    Level& level = top();
    const std::vector<VynObject*>& members = level.folder->GetMembers();
    if (level.next == members.size()) {
      if (depth > kStackLevels) deeper.pop_back();
      --depth;
      continue;
    }
    const VynObject* member = members[level.next++];
    if (member->IsValue() && static_cast<const VynValue*>(member)->IsModified()) return true;
    if (member->IsFolder()) push(static_cast<const VynFolder*>(member));
  }
  return false;
}

void VynMainFolder::SetModifiedValuesFile(AModifiedValuesFile* file) { ValuesFileSlot() = file; }

AModifiedValuesFile* VynMainFolder::GetModifiedValuesFile() { return ValuesFileSlot(); }
