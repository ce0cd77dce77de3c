// Binding names while the grammar runs: scopes, paths and their checks.

#include "VynScript/Parser/NameScope.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "VynScript/LibraryRegistry.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/AlignedBlocks.h"
#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/VynFolder.h"
#include "base/Check.h"

namespace VynParse {

namespace detail {

// Report is expected to leave by an exception, so the demand is reached only if it returned.
// Callers rely on this and use the value they checked without a branch of their own.
void Throw(const AUsrIO::AStdUsrMsg& message) {
  message.Report();
  OSMIRA_DEMAND(false, "an error of type 5 came back from Report");
}

}  // namespace detail

using detail::Throw;

namespace {

bool IsClassName(const ACollectedStr& name) {
  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  return ALibraryRegistry::Find(registry.GetDeclarable(), name.Str()) ||
         ALibraryRegistry::Find(registry.GetAbstract(), name.Str());
}

}  // namespace

AScopeStore::AScopeStore() = default;

// Scopes go before the records they point to: this body runs first, and the records_ deque is
// destroyed with the other members afterwards.
AScopeStore::~AScopeStore() {
  for (std::byte* block : blocks_) {
    const size_t used = reinterpret_cast<ABlockHeader*>(block)->used;
    for (size_t at = sizeof(ABlockHeader); at < used;) {
      ANameScope* scope = std::launder(reinterpret_cast<ANameScope*>(block + at));
      // The step is read before the destructor runs, because roomBytes_ lies inside the scope
      // being destroyed.
      at += scope->roomBytes_;
      scope->~ANameScope();
    }
  }
  // Blocks are slices of the regions, so only regions are freed, and only once the scopes in them
  // are gone.
  for (std::byte* region : regions_) std::free(region);
}

// Only the newest block is tried. With 65500 of its 65536 bytes used, a request for 48 finds 36
// left and opens a new block; those 36 stay unused. The header counts as used from the start, so
// the first room begins right behind it.
void* AScopeStore::Allocate(size_t bytes) {
  if (blocks_.empty() || kBlockBytes - reinterpret_cast<ABlockHeader*>(blocks_.back())->used < bytes) {
    std::byte* block = VynParse::AddAlignedBlock(blocks_, regions_, regionBytes_, regionUsed_, kBlockBytes, 32);
    ::new (block) ABlockHeader{this, sizeof(ABlockHeader)};
  }
  auto* header = reinterpret_cast<ABlockHeader*>(blocks_.back());
  void* room = blocks_.back() + header->used;
  header->used += bytes;
  return room;
}

// Valid only while the room is still the last one of the newest block, since it just moves the end
// mark back.
void AScopeStore::GiveBack(size_t bytes) { reinterpret_cast<ABlockHeader*>(blocks_.back())->used -= bytes; }

void AScopeStore::WrongLayout() { OSMIRA_DEMAND(false, "a scope class does not start with its scope"); }

// A deque keeps its elements in place when it grows at the end, so record pointers held by scopes
// stay valid.
ADeclarationRecord* AScopeStore::NewRecord() { return &records_.emplace_back(); }

bool AScopeStore::IsMainName(const ACollectedStr& name) {
  static const ACollectedStr kMain("Main");
  return name == kMain;
}

const ACollectedStr& ANameScope::GetNameText() const { return nameToken_->GetText(); }

const char* ANameScope::GetName() const { return nameToken_->CStr(); }

// A scope fresh from Make has no record and no name token; the getters here need it bound or
// initialised first.
VynObject* ANameScope::GetRecordObject() const { return record_->GetObject(); }

int32_t ANameScope::GetMentionCount() const { return static_cast<int32_t>(record_->GetScopes().size()); }

const AExpressionScope* ANameScope::GetMention(int32_t index) const {
  const std::span<ANameScope* const> mentions = record_->GetScopes();
  if (index < 0 || static_cast<size_t>(index) >= mentions.size()) throw std::out_of_range("mention index out of range");
  return mentions[static_cast<size_t>(index)];
}

void ANameScope::Bind(ANameScope* parent, AToken* name, uint32_t flags) {
  flags_ = flags;
  parent_ = parent;
  nameToken_ = name;
  if (!record_) {
    // The search runs in the parent's record, not in the parent scope, so a name mentioned under
    // two different mentions of one folder gets a single shared record. A record set beforehand is
    // kept.
    ADeclarationRecord* sibling = parent ? parent->record_->FindChildRecord(name->GetText()) : nullptr;
    record_ = sibling ? sibling : UpdStore().NewRecord();
  }
  if (parent) {
    parent->children_.push_back(this);
    parent->record_->IndexChild(this);
  }
}

// Unlike Bind, this neither looks for a sibling's record nor joins the parent's children, so the
// parent does not know of the scope.
void ANameScope::InitValueScope(ANameScope* parent, AToken* name, VynObject* object, uint32_t flags) {
  flags_ = flags;
  parent_ = parent;
  nameToken_ = name;
  record_ = UpdStore().NewRecord();
  record_->Register(this);
  record_->SetObject(object);
}

ANameScope* ANameScope::CreateIdScope(AScopeStore& store, ANameScope* parent, AToken* name, uint32_t kind) {
  const ACollectedStr& text = name->GetText();
  VynObject* found = nullptr;
  // kRootScopeFlags contains ScopeGlobal as well, so the Main root must be excluded by its own
  // flag; names under it are not looked up as members here.
  if (parent && parent->Has(ScopeGlobal) && !parent->Has(ScopeMainRoot))
    if (VynObject* object = parent->record_->GetObject()) found = object->FindMemberByName(text);
  if (!found) found = store.FindGlobalObject(text);
  if (!found) {
    if (AScopeStore::IsMainName(text)) {
      // "Main" is absolute: the mention joins the model root's record, not
      // the children of the scope it is written in.
      VynFolder* root = store.GetModelRoot();
      // The object hands out its record through the object model's interface, hence the cast.
      // InitRootScope must have run for the root before a path can mention "Main".
      auto* record = root ? dynamic_cast<ADeclarationRecord*>(root->GetDeclarationScope()) : nullptr;
      OSMIRA_DEMAND(record, "the model root has its record before the first path");
      auto* scope = store.Make<AGlobalNameScope>();
      scope->flags_ = kind;
      scope->parent_ = parent;
      scope->nameToken_ = name;
      scope->record_ = record;
      record->Register(scope);
      return scope;
    }
    auto* scope = store.Make<AIdNameScope>();
    CheckNameAndBind(scope, parent, name, kind | ScopeIdentifier);
    scope->record_->Register(scope);
    return scope;
  }
  // A global object may start a path inside a naming scope or follow a global component. After a
  // plain identifier, whose flags hold neither bit, it is refused.
  if (parent && !parent->Has(ScopeGlobal) && !parent->Has(ScopeNamed))
    Throw(AError_IncorrectGlobalObjectUse(name, nullptr));
  auto* scope = store.Make<AGlobalNameScope>();
  scope->Bind(parent, name, kind | ScopeGlobal);
  scope->record_->Register(scope);
  scope->record_->SetObject(found);
  found->SetDeclarationScope(scope->record_, nullptr, 0);
  return scope;
}

// The check comes before Bind, so a refused name leaves the parent's children and index untouched.
void ANameScope::CheckNameAndBind(ANameScope* scope, ANameScope* parent, AToken* name, uint32_t flags) {
  if (IsClassName(name->GetText()) || AScopeStore::IsMainName(name->GetText())) Throw(AError_ReservedName(name));
  scope->Bind(parent, name, flags);
}

void ANameScope::CheckDeclaredName(const AScopeStore& store, const AToken* name) {
  if (AScopeStore::IsMainName(name->GetText()) || store.FindGlobalObject(name->GetText()))
    Throw(AError_IncorrectGlobalObjectUse(name, nullptr));
}

ANameScope* ANameScope::UpOneLevel(const AToken* dot) const {
  if (!parent_) Throw(AError_NameLookUpOutOfMain(dot));
  return parent_;
}

ANameScope* ANameScope::GetEnclosingNamedScope() const {
  for (ANameScope* scope = parent_; scope; scope = scope->parent_)
    if (scope->Has(ScopeNamed)) return scope;
  return nullptr;
}

// Climbs to the first global scope. A path that meets none before the top or a naming scope
// passes, as does one whose global scope is not the Main root. With steps still 0 at the Main
// root, the use is refused whatever the flag says.
void ANameScope::CheckGlobalUse(bool flag) const {
  const ANameScope* scope = this;
  int steps = 0;
  while (!scope->Has(ScopeGlobal)) {
    const ANameScope* parent = scope->parent_;
    if (!parent || parent->Has(ScopeNamed)) return;
    scope = parent;
    ++steps;
  }
  if (!scope->Has(ScopeMainRoot)) return;
  if (flag && steps > 0 && (!scope->parent_ || scope->parent_->Has(ScopeNamed))) return;
  Throw(AError_IncorrectGlobalObjectUse(scope->nameToken_, nullptr));
}

void ANameScope::MarkAssigned(uint32_t kind) {
  ANameScope* outermost = this;
  int marked = 0;
  for (ANameScope* scope = this; scope; scope = scope->parent_) {
    // The scope itself is marked even when it is a naming one; the climb stops below the next
    // naming ancestor. For A.B.C written in a folder declaration, C, B and A are marked, and the
    // declaration is not.
    if (scope != this && scope->Has(ScopeNamed)) break;
    scope->flags_ |= kind | ScopeAssigned;
    outermost = scope;
    ++marked;
  }
  // The comments written before a path belong to the object it names.
  if (marked > 1) nameToken_->TakeComments(*outermost->nameToken_);
}

void ANameScope::MarkReferenced(uint32_t kind) {
  flags_ |= kind | ScopeReferenced;
  // The climb depends on ScopePathPart, not on ScopeNamed as in MarkAssigned, and ends at the
  // first ancestor without it.
  for (ANameScope* scope = parent_; scope && scope->Has(ScopePathPart); scope = scope->parent_)
    scope->flags_ |= kind | ScopeReferenced;
}

void ANameScope::SetAssignment(AExpression3Gen* expression, const AToken* token) {
  record_->SetAssignment(this, expression, token);
}

AExpression3Gen* ANameScope::GetAssignedExpressionOfElement() const { return record_->GetAssignedExpression(); }

ANameScope* ANameScope::FindAssignedChild(const ADeclarationRecord* record) const {
  for (ANameScope* child : children_)
    if (child->Has(ScopeAssigned) && child->record_ == record) return child;
  return nullptr;
}

// The default mark outranks an expression: a declaration with both gives 2. A plain mention with
// the var flag and an expression gives 3 + 6 + 1 = 10, and the highest result is 11.
int32_t AssignmentKind(const ANameScope* scope) {
  int32_t kind = scope->Has(ScopeDeclaration) ? 0 : 3;
  if (scope->GetVarFlag()) kind += 6;
  if (scope->IsDefault())
    kind += 2;
  else if (scope->GetAssignedExpression())
    kind += 1;
  return kind;
}

void AConstructNameScope::Declare(ANameScope* current, AToken* classToken, AToken* name, uint32_t flags) {
  if (current->Has(ScopeGlobal) && !current->Has(ScopeMainRoot)) Throw(AError_ConstructionOfObjectInsideGlobal(name));
  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  const std::string_view className = classToken->GetText().Str();
  class_ = ALibraryRegistry::Find(registry.GetDeclarable(), className);
  // A name found only among the abstract classes gets a message of its own; one in neither list is
  // reported as no class at all.
  if (!class_) {
    if (const VynRuntimeClass* abstract = ALibraryRegistry::Find(registry.GetAbstract(), className))
      Throw(AError_AbstractClassCreation(classToken, abstract));
    Throw(AError_ClassNameExpected(classToken));
  }
  // The initialiser must suit the class: kValueDeclarationFlags (0x122) carries ScopeExpression
  // and needs a value class, kFolderDeclarationFlags (0x121) carries ScopeBlock and needs a folder
  // class.
  if ((flags & ScopeExpression) && !class_->IsKindOf(RuntimeClassOf(VynTypeTag<VynValue>{})))
    Throw(AError_ExpressionAssignmentToConstructedFolder(name));
  if ((flags & ScopeBlock) && !class_->IsKindOf(RuntimeClassOf(VynTypeTag<VynFolder>{})))
    Throw(AError_FolderAssignmentToConstructedValue(name));
  classToken_ = classToken;
  CheckNameAndBind(this, current, name, flags | ScopeDeclaration);
  // Must follow the bind, which is what gives the scope its record.
  record_->AddDeclaration(this);
}

void AConstructRefNameScope::Declare(ANameScope* current, AToken* classToken, AToken* name) {
  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  const std::string_view className = classToken->GetText().Str();
  class_ = ALibraryRegistry::Find(registry.GetDeclarable(), className);
  // An abstract class is accepted here, unlike in a construction, because a reference creates no
  // object of that class.
  if (!class_) class_ = ALibraryRegistry::Find(registry.GetAbstract(), className);
  if (!class_) Throw(AError_ClassNameExpected(classToken));
  classToken_ = classToken;
  CheckNameAndBind(this, current, name, kReferenceDeclarationFlags);
  // This scope is registered only after the loop, so it cannot be taken for its own duplicate.
  // Parents are compared by record, which also catches a declaration written under another mention
  // of the same folder.
  for (const ANameScope* other : record_->GetScopes())
    if ((other->Has(ScopeDeclaration) || other->Has(ScopeReferenceDeclaration)) &&
        other->GetNameText() == GetNameText() && other->GetParent() &&
        other->GetParent()->GetRecord() == current->GetRecord())
      Throw(AError_ObjectAlreadyDeclared(name, other->GetNameToken()));
  record_->Register(this);
  // An assigning scope without an expression is no conflict; only an expression already given to
  // this name is.
  const ANameScope* assigning = record_->GetAssigningScope();
  if (assigning && assigning->GetAssignedExpression())
    Throw(AError_IllegalReassignment(name, record_->FindConflictToken(this)));
}

void AConstructRefNameScope::SetTarget(ANameScope* target) {
  target_ = target;
  // Both sides go through GetLive, since either record may have been merged before. The target's
  // record takes in the reference's, not the other way round.
  target->GetRecord()->GetLive()->Merge(record_->GetLive());
}

void AGlobalNameScope::InitRootScope(AToken* name, VynObject* object, bool secondary) {
  ADeclarationRecord* record = UpdStore().NewRecord();
  record->SetObject(object);
  record->AddBlockScope(this);
  object->SetDeclarationScope(record, nullptr, secondary ? 1 : 0);
  // A secondary call ends here: the object and the new record are linked, but this scope's own
  // name, flags and record stay as they were.
  if (secondary) return;
  parent_ = nullptr;
  nameToken_ = name;
  flags_ = kRootScopeFlags;
  record_ = record;
  record->Register(this);
}

}  // namespace VynParse
