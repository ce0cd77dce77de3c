#include "base/TextPieces.h"

#include <ostream>

#include "base/StrUtil.h"

namespace ATex {

#define X(id, html, tagged, plain) const TagObject id(html, tagged, plain);
#include "base/LayoutTags.def"
#undef X

namespace {

// With the kind flag an empty literal says so, so that a catalogue shows
// where a text is missing.
void WriteMissingStringMark(std::ostream& os, TOutputMode mode) {
  os << (IsHtmlMode(mode) ? "&lt;MISSING STRING&gt;" : "<MISSING STRING>");
}

// The form shared by message texts and numbers: as it is, escaped in HTML.
void WriteMessageText(std::ostream& os, TOutputMode mode, const std::string& text) {
  if (IsHtmlMode(mode))
    WriteHtmlEscaped(os, text, " ");
  else
    os << text;
}

}  // namespace

void TextString::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  WriteMessageText(os, mode, text_);
  if (kindFlag == kKindFlagShowKind && text_.empty()) WriteMissingStringMark(os, mode);
}

bool CommentString::HoldsMarkup(std::string_view text) {
  static constexpr std::string_view kTags[] = {"<a href", "<p>", "<br>", "<b>", "<i>", "<table", "<h"};
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '<') continue;
    const std::string_view rest = text.substr(i);
    for (const std::string_view tag : kTags)
      if (rest.starts_with(tag)) return true;
  }
  return false;
}

void CommentString::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  if (IsHtmlMode(mode) && !HoldsMarkup(text_))
    WriteHtmlEscaped(os, text_, "&nbsp;");
  else
    os << text_;
  if (kindFlag == kKindFlagShowKind && text_.empty()) WriteMissingStringMark(os, mode);
}

void TagObject::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  if (kindFlag == kKindFlagShowKind) return;
  if (mode == kModeTagged)
    os << tagged_;
  else if (IsHtmlMode(mode))
    os << html_;
  else
    os << plain_;
}

void TextObject1Token::WriteKind(std::ostream& os, TOutputMode mode) const {
  if (IsHtmlMode(mode)) {
    os << "&apos;";
    WriteHtmlEscaped(os, kind_, " ");
    os << "&apos;";
  } else {
    os << '\'' << kind_ << '\'';
  }
}

void TextObject1Token::Write(std::ostream& os, TOutputMode mode, int) const { WriteKind(os, mode); }

MessageStringAsToken::MessageStringAsToken(const char* text, const char* kind)
    : TextObject1Token(kind ? kind : "MessageString"), text_(text ? text : "MISSING MESSAGE") {}

void MessageStringAsToken::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  if (kindFlag == kKindFlagShowKind)
    WriteKind(os, mode);
  else
    WriteMessageText(os, mode, text_);
}

NumberAsToken::NumberAsToken(int32_t value) : TextObject1Token("integer"), text_(StrUtil::Format("%i", value)) {}

NumberAsToken::NumberAsToken(double value) : TextObject1Token("number"), text_(StrUtil::Format("%lf", value)) {}

NumberAsToken::NumberAsToken(size_t value) : TextObject1Token("integer"), text_(std::to_string(value)) {}

void NumberAsToken::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  if (kindFlag == kKindFlagShowKind)
    WriteKind(os, mode);
  else
    WriteMessageText(os, mode, text_);
}

void TokenStringOf::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  if (kindFlag == kKindFlagShowKind) {
    WriteKind(os, mode);
  } else if (IsHtmlMode(mode)) {
    os << "&apos;";
    WriteHtmlEscaped(os, text_, " ");
    os << "&apos;";
  } else {
    os << '\'' << text_ << '\'';
  }
}

}  // namespace ATex
