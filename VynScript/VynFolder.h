#pragma once
/// A script scope: the folder keeps its members in declaration order, owns
/// them, answers name and path lookups, counts changes to its member list for
/// the pick caches, carries its own evaluation driver and the scene node that
/// draws it.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VynScript/ExpressionHandler.h"
#include "VynScript/ReferenceGraph.h"
#include "VynScript/VynObject.h"

class VynPickI;

namespace asg {
class ASGContainer;
class ASGCompositeObject;
}  // namespace asg

class VynFolder : public VynRealObject {
  VYN_RUNTIME_CLASS(VynFolder)

  VynFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  /// Deletes the registered picks, then every member still in the list, first
  /// member first.
  ~VynFolder() override;

  // ---- Membership ----

  /// Every member, in the order it was registered (declaration order).
  const std::vector<VynObject*>& GetMembers() const { return members_; }
  size_t GetMemberCount() const { return members_.size(); }
  /// Appends the member; called by the member's constructor before its own
  /// parts exist, so it neither reads the member nor checks for a duplicate.
  virtual void AddMember(VynObject* member);
  /// Drops the member from the list when it is there; called by the member's
  /// destructor.
  void RemoveMember(const VynObjectTreeElement* member);
  /// Empties the list without deleting a member.
  void ClearMembers();
  /// The writable list entry at the index; counts as a change, since the
  /// caller may replace it. Until the next addition or removal, lookups read
  /// the list itself. std::out_of_range outside the list.
  VynObject*& GetMemberAt(size_t index);
  /// Advances the change counter (wrapping); refreshes every pick when it
  /// wraps to 0.
  void MarkChanged();
  int32_t GetChangeCounter() const { return changeCounter_; }
  /// Takes ownership of a pick cache over this folder.
  void AddPick(VynPickI* pick);
  const std::vector<VynPickI*>& GetPicks() const { return picks_; }
  /// The members the folder's class expects, with their counts.
  AExpectedMembers& GetExpectedMembers() { return expectedMembers_; }
  const AExpectedMembers& GetExpectedMembers() const { return expectedMembers_; }

  // ---- Lookup (names compared by content or by interned identity) ----

  /// Position of the first member with exactly this name; -1 when none, and
  /// -1 for a dotted name, which names no direct member.
  /// std::overflow_error for a position beyond 32 bits.
  virtual int32_t IndexOfMember(const char* name, size_t length) const;
  virtual int32_t IndexOfMember(const char* name) const;
  /// Appends the objects that the wildcard pattern names, dots leading into
  /// member folders (through references); "Main." and "Main" start at the
  /// model root.
  virtual void CollectObjectsByName(std::vector<VynObject*>& out, const char* pattern) const;
  /// CollectObjectsByName here, then in every member folder down to the
  /// maximum depth (-1: no limit). Objects found several times are appended
  /// several times.
  virtual void CollectObjectsRecursive(std::vector<VynObject*>& out, const char* pattern, int32_t maximumDepth,
                                       int32_t depth) const;

  /// A leading "." asks the owner; "Main." and "Main" lead to the model root;
  /// otherwise a dotted member path, passing through member folders and
  /// references to folders.
  VynObject* FindMember(const char* path, size_t length) const override;
  VynObject* FindMemberByPath(NamePathIterator first, NamePathIterator last) const override;
  VynObject* FindMemberByName(const ACollectedStr& name) const override;
  /// Depth-first: a match deep inside an earlier member wins.
  VynObject* FindMemberRecursive(const ACollectedStr& name) const override;
  VynObject* FindMemberByPathThroughRefs(NamePathIterator first, NamePathIterator last) const override;
  VynObject* FindObject(const char* path) const override;
  void CollectObjects(std::vector<VynObject*>& out, const char* pattern) const override;
  /// The member list in braces at the level; "{...}" below level 0 unless
  /// the options expand folders (ObjectDump.cpp).
  void PrintValue(std::ostream& os, int32_t level, const AObjectPrintOptions& options,
                  int32_t closingFlag) const override;

  // ---- Object operations the folder gives its own meaning ----

  /// The hidden property's answer when it gives one; else hidden when no
  /// member was defined by model text.
  bool IsHidden() const override;
  void RegisterMembersInScope() override;
  void ResetInitialisationCheck() override;
  void CheckInitialisation() override;
  void UpdateValidEvaluationMoment() override;
  void DoLoad_LookUpDependencies() override;
  void CheckCircularDependencies() override;
  void CheckCircularExpression(std::vector<VynValue*>& chain, bool counting, bool passThrough) override;
  void PrepareBeginEvaluation() override;
  void BeginEvaluationMoment(TEvaluationMoment moment) override;
  /// Refuses an expression assigned to the folder, else forwards.
  void DoLoad_LinkIds(bool flag) override;
  /// ValidateObject on the folder, then ValidateTree on every member.
  void ValidateTree() override;
  /// The accepted-owner check, then the expected-member check.
  void ValidateObject() override;
  /// The folder's node, made once: edges to the nodes its members answer.
  AReferenceGraphNode* BuildReferenceGraph() override;
  AReferenceGraphNode* GetReferenceGraphNode() const { return referenceGraphNode_.get(); }
  /// Releases the node when the circular-reference check is done with it.
  void DeleteReferenceGraphNode() { referenceGraphNode_.reset(); }

  // ---- Evaluation hooks and driver ----

  /// Hooks for subclasses; false here.
  virtual bool OnEvaluationMomentStart(TEvaluationMoment moment);
  virtual bool OnEvaluationMoment(TEvaluationMoment moment);
  /// The post-hook of a moment: validates the member values of that moment;
  /// at ConfigVar also the folder itself (class hook and expected members),
  /// answering true. For every other moment true only when one of those
  /// values is checked at every update (IsCheckedAtEveryUpdate), so that the
  /// handler keeps calling the folder.
  virtual bool ValidateValuesOfMoment(TEvaluationMoment moment);
  /// Attaches the folder's own handler on first use, then runs its update.
  void UpdateExpressions();
  /// Empties the folder's handler and marks it not attached.
  void ResetExpressionHandler();
  AExpressionHandler& GetExpressionHandler() { return expressionHandler_; }
  AExpressionHandler* GetCurrentHandler() const { return currentHandler_; }
  void SetCurrentHandler(AExpressionHandler* handler) { currentHandler_ = handler; }
  bool IsHandlerAttached() const { return handlerAttached_; }
  void SetHandlerAttached(bool attached) { handlerAttached_ = attached; }

  // ---- Scene ----

  /// Creates the folder's composite node, linked to the folder, with the
  /// nodes of the member folders that count any as children.
  virtual asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                   bool flag);
  /// The scene nodes of the member folders; drawing classes add their own.
  virtual uint32_t CountSceneNodes() const;
  virtual std::array<double, 3> GetDefaultPosition() const { return {0.0, 0.0, 0.0}; }
  /// Euler parameters.
  virtual std::array<double, 4> GetDefaultOrientation() const { return {1.0, 0.0, 0.0, 0.0}; }
  virtual double GetDefaultScale() const { return 1.0; }
  /// Passed as the flag when the owner creates this folder's node.
  virtual bool GetChildSceneNodeFlag() const { return false; }
  virtual asg::ASGCompositeObject* GetSceneNode() const { return sceneNode_; }
  virtual void SetSceneNode(asg::ASGCompositeObject* node) { sceneNode_ = node; }
  /// Measures and forces add the objects they depend on.
  virtual void CollectDependencies(std::unordered_set<VynObject*>& objects) const;
  /// 3-D objects add themselves and their 3-D members.
  virtual void CollectObjectSet(std::unordered_set<VynObject*>& objects) const;
  virtual VynObject* NullQuery() const { return nullptr; }
  /// The drawings the model declared in this object (3-D objects); nothing
  /// here.
  virtual void CollectOwnDrawObjects(std::unordered_set<VynObject*>& drawings) const;

 protected:
  /// Creates the nodes of the member folders that count any and adds each
  /// to node as a child; CreateSceneNode of every class ends with it.
  void CreateMemberSceneNodes(asg::ASGContainer* container, asg::ASGCompositeObject* node);

 private:
  /// The first member of each name among the first indexed members. An
  /// open table of the members themselves, their names being the keys: a
  /// node per member cost a big model more than its members' names.
  struct NameIndex {
    /// The member of that name, or none.
    VynObject* Find(std::string_view name) const;
    /// Files the member unless one of its name is there.
    void AddFirst(VynObject* member);

    std::unique_ptr<VynObject*[]> slots;
    /// Slot count minus one; the count is a power of two.
    size_t mask = 0;
    size_t filled = 0;
    size_t indexed = 0;
  };

  /// The first member whose name has these bytes.
  VynObject* FindDirectMember(const char* name, size_t length) const;
  /// The member path (no leading "." or "Main") resolved from this folder.
  VynObject* FindMemberPath(const char* path, size_t length) const;
  /// The index of a large folder, brought up to date; null for small folders.
  NameIndex* UpdatedIndex() const;

  std::vector<VynObject*> members_;
  std::vector<VynPickI*> picks_;
  int32_t changeCounter_ = 0;
  AExpectedMembers expectedMembers_{this};
  std::unique_ptr<AReferenceGraphNode> referenceGraphNode_;
  asg::ASGCompositeObject* sceneNode_ = nullptr;
  bool handlerAttached_ = false;
  AExpressionHandler expressionHandler_;
  AExpressionHandler* currentHandler_ = nullptr;
  /// Built on the first lookup in a large folder; catches up with appended
  /// members at each lookup and is dropped when removals make it unsure.
  mutable std::unique_ptr<NameIndex> index_;
  /// Set while an entry handed out by GetMemberAt may still be replaced.
  bool indexSuspended_ = false;
};

/// True when the folder is met walking the object's owner chain (the object
/// itself does not count); true for a null folder.
bool IsAncestorOf(const VynFolder* folder, const VynObject* object);
