#pragma once
// The process's script roots for the function benchmarks: a standard global
// root holding every built-in function, and no model.

#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFunction.h"
#include "VynStd/FnRegistration.h"
#include "VynStd/GlobalRoot.h"

namespace fnbench {

/// Installs itself as the roots while it lives.
class Roots : public AScriptTreeRoots {
 public:
  Roots() {
    SetScriptTreeRoots(this);
    RegisterBuiltInFunctions();
  }
  ~Roots() override { SetScriptTreeRoots(nullptr); }
  VynFolder* GetModelRoot() const override { return nullptr; }
  VynFolder* GetGlobalRoot() const override { return const_cast<VynStdGlobalRoot*>(&global_); }
  /// The built-in function of the name; null when there is none.
  VynFunction* Find(const char* name) const {
    return dynamic_cast<VynFunction*>(global_.FindMemberByName(ACollectedStr::Get(name)));
  }

 private:
  VynStdGlobalRoot global_;
};

}  // namespace fnbench
