#pragma once
/// The record shared by every mention of one object at one place of the model
/// tree: it holds the object once it exists, the mention in force for the
/// assignment, the first member block, and an index of its members' records
/// by name, so that binding a name costs no search through the siblings.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "VynScript/NameScope.h"
#include "VynScript/Parser/InlineVector.h"
#include "base/OutputMode.h"

class AExpression3Gen;
class AToken;
class VynObject;

namespace VynParse {

class ANameScope;

class ADeclarationRecord : public ::ANameScope {
 public:
  ADeclarationRecord() = default;
  ADeclarationRecord(const ADeclarationRecord&) = delete;
  ADeclarationRecord& operator=(const ADeclarationRecord&) = delete;

  VynObject* GetObject() const { return object_; }
  std::span<VynParse::ANameScope* const> GetScopes() const { return {scopes_.data(), scopes_.size()}; }
  VynParse::ANameScope* GetBlockScope() const { return blockScope_; }
  VynParse::ANameScope* GetAssigningScope() const { return assigningScope_; }

  void Register(VynParse::ANameScope* scope) { scopes_.push_back(scope); }
  /// AError_ObjectAlreadyDeclaredByOwner when exactly one of the old and the
  /// new object was declared in the script; then holds the new one.
  void SetObject(VynObject* object);
  /// AError_ObjectAlreadyDeclared when a declaration is registered first;
  /// the scope goes to the front.
  void AddDeclaration(VynParse::ANameScope* scope);
  /// AError_IllegalReassignment when an expression is in force; the earliest
  /// member block wins.
  void AddBlockScope(VynParse::ANameScope* scope);
  /// Decides between the assignment in force and the new one.
  void SetAssignment(VynParse::ANameScope* scope, AExpression3Gen* expression, const AToken* token);
  /// Joins another record (a reference's) into this one (its target's).
  void Merge(ADeclarationRecord* other);
  /// The token a reassignment message names as the earlier assignment.
  const AToken* FindConflictToken(const VynParse::ANameScope* scope) const;

  /// The record of the first member mention of that name, or none; kept in
  /// an index that follows merges.
  ADeclarationRecord* FindChildRecord(const ACollectedStr& name) const;
  /// Files a new member mention's record under its name unless one is
  /// there; the mention is bound already, to its name and record.
  void IndexChild(VynParse::ANameScope* scope);
  /// The record this one was merged into, followed to the end.
  ADeclarationRecord* GetLive();

  // What construction and the object model read.
  void ConstructChildren();
  void BindMember(VynObject* member);
  VynParse::ANameScope* GetDeclaringScope() const;
  AExpression3Gen* GetAssignedExpression() const;
  bool HasVarScope();
  void GetDefinitionTokens(std::vector<const AToken*>& out) const;
  void PrintLocations(std::ostream& out, int indent, ATex::TOutputMode format) const;
  void XmlLocations(std::ostream& out, int indent, int flag) const;
  /// Objects declared on the line of the file, of that name when one is given.
  void CollectObjectsAt(std::vector<VynObject*>& out, const ACollectedStr* name, const char* file, int32_t line) const;

  // The object model's view of the record.
  VynObject* GetBoundObject() const override { return object_; }
  ANameScopeElement* GetInitialiserElement() const override;
  AExpression3Gen* AssignedExpression() const override { return GetAssignedExpression(); }
  const AToken* GetAssignedExpressionToken() const override;
  void LinkAssignedExpression(int32_t flag) override;
  void RegisterMember(VynObject* member) override { BindMember(member); }
  void CloseMemberRegistration() override { ConstructChildren(); }
  void CollectDeclarationsAt(std::vector<VynObject*>& list, VynObject* reference, const char* file,
                             int32_t line) override;
  ANameScopeElement* GetAssignmentRecord() const override;
  ANameScopeElement* GetAssignmentElement() const override;
  bool HasFolderBody() const override { return blockScope_ != nullptr; }
  const AToken* GetFolderBodyToken() const override;
  ::ANameScope* FindSubScope(const ACollectedStr& name) const override { return FindChildRecord(name); }
  void BindObject(VynObject* object) override { SetObject(object); }

 private:
  VynObject* object_ = nullptr;
  VynParse::ANameScope* blockScope_ = nullptr;
  VynParse::ANameScope* assigningScope_ = nullptr;
  /// A name is mostly declared once and mentioned once.
  AInlineVector<VynParse::ANameScope*, 2> scopes_;
  uint8_t varCache_ = 0;
  uint8_t varCacheValid_ = 0;
  ADeclarationRecord* mergedInto_ = nullptr;
  /// Only folders have members, and a big model has far more values than
  /// folders: the index is made with the first member. It is an open table
  /// of the first mention bound under each name: the mention's interned name
  /// is the key, and its record, followed through merges, the answer.
  struct AChildIndex {
    VynParse::ANameScope* Find(const char* name) const;
    void Add(VynParse::ANameScope* scope);

    std::unique_ptr<VynParse::ANameScope*[]> slots;
    /// Slot count minus one; the count is a power of two.
    size_t mask = 0;
    size_t filled = 0;
  };
  std::unique_ptr<AChildIndex> children_;
};

/// The load step: checks every scope registered on the record (the root's).
void DoLoad_ConstructTreeCheck(const ADeclarationRecord* record);

}  // namespace VynParse
