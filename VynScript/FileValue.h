#pragma once
/// File values: a value whose data names one file or an array of files
/// (AFileData, one TFileData record per element). Models declare VynFile and
/// VynFileVar; model classes keep a file member for every file they read or
/// write. Names, resolution and temporary copies are AFileData's operations
/// (FileNames.cpp, FileAccess.cpp).

#include <string>

#include "VynScript/Parser/FileData.h"
#include "VynScript/VynValueBasic.h"

/// A value of file data of any shape.
class VynFile : public VynValueTemplate<TFileData, AFileData> {
  VYN_RUNTIME_CLASS(VynFile)

  /// dimensions: an extent list ended by -2, or null for the undefined shape
  /// until an expression gives one.
  VynFile(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const int32_t* dimensions = nullptr);
  ~VynFile() override;

  void SetFileName(const ACollectedStr& name, int32_t index);
  void SetFileName(const std::string& name, int32_t index);
  /// Element 0.
  void SetFileName(const std::string& name);
  /// Element 0.
  void SetBaseFolder(const ACollectedStr& folder);
  void SetExtension(const std::string& extension, int32_t index);
  /// Element 0 gets the empty name and, as base folder, the folder of the
  /// model file that defines the value (empty when none does).
  void ResetToDefinitionFolder();
  /// Puts the temporary copy of element 0 back into its source; output files
  /// call it once they are closed.
  void WriteBack();
};

/// A scalar file value that starts with the empty name.
class VynFileVar : public VynFile {
  VYN_RUNTIME_CLASS(VynFileVar)

  VynFileVar(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFileVar() override;
};

/// An internal string value that starts as "<PathName>".
class VynPath : public VynString {
  VYN_RUNTIME_CLASS(VynPath)

  VynPath(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynPath() override;
};

/// The file data of a file value; null for any other object.
const AFileData* FindFileValueData(const VynObject* object);

/// A file variable for a name that a class operation reads or writes: no
/// owner, one element, and for a name of URI form its temporary copy already
/// filled. A relative name resolves against baseFolder; with the empty base
/// folder it stays relative to the current folder. The caller hands it to
/// DeleteTempFileVar.
VynFileVar* NewTempFileVar(const std::string& name, const std::string& baseFolder = std::string());
/// Writes the copy back when writeBack is set (after the caller closed the
/// file), then deletes the variable.
void DeleteTempFileVar(VynFileVar* variable, bool writeBack);
