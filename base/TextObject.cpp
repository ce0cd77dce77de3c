#include "base/TextObject.h"

#include <ostream>
#include <sstream>

#include "base/TextPieces.h"

namespace ATex {

namespace {

// A plain process-wide value: pieces are written on the main thread only.
TOutputMode gTextMode = kModePlain;

// The entity of each character that markup gives a meaning to; null for others.
const char* MarkupEntity(char c) {
  switch (c) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case '\'':
      return "&apos;";
    case '"':
      return "&quot;";
    default:
      return nullptr;
  }
}

}  // namespace

void TextObject::Write(std::ostream&, TOutputMode, int) const {}

// Writes the text with each character that the escape function replaces
// given by its replacement; the runs between go out in one write each, as a
// message path or name is mostly plain characters.
template <class Escape>
void WriteEscaped(std::ostream& os, std::string_view text, Escape escape) {
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string_view replacement = escape(text[i]);
    if (replacement.data() == nullptr) continue;
    os.write(text.data() + run, static_cast<std::streamsize>(i - run));
    os << replacement;
    run = i + 1;
  }
  os.write(text.data() + run, static_cast<std::streamsize>(text.size() - run));
}

void WriteHtmlEscaped(std::ostream& os, std::string_view text, std::string_view blank) {
  WriteEscaped(os, text, [blank](char c) -> std::string_view {
    if (const char* entity = MarkupEntity(c)) return entity;
    if (c == '\n') return "<br/>";
    if (c == ' ') return blank.data() != nullptr ? blank : std::string_view("", 0);
    return {};
  });
}

std::string HtmlEscaped(std::string_view text, std::string_view blank) {
  std::ostringstream os;
  WriteHtmlEscaped(os, text, blank);
  return os.str();
}

void WriteAttrEscaped(std::ostream& os, std::string_view text) {
  WriteEscaped(os, text, [](char c) -> std::string_view {
    if (const char* entity = MarkupEntity(c)) return entity;
    if (c == '\n') return "&#10;";
    if (c == '\r') return "&#13;";
    return {};
  });
}

TOutputMode GetTextMode() { return gTextMode; }
void SetTextMode(TOutputMode mode) { gTextMode = mode; }

std::ostream& WriteText(std::ostream& os, const TextObject& piece) {
  piece.Write(os, gTextMode, 0);
  return os;
}

TextObjectArray::TextObjectArray(const TextObjectArray& other) { AddAll(other); }

TextObjectArray& TextObjectArray::operator=(const TextObjectArray& other) {
  if (this != &other) {
    TextObjectArray copy(other);
    pieces_.swap(copy.pieces_);
  }
  return *this;
}

TextObjectArray::~TextObjectArray() = default;

TextObjectArray& TextObjectArray::Add(const TextObject* piece) {
  if (piece) Add(piece->Clone());
  return *this;
}

TextObjectArray& TextObjectArray::Add(std::unique_ptr<TextObject> piece) {
  if (piece) pieces_.push_back(std::move(piece));
  return *this;
}

TextObjectArray& TextObjectArray::AddAll(const TextObjectArray& other) {
  // Copy first: other may be this array.
  std::vector<std::unique_ptr<TextObject>> copies;
  copies.reserve(other.pieces_.size());
  for (const auto& piece : other.pieces_)
    if (auto copy = piece->Clone()) copies.push_back(std::move(copy));
  for (auto& copy : copies) pieces_.push_back(std::move(copy));
  return *this;
}

TextObjectArray& TextObjectArray::AddText(const char* text) {
  return Add(std::make_unique<TextString>(text ? text : ""));
}

TextObjectArray& TextObjectArray::AddText(std::string_view text) { return Add(std::make_unique<TextString>(text)); }

TextObjectArray& TextObjectArray::AddInt(int32_t value) { return Add(std::make_unique<NumberAsToken>(value)); }

TextObjectArray& TextObjectArray::AddNumber(size_t value) { return Add(std::make_unique<NumberAsToken>(value)); }

void TextObjectArray::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  for (const auto& piece : pieces_) piece->Write(os, mode, kindFlag);
}

std::string ToString(const TextObject& piece, TOutputMode mode, int kindFlag) {
  std::ostringstream os;
  piece.Write(os, mode, kindFlag);
  return os.str();
}

std::string ToString(const TextObjectArray& text, TOutputMode mode, int kindFlag) {
  std::ostringstream os;
  text.Write(os, mode, kindFlag);
  return os.str();
}

}  // namespace ATex
