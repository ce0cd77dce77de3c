#pragma once
/// The model-view definitions of the loaded model and the global root, as
/// the application finds them after a load: a tree of the standard view
/// definitions (each with those declared below it) and the current
/// definition, kept by name so that a definition chosen before a reload is
/// found again in the new model.

#include <string>
#include <vector>

class VynFolder;
class VynModelViewDefinition;
class VynStandardModelViewDefinition;

class ModelViewRegistry {
 public:
  /// One standard definition and the ones found below it.
  struct Entry {
    VynStandardModelViewDefinition* definition = nullptr;
    std::vector<Entry> entries;
  };

  /// Rebuilds the registry over the roots (the model root null: nothing
  /// loaded, the registry stays empty): registers each layer of the model
  /// with the global view definitions its StandardViewDefinitions name,
  /// then collects the definitions of the global root and of the model.
  void Rebuild(VynFolder* globalRoot, VynFolder* modelRoot);
  /// Empties the tree and the current definition; the name stays.
  void Clear();
  /// Clear, and forgets the name.
  void Reset();

  /// The definition a name stands for: "Global.X" is X below the global
  /// root first; then the whole name below the global root, then below the
  /// model root. Null when none is a standard view definition.
  static VynStandardModelViewDefinition* Find(const std::string& name, VynFolder* globalRoot, VynFolder* modelRoot);

  const std::vector<Entry>& GetTree() const { return tree_; }
  bool IsBuilt() const { return built_; }
  VynModelViewDefinition* GetCurrent() const { return current_; }
  const std::string& GetCurrentName() const { return currentName_; }
  void SetCurrent(VynModelViewDefinition* definition, const std::string& name) {
    current_ = definition;
    currentName_ = name;
  }

 private:
  std::vector<Entry> tree_;
  std::string currentName_;
  VynModelViewDefinition* current_ = nullptr;
  bool built_ = false;
};
