#pragma once
/// The search by which a muscle finds its muscle model and a ligament its
/// ligament model.

#include <vector>

class VynConfigFolder;
class VynFolder;
struct VynRuntimeClass;

/// The objects of the class among the members of owner, depth first in
/// declaration order, a reference standing for its target and every object
/// visited once. Each one found is configured and entered into owner's
/// configuration dependencies, so that it is set up before owner.
std::vector<VynConfigFolder*> FindConstitutiveModels(VynConfigFolder* owner, const VynRuntimeClass* record);
