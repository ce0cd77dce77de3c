#pragma once
/// The text pieces that need nothing of the script: literal texts, comments,
/// layout tags, message texts, numbers and token texts. File locations are in
/// base/FileLocationOf.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/TextObject.h"

namespace ATex {

/// A literal text; escaped in the HTML modes.
class TextString : public TextObject {
 public:
  explicit TextString(std::string_view text) : text_(text) {}
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<TextString>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
  const std::string& GetText() const { return text_; }

 private:
  std::string text_;
};

/// A documentation comment: in the HTML modes it is written as it is when it
/// already holds markup, else escaped with "&nbsp;" for every blank.
class CommentString : public TextObject {
 public:
  explicit CommentString(std::string_view text) : text_(text) {}
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<CommentString>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
  const std::string& GetText() const { return text_; }
  /// True when one of the recognised HTML tags starts before the last character.
  static bool HoldsMarkup(std::string_view text);

 private:
  std::string text_;
};

/// A layout fragment with one text per output mode family; shows nothing
/// when kinds are shown.
class TagObject : public TextObject {
 public:
  TagObject(std::string_view html, std::string_view tagged, std::string_view plain)
      : html_(html), tagged_(tagged), plain_(plain) {}
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<TagObject>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;

 private:
  std::string html_;
  std::string tagged_;
  std::string plain_;
};

/// The layout fragments that descriptions and reports insert by copying.
#define X(id, html, tagged, plain) extern const TagObject id;
#include "base/LayoutTags.def"
#undef X

/// Base of the pieces that stand for one variable item: each has a kind name
/// ("ObjectName", "integer", ...) that it shows instead of its content when
/// the kind flag is set. The base renders its kind in both cases.
class TextObject1Token : public TextObject {
 public:
  explicit TextObject1Token(std::string_view kind) : kind_(kind) {}
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<TextObject1Token>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
  const std::string& GetKind() const { return kind_; }

 protected:
  /// "'" + kind + "'"; in the HTML modes "&apos;" + escaped kind + "&apos;".
  void WriteKind(std::ostream& os, TOutputMode mode) const;

 private:
  std::string kind_;
};

/// A text handed to a message by its caller, shown under a kind name of its
/// own; null texts show "MISSING MESSAGE", null kinds mean "MessageString".
class MessageStringAsToken : public TextObject1Token {
 public:
  explicit MessageStringAsToken(const char* text, const char* kind = nullptr);
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<MessageStringAsToken>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
  const std::string& GetText() const { return text_; }

 private:
  std::string text_;
};

/// A number: an int as "%i", a double as "%lf", a size in full; kind
/// "integer" or "number".
class NumberAsToken : public TextObject1Token {
 public:
  explicit NumberAsToken(int32_t value);
  explicit NumberAsToken(double value);
  explicit NumberAsToken(size_t value);
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<NumberAsToken>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
  const std::string& GetText() const { return text_; }

 private:
  std::string text_;
};

/// The text of a script token, between apostrophes; kind "TokenString". The
/// script front end builds it from a token.
class TokenStringOf : public TextObject1Token {
 public:
  explicit TokenStringOf(std::string_view text) : TextObject1Token("TokenString"), text_(text) {}
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<TokenStringOf>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
  const std::string& GetText() const { return text_; }

 private:
  std::string text_;
};

}  // namespace ATex
