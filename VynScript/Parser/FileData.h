#pragma once
/// File data: one record per element with the name as assigned and the names
/// derived from it. Deriving names (base folders, extensions, URI forms and
/// their temporary copies) belongs to the file values; the data class keeps
/// the records, prints them and hands parsing to ADataObjectAccess.

#include <cstdio>
#include <ios>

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
};
