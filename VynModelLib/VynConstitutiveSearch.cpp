/*
 * Configures each object the class search returns, then records it as a dependency of owner; the
 * unchecked cast requires record to describe a VynConfigFolder class.
 */
#include "VynModelLib/VynConstitutiveSearch.h"

#include "VynScript/ConfigFolder.h"

std::vector<VynConfigFolder*> FindConstitutiveModels(VynConfigFolder* owner, const VynRuntimeClass* record) {
  std::vector<VynConfigFolder*> models;
  for (VynObject* found : CollectObjectsOfClass(owner, record)) {
    auto* model = static_cast<VynConfigFolder*>(found);
    VynConfigFolder::Configure(model);
    owner->AddConfigDependency(model);
    models.push_back(model);
  }
  return models;
}
