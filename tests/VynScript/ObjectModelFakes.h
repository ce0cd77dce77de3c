#pragma once
// Small stand-ins for what the object model asks of its neighbours in these
// tests: declaration scopes and their elements, the two tree roots, and
// scene nodes.

#include <string>
#include <utility>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynScript/NameScope.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/SceneNodes.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"

namespace objtest {

inline AMemberAttributes Attrs(TInitialisation initialisation = AMemberAttributes::Optional) {
  return AMemberAttributes(initialisation, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

/// A new object of class T in owner, with its record stored as factories do.
template <class T>
T* Make(VynFolder* owner, const char* name, TInitialisation initialisation = AMemberAttributes::Optional) {
  return NewMember<T>(owner, ACollectedStr(name), Attrs(initialisation));
}

class FakeElement : public ANameScopeElement {
 public:
  explicit FakeElement(const AToken* token) : token_(token) {}
  const AToken* GetToken() const override { return token_; }

 private:
  const AToken* token_;
};

/// A declaration scope: what its initialiser resolved to, whether the text
/// assigns an expression, and what the object model asked of it.
class FakeScope : public ANameScope {
 public:
  VynObject* bound = nullptr;
  ANameScopeElement* initialiser = nullptr;
  const AToken* expressionToken = nullptr;
  bool assignsExpression = false;
  std::vector<int32_t> linkFlags;
  std::vector<VynObject*> registered;
  bool closed = false;

  VynObject* GetBoundObject() const override { return bound; }
  ANameScopeElement* GetInitialiserElement() const override { return initialiser; }
  // Only tested for null: the object model never looks inside an expression.
  AExpression3Gen* AssignedExpression() const override {
    return assignsExpression ? reinterpret_cast<AExpression3Gen*>(const_cast<FakeScope*>(this)) : nullptr;
  }
  const AToken* GetAssignedExpressionToken() const override { return expressionToken; }
  void LinkAssignedExpression(int32_t flag) override { linkFlags.push_back(flag); }
  void RegisterMember(VynObject* member) override { registered.push_back(member); }
  void CloseMemberRegistration() override { closed = true; }
  void CollectDeclarationsAt(std::vector<VynObject*>& list, VynObject* reference, const char*, int32_t) override {
    list.push_back(reference);
  }
};

/// Installs a model root and a global root for the life of the object.
class InstalledRoots : public AScriptTreeRoots {
 public:
  InstalledRoots(VynFolder* model, VynFolder* global) : model_(model), global_(global) { SetScriptTreeRoots(this); }
  ~InstalledRoots() override { SetScriptTreeRoots(nullptr); }
  VynFolder* GetModelRoot() const override { return model_; }
  VynFolder* GetGlobalRoot() const override { return global_; }

 private:
  VynFolder* model_;
  VynFolder* global_;
};

}  // namespace objtest
