#include "VynScript/VynRefObject.h"

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/NameScope.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"

VYN_IMPLEMENT_RUNTIME_CLASS(VynRefObject)

VynRefObject::VynRefObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                           const VynRuntimeClass* target)
    : VynObject(owner, name, std::move(attributes)), targetClass_(target) {
  // Engaged with nothing: lookups through an unlinked reference find nothing.
  SetRedirection(nullptr);
}

VynRefObject::~VynRefObject() = default;

VynRefObject* VynRefObject::CreateForClass(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                           const VynRuntimeClass* target) {
  auto* reference = new VynRefObject(owner, name, std::move(attributes), target);
  reference->SetRuntimeClass(RuntimeClass());
  return reference;
}

void VynRefObject::SetTarget(VynObject* object) {
  if (GetRedirection() && *GetRedirection() == object) return;
  SetRedirection(object && object->IsFolder() ? object : nullptr);
}

VynObject* VynRefObject::FindMember(const char* path, size_t length) const {
  if (length > 0 && path[0] == '.') return GetOwner() ? GetOwner()->FindMember(path + 1, length - 1) : nullptr;
  const VynObject* target = GetTarget();
  return target ? target->FindMember(path, length) : nullptr;
}

VynObject* VynRefObject::FindMemberByPathThroughRefs(NamePathIterator first, NamePathIterator last) const {
  const VynObject* target = GetTarget();
  return target ? target->FindMemberByPathThroughRefs(first, last) : nullptr;
}

VynObject* VynRefObject::GetReferenceTarget() const {
  return GetRedirection() ? *GetRedirection() : const_cast<VynRefObject*>(this);
}

void VynRefObject::DoLoad_LinkIds(bool flag) {
  ANameScope* scope = GetDeclarationScope();
  // References made in code are linked by their code.
  if (flag || !scope) return;
  const ANameScopeElement* definition = GetDefinitionElement();
  const AToken* token = definition ? definition->GetToken() : nullptr;
  VynObject* bound = scope->GetBoundObject();
  if (!bound) AError_UnresolvedObject(token).Raise();
  VynObject* target = bound && bound->IsFolder() ? bound : nullptr;
  SetRedirection(target);
  if (!target) {
    AError_ReferenceToNonFolder(token, bound).Raise();
  }
  if (targetClass_ && !target->IsKindOf(targetClass_))
    AError_ReferenceToWrongClass(token, targetClass_, target->GetRuntimeClass()).Report();
  const VynObject* globalRoot = GetGlobalRoot();
  if (globalRoot && target->GetRoot() == globalRoot)
    AError_IncorrectGlobalObjectUse(GetDefinitionToken(), target->GetName().CStr()).Raise();
  if (ANameScope::GetAssignedExpression(scope)) {
    scope->LinkAssignedExpression(0);
    AError_ExpressionAssignmentIsNotExpected(scope->GetAssignedExpressionToken()).Raise();
  }
}

AReferenceGraphNode* VynRefObject::BuildReferenceGraph() {
  // The owner asks once per check; a second call keeps the node the owner
  // already lists.
  if (graphNode_) return graphNode_.get();
  graphNode_ = std::make_unique<AReferenceGraphNode>();
  graphNode_->object = GetTarget();
  graphNode_->via = this;
  if (VynObject* target = GetTarget()) {
    auto* folder = static_cast<VynFolder*>(target);
    const AReferenceGraphNode* targetNode = folder->GetReferenceGraphNode();
    if (!targetNode) targetNode = folder->BuildReferenceGraph();
    graphNode_->edges = targetNode->edges;
  }
  return graphNode_.get();
}

bool VynRefObject::IsRef(const VynObject* object) { return dynamic_cast<const VynRefObject*>(object) != nullptr; }
