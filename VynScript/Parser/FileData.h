#pragma once
/// File data: one record per element with the name as assigned and the names
/// derived from it. Deriving names (base folders, extensions, URI forms and
/// their temporary copies) belongs to the file values, which define those
/// operations of AFileData; this folder keeps the records, prints them and
/// hands parsing to ADataObjectAccess.

#include <cstdio>
#include <ios>
#include <string>
#include <string_view>

#include "VynScript/Parser/ADataTemplate.h"

/// The record of one file element; the field order is part of the data
/// interface. Every name is an interned handle, empty when not set. The record
/// owns its file handle and stream: a copy takes the names and the mark but
/// never the handle or the stream, so none is closed twice.
struct TFileData {
  ACollectedStr localName;
  ACollectedStr baseFolder;
  ACollectedStr extension;
  ACollectedStr completeLocalPath;
  ACollectedStr relativeLocalPath;
  ACollectedStr localNamePart;
  std::FILE* fileHandle = nullptr;
  std::ios* stream = nullptr;
  ACollectedStr uri;
  ACollectedStr scheme;
  ACollectedStr fragment;
  ACollectedStr sourceNamePart;
  ACollectedStr completeSourcePath;
  ACollectedStr relativeSourcePath;
  /// Set once the temporary copy of an element of URI form has been filled.
  bool materialised = false;

  TFileData() = default;
  TFileData(const TFileData& other) { CopyNames(other); }
  TFileData(TFileData&& other) noexcept;
  TFileData& operator=(const TFileData& other);
  TFileData& operator=(TFileData&& other) noexcept;
  ~TFileData() { CloseFile(); }

  /// An element has URI form when its URI is not empty.
  bool HasUriForm() const { return !uri.IsEmpty(); }
  /// Closes the file handle and deletes the stream, when held.
  void CloseFile();

 private:
  void CopyNames(const TFileData& other);
};

class AFileData final : public ADataTemplate<TFileData, kAFileDataCode> {
 public:
  using ADataTemplate::ADataTemplate;
  /// The relative local path in double quotes, escaped as string elements
  /// are, whatever style and quote flag the caller passes.
  void ElementToString(std::string& out, int index, const ANumberStyle* style, bool quote) const override;
  /// Assigns the file name (through ADataObjectAccess) and closes a file
  /// handle the element held.
  bool ParseElement(std::string_view text, int index) override;
  std::unique_ptr<AData> CreateEmpty() const override { return std::make_unique<AFileData>(); }
  std::unique_ptr<AData> CreateForExpression(AExpression3Gen* node) const override {
    return std::make_unique<AFileData>(node);
  }
  /// The record of element index, for the file-value code that derives
  /// names; callers pass a valid index.
  TFileData& UpdRecord(int index) { return elements_[index]; }

  // Names, resolution and temporary copies. Defined with the file values
  // (VynScript/FileNames.cpp, VynScript/FileAccess.cpp), which own the rules.
  // Every element index must lie inside the element count.

  /// The parts of a file name: scheme before "://", path, fragment after
  /// "#"; uriForm is true when "://" or a fragment "#" occurs.
  struct TUriParts {
    std::string scheme;
    std::string path;
    std::string fragment;
    bool uriForm = false;
  };
  static TUriParts SplitUri(std::string_view name);
  /// The temporary copy of path#fragment in the process's temporary folder;
  /// empty when no such file can be made. Equal texts give equal names.
  static std::string MakeTempFileName(const std::string& path, const std::string& fragment, const std::string& scheme);

  /// Assigns a name; a name of URI form gets a temporary copy as local name.
  void SetFileName(const ACollectedStr& name, int index);
  /// Makes the element designate the source of uri (empty: no URI form).
  void SetUriName(const ACollectedStr& uri, int index);
  void SetBaseFolder(const ACollectedStr& folder, int index);
  /// Forces the extension of the complete local path (empty: none).
  void SetExtension(const ACollectedStr& extension, int index);

  /// The complete local path, after filling a temporary copy not yet filled.
  ACollectedStr GetFileName(int index);
  std::u16string GetFileNameW(int index);
  /// The relative local path, after filling as GetFileName does.
  ACollectedStr GetRelativeFileName(int index);
  /// The source's path for URI form, else the complete local path.
  ACollectedStr GetCompletePath(int index) const;
  /// The URI for URI form, else the local name.
  ACollectedStr GetReference(int index) const;
  ACollectedStr GetNamePart(int index) const;
  ACollectedStr GetRelativePath(int index) const;

  /// Fills the temporary copy of a URI-form element from its source (the
  /// whole file, or the XML nodes an "xpointer(...)" fragment selects) and
  /// marks it filled; reports problems as file messages.
  void Materialise(int index);
  /// Puts the temporary copy back into the source. True when an XML node of
  /// the source was replaced and the document saved.
  bool WriteBack(int index);

  /// Handles and streams on the complete local paths of every element.
  void OpenFiles(const char* mode);
  void CloseFiles();
  void OpenInputStreams();
  void OpenOutputStreams();
  void DeleteStreams();
};

/// The order of file records that sorting and merging file arrays use: the
/// complete local paths compared lower-cased, a proper prefix first.
bool FileRecordLess(const TFileData& a, const TFileData& b);
