/*
 * Keeps a read position and an end inside a text held by shared ownership, with the file and line
 * to report, so that several inputs can read one text without copying it.
 */
#include "VynScript/Parser/ScannerInput.h"

void AScannerInput::Set(const char* text, ACollectedStr* file, int32_t line) {
  Set(text ? std::make_shared<const std::string>(text) : nullptr, file, line);
}

void AScannerInput::Set(std::shared_ptr<const std::string> text, ACollectedStr* file, int32_t line) {
  text_ = std::move(text);
  position_ = text_ ? text_->c_str() : nullptr;
  end_ = text_ ? text_->c_str() + text_->size() : nullptr;
  file_ = file;
  line_ = line;
}

void AScannerInput::Resume(size_t offset, const AScannerInput& other, ACollectedStr* file, int32_t line) {
  text_ = other.text_;
  const bool empty = !text_ || text_->empty();
  // The offset is clamped: 12 in a text of 10 characters stands at its end.
  position_ = empty ? nullptr : text_->c_str() + std::min(offset, text_->size());
  end_ = text_ ? text_->c_str() + text_->size() : nullptr;
  file_ = file;
  line_ = line;
}

void AScannerInput::Clear() { Set(std::shared_ptr<const std::string>(), nullptr, 0); }
