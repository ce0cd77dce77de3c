/*
 * Ties a project description to the loaded model and carries out its tasks. VynProject first
 * decides whether it is active by comparing its MainFile with the loaded main file, and only then
 * configures its member folders, because VynProjectFiles asks its owner for that state before it
 * fills the source and data file lists. CollectSendToFiles later reads those lists and expands the
 * data file patterns on disk. Tasks act through the operation host, which can refuse them, and
 * object pointers are resolved when read, through FirstAs.
 */
#include "VynStd/Project.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <thread>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/MainFolderOps.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/OperationHost.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynMainFolder.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/OperationBase.h"
#include "VynStd/StdPlaceholders.h"

// The classes here are those declared with VYN_RUNTIME_CLASS in the header. VynProjectEntryFolder
// has no such declaration and no entry, so it cannot serve as a class for IsKindOf or as an
// accepted pointer class.
VYN_IMPLEMENT_CLASS(VynProjectModelViewFolder)
VYN_IMPLEMENT_CLASS(VynProjectTaskFolder)
VYN_IMPLEMENT_CLASS(VynProjectOutputFolder)
VYN_IMPLEMENT_CLASS(VynProjectAutos)
VYN_IMPLEMENT_CLASS(VynProjectFiles)
VYN_IMPLEMENT_CLASS(VynProject)
VYN_IMPLEMENT_CLASS(VynProjectTaskBase)
VYN_IMPLEMENT_CLASS(VynProjectTaskOperation)
VYN_IMPLEMENT_CLASS(VynProjectTaskLoadModel)
VYN_IMPLEMENT_CLASS(VynProjectOutputObject)
VYN_IMPLEMENT_CLASS(VynProjectChart)

namespace fs = std::filesystem;

namespace {

using M = AMemberAttributes;

// Creates a constant pointer member and registers the class it accepts. FirstAs still checks the
// class on reading.
VynObjectPtrVar* NewPointer(VynFolder* owner, const char* name, TInitialisation initialisation,
                            const VynRuntimeClass* accepted) {
  auto* member = NewMember<VynObjectPtrVar>({owner, name, initialisation, M::Const});
  member->AddAllowedClass(accepted);
  return member;
}

// Element 0 of the pointer, followed through a reference, when it is of the
// class; else null.
template <class T>
T* FirstAs(const VynObjectPtr* pointer) {
  const AObjectPtrData* data = pointer->GetData();
  if (data == nullptr || data->GetNumberOfElements() < 1) return nullptr;
  VynObject* object = data->At(0).object;
  // One reference is followed, not a chain. Its target may be null, so null is tested again before
  // the class, and the class before the static_cast.
  if (object != nullptr && object->IsRefObject()) object = object->GetReferenceTarget();
  return object != nullptr && object->IsKindOf(T::RuntimeClass()) ? static_cast<T*>(object) : nullptr;
}

// Absolute and normalised; file names are compared byte by byte.
std::string Normalised(const std::string& path) {
  // The overload with an error code does not throw; on failure the path is normalised as given.
  // Normalising works on the text alone: "/m/./sub/../run" becomes "/m/run", while symbolic links
  // are not resolved and upper and lower case stay different.
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(path), error);
  if (error) absolute = fs::path(path);
  return absolute.lexically_normal().generic_string();
}

// Null when no model is loaded or the root is not a main folder; callers test for it.
const VynMainFolder* LoadedRoot() { return dynamic_cast<const VynMainFolder*>(GetModelRoot()); }

// Gives the list one dimension of count elements, closed by the negative end marker. It must run
// before elements are set by index.
void Resize(AFileData* data, size_t count) {
  const int32_t dimensions[] = {static_cast<int32_t>(count), -2};
  data->SetDimensions(dimensions);
}

// File values of the tree evaluated before ConfigVar, folders descended.
void CollectDataFiles(const VynFolder* folder, std::vector<const VynFile*>& files) {
  for (VynObject* member : folder->GetMembers()) {
    if (member == nullptr) continue;
    // The moment test also keeps out SourceFiles and DataFiles of a project, which are created as
    // ConfigVar. Otherwise DataFiles would be collected into itself while it is being resized and
    // filled.
    if (member->IsKindOf(VynFile::RuntimeClass()) && member->GetMemberAttributes().GetEvalMoment() < M::ConfigVar)
      files.push_back(static_cast<const VynFile*>(member));
    // Depth first, in member order, which fixes the order of the DataFiles elements.
    if (member->IsFolder()) CollectDataFiles(static_cast<const VynFolder*>(member), files);
  }
}

}  // namespace

// Keeps the pointer and not a copy of the text, so the help text must live as long as the folder;
// the derived classes pass string literals.
VynProjectEntryFolder::VynProjectEntryFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                             const char* helpText)
    : VynProjectDescriptionObject(owner, name, std::move(attributes)), helpText_(helpText) {}

void VynProjectEntryFolder::WriteDescription(std::ostream& os, ATex::TOutputMode mode, bool flag) const {
  // A description folder counts as the model's once the model defines it or
  // any of its members.
  const VynDescription* description = GetDescription();
  bool defined = description->IsDefinedInModel();
  // One defined member is enough, even if the description folder itself is not defined in the
  // model.
  for (const VynObject* member : description->GetMembers()) defined = defined || member->IsDefinedInModel();
  if (defined) return VynProjectDescriptionObject::WriteDescription(os, mode, flag);
  os << helpText_ << "\n";
  if (mode == 3) os << "<br />" << std::endl;
}

VynProjectModelViewFolder::VynProjectModelViewFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                                     bool)
    : VynProjectEntryFolder(owner, name, std::move(attributes),
                            "To set a ModelView Definition, please select it in this folder and press the Set Model "
                            "View button.") {
  GetExpectedMembers().Add(VynProjectModelViewDefinition::RuntimeClass(), 0, 0, 0);
}
VynProjectModelViewFolder::~VynProjectModelViewFolder() = default;

VynProjectTaskFolder::VynProjectTaskFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynProjectEntryFolder(
          owner, name, std::move(attributes),
          "To perform a Project Task, please select it in this folder and press the Execute Task button.") {
  GetExpectedMembers().Add(VynProjectTaskBase::RuntimeClass(), 0, 0, 0);
}
VynProjectTaskFolder::~VynProjectTaskFolder() = default;

VynProjectOutputFolder::VynProjectOutputFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynProjectEntryFolder(owner, name, std::move(attributes),
                            "To use an VynProject Output, please select it in this folder and follow the "
                            "Output-specific instructions in the description pane.") {
  GetExpectedMembers().Add(VynProjectOutputObject::RuntimeClass(), 0, 0, 0);
}
VynProjectOutputFolder::~VynProjectOutputFolder() = default;

VynProjectAutos::VynProjectAutos(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynProjectEntryFolder(owner, name, std::move(attributes),
                            "To view the Auto values for this project, please expand this node of the tree."),
      startView_(NewPointer(this, "StartView", M::Optional, VynProjectModelViewDefinition::RuntimeClass())) {}
VynProjectAutos::~VynProjectAutos() = default;

// Null when StartView is empty or points to something other than a view definition.
VynProjectModelViewDefinition* VynProjectAutos::GetStartView() const {
  return FirstAs<VynProjectModelViewDefinition>(startView_);
}

// The two lists are ConfigVar because they are filled during configuration, while MainFile and
// SetValueFile are constants the model can set.
VynProjectFiles::VynProjectFiles(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynProjectEntryFolder(owner, name, std::move(attributes),
                            "To view the Files used by this project, please expand this node of the tree."),
      mainFile_(NewFileVarMember({this, "MainFile", M::Optional, M::Const})),
      sourceFiles_(NewMember<VynFile>({this, "SourceFiles", M::Denied, M::ConfigVar})),
      dataFiles_(NewMember<VynFile>({this, "DataFiles", M::Denied, M::ConfigVar})),
      setValueFile_(NewFileVarMember({this, "SetValueFile", M::Optional, M::Const})) {}
VynProjectFiles::~VynProjectFiles() = default;

void VynProjectFiles::ConfigureSystemFolder() {
  VynProjectEntryFolder::ConfigureSystemFolder();
  const auto* project = dynamic_cast<const VynProject*>(GetOwner());
  const VynMainFolder* root = LoadedRoot();
  // For an inactive project the lists stay as they are. An active one also guarantees a main file
  // name that is neither null nor empty, since VynProject tests this before it sets the flag.
  if (project == nullptr || !project->IsActiveProject() || root == nullptr) return;
  // Relative source names are resolved against the folder of the loaded main file, not the working
  // directory.
  const std::string base = fs::path(Normalised(root->GetMainFileName())).parent_path().generic_string();
  const std::vector<std::string>& sources = root->GetModelFiles();
  AFileData* sourceData = sourceFiles_->GetData();
  Resize(sourceData, sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    const fs::path source(sources[i]);
    // With the base "/m/app", the source "../lib/part" becomes "/m/lib/part"; an absolute source
    // is only normalised.
    const std::string absolute = Normalised(source.is_absolute() ? sources[i] : base + "/" + sources[i]);
    sourceData->SetBaseFolder(ACollectedStr(base.c_str()), static_cast<int>(i));
    sourceData->SetFileName(ACollectedStr(absolute.c_str()), static_cast<int>(i));
  }
  std::vector<const VynFile*> files;
  CollectDataFiles(root, files);
  size_t count = 0;
  // The elements are counted first so that the list is sized once. Files with 1, 3 and 2 elements
  // give 6, and the copy below fills positions 0 to 5 in the same order.
  for (const VynFile* file : files) count += static_cast<size_t>(file->GetData()->GetNumberOfElements());
  AFileData* data = dataFiles_->GetData();
  Resize(data, count);
  int at = 0;
  for (const VynFile* file : files)
    for (int i = 0; i < file->GetData()->GetNumberOfElements(); ++i) data->SetAt(file->GetData()->At(i), at++);
}

// The folders are created with this project as owner, which is how VynProjectFiles finds it
// through GetOwner.
VynProject::VynProject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynProjectDescriptionObject(owner, name, std::move(attributes)),
      tasks_(NewMember<VynProjectTaskFolder>({this, "Tasks", M::Obligatory, M::Const})),
      views_(NewMember<VynProjectModelViewFolder>({this, "Views", M::Obligatory, M::Const})),
      files_(NewMember<VynProjectFiles>({this, "Files", M::Obligatory, M::Const})),
      autos_(NewMember<VynProjectAutos>({this, "Autos", M::Optional, M::Const})),
      output_(NewMember<VynProjectOutputFolder>({this, "Output", M::Obligatory, M::Const})) {}
VynProject::~VynProject() = default;

const char* VynProject::GetValuesFileName() const {
  AFileData* data = files_->GetSetValueFile()->GetData();
  // Null tells the caller that no values file is named.
  if (data == nullptr || data->GetNumberOfElements() < 1) return nullptr;
  return data->GetFileName(0).CStr();
}

void VynProject::ConfigureSystemFolder() {
  const VynMainFolder* root = LoadedRoot();
  AFileData* mainFile = files_->GetMainFile()->GetData();
  // The loaded name is tested before it is turned into a string, which a null pointer would not
  // allow, and element 0 is read only if MainFile has one.
  if (root != nullptr && root->GetMainFileName() != nullptr && *root->GetMainFileName() != '\0' &&
      mainFile->GetNumberOfElements() > 0) {
    const std::string named(mainFile->GetCompletePath(0).Str());
    // Both sides are normalised, so a relative and an absolute spelling of the same path agree.
    // The flag is only ever set here, not cleared.
    if (!named.empty() && Normalised(named) == Normalised(root->GetMainFileName())) active_ = true;
  }
  // Must come after the flag is set: VynProjectFiles reads it while the members are configured and
  // would otherwise leave its lists unfilled.
  VynProjectDescriptionObject::ConfigureSystemFolder();
}

VynProjectModelViewDefinition* VynProject::GetStartView() const { return autos_->GetStartView(); }

bool MatchesFilePattern(std::string_view pattern, std::string_view name) {
  // Iterative matching with one backtrack point: linear in practice and
  // without recursion on hostile patterns.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  // For "*.dat" and "a.b.dat" the star first takes nothing, then "a". The dot matches but "d"
  // fails on "b", so the star grows to "a.b" and the rest fits.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star starts out matching nothing; its place and the name position are kept for a later
      // retry.
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // After a mismatch the latest star takes one more character and matching resumes just behind
      // it. Earlier stars need no retry.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left at the end match nothing, but other leftovers fail: "a*" matches "a", "a?" does
  // not.
  return p == pattern.size();
}

// Appends to records without clearing them, in the order main file, sources, data files. The
// fourth field tells them apart as 0, 1 and 2. The main file is added only for an active project.
bool VynProject::CollectSendToFiles(std::vector<SendToFileRecord>& records) const {
  if (active_) {
    AFileData* main = files_->GetMainFile()->GetData();
    for (int i = 0; i < main->GetNumberOfElements(); ++i) {
      const std::string text(main->GetReference(i).Str());
      if (!text.empty()) records.push_back({std::string(main->GetFileName(i).Str()), text, {}, 0, {}});
    }
  }
  AFileData* sources = files_->GetSourceFiles()->GetData();
  for (int i = 0; i < sources->GetNumberOfElements(); ++i) {
    const std::string text(sources->GetReference(i).Str());
    // Elements with an empty reference text are skipped, here as for the main and the data files.
    if (!text.empty()) records.push_back({std::string(sources->GetFileName(i).Str()), text, {}, 1, {}});
  }
  AFileData* data = files_->GetDataFiles()->GetData();
  for (int i = 0; i < data->GetNumberOfElements(); ++i) {
    if (data->GetReference(i).IsEmpty()) continue;
    // Wildcards work in the last path component only; the folder part is opened literally.
    const fs::path pattern(std::string(data->GetFileName(i).Str()));
    const std::string folder = pattern.parent_path().generic_string();
    const std::string leaf = pattern.filename().string();
    std::error_code error;
    std::vector<std::string> names;
    // Errors end the loop instead of throwing, so a folder that cannot be read adds no files.
    // Subfolders are not searched.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
      const std::string name = it->path().filename().string();
      std::error_code kindError;
      // Names starting with a dot are left out even if the pattern matches them, and so is
      // anything that is not a regular file, such as a folder.
      if (name.empty() || name[0] == '.' || !it->is_regular_file(kindError) || kindError) continue;
      if (MatchesFilePattern(leaf, name)) names.push_back(name);
    }
    // Directory iteration has no defined order; sorting makes the records the same on every call.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) records.push_back({folder + "/" + name, name, {}, 2, {}});
  }
  return true;
}

VynProjectTaskBase::VynProjectTaskBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynProjectDescriptionObject(owner, name, std::move(attributes)) {}
VynProjectTaskBase::~VynProjectTaskBase() = default;

VynProjectTaskOperation::VynProjectTaskOperation(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                                 bool)
    : VynProjectTaskBase(owner, name, std::move(attributes)),
      operation_(NewPointer(this, "Operation", M::Optional, VynOperation::RuntimeClass())),
      taskView_(NewPointer(this, "TaskView", M::Optional, VynProjectModelViewDefinition::RuntimeClass())) {}
VynProjectTaskOperation::~VynProjectTaskOperation() = default;

bool VynProjectTaskOperation::ExecuteTask() {
  VynObject* operation = GetOperation();
  // A task without an operation has nothing to do and counts as done.
  if (operation == nullptr) return true;
  AOperationHost& host = GetOperationHost();
  // A refused selection leaves the program's previous operation selected;
  // running now would run that one instead of the task's.
  if (host.SelectOperation(operation->GetInterface()) != 0) return false;
  // The program may still be settling the selection.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Asked after the pause, so that the answer reflects the new selection. On refusal the operation
  // stays selected but does not run.
  if (!host.CanRunOperation()) return false;
  host.RunOperation();
  return true;
}

VynObject* VynProjectTaskOperation::GetOperation() const { return FirstAs<VynOperation>(operation_); }
VynProjectModelViewDefinition* VynProjectTaskOperation::GetTaskView() const {
  return FirstAs<VynProjectModelViewDefinition>(taskView_);
}

VynProjectTaskLoadModel::VynProjectTaskLoadModel(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                                 bool)
    : VynProjectTaskBase(owner, name, std::move(attributes)),
      mainFile_(NewFileVarMember({this, "MainFile", M::Optional, M::Const})),
      arguments_(NewStringVarMember({this, "Arguments", M::Optional, M::Const})),
      showMainFile_(NewSwitchVarMember({this, "ShowMainFile", M::Optional, M::Const})) {
  // ShowMainFile is on unless the model says otherwise.
  fnparam::SetSwitchOn(showMainFile_);
}
VynProjectTaskLoadModel::~VynProjectTaskLoadModel() = default;

// Returns nothing, so a refused load goes unreported, unlike the result of an operation task.
void VynProjectTaskLoadModel::ExecuteTask() {
  AOperationHost& host = GetOperationHost();
  if (!host.CanLoadModel()) return;
  AFileData* data = mainFile_->GetData();
  // The name is copied into a local string, which outlives the task when the load deletes it.
  const std::string file(data != nullptr && data->GetNumberOfElements() > 0 ? data->GetFileName(0).Str() : "");
  // The load deletes this task with the model: nothing of it is read after.
  host.LoadModel(file, "");
}

VynProjectOutputObject::VynProjectOutputObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynProjectDescriptionObject(owner, name, std::move(attributes)) {}
VynProjectOutputObject::~VynProjectOutputObject() = default;

// Chart is obligatory, unlike the pointers of the tasks, and GetChart hands out the pointer member
// itself rather than the object it resolves to.
VynProjectChart::VynProjectChart(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynProjectOutputObject(owner, name, std::move(attributes)),
      chart_(NewPointer(this, "Chart", M::Obligatory, VynChart::RuntimeClass())) {}
VynProjectChart::~VynProjectChart() = default;
