#pragma once
/// Text pieces: the parts every user-facing report is composed of. A piece
/// stores what it shows and renders itself in one of four output modes, so
/// one text serves the console, a host that turns names into hot links, and
/// HTML pages. Pieces that need script objects, classes, values or tokens
/// derive from these classes in the script folders.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/OutputMode.h"

namespace ATex {

/// The kind flag value that makes a piece show its kind instead of its content.
inline constexpr int kKindFlagShowKind = 1;

/// True for the two HTML modes, whose texts are escaped.
inline bool IsHtmlMode(TOutputMode mode) { return mode == kModeHtml || mode == kModeHtmlLinks; }

/// Base of every text piece. The base itself renders nothing and has no copy.
class TextObject {
 public:
  TextObject() = default;
  TextObject(const TextObject&) = default;
  TextObject& operator=(const TextObject&) = delete;
  virtual ~TextObject() = default;

  /// A new piece of this piece's own class with every field copied; null for
  /// pieces that cannot be copied (the base and user messages).
  virtual std::unique_ptr<TextObject> Clone() const { return nullptr; }
  /// Renders the piece; kindFlag kKindFlagShowKind shows its kind name.
  virtual void Write(std::ostream& os, TOutputMode mode, int kindFlag) const;
};

/// Writes text escaped for HTML element content: < > & ' " become entities,
/// a line feed "<br/>", and each blank the given blank text.
void WriteHtmlEscaped(std::ostream& os, std::string_view text, std::string_view blank);
std::string HtmlEscaped(std::string_view text, std::string_view blank);
/// Writes text escaped for a double-quoted attribute value (file names in
/// links may hold quotes, angle brackets and ampersands).
void WriteAttrEscaped(std::ostream& os, std::string_view text);

/// The mode WriteText renders in: 0 except while an object description is written.
TOutputMode GetTextMode();
void SetTextMode(TOutputMode mode);
/// Writes the piece in the text-piece mode with kind flag 0.
std::ostream& WriteText(std::ostream& os, const TextObject& piece);
inline std::ostream& operator<<(std::ostream& os, const TextObject& piece) { return WriteText(os, piece); }

/// The ordered chain of pieces that makes up one text. It owns a copy of
/// every piece appended; the pieces passed in stay with the caller.
class TextObjectArray {
 public:
  TextObjectArray() = default;
  TextObjectArray(const TextObjectArray& other);
  TextObjectArray& operator=(const TextObjectArray& other);
  TextObjectArray(TextObjectArray&&) noexcept = default;
  TextObjectArray& operator=(TextObjectArray&&) noexcept = default;
  ~TextObjectArray();

  /// Appends a copy of the piece; a null piece, or one that has no copy, is ignored.
  TextObjectArray& Add(const TextObject* piece);
  TextObjectArray& Add(const TextObject& piece) { return Add(&piece); }
  /// Takes a piece the caller made for this array.
  TextObjectArray& Add(std::unique_ptr<TextObject> piece);
  /// Appends a copy of every piece of the other array, in order.
  TextObjectArray& AddAll(const TextObjectArray& other);
  /// Appends a plain text piece; null counts as the empty text.
  TextObjectArray& AddText(const char* text);
  TextObjectArray& AddText(std::string_view text);
  /// Appends a number piece of kind "integer".
  TextObjectArray& AddInt(int32_t value);
  TextObjectArray& AddNumber(size_t value);

  /// Every piece in order, with the same mode and kind flag, nothing between.
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const;

  size_t Size() const { return pieces_.size(); }
  bool IsEmpty() const { return pieces_.empty(); }
  const TextObject& At(size_t i) const { return *pieces_.at(i); }

 private:
  std::vector<std::unique_ptr<TextObject>> pieces_;
};

/// Renders a piece or a whole text into a string: for tests and for writers
/// that need the text before they print it.
std::string ToString(const TextObject& piece, TOutputMode mode, int kindFlag = 0);
std::string ToString(const TextObjectArray& text, TOutputMode mode, int kindFlag = 0);

}  // namespace ATex
