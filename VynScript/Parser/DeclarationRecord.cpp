// The rules that unify the mentions of one object: declarations, member
// blocks, assignments in force and the merge of a reference with its target.

#include "VynScript/Parser/DeclarationRecord.h"

#include <algorithm>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/Parser/FirstByKeyIndex.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/VynObject.h"

namespace VynParse {

using detail::Throw;

namespace {

int32_t SequenceOf(const VynParse::ANameScope* scope) { return scope->GetNameToken()->GetSequenceNumber(); }

// In SetAssignment a kind 4 wins over these kinds in either order of arrival; two of these kinds
// refuse each other.
bool IsReplaceableKind(int32_t kind) { return kind == 6 || kind == 7 || kind == 9 || kind == 10 || kind == 11; }

}  // namespace

// Merges form a chain: with A merged into B and B into C, A answers C. A record never merged
// answers itself.
ADeclarationRecord* ADeclarationRecord::GetLive() {
  ADeclarationRecord* record = this;
  while (record->mergedInto_) record = record->mergedInto_;
  return record;
}

namespace {

// Names are interned: one name, one text, so the text's address is the key.
const char* KeyOf(const VynParse::ANameScope* scope) { return scope->GetNameText().CStr(); }

size_t HomeOf(const char* name) {
  // Aligned addresses have zero low bits, and an odd multiplier leaves them zero; the shift below
  // folds higher bits down to where a slot mask looks.
  uint64_t h = reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  return static_cast<size_t>(h);
}

// A scope's record stays the record it was filed with, or the one that
// record was merged into.
ADeclarationRecord* LiveRecordOf(const VynParse::ANameScope* scope) { return scope->GetRecord()->GetLive(); }

}  // namespace

VynParse::ANameScope* ADeclarationRecord::AChildIndex::Find(const char* name) const {
  return VynParse::FindFirstByKey(slots, mask, name, KeyOf, HomeOf);
}

void ADeclarationRecord::AChildIndex::Add(VynParse::ANameScope* scope) {
  VynParse::AddFirstByKey(slots, mask, filled, scope, 8, KeyOf, HomeOf);
}

// The index stores mentions, not records, so its entries stay right after a merge: each call
// follows the mention's record to the live one.
ADeclarationRecord* ADeclarationRecord::FindChildRecord(const ACollectedStr& name) const {
  if (!children_) return nullptr;
  const VynParse::ANameScope* scope = children_->Find(name.CStr());
  return scope ? LiveRecordOf(scope) : nullptr;
}

void ADeclarationRecord::IndexChild(VynParse::ANameScope* scope) {
  if (!children_) children_ = std::make_unique<AChildIndex>();
  children_->Add(scope);
}

// Replacing a declared object by a declared one, or an undeclared by an undeclared, passes. While
// another object is held, the new one must not be null, because it is asked for its definition
// element.
void ADeclarationRecord::SetObject(VynObject* object) {
  if (object_ && object_ != object) {
    const bool oldDeclared = object_->GetDefinitionElement() != nullptr;
    const bool newDeclared = object->GetDefinitionElement() != nullptr;
    if (oldDeclared != newDeclared) {
      const VynObject* declared = oldDeclared ? object_ : object;
      const VynObject* other = oldDeclared ? object : object_;
      Throw(AError_ObjectAlreadyDeclaredByOwner(declared->GetDefinitionElement()->GetToken(), other));
    }
  }
  object_ = object;
}

void ADeclarationRecord::AddDeclaration(VynParse::ANameScope* scope) {
  if (!scopes_.empty() && scopes_.front()->Has(ScopeDeclaration))
    Throw(AError_ObjectAlreadyDeclared(scope->GetNameToken(), scopes_.front()->GetNameToken()));
  // The declaration must stay at index 0: GetDeclaringScope, FindConflictToken and Merge look for
  // it only there.
  scopes_.insert(scopes_.begin(), scope);
  varCacheValid_ = 0;
}

void ADeclarationRecord::AddBlockScope(VynParse::ANameScope* scope) {
  if (assigningScope_ && assigningScope_->GetAssignedExpression())
    Throw(AError_IllegalReassignment(scope->GetNameToken(), FindConflictToken(scope)));
  // Token numbers decide, not the order of calls: blocks at 40 and then 12 leave 12, and so do 12
  // and then 40.
  if (!blockScope_ || SequenceOf(scope) < SequenceOf(blockScope_)) blockScope_ = scope;
}

// A member block rules out an assignment, the first assignment is taken, and later ones are
// settled by kind: old 6 and new 4 puts the new one in force, old 4 and new 6 keeps the old, and 4
// after 4 or 7 after 6 throws.
void ADeclarationRecord::SetAssignment(VynParse::ANameScope* scope, AExpression3Gen* expression, const AToken* token) {
  if (expression) scope->StoreAssignment(expression, token);
  if (blockScope_) {
    const VynParse::ANameScope* earlier = assigningScope_ ? assigningScope_ : blockScope_;
    Throw(AError_IllegalReassignment(scope->GetNameToken(), earlier->GetNameToken()));
  }
  if (!assigningScope_) {
    scope->StoreAssignment(expression, token);
    assigningScope_ = scope;
    return;
  }
  const int32_t oldKind = AssignmentKind(assigningScope_);
  const int32_t newKind = AssignmentKind(scope);
  // A plain assignment overrides what a class template offers with #var;
  // a #var met after a plain assignment leaves that in force.
  if (newKind == 4 && IsReplaceableKind(oldKind)) {
    assigningScope_ = scope;
    return;
  }
  if (IsReplaceableKind(newKind) && oldKind == 4) return;
  Throw(AError_IllegalReassignment(scope->GetNameToken(), assigningScope_->GetNameToken()));
}

// A merged record can hold mentions under different names, hence the name checks. With a
// declaration of the scope's name at token 50 and others at 20 and 70, the one at 20 is answered
// if it has that name and is named or assigned; otherwise reaching 70 answers the declaration.
// With no match, the declaration or else the scope itself gives the token.
const AToken* ADeclarationRecord::FindConflictToken(const VynParse::ANameScope* scope) const {
  const VynParse::ANameScope* declaration = nullptr;
  if (!scopes_.empty() && scopes_.front()->Has(ScopeDeclaration) &&
      scopes_.front()->GetNameText() == scope->GetNameText())
    declaration = scopes_.front();
  for (size_t i = declaration ? 1 : 0; i < scopes_.size(); ++i) {
    const VynParse::ANameScope* other = scopes_[i];
    if (declaration && SequenceOf(declaration) < SequenceOf(other)) return declaration->GetNameToken();
    if (other->GetNameText() == scope->GetNameText() && other->Has(ScopeNamed | ScopeAssigned))
      return other->GetNameToken();
  }
  return (declaration ? declaration : scope)->GetNameToken();
}

// Only other is followed to its live record, so this one must be live itself: had it been merged
// into the source before, the two would point at each other and GetLive would not end.
void ADeclarationRecord::Merge(ADeclarationRecord* other) {
  ADeclarationRecord* source = other->GetLive();
  if (source == this) return;
  // Members mentioned through the reference and through the target are one.
  if (source->children_) {
    const AChildIndex& theirs = *source->children_;
    for (size_t i = 0; i <= theirs.mask; ++i) {
      VynParse::ANameScope* child = theirs.slots[i];
      if (!child) continue;
      // A name known on both sides joins the two child records, and so on down the subtree; equal
      // live records are joined already.
      const VynParse::ANameScope* mine = children_ ? children_->Find(KeyOf(child)) : nullptr;
      if (!mine)
        IndexChild(child);
      else if (ADeclarationRecord* into = LiveRecordOf(mine), *from = LiveRecordOf(child); into != from)
        into->Merge(from);
    }
  }
  size_t keepFront = 0;
  if (!source->scopes_.empty() && source->scopes_.front()->Has(ScopeDeclaration)) {
    // Throws when both sides hold a declaration; otherwise index 0 is now filed and the loop below
    // skips it.
    AddDeclaration(source->scopes_.front());
    keepFront = 1;
  }
  // The rest go in by token order, behind a declaration at the front.
  for (size_t i = keepFront; i < source->scopes_.size(); ++i) {
    VynParse::ANameScope* scope = source->scopes_[i];
    auto at = scopes_.begin();
    // The search starts behind the declaration, whose higher number could stop it at the front:
    // into declaration 30, then 5 and 12, a mention at 9 goes between 5 and 12.
    if (at != scopes_.end() && (*at)->Has(ScopeDeclaration)) ++at;
    at = std::find_if(at, scopes_.end(),
                      [&](const VynParse::ANameScope* s) { return SequenceOf(s) >= SequenceOf(scope); });
    scopes_.insert(at, scope);
  }
  for (VynParse::ANameScope* scope : source->scopes_) scope->SetRecord(this);
  if (VynParse::ANameScope* assigning = source->assigningScope_) {
    if (assigning->GetAssignedExpression()) {
      // Stricter than SetAssignment: kinds are not compared, so an expression from the source is
      // refused whenever this record has a block or an assigning mention.
      if (blockScope_ || assigningScope_) {
        const VynParse::ANameScope* earlier = assigningScope_ ? assigningScope_ : blockScope_;
        Throw(AError_IllegalReassignment(assigning->GetNameToken(), earlier->GetNameToken()));
      }
      assigningScope_ = assigning;
    } else if (!assigningScope_) {
      assigningScope_ = assigning;
    }
  }
  // Runs after the assignment is settled, so that a block from the source is checked against an
  // expression from either side.
  if (source->blockScope_) AddBlockScope(source->blockScope_);
  if (!object_) object_ = source->object_;
  // The emptied source stays as a forwarder: a pointer to it reaches this record through GetLive,
  // so it must live as long as such pointers are used.
  source->mergedInto_ = this;
  source->scopes_.clear();
  source->children_.reset();
  source->blockScope_ = source->assigningScope_ = nullptr;
  varCacheValid_ = 0;
}

VynParse::ANameScope* ADeclarationRecord::GetDeclaringScope() const {
  return !scopes_.empty() && scopes_.front()->Has(ScopeDeclaration) ? scopes_.front() : nullptr;
}

AExpression3Gen* ADeclarationRecord::GetAssignedExpression() const {
  return assigningScope_ ? assigningScope_->GetAssignedExpression() : nullptr;
}

bool ADeclarationRecord::HasVarScope() {
  if (!varCacheValid_) {
    // The scan's answer is kept until AddDeclaration or Merge clears it.
    varCache_ =
        std::any_of(scopes_.begin(), scopes_.end(), [](const VynParse::ANameScope* s) { return s->GetVarFlag(); });
    varCacheValid_ = 1;
  }
  return varCache_ != 0;
}

void ADeclarationRecord::GetDefinitionTokens(std::vector<const AToken*>& out) const {
  out.clear();
  for (const VynParse::ANameScope* scope : scopes_) out.push_back(scope->GetNameToken());
  // The list has a declaration first whatever its place in the script, so 30, 5, 12 must be sorted
  // to 5, 12, 30.
  std::stable_sort(out.begin(), out.end(),
                   [](const AToken* a, const AToken* b) { return a->GetSequenceNumber() < b->GetSequenceNumber(); });
}

ANameScopeElement* ADeclarationRecord::GetInitialiserElement() const { return GetDeclaringScope(); }

const AToken* ADeclarationRecord::GetAssignedExpressionToken() const {
  return assigningScope_ && assigningScope_->GetAssignedExpression() ? assigningScope_->GetAssignmentToken() : nullptr;
}

// Unlike GetAssignmentElement, answers the mention in force even when it has no expression.
ANameScopeElement* ADeclarationRecord::GetAssignmentRecord() const { return assigningScope_; }

ANameScopeElement* ADeclarationRecord::GetAssignmentElement() const {
  return assigningScope_ && assigningScope_->GetAssignedExpression() ? assigningScope_ : nullptr;
}

const AToken* ADeclarationRecord::GetFolderBodyToken() const {
  return blockScope_ ? blockScope_->GetNameToken() : nullptr;
}

void ADeclarationRecord::LinkAssignedExpression(int32_t flag) {
  if (AExpression3Gen* expression = GetAssignedExpression()) expression->LinkIds(flag != 0);
}

}  // namespace VynParse
