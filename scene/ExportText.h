#pragma once
/// The text buffer of the geometry writers: numbers formatted with
/// std::to_chars at the stream's precision and float field, byte for byte
/// what the stream would print, and handed to the stream in chunks.

#include <charconv>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace asg::detail {

class ExportText {
 public:
  /// Takes the stream's number format as it is now.
  explicit ExportText(std::ostream& os);
  /// Hands over what is left; a stream that fails then keeps its error
  /// state, and an exception it throws is not let out of the destructor.
  ~ExportText() {
    try {
      Flush();
    } catch (...) {
    }
  }
  ExportText(const ExportText&) = delete;
  ExportText& operator=(const ExportText&) = delete;

  ExportText& operator<<(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kChunk) Flush();
    return *this;
  }
  ExportText& operator<<(char c) {
    buffer_.push_back(c);
    return *this;
  }
  /// A float is printed as the stream prints it: widened to double.
  void Real(double value);
  void Index(uint32_t value);
  void Flush();

 private:
  static constexpr size_t kChunk = 1 << 16;
  std::ostream& os_;
  std::string buffer_;
  std::chars_format format_ = std::chars_format::general;
  int precision_ = 6;
  // Formats that to_chars cannot reproduce (a plus sign, upper case, a kept
  // point, hexadecimal floats, a decimal comma or digit grouping) go through
  // a string stream that copied the stream's format.
  bool useStream_ = false;
  std::ostringstream fallback_;
};

}  // namespace asg::detail
