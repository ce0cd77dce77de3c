/*
 * Builds one fixed set of objects in the constructor; loading a model never parses the file, it
 * only sets the flag that makes the root visible. A run goes from OnOperationSelected, which
 * remembers the object, to RunSelectedOperation, which calls its Execute. Execute then drives the
 * global application's control stack and may recurse through sequence members or feed macro lines
 * back in. The app owns the objects, while members, target_, index and selected_ are plain
 * pointers into that ownership.
 */
#include "tests/console/FakeScriptApp.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "base/LogSystem.h"
#include "base/PathUtil.h"
#include "base/UsrMsg.h"
#include "console/ArgumentList.h"
#include "console/OsmiraApp.h"
#include "console/WorkerControl.h"

namespace fake {

using IOsmira::ArgumentDescription;
using IOsmira::ClassOperationInfo;

namespace {

class Table : public IOsmira::IClassOperations {
 public:
  // GetEntry does not check its index, so callers must stay below GetCount.
  explicit Table(std::vector<ClassOperationInfo> entries) : entries_(std::move(entries)) {}
  const ClassOperationInfo& GetEntry(int32_t index) const override { return entries_[static_cast<size_t>(index)]; }
  int32_t GetCount() const override { return static_cast<int32_t>(entries_.size()); }

 private:
  std::vector<ClassOperationInfo> entries_;
};

ACollectedStr S(const char* text) { return ACollectedStr::Get(text); }

ClassOperationInfo Entry(const char* name, std::vector<ArgumentDescription> arguments = {}) {
  return {S(name), 1, std::move(arguments)};
}

ArgumentDescription Argument(const char* shortName, const char* longName, const char* description, int32_t kind,
                             const char* valueName) {
  return {S(shortName), S(longName), S(description), kind, S(valueName)};
}

// The function-local static is built on first use and lives until program exit, so the pointer
// GetClassOperations hands out stays valid.
const Table& ObjectTable() {
  static const Table table({Entry("Object Description"), Entry("Dump"), Entry("Dump All")});
  return table;
}

const Table& FolderTable() {
  static const Table table({Entry("Object Description"),
                            Entry("Dump", {Argument("l", "limit", "Limit maximum number of outputs", 3, "data-file")}),
                            Entry("Dump All"),
                            Entry("Save Values", {Argument("f", "file", "Path of value file", 1, "set-value-file")})});
  return table;
}

const Table& ValueTable() {
  static const Table table(
      {Entry("Object Description"), Entry("Dump"), Entry("Dump All"),
       Entry("Set Value", {Argument("v", "value", "New value to set.", 5, "value-string"),
                           Argument("f", "file", "Path of design data file", 1, "design-data-file")}),
       Entry("Reset Value"), Entry("Fail"), Entry("Unwind")});
  return table;
}

// Report is expected to throw for this message type; the logic_error is reached only if it
// returns, and keeps the noreturn promise true either way.
[[noreturn]] void ThrowError(const std::string& text) {
  AUsrIO::AStdUsrMsg message(5);
  message.UpdShortText().AddText(text);
  message.Report();
  throw std::logic_error("type 5 messages are thrown");
}

void Progress(IOsmira::AWorkerControl* control, const std::string& text) {
  std::ostringstream path;
  control->PrintStepPath(path);
  Log(LogChan::SYSTEM.Info, "%s) %s\n", path.str().c_str(), text.c_str());
}

}  // namespace

// The methods branch on the private kind_, so changing the public kind after construction alters
// none of them.
FakeObject::FakeObject(std::string name, Kind kindOf) : kind(kindOf), name_(std::move(name)), kind_(kindOf) {}

IOsmira::I2VynObject* FakeObject::FindObject(const std::string& completeName) const {
  auto it = index->find(completeName);
  return it == index->end() ? nullptr : it->second;
}

// Operations and macros fall through to the folder table. The table only advertises names:
// DoClassOperation does not consult it.
const IOsmira::IClassOperations* FakeObject::GetClassOperations() const {
  if (kind_ == Kind::Value) return &ValueTable();
  if (kind_ == Kind::Reference) return &ObjectTable();
  return &FolderTable();
}

// With all set, Main.Folder prints "Main.Folder = {A, B};" and then each member on its own line,
// indented two spaces per depth.
void FakeObject::Dump(bool all, int depth) const {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  if (kind_ == Kind::Value) {
    std::printf("%s%s = 3.5;\n", indent.c_str(), name_.c_str());
  } else {
    std::printf("%s%s = {", indent.c_str(), name_.c_str());
    for (size_t i = 0; i < members.size(); ++i) {
      // For a name without a dot, rfind gives npos and adding 1 wraps to 0, so the whole name is
      // printed.
      std::printf("%s%s", i ? ", " : "", members[i]->name_.substr(members[i]->name_.rfind('.') + 1).c_str());
    }
    std::printf("};\n");
    if (all) {
      for (const FakeObject* member : members) member->Dump(true, depth + 1);
    }
  }
  std::fflush(stdout);
}

void FakeObject::DoClassOperation(const std::string& name, const IOsmira::ArgumentList* arguments, const char* folder) {
  // Only the dump follows the reference: dumping Main.Ref prints Main.Folder, while the other
  // operations report this object's own name.
  FakeObject* self = target_ ? target_ : this;
  if (name == "Dump" || name == "Dump All") return self->Dump(name == "Dump All", 0);
  if (name == "Fail") ThrowError("Class operation failed on " + name_);
  if (name == "Unwind") throw IOsmira::AWorkerControlException{this, -1};
  std::printf("%s on %s", name.c_str(), name_.c_str());
  for (int32_t i = 0; arguments && i < arguments->GetCount(); ++i) {
    ACollectedStr text;
    int32_t number = 0;
    // A zero return means the value was read; text is tried first, and an argument that yields
    // neither text nor integer prints nothing.
    if (arguments->At(i)->GetString(text, 0) == 0) {
      std::printf(" '%s'", text.CStr());
    } else if (arguments->At(i)->GetInt(number, 0) == 0) {
      std::printf(" %d", number);
    }
  }
  std::printf(folder ? " (folder given)\n" : "\n");
  std::fflush(stdout);
}

void FakeObject::Execute(IOsmira::AWorkerControl* control) {
  IOsmira::I2OsmiraApp& app = *IOsmira::GetOsmiraApp();
  app.BeginOperationControl(this, name_);
  // The passed control is replaced by the head that BeginOperationControl has just set up, so
  // steps are counted on this operation's own level, also when a sequence calls Execute on a
  // member.
  control = app.HeadControl();
  control->ResetStep();
  Progress(control, "Operation: " + name_ + ":");
  if (kind_ == Kind::Macro) {
    // All lines are queued before the run starts, so the macro executes as one batch.
    for (const std::string& line : macroLines) app.AddMacroSource(line, "model.vyn", 10);
    app.RunMacroSources(this);
  } else {
    // A sequence takes one step per member and ignores steps: Main.Seq has 2, and Main.Kin inside
    // it runs its own 3.
    const int count = kind_ == Kind::Sequence ? static_cast<int>(members.size()) : steps;
    for (int i = 0; i < count; ++i) {
      control->SetStatusText("step");
      Progress(control, "Step " + std::to_string(i + 1) + "...");
      app.ControlEventOf(IOsmira::kEventStepStart, 0, control);
      if (kind_ == Kind::Sequence) members[static_cast<size_t>(i)]->Execute(control);
      // i is zero-based, so the error comes in "Step 2...", after one complete step and before the
      // second step-end event.
      if (kind_ == Kind::Failing && i == 1) ThrowError("Step failed in " + name_);
      if (kind_ == Kind::Throwing && i == 1) throw std::runtime_error("step broke in " + name_);
      app.ControlEventOf(IOsmira::kEventStepEnd, 5, control);
    }
  }
  Progress(control, "...completed");
  app.ControlEventOf(IOsmira::kEventEnd, 0, control);
  app.EndOperationControl();
}

// Members and targets must be added before the objects that point to them. Main.Kin is shared by
// two sequences, and objects left out of the root's members, such as Main.Seq, are still found by
// name through the index.
FakeScriptApp::FakeScriptApp() {
  using K = FakeObject::Kind;
  root_ = Add("Main", K::Folder);
  FakeObject* value = Add("Main.Value", K::Value);
  FakeObject* folder = Add("Main.Folder", K::Folder);
  folder->members = {Add("Main.Folder.A", K::Value), Add("Main.Folder.B", K::Value)};
  FakeObject* ref = Add("Main.Ref", K::Reference);
  ref->target_ = folder;
  FakeObject* kin = Add("Main.Kin", K::Operation);
  FakeObject* inv = Add("Main.Inv", K::Operation);
  inv->steps = 2;
  Add("Main.Seq", K::Sequence)->members = {kin, inv};
  FakeObject* fail = Add("Main.Fail", K::Failing);
  Add("Main.SeqFail", K::Sequence)->members = {kin, fail};
  Add("Main.Throws", K::Throwing);
  Add("Main.Macro", K::Macro)->macroLines = {"print Main.Value", "operation Main.Inv", "run"};
  Add("Main.MacroLoad", K::Macro)->macroLines = {"load \"other.vyn\"", "print Main.Value"};
  Add("Main.MacroStep", K::Macro)->macroLines = {"operation Main.Kin", "step", "print Main.Value", "run"};
  root_->members = {value, folder, ref, kin, inv};
}

FakeScriptApp::~FakeScriptApp() = default;

FakeObject* FakeScriptApp::Add(const std::string& name, FakeObject::Kind kind) {
  objects_.push_back(std::make_unique<FakeObject>(name, kind));
  // The object sits on the heap behind a unique_ptr, so this pointer survives growth of the
  // vector.
  FakeObject* object = objects_.back().get();
  object->index = &index_;
  index_[name] = object;
  return object;
}

FakeObject* FakeScriptApp::Find(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : it->second;
}

void FakeScriptApp::LoadModel(const std::string& mainFile, const IOsmira::ArgumentList* arguments,
                              IOsmira::AWorkerControl*) {
  ACollectedStr text;
  if (arguments && arguments->At(0)) arguments->At(0)->GetString(text, 0);
  // Recorded before any check, so the text is available even when the load then fails.
  lastLoadArguments = text.CStr();
  const std::string name = PathUtil::FileName(mainFile);
  // Tested before existence, so a name containing "broken" raises a plain runtime_error whether or
  // not the file is there.
  if (name.find("broken") != std::string::npos) throw std::runtime_error("broken model file " + name);
  std::error_code error;
  // With the error_code overload a failed lookup counts as a missing file instead of throwing a
  // filesystem error.
  if (!std::filesystem::exists(mainFile, error)) ThrowError("Cannot open file  :  " + name);
  loaded_ = true;
  Log(LogChan::SYSTEM.Info, "Loaded successfully.\n");
}

bool FakeScriptApp::UnloadModel(IOsmira::AWorkerControl*) {
  // A refused unload changes nothing: the model stays loaded, and the selection and the count are
  // kept.
  if (failUnload) return false;
  ++unloads;
  loaded_ = false;
  selected_ = nullptr;
  return true;
}

bool FakeScriptApp::OnOperationSelected(IOsmira::AWorkerControl* head) {
  // Cleared first, so a null head or an object that is no operation leaves nothing selected for
  // RunSelectedOperation.
  selected_ = nullptr;
  auto* object = head ? dynamic_cast<FakeObject*>(head->GetObject()) : nullptr;
  // One level of reference is followed; Main.Ref leads to a folder and is therefore still
  // rejected.
  if (object && object->target_) object = object->target_;
  if (object && object->IsOperation()) selected_ = object;
  return selected_ != nullptr;
}

int32_t FakeScriptApp::RunSelectedOperation(IOsmira::AWorkerControl* head) {
  if (!selected_) return 0;
  selected_->Execute(head);
  return 1;
}

// Only a leading prefix is expanded: "<MACROS>a.txt" gives "sub/a.txt". Otherwise out is left
// untouched.
bool FakeScriptApp::ExpandPathDefinitions(std::string& out, const std::string& text) {
  const std::string prefix = "<MACROS>";
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  out = "sub/" + text.substr(prefix.size());
  return true;
}

}  // namespace fake
