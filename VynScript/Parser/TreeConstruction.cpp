// From the finished scope tree to objects: construction through the class
// factories, the check for names left without an object, linking, and the
// location and comment dumps the object model embeds.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "VynScript/MemberAttributes.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/Parser/TextUtil.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/RuntimeClass.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "base/Check.h"
#include "base/FileLocationOf.h"
#include "base/StrUtil.h"

namespace VynParse {

using detail::Throw;

namespace {

// The folder that receives a declared member: the object of the parent's record.
VynFolder* OwnerFolderOf(const VynParse::ANameScope* scope) {
  // The parent must have been constructed first, because its object is read from its record. A
  // missing parent, a parent without an object and an object that is no folder all end in the same
  // error. The cast below relies on Throw not returning.
  const VynParse::ANameScope* parent = scope->GetParent();
  VynObject* owner = parent ? parent->GetRecord()->GetObject() : nullptr;
  if (!owner || !owner->IsFolder())
    Throw(AError_FolderAssignmentToConstructedValue(parent ? parent->GetNameToken() : scope->GetNameToken()));
  return static_cast<VynFolder*>(owner);
}

// A name the owner already has: declared twice, or made by the owner's code.
void CheckNewMember(const VynFolder* owner, const VynParse::ANameScope* scope) {
  const VynObject* existing = owner->FindMemberByName(scope->GetNameText());
  if (!existing) return;
  // With a defining token the error can point to the earlier declaration; otherwise it can only
  // name the existing object.
  if (const ANameScopeElement* element = existing->GetDefinitionElement(); element && element->GetToken())
    Throw(AError_ObjectAlreadyDeclared(scope->GetNameToken(), element->GetToken()));
  Throw(AError_ObjectAlreadyDeclaredByOwner(scope->GetNameToken(), existing));
}

AMemberAttributes DeclaredAttributes(const VynFolder* owner, const VynRuntimeClass* declared) {
  const VynRuntimeClass* ownerClass = owner->GetRuntimeClass();
  // Either side can ask for detailed members: the owner's class, which may be absent, or the
  // declared class.
  const bool detailed = (ownerClass && ownerClass->DetailedMembers) || declared->DetailedDeclaration;
  return AMemberAttributes(AMemberAttributes::Obligatory, AMemberAttributes::NotDefinedDemand,
                           detailed ? AMemberAttributes::Detailed : AMemberAttributes::Normal);
}

// Compares file identity and not spelling, so a relative and an absolute path to one file match. A
// missing file counts as different; any other file system error is thrown.
bool SameFile(const std::string& a, const char* b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  if (error && error != std::errc::no_such_file_or_directory)
    throw std::filesystem::filesystem_error("equivalent", a, b, error);
  return same;
}

// Comment text indented to at least width spaces per line, without trailing
// line feeds and blanks.
std::string Reindent(const std::string& text, size_t width) {
  std::string out;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line(text.data() + at, end - at);
    // A line of blanks only gives its full length here and so gets no padding. With width 4, "  x"
    // gains two spaces, while a line that already starts with six keeps them.
    const size_t spaces = std::min(line.find_first_not_of(' '), line.size());
    if (spaces < line.size() && spaces < width) out.append(width - spaces, ' ');
    out.append(line);
    if (end == text.size()) break;
    out += '\n';
    at = end + 1;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace

VynObject* VynParse::ANameScope::GetObject() const { return record_->GetObject(); }

// Answers the scope's own reference, not the object of the record.
VynObject* AConstructRefNameScope::GetObject() const { return reference_; }

// The record receives the object only after AfterCreate has run, and it must have it before any
// child is constructed, since OwnerFolderOf reads it there.
void AConstructNameScope::DoLoad_ConstructTree() {
  // The counter goes up before anything can throw, so a repeated walk over the tree never makes
  // the object a second time.
  if (constructions_++ >= 1) return;
  VynFolder* owner = OwnerFolderOf(this);
  CheckNewMember(owner, this);
  VynObject* object = class_->CreateDeclared(owner, GetNameText(), DeclaredAttributes(owner, class_));
  OSMIRA_DEMAND(object, "the front end only declares classes with a declaration factory");
  object->AfterCreate();
  record_->SetObject(object);
  object->SetDeclarationScope(record_, this, 0);
  object->RegisterMembersInScope();
}

// Runs like the construction of an object, but keeps the result in reference_ and does not itself
// set the record's object. The folder check comes after CreateReference, so a null result and a
// class that is no folder share one error.
void AConstructRefNameScope::DoLoad_ConstructTree() {
  if (constructions_++ >= 1) return;
  VynFolder* owner = OwnerFolderOf(this);
  CheckNewMember(owner, this);
  reference_ = class_->CreateReference(owner, GetNameText(), DeclaredAttributes(owner, class_));
  if (!reference_ || !class_->IsKindOf(RuntimeClassOf(VynTypeTag<VynFolder>{})))
    Throw(AError_NonFolderReferenceDeclaration(nameToken_));
  reference_->SetDeclarationScope(record_, this, 0);
}

// Makes no object itself; it passes construction on to the children of every scope that shares its
// record.
void AGlobalNameScope::DoLoad_ConstructTree() {
  for (VynParse::ANameScope* scope : record_->GetScopes())
    for (VynParse::ANameScope* child : scope->GetChildren()) child->DoLoad_ConstructTree();
}

// Both bounds are read again at each step, so scopes and children appended meanwhile are visited
// too, and no iterator is held over a vector that may grow.
void ADeclarationRecord::ConstructChildren() {
  // Construction may register further mentions; walk by index.
  for (size_t i = 0; i < scopes_.size(); ++i)
    for (size_t k = 0; k < scopes_[i]->GetChildren().size(); ++k) scopes_[i]->GetChildren()[k]->DoLoad_ConstructTree();
}

// Ties an existing member to the first child scope of the same name and stops there; without such
// a child nothing happens. The object goes onto the child's record, and the declaration scope
// passed on is null, unlike in DoLoad_ConstructTree.
void ADeclarationRecord::BindMember(VynObject* member) {
  const ACollectedStr& name = member->GetName();
  for (const VynParse::ANameScope* scope : scopes_)
    for (VynParse::ANameScope* child : scope->GetChildren())
      if (child->GetNameText() == name) {
        ADeclarationRecord* record = child->GetRecord();
        record->SetObject(member);
        member->SetDeclarationScope(record, nullptr, 0);
        member->RegisterMembersInScope();
        return;
      }
}

// Chooses the name to blame and always ends in Throw. Only scopes whose flags equal kTargetEnd
// exactly are candidates; one is passed over when the record has a scope of the same name with
// other flags. If no candidate is left, this scope's own token is reported.
void VynParse::ANameScope::ReportUnresolved() const {
  const std::span<VynParse::ANameScope* const> scopes = record_->GetScopes();
  constexpr uint32_t kTargetEnd = ScopeIdentifier | ScopeReferenced | ScopeNamed | ScopeBlock;
  for (const VynParse::ANameScope* scope : scopes) {
    if (scope->flags_ != kTargetEnd) continue;
    const bool shared = std::any_of(scopes.begin(), scopes.end(), [&](const VynParse::ANameScope* other) {
      return other->flags_ != kTargetEnd && other->GetNameText() == scope->GetNameText();
    });
    if (shared) continue;
    // Climbs to the outermost name that failed. For A::B::C where only A has an object, the climb
    // from C stops at B, because B's parent is resolved, and B is reported.
    const VynParse::ANameScope* reached = scope;
    while (reached->parent_ && !reached->parent_->record_->GetObject()) reached = reached->parent_;
    Throw(AError_UnresolvedObject(reached->nameToken_));
  }
  Throw(AError_UnresolvedObject(nameToken_));
}

// Checks a parent before its children, so the first failure found on a path is the outer one, and
// the throw ends the walk.
void VynParse::ANameScope::DoLoad_ConstructTreeCheck() const {
  if (!record_->GetObject()) ReportUnresolved();
  for (const VynParse::ANameScope* child : children_) child->DoLoad_ConstructTreeCheck();
}

void DoLoad_ConstructTreeCheck(const ADeclarationRecord* record) {
  for (const VynParse::ANameScope* scope : record->GetScopes()) scope->DoLoad_ConstructTreeCheck();
}

// Finds objects for names that were not constructed from a declaration, such as members the
// owner's code made, by asking the parent's object. The record must be filled before the descent,
// because the children look up their owner in it. The descent covers the children of every scope
// of the record, not just this one.
void VynParse::ANameScope::LinkObject() {
  if (!record_->GetObject()) {
    VynObject* owner = parent_ ? parent_->record_->GetObject() : nullptr;
    VynObject* member = owner ? owner->FindMemberByName(GetNameText()) : nullptr;
    if (!member) ReportUnresolved();
    member->SetDeclarationScope(record_, this, 0);
    record_->SetObject(member);
  }
  for (VynParse::ANameScope* scope : record_->GetScopes())
    for (VynParse::ANameScope* child : scope->children_) child->LinkObject();
}

// Resolves a qualified name from its nearest ancestor with an object. For A::B::C with only A
// resolved, the chain is C, B and is walked backwards: B is looked up in A, then C in B. If this
// scope already has an object, the chain is empty and nothing changes. On failure this scope's
// token is reported, and components found before it keep their objects.
void VynParse::ANameScope::ResolveReference() {
  std::vector<VynParse::ANameScope*> chain;
  VynParse::ANameScope* ancestor = this;
  while (ancestor && !ancestor->record_->GetObject()) {
    chain.push_back(ancestor);
    ancestor = ancestor->parent_;
  }
  if (!ancestor) Throw(AError_UnresolvedObject(nameToken_));
  // Component by component from the resolved ancestor down to this scope.
  VynObject* in = ancestor->record_->GetObject();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    VynObject* member = in->FindMemberByName((*it)->GetNameText());
    if (!member) Throw(AError_UnresolvedObject(nameToken_));
    (*it)->record_->SetObject(member);
    member->SetDeclarationScope((*it)->record_, *it, 0);
    in = member;
  }
}

// A declaration takes precedence over an assignment. Null means that the scope has no location to
// show, and both location writers then write nothing.
const char* VynParse::ANameScope::LocationKind() const {
  if (Has(ScopeDeclaration)) return "CONS";
  if (Has(ScopeAssigned | ScopeNamed) &&
      (IsIdScope() || Has(ScopeGlobal) || dynamic_cast<const AGlobalNameScope*>(this)))
    return "INIT";
  return nullptr;
}

void VynParse::ANameScope::PrintLocation(std::ostream& out, int indent, ATex::TOutputMode format) const {
  const char* kind = LocationKind();
  if (!kind) return;
  WriteIndent(out, indent + 1);
  // Only the first letter is tested, so any further kind starting with "C" would be printed as a
  // construction.
  out << (kind[0] == 'C' ? "CONSTRUCT CONSTRUCT : " : "INIT LOCATION : ");
  const std::optional<uint64_t> line =
      nameToken_->GetLine() > 0 ? std::optional<uint64_t>(nameToken_->GetLine()) : std::nullopt;
  ATex::FileLocationOf(nameToken_->GetFileName().Str(), line, uint64_t{1}, {}).Write(out, format, 0);
  out << "\n";
}

void VynParse::ANameScope::XmlFileLocation(std::ostream& out, int indent, int) const {
  const char* kind = LocationKind();
  if (!kind) return;
  WriteIndent(out, indent + 1);
  out << StrUtil::Format("<FileLoc loc = \"%s\" file = \"%i\" line = \"%i\"/>\n", kind,
                         UpdStore().GetFileIndex(nameToken_->GetFileName()), nameToken_->GetLine());
}

void VynParse::ANameScope::XmlComments(std::ostream& out, int indent, int) const {
  if (!Has(ScopeNamed | ScopeAssigned)) return;
  // The walk ends at the token's last comment even if that record links onward, and also at a
  // record linked to itself, which would otherwise repeat forever.
  for (const ADocCommentRecord* c = nameToken_->GetFirstComment(); c;
       c = c == nameToken_->GetLastComment() || c->next == c ? nullptr : c->next) {
    WriteIndent(out, indent);
    const ACollectedStr& file = c->file ? *c->file : ACollectedStr::GetEmpty();
    out << StrUtil::Format("<Comment file = \"%i\" line = \"%i\" >\n", UpdStore().GetFileIndex(file), c->line);
    // The text goes one level deeper than its tag: at indent 3 the tag has 6 blanks and each line
    // that is not blank at least 8.
    out << Reindent(c->text, 2 * static_cast<size_t>(indent) + 2) << "\n";
    WriteIndent(out, indent);
    out << "</Comment>\n";
  }
}

void ADeclarationRecord::PrintLocations(std::ostream& out, int indent, ATex::TOutputMode format) const {
  for (const VynParse::ANameScope* scope : scopes_) scope->PrintLocation(out, indent, format);
}

void ADeclarationRecord::XmlLocations(std::ostream& out, int indent, int flag) const {
  for (const VynParse::ANameScope* scope : scopes_) scope->XmlFileLocation(out, indent, flag);
  // A second pass puts all locations before all comments. XmlFileLocation adds one level itself
  // and XmlComments does not, so the added 1 brings both to the same column.
  for (const VynParse::ANameScope* scope : scopes_) scope->XmlComments(out, indent + 1, flag);
}

void ADeclarationRecord::CollectObjectsAt(std::vector<VynObject*>& out, const ACollectedStr* name, const char* file,
                                          int32_t line) const {
  // Before the tree is constructed the answer stays empty; the first scope's store speaks for all.
  if (scopes_.empty() || !scopes_.front()->UpdStore().IsTreeConstructed()) return;
  for (const VynParse::ANameScope* scope : scopes_)
    for (const VynParse::ANameScope* child : scope->GetChildren()) {
      const AToken* token = child->GetNameToken();
      // The cheap comparisons come first, because SameFile asks the file system for each remaining
      // child. A null name matches every child on the line.
      if (token->GetLine() != line || (name && child->GetNameText() != *name)) continue;
      if (!SameFile(std::string(token->GetFileName().Str()), file)) continue;
      VynObject* object = child->GetObject();
      // Several scopes can lead to one object, so it is added only if the list does not hold it
      // yet, including entries from the caller.
      if (object && std::find(out.begin(), out.end(), object) == out.end()) out.push_back(object);
    }
}

void ADeclarationRecord::CollectDeclarationsAt(std::vector<VynObject*>& list, VynObject*, const char* file,
                                               int32_t line) {
  CollectObjectsAt(list, nullptr, file, line);
}

}  // namespace VynParse
