#pragma once
/// System folders: folders the system creates rather than a model's
/// declarations (the model root, the global root and its System folders,
/// styles, projects). Each keeps a pick list of its System sub-folders and
/// configures them as a tree. VynGlobalBase is the folder "Global", the
/// global scope every model sees beside its own root.

#include <cstdint>
#include <vector>

#include "VynScript/SystemFolderPick.h"
#include "VynScript/VynFolder.h"

class VynSystemFolder;
struct SendToFileRecord;

using VynSystemFolderPick = VynPick<VynSystemFolder, VynPickOnce_PickPolicy<VynSystemFolder>>;
using VynFunctionPick = VynPick<VynFunction, VynPick_PickPolicy<VynFunction>>;
using VynEnumStatePick = VynPick<VynEnumState, VynPick_PickPolicy<VynEnumState>>;

class VynSystemFolder : public VynFolder {
  VYN_RUNTIME_CLASS(VynSystemFolder)

  /// The folder, then its pick list of System sub-folders.
  VynSystemFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSystemFolder() override;

  // Project hooks; only the model root and the project class answer more.
  virtual bool IsProjectFolder() const { return false; }
  virtual VynSystemFolder* GetProjectObject() const { return nullptr; }
  virtual bool IsActiveProject() const { return false; }
  /// The modified-values file of an active project; null here.
  virtual const char* GetValuesFileName() const { return nullptr; }
  /// Appends a project's files for "Send to"; false, nothing appended, here.
  virtual bool CollectSendToFiles(std::vector<SendToFileRecord>& records) const {
    (void)records;
    return false;
  }

  /// Prepare, then PrepareTree of each picked System sub-folder.
  virtual void PrepareTree();
  /// Each picked System sub-folder, in member order: Prepare, then
  /// ConfigureSystemFolder. Folders that apply settings override it and call
  /// this afterwards.
  virtual void ConfigureSystemFolder();
  /// A hook for subclasses; nothing here.
  virtual void Prepare() {}

  /// The System sub-folders, each once.
  VynSystemFolderPick* GetSystemFolderPick() const { return systemFolders_; }

 private:
  VynSystemFolderPick* systemFolders_;
};

/// The folder "Global" without owner: the global scope of every model, with
/// the picks of its functions and enumeration states and the member folder
/// "Path".
class VynGlobalBase : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynGlobalBase)

  /// Whatever it is given: "Global", no owner, Obligatory, Const, Normal.
  VynGlobalBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  VynGlobalBase();
  ~VynGlobalBase() override;

  /// Runs at each load moment before the model's values of that moment are
  /// evaluated: what they may read of the global scope is made ready here.
  /// Nothing here.
  virtual void PrepareModelMoment(TEvaluationMoment moment) { (void)moment; }

  VynFunctionPick* GetFunctionPick() const { return functions_; }
  VynEnumStatePick* GetEnumStatePick() const { return enumStates_; }
  VynFolder* GetPathFolder() const { return path_; }

 private:
  VynFunctionPick* functions_;
  VynEnumStatePick* enumStates_;
  VynFolder* path_;
};

/// Every value of the tree keeps a copy of its current data (its default).
void KeepDefaultsOfTree(VynFolder* root);
/// Every object of the tree runs Reset: values return to their kept default
/// and forget the model they were linked to.
void ResetTree(VynFolder* root);

/// Adds to folder a reference (Denied, Const, Normal) to target, named name
/// or the target's name, made unique as name, name_0, name_1, ...; false and
/// nothing added when the folder already holds or refers to the target and
/// duplicates are not allowed.
bool AddReferenceMember(VynObject* target, VynFolder* folder, bool allowDuplicates, const char* name = nullptr);
