#pragma once
/// A reference: a second name for an existing folder, typed by the class its
/// declaration names. Lookups through it act on its target; it is unlinked
/// (target null) until the load links it or code sets its target.

#include <memory>

#include "VynScript/ReferenceGraph.h"
#include "VynScript/VynObject.h"

class VynRefObject : public VynObject {
  VYN_RUNTIME_CLASS_NO_FACTORY(VynRefObject)

  /// target is the record of the class the reference declaration names; the
  /// target object must be of that class or derive from it.
  VynRefObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, const VynRuntimeClass* target);
  ~VynRefObject() override;

  /// The reference factory of every declarable and abstract class: a new
  /// reference typed by target, carrying the record of VynRefObject itself.
  static VynRefObject* CreateForClass(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                      const VynRuntimeClass* target);

  /// The record of the class the declaration names.
  const VynRuntimeClass* GetDeclaredClass() const { return targetClass_; }
  /// The folder the reference stands for; null while unlinked.
  VynObject* GetTarget() const { return GetRedirection() ? *GetRedirection() : nullptr; }
  /// Links the reference in code: the object when it is a folder, else
  /// nothing; the reference is linked either way.
  void SetTarget(VynObject* object);

  bool IsRefObject() const override { return true; }
  /// Whether the object is a VynRefObject or of a class derived from it.
  static bool IsRef(const VynObject* object);
  /// A leading "." asks the owner with the rest; every other path is the
  /// target's to resolve. Null while unlinked.
  VynObject* FindMember(const char* path, size_t length) const override;
  VynObject* FindMemberByPathThroughRefs(NamePathIterator first, NamePathIterator last) const override;
  /// Linking checks the declaration instead.
  void CheckInitialisation() override {}
  /// Links the reference to the object its declaration's initialiser
  /// resolved to; raises the linking messages.
  void DoLoad_LinkIds(bool flag) override;
  /// The target's complete name; "Object not found" without target
  /// (ObjectDump.cpp).
  void PrintValue(std::ostream& os, int32_t level, const AObjectPrintOptions& options,
                  int32_t closingFlag) const override;
  /// A node for the target with a copy of the target's edges as they are now.
  AReferenceGraphNode* BuildReferenceGraph() override;
  AReferenceGraphNode* GetReferenceGraphNode() const { return graphNode_.get(); }
  void DeleteReferenceGraphNode() { graphNode_.reset(); }
  /// The target (null while unlinked); the reference itself when its
  /// redirection is not engaged.
  VynObject* GetReferenceTarget() const override;

 private:
  const VynRuntimeClass* targetClass_;
  std::unique_ptr<AReferenceGraphNode> graphNode_;
};
