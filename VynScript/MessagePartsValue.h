#pragma once
/// Text pieces that show value data: its type and shape ("VynFloat[3][3]")
/// and its printed value, data, defining expression or dependencies, with
/// the names of the inputs made links in the linked HTML mode.

#include <cstdint>
#include <string>
#include <vector>

#include "base/TextPieces.h"

class AData;
class ANumberStyle;
class VynObject;

namespace ATex {

/// The type name of value data followed by its shape, kind "ValueType".
/// Quoted like a name and never escaped: type texts hold no markup.
class ValueTypeOf : public TextObject1Token {
 public:
  /// The data's own shape, or that of extents (ended by -2) when given; no
  /// data gives the empty text.
  explicit ValueTypeOf(const AData* data, const int32_t* extents = nullptr);
  /// The same for the data of a value; other objects and no object give the
  /// empty text.
  explicit ValueTypeOf(const VynObject* object, const int32_t* extents = nullptr);
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<ValueTypeOf>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
  virtual std::string GetText() const { return type_; }

 private:
  std::string type_;
};

/// The printed value of an object, kind "Value". A folder shows "{...}".
class ValueOf : public TextObject1Token {
 public:
  /// What the print shows: the data, the defining expression, the
  /// dependency list; any other kind shows all three.
  enum PrintKind : int32_t { kData = 0, kExpression = 1, kDependencies = 2, kAll = 3 };

  /// Data without an owner to print it: a fixed notice; no data gives the
  /// empty text.
  explicit ValueOf(const AData* data);
  /// The object's own print at level 0 in the given style (null: the
  /// application's number style). For the expression and dependency kinds
  /// of a value, the complete names of its dependencies are kept as link
  /// targets.
  ValueOf(const VynObject* object, int32_t printKind, const ANumberStyle* style = nullptr);
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<ValueOf>(*this); }
  /// Escaped in the HTML modes; in the linked mode every run of the text
  /// that names a kept object, or an owner of one, links to it.
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
  virtual std::string GetText() const { return text_; }
  const std::vector<std::string>& GetLinkedNames() const { return names_; }

 private:
  void WriteLinked(std::ostream& os) const;

  int32_t printKind_ = kData;
  const ANumberStyle* style_ = nullptr;  // not owned
  std::string text_;
  std::vector<std::string> names_;
};

}  // namespace ATex
