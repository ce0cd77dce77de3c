#pragma once
/// The class operations of the model root: "Send to" copies every file the
/// model consists of into another folder, "Load Values" applies a file of
/// modified values, "Reset Values" restores every changed value and "Update
/// Values" re-evaluates the model's expressions. Also the value-file load
/// that the end of a load offers.

#include <string>
#include <vector>

class VynFolder;

/// One file of a "Send to" list.
struct SendToFileRecord {
  enum Kind : int { kMainFile = 0, kIncludedFile = 1, kFileValue = 2 };
  std::string sourcePath;
  std::string displayText;
  std::vector<std::string> folderComponents;
  int kind = kMainFile;
  std::string relativeText;
};

/// The files of the model (main file, includes, file values), or of its
/// active project when it has one: see AModelFileSource.
class AModelFileSource {
 public:
  virtual ~AModelFileSource() = default;
  /// The main file's path; empty without a loaded model.
  virtual std::string GetMainFile() const = 0;
  /// The included files, depth first in include order, as recorded.
  virtual std::vector<std::string> GetIncludedFiles() const = 0;
  /// Appends the files of an active project; false when the model has no
  /// active project (the model root then lists its own files).
  virtual bool AddProjectFiles(std::vector<SendToFileRecord>& records) const {
    (void)records;
    return false;
  }
};

/// Installs a file source (null: the model root's main file and includes);
/// the caller keeps it.
void SetModelFileSource(const AModelFileSource* source);

/// The records of "Send to": collected, normalised, without duplicates, with
/// their relative texts below the common folder.
std::vector<SendToFileRecord> CollectSendToFiles(VynFolder& modelRoot);
/// Copies each record below the destination. A target that would lie outside
/// the destination is refused with a printed file message, as is a file
/// that cannot be copied; the others are still copied.
void CopySendToFiles(const std::vector<SendToFileRecord>& records, const std::string& destination);

/// Loads a modified-values file into the model: each value it names is set
/// (keeping its copy for "Reset Values") and receives the file's value. An
/// empty name takes the model's default value file; without one, false.
bool LoadValuesFile(VynFolder& modelRoot, const std::string& fileName);
/// Every changed value of the tree gets its data back; nothing is evaluated.
void ResetAllValues(VynFolder& modelRoot);

/// The question of the offer: asked only in an interactive run and when the
/// model names a value file; true when the user answers yes.
bool AskToLoadModifiedValues(VynFolder& modelRoot);
/// The offer at the end of a load: only in an interactive run and when the
/// model names a value file, the user is asked whether to load it; yes loads
/// it and updates the expressions. A non-interactive run is never asked.
void OfferModifiedValues(VynFolder& modelRoot);

/// The handlers, as the class operations call them (arguments as texts;
/// baseFolder is the folder relative arguments refer to, or null).
void DoSendToOperation(VynFolder& modelRoot, const std::string& destination, const char* baseFolder);
void DoLoadValuesOperation(VynFolder& modelRoot, const std::string& fileName, const char* baseFolder);
void DoResetValuesOperation(VynFolder& modelRoot);
void DoUpdateValuesOperation(VynFolder& modelRoot);

/// Enters the four operations into the model root's class-operation table
/// and installs the model root's modified-values file (load offer, close).
void RegisterMainFolderClassOperations();
