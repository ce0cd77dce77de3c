#pragma once
/// Text pieces that name a script object: by the part of its complete name
/// below a scope, by its complete name, or by a text of the caller's choice.
/// Tagged text and HTML make them links to the object.

#include <string>
#include <string_view>

#include "base/TextPieces.h"

class VynObject;

namespace ATex {

/// An object's name, kind "ObjectName". The display name is the part of the
/// complete name below the scope's owner, or the object's own name without a
/// scope; a missing object is named "nullptr".
class NameOf : public TextObject1Token {
 public:
  NameOf(const VynObject* object, const VynObject* scope);
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<NameOf>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;

  const std::string& GetCompleteName() const { return completeName_; }
  const std::string& GetDisplayName() const { return displayName_; }

 protected:
  /// Without scope: the display name is the object's own name.
  explicit NameOf(const VynObject* object);

  std::string completeName_;
  std::string displayName_;
};

/// An object's complete dotted name, shown in full.
class CompleteNameOf : public NameOf {
 public:
  explicit CompleteNameOf(const VynObject* object) : NameOf(object) {}
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<CompleteNameOf>(*this); }
  void Write(std::ostream& os, TOutputMode mode, int kindFlag) const override;
};

/// A link to an object in the model tree; a non-empty link text is shown in
/// place of the object's own name.
class ModelTreeLinkOf : public NameOf {
 public:
  ModelTreeLinkOf(const VynObject* object, std::string_view linkText);
  std::unique_ptr<TextObject> Clone() const override { return std::make_unique<ModelTreeLinkOf>(*this); }
};

}  // namespace ATex
