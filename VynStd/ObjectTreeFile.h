#pragma once
/// Object-tree files (".vyndata.h5"): the values of one folder tree in an
/// HDF5 file, in the Flat or the Tree layout. This is what every layout
/// shares: the data group with its "FileType" attribute, layout recognition,
/// the progress count, the error text through which problems reach the
/// caller, and the references a load as a new tree creates at its end.
///
/// A saver or loader serves one Save, Load or LoadAsNewTree and is then read
/// for its error text and destroyed. HDF5 never throws through it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/MemberAttributes.h"
#include "base/CollectedStr.h"

class VynFolder;
class VynObject;
class VynOutputFolder;

class CHDF_VynObject {
 public:
  /// A reference a load as a new tree creates once the whole tree exists.
  struct PendingReference {
    std::string parentName;
    std::string name;
    std::string targetName;
  };

  CHDF_VynObject() = default;
  CHDF_VynObject(const CHDF_VynObject&) = delete;
  CHDF_VynObject& operator=(const CHDF_VynObject&) = delete;
  virtual ~CHDF_VynObject() = default;

  virtual bool Save(const std::string& fileName) = 0;
  /// Loads into the existing tree of the construction folder.
  virtual bool Load(const std::string& fileName) = 0;
  /// Builds the saved tree as new objects under the construction folder,
  /// each created member taking the evaluation moment.
  virtual bool LoadAsNewTree(const std::string& fileName, const TEvaluationMoment* evalMoment) = 0;
  /// Whether the file opens read-only.
  virtual bool CanOpen(const std::string& fileName);
  /// One step done; shows the percentage when it grew by exactly one.
  virtual void StepProgress();

  /// "Flat", "Tree", "TreeDeprecated" (a data group of exactly three
  /// attributes), or the empty text when the file has no layout mark.
  static std::string ReadFileType(const std::string& fileName);
  /// A new VynOutputFolder member of owner, stamped with its class record.
  static VynOutputFolder* CreateOutputFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  /// Creates the pending references (each entry freed); false when a parent
  /// or a target was not found, with a line for each.
  bool ResolvePendingReferences();

  const std::string& GetErrorText() const { return errorText_; }
  const std::vector<std::unique_ptr<PendingReference>>& GetPendingReferences() const { return pending_; }

 protected:
  /// The folder from which complete names of pending references resolve.
  virtual VynFolder* PendingLookupRoot() const = 0;
  void AddPendingReference(std::string parentName, std::string name, std::string targetName);
  static void BeginProgress(const char* title);
  static void ShowProgress(int32_t percentage);
  static void ShowProgressDone();

  std::string errorText_;
  std::vector<std::unique_ptr<PendingReference>> pending_;
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  int32_t lastPercentage_ = 0;
};

/// The object found at a complete or relative dotted name from folder
/// ("Main." names start at the model root); null when there is none.
VynObject* FindObjectByName(const VynFolder* folder, const std::string& name);
/// The name text moved from the root named from to the root named to: from
/// at the start of text, ending there or at a dot, is replaced by to; an
/// empty from puts to in front. Equal from and to, or a text outside from,
/// leave the text.
std::string Reroot(const std::string& text, const std::string& from, const std::string& to);
