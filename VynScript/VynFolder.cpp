#include "VynScript/VynFolder.h"

#include <algorithm>
#include <stdexcept>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FolderChanges.h"
#include "VynScript/NameScope.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/SceneNodes.h"
#include "VynScript/VynPickI.h"
#include "base/Check.h"

VYN_IMPLEMENT_CLASS(VynFolder)

VynFolder::VynFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynRealObject(owner, name, std::move(attributes)),
      expressionHandler_(AMemberAttributes::RuntimeVar, this, nullptr) {
  MarkFolder();
  expressionHandler_.SetStartMoment(AMemberAttributes::ConfigVar);
}

VynFolder::~VynFolder() {
  // The size is read again at each step: a pick's destructor may change the list.
  for (size_t i = 0; i < picks_.size(); ++i) delete picks_[i];
  picks_.clear();
  // Each member removes itself from the list while it is destroyed. The list
  // is turned round first, so that the member deleted next is its last entry
  // and leaves without the others moving up: deleting from the front of a
  // folder of a million values moved its list half a million times over.
  index_.reset();
  std::reverse(members_.begin(), members_.end());
  while (!members_.empty()) {
    VynObject* first = members_.back();
    delete first;
    OSMIRA_DEMAND(members_.empty() || members_.back() != first, "a deleted member stayed in its folder");
  }
}

void VynFolder::AddMember(VynObject* member) {
  MarkChanged();
  indexSuspended_ = false;
  members_.push_back(member);
}

void VynFolder::RemoveMember(const VynObjectTreeElement* member) {
  // From the back: a folder that deletes its members hands them over last.
  for (size_t i = members_.size(); i-- > 0;) {
    if (static_cast<const VynObjectTreeElement*>(members_[i]) != member) continue;
    MarkChanged();
    indexSuspended_ = false;
    if (index_ && i < index_->indexed) {
      // The member is only compared by address here: it is being destroyed.
      if (index_->Find(member->GetName().Str()) == members_[i])
        index_.reset();  // a later member of the same name may take its place
      else
        --index_->indexed;
    }
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void VynFolder::ClearMembers() {
  MarkChanged();
  members_.clear();
  index_.reset();
  indexSuspended_ = false;
}

VynObject*& VynFolder::GetMemberAt(size_t index) {
  MarkChanged();
  index_.reset();
  indexSuspended_ = true;
  return members_.at(index);
}

uint32_t folderchanges::detail::anyFolderChanges = 0;

void VynFolder::MarkChanged() {
  changeCounter_ = static_cast<int32_t>(static_cast<uint32_t>(changeCounter_) + 1u);
  if (folderchanges::detail::anyFolderChanges != folderchanges::kTop) ++folderchanges::detail::anyFolderChanges;
  // A wrapped counter could meet a pick's old stamp again.
  if (changeCounter_ == 0)
    for (VynPickI* pick : picks_) pick->Refresh();
}

void VynFolder::AddPick(VynPickI* pick) { picks_.push_back(pick); }

bool VynFolder::IsHidden() const {
  const HiddenState state = GetHiddenState();
  if (state.set) return state.hidden;
  for (const VynObject* member : members_) {
    const ANameScopeElement* element = member->GetDefinitionElement();
    if (element && element->GetToken()) return false;
  }
  return true;
}

void VynFolder::RegisterMembersInScope() {
  ANameScope* scope = GetDeclarationScope();
  if (!scope) return;
  for (VynObject* member : members_) scope->RegisterMember(member);
  scope->CloseMemberRegistration();
}

void VynFolder::ResetInitialisationCheck() {
  for (VynObject* member : members_) member->ResetInitialisationCheck();
}

void VynFolder::CheckInitialisation() {
  for (VynObject* member : members_) member->CheckInitialisation();
}

void VynFolder::UpdateValidEvaluationMoment() {
  for (VynObject* member : members_) member->UpdateValidEvaluationMoment();
}

void VynFolder::DoLoad_LookUpDependencies() {
  for (VynObject* member : members_) member->DoLoad_LookUpDependencies();
}

void VynFolder::CheckCircularDependencies() {
  for (VynObject* member : members_) member->CheckCircularDependencies();
}

void VynFolder::CheckCircularExpression(std::vector<VynValue*>& chain, bool counting, bool passThrough) {
  for (VynObject* member : members_) member->CheckCircularExpression(chain, counting, passThrough);
}

void VynFolder::PrepareBeginEvaluation() {
  for (VynObject* member : members_) member->PrepareBeginEvaluation();
}

void VynFolder::BeginEvaluationMoment(TEvaluationMoment moment) {
  for (VynObject* member : members_) member->BeginEvaluationMoment(moment);
}

void VynFolder::DoLoad_LinkIds(bool flag) {
  ANameScope* scope = GetDeclarationScope();
  if (ANameScope::GetAssignedExpression(scope)) {
    // Unresolved names inside the expression are reported first.
    scope->LinkAssignedExpression(flag ? 1 : 0);
    AError_ExpressionAssignmentIsNotExpected(scope->GetAssignedExpressionToken()).Raise();
  }
  for (VynObject* member : members_) member->DoLoad_LinkIds(flag);
}

void VynFolder::ValidateTree() {
  ValidateObject();
  for (VynObject* member : members_) member->ValidateTree();
}

void VynFolder::ValidateObject() {
  VynObject::ValidateObject();
  expectedMembers_.Validate();
}

AReferenceGraphNode* VynFolder::BuildReferenceGraph() {
  if (referenceGraphNode_) return referenceGraphNode_.get();
  referenceGraphNode_ = std::make_unique<AReferenceGraphNode>();
  referenceGraphNode_->object = this;
  // Members may reach this folder again through a reference: the node is
  // stored before they are asked, so it is made once.
  AReferenceGraphNode* node = referenceGraphNode_.get();
  for (VynObject* member : members_)
    if (AReferenceGraphNode* memberNode = member->BuildReferenceGraph()) node->edges.push_back(memberNode);
  return node;
}

bool VynFolder::OnEvaluationMomentStart(TEvaluationMoment) { return false; }
bool VynFolder::OnEvaluationMoment(TEvaluationMoment) { return false; }

bool VynFolder::ValidateValuesOfMoment(TEvaluationMoment moment) {
  bool checkedAtEveryUpdate = false;
  for (VynObject* member : members_) {
    if (member && member->IsValue() && member->GetMemberAttributes().GetEvalMoment() == moment) {
      member->ValidateObject();
      checkedAtEveryUpdate = checkedAtEveryUpdate || member->IsCheckedAtEveryUpdate();
    }
  }
  if (moment != AMemberAttributes::ConfigVar) return checkedAtEveryUpdate;
  ValidateObject();
  return true;
}

void VynFolder::UpdateExpressions() {
  if (!handlerAttached_) {
    expressionHandler_.AttachToOwner();
    handlerAttached_ = true;
  }
  expressionHandler_.Update();
}

void VynFolder::ResetExpressionHandler() {
  expressionHandler_.Clear();
  currentHandler_ = nullptr;
  handlerAttached_ = false;
}

namespace {

void ForgetSceneNodes(VynFolder& folder) {
  folder.SetSceneNode(nullptr);
  for (VynObject* member : folder.GetMembers())
    if (member->IsFolder()) ForgetSceneNodes(*static_cast<VynFolder*>(member));
}

}  // namespace

asg::ASGCompositeObject* VynFolder::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                    bool flag) {
  asg::ASceneNodeFactory* factory = asg::GetSceneNodeFactory();
  OSMIRA_DEMAND(factory, "scene nodes are made before the scene services are installed");
  asg::ASGCompositeObject* node = factory->CreateComposite(container, parent, flag, this);
  sceneNode_ = node;
  CreateMemberSceneNodes(container, node);
  return node;
}

void VynFolder::CreateMemberSceneNodes(asg::ASGContainer* container, asg::ASGCompositeObject* node) {
  asg::ASceneNodeFactory* factory = asg::GetSceneNodeFactory();
  try {
    for (VynObject* member : members_) {
      if (!member->IsFolder()) continue;
      auto* folder = static_cast<VynFolder*>(member);
      if (folder->CountSceneNodes() > 0)
        factory->AddChild(node, folder->CreateSceneNode(container, node, folder->GetChildSceneNodeFlag()));
    }
  } catch (...) {
    // The node is not yet its parent's child, so nothing else would free it
    // or the members' nodes already added to it; nor would the container's
    // clean-up, which walks the graph, reach the folders pointing at them.
    ForgetSceneNodes(*this);
    factory->DiscardNode(node);
    throw;
  }
}

uint32_t VynFolder::CountSceneNodes() const {
  uint32_t count = 0;
  for (const VynObject* member : members_)
    if (member->IsFolder()) count += static_cast<const VynFolder*>(member)->CountSceneNodes();
  return count;
}

void VynFolder::CollectDependencies(std::unordered_set<VynObject*>&) const {}
void VynFolder::CollectObjectSet(std::unordered_set<VynObject*>&) const {}
void VynFolder::CollectOwnDrawObjects(std::unordered_set<VynObject*>&) const {}

bool IsAncestorOf(const VynFolder* folder, const VynObject* object) {
  if (!folder) return true;
  for (const VynFolder* o = object->GetOwner(); o; o = o->GetOwner())
    if (o == folder) return true;
  return false;
}
