#pragma once
/// Text pieces for places in files: a file with an optional line and column
/// (an editor location) or a file alone (a link to the file).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/TextPieces.h"

namespace ATex {

/// A place in a file, kind "FileName(LineNo)". Plain and HTML text show the
/// whole path with "(line,column)"; tagged text and HTML with links make an
/// editor link that shows the label, or else the file's leaf name and line.
/// The script front end and object model build it from tokens and objects.
class FileLocationOf : public TextObject1Token {
 public:
  FileLocationOf(std::string_view fileName, std::optional<uint64_t> line, std::string_view label = {});
  FileLocationOf(std::string_view fileName, std::optional<uint64_t> line, std::optional<uint64_t> column,
                 std::string_view label);
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<FileLocationOf>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;

  const std::string& GetFileName() const { return fileName_; }
  std::optional<uint64_t> GetLine() const { return line_; }
  std::optional<uint64_t> GetColumn() const { return column_; }
  const std::string& GetLabel() const { return label_; }
  /// On for an editor location; a file-name piece switches it off when written.
  bool GetLocationFlag() const { return locationFlag_; }

 protected:
  void WriteLocation(std::ostream& os, TOutputMode mode, int kindFlag, bool location) const;
  mutable bool locationFlag_ = true;

 private:
  std::string fileName_;
  std::optional<uint64_t> line_;
  std::optional<uint64_t> column_;
  std::string label_;
};

/// A file as a whole: tagged text and HTML with links make a link to the file.
class FileNameOf : public FileLocationOf {
 public:
  FileNameOf(std::string_view fileName, std::optional<uint64_t> line, std::string_view label = {})
      : FileLocationOf(fileName, line, label) {}
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<FileNameOf>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
};

}  // namespace ATex
