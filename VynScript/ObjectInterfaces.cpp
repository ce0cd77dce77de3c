// The installation points of the interfaces through which the object model
// reaches the script application and the scene services.
#include "VynScript/SceneNodes.h"
#include "VynScript/ScriptTreeRoots.h"

namespace {

// Set and read on the main thread only.
AScriptTreeRoots* gRoots = nullptr;
asg::ASceneNodeFactory* gSceneNodeFactory = nullptr;

}  // namespace

AScriptTreeRoots* GetScriptTreeRoots() { return gRoots; }
void SetScriptTreeRoots(AScriptTreeRoots* roots) { gRoots = roots; }
VynFolder* GetModelRoot() { return gRoots ? gRoots->GetModelRoot() : nullptr; }
VynFolder* GetGlobalRoot() { return gRoots ? gRoots->GetGlobalRoot() : nullptr; }

namespace asg {

ASceneNodeFactory* GetSceneNodeFactory() { return gSceneNodeFactory; }
void SetSceneNodeFactory(ASceneNodeFactory* factory) { gSceneNodeFactory = factory; }

}  // namespace asg
