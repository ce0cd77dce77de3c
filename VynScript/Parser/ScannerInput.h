#pragma once
/// The text a parser is scanning: the text, the read position in it, the file
/// name and the line. Texts are shared, never changed, so returning to an
/// including file costs no copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/CollectedStr.h"

class AScannerInput {
 public:
  /// Scans a copy of the text from its start; a null text leaves no text.
  void Set(const char* text, ACollectedStr* file, int32_t line);
  /// Scans the shared text from its start.
  void Set(std::shared_ptr<const std::string> text, ACollectedStr* file, int32_t line);
  /// Scans the other input's text from offset, with the given file and line;
  /// no position when that text is empty.
  void Resume(size_t offset, const AScannerInput& other, ACollectedStr* file, int32_t line);
  /// Leaves no text: the scanner then answers 0.
  void Clear();

  bool HasText() const { return position_ != nullptr; }
  /// The read position; null when there is no text. The text ends with a zero byte.
  const char* GetPosition() const { return position_; }
  void SetPosition(const char* position) { position_ = position; }
  /// One past the last character of the text.
  const char* GetEnd() const { return end_; }
  const char* GetBegin() const { return text_ ? text_->c_str() : nullptr; }
  size_t GetOffset() const { return position_ ? static_cast<size_t>(position_ - text_->c_str()) : 0; }
  const std::shared_ptr<const std::string>& GetText() const { return text_; }

  ACollectedStr* GetFile() const { return file_; }
  const ACollectedStr& GetFileName() const { return file_ ? *file_ : ACollectedStr::Get(""); }
  int32_t GetLine() const { return line_; }
  void AdvanceLine() { ++line_; }

 private:
  std::shared_ptr<const std::string> text_;
  const char* position_ = nullptr;
  const char* end_ = nullptr;
  ACollectedStr* file_ = nullptr;
  int32_t line_ = 0;
};
