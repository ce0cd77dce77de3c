#pragma once
/// The filling of the global layers: each kind names the classes whose
/// objects of the loaded model its layer holds; one walk of the model tree
/// serves every layer filled together.

#include <cstdint>
#include <span>
#include <vector>

class VynFolder;
class VynObjectLayerGlobals;
class VynRuntimeClass;

namespace globallayers {

/// The class records a kind takes and leaves out; both empty for a kind
/// that fills nothing. Names the registry does not know are dropped.
struct AKindClasses {
  std::vector<const VynRuntimeClass*> included;
  std::vector<const VynRuntimeClass*> excluded;
};
AKindClasses ClassesOfKind(int32_t kind);

/// Fills the Objects of every layer whose kind has included classes with
/// the objects of root's tree (root first, then depth-first in member
/// order, descending into folders) of an included class and of no excluded
/// one; the other layers are left as they are.
void FillGlobalLayers(std::span<VynObjectLayerGlobals* const> layers, VynFolder* root);

}  // namespace globallayers
