#pragma once
/// The roots of the two object trees, as the object model reaches them: the
/// model root "Main" (lookups by "Main", IsDefinedInModel) and the global
/// root (reference linking). The script application implements the interface
/// and installs itself when it makes the trees.

class VynFolder;

class AScriptTreeRoots {
 public:
  virtual ~AScriptTreeRoots() = default;
  virtual VynFolder* GetModelRoot() const = 0;
  virtual VynFolder* GetGlobalRoot() const = 0;
};

/// The installed roots, null until the script application installs them.
AScriptTreeRoots* GetScriptTreeRoots();
/// Installs the roots (null removes them); the caller keeps them alive.
void SetScriptTreeRoots(AScriptTreeRoots* roots);

/// The model root "Main", or null without installed roots.
VynFolder* GetModelRoot();
/// The global root, or null without installed roots.
VynFolder* GetGlobalRoot();
