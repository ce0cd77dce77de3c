#pragma once
/// Dotted object names as lists of components: splitting a dotted text,
/// joining a chain of name tokens, the abbreviated display name and the way
/// back from a name to the object in a tree. The complete name of an object
/// and the wildcard test live beside the object model (VynScript/ObjectNames.h).

#include <string>
#include <string_view>
#include <vector>

class AToken;
class VynObject;

/// An ordered list of name components. A leading "." of a relative name is
/// a component "."; two dots in a row give an empty component.
class ObjectNamePath {
 public:
  ObjectNamePath() = default;
  /// Splits a dotted text.
  explicit ObjectNamePath(std::string_view text);
  /// Joins the texts of the tokens with "." and splits the result.
  explicit ObjectNamePath(const std::vector<const AToken*>& names);

  const std::vector<std::string>& GetComponents() const { return components_; }
  /// The object the path names below root, whose name must be the first
  /// component; references are followed except at the last component. None
  /// when a component is missing.
  VynObject* Resolve(VynObject* root) const;
  /// Resolve from the model root "Main" of the current model.
  VynObject* ResolveFromMain() const;

  /// The model root that ResolveFromMain starts at; the model installs it.
  static void SetMainRoot(VynObject* root);

 private:
  std::vector<std::string> components_;
};

/// The last two components joined by "." ("..." in front when there are more).
std::string GetShortName(const ObjectNamePath& path);
