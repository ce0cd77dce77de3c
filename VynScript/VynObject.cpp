/*
 * Implements the shared behaviour of script objects: finding the class record, joining and leaving
 * the owner folder, tracing where an object was declared and resolving dotted paths. Definition
 * look-ups, documentation and leading-dot paths climb the owner chain from the object until
 * something answers. Seldom used state is allocated on first use, so readers must allow for its
 * absence. Several virtual operations do nothing or answer null here and leave the work to
 * overriding classes.
 */
#include "VynScript/VynObject.h"

#include <cstring>
#include <typeinfo>

#include "VynScript/ClassOperationInterface.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberDocumentation.h"
#include "VynScript/NameScope.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"
#include "base/LogSystem.h"

// The macro has to pair with the header: classes declared with VYN_RUNTIME_CLASS_NO_FACTORY take
// this form, those declared with VYN_RUNTIME_CLASS take VYN_IMPLEMENT_CLASS.
VYN_IMPLEMENT_RUNTIME_CLASS(VynObjectGeneral)
VYN_IMPLEMENT_RUNTIME_CLASS(VynObjectTreeElement)
VYN_IMPLEMENT_CLASS(VynObject)
VYN_IMPLEMENT_CLASS(VynRealObject)

namespace {

// Kept out of line: with the look-up and its message inlined, every class
// test on a stamped object paid for saving the registers they need.
[[gnu::noinline]] const VynRuntimeClass* RecordOfType(const VynObjectGeneral& object) {
  // typeid on a polymorphic reference gives the dynamic type. While a base constructor or
  // destructor runs, that is the base, not the final class.
  const std::type_info& type = typeid(object);
  if (const VynRuntimeClass* record = RuntimeClassTypeMap::Instance().Find(type)) return record;
  std::string typeName;
  try {
    typeName = ReadableTypeName(type);
  } catch (const std::runtime_error&) {
    // The raw type name still identifies the class, so a failed conversion does not keep the
    // message from being logged.
    typeName = type.name();
  }
  LogSystem::Instance().Write("SYSTEM", "Failed dynamic runtime class lookup for: " + typeName, LOG_ERROR);
  return nullptr;
}

}  // namespace

const VynRuntimeClass* VynObjectGeneral::GetRuntimeClass() const {
  // An object without a stored record repeats the type look-up, and any failure message, on every
  // call.
  if (runtimeClass_) [[likely]]
    return runtimeClass_;
  return RecordOfType(*this);
}

bool VynObjectGeneral::IsKindOfName(const ACollectedStr& name) const {
  const VynRuntimeClass* record = GetRuntimeClass();
  return record && record->IsKindOfName(name);
}

bool VynObjectGeneral::IsKindOf(const VynRuntimeClass* base) const {
  const VynRuntimeClass* record = GetRuntimeClass();
  return record && record->IsKindOf(base);
}

VynObjectTreeElement::VynObjectTreeElement(VynFolder* owner, ACollectedStr name, VynObject* self)
    : name_(&name.Master()), owner_(owner) {
  // name_ and owner_ are already set here, but the VynObject part behind self is not constructed
  // yet. AddMember may keep the pointer but must not read the root, the attributes or other
  // VynObject state through it.
  if (owner_) owner_->AddMember(self);
}

VynObjectTreeElement::~VynObjectTreeElement() {
  // By now the VynObject part is destroyed, so the member is identified by its tree element
  // address alone.
  if (owner_) owner_->RemoveMember(this);
}

VynObject::VynObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynObjectTreeElement(owner, name, this),
      root_(owner ? owner->GetRoot() : this),
      attributes_(std::move(attributes)) {}

VynObject::~VynObject() = default;

// Defined here because the header only forward declares the handle's type, and unique_ptr needs
// the complete type to delete it.
VynObject::ARareParts::ARareParts() = default;
VynObject::ARareParts::~ARareParts() = default;

VynObject::ARareParts& VynObject::UpdRareParts() {
  if (!rare_) rare_ = std::make_unique<ARareParts>();
  return *rare_;
}

const std::optional<VynObject*>& VynObject::GetRedirection() const {
  // A shared empty optional lets the method return a reference without allocating the rare parts
  // for a mere query.
  static const std::optional<VynObject*> none;
  return rare_ ? rare_->redirection : none;
}

AAcceptedOwners& VynObject::UpdAcceptedOwners() const {
  if (!acceptedOwners_) acceptedOwners_ = std::make_unique<AAcceptedOwners>(const_cast<VynObject*>(this));
  return *acceptedOwners_;
}

void VynObject::ValidateObject() {
  if (acceptedOwners_) {
    acceptedOwners_->Validate();
    return;
  }
  // An object that never listed an owner accepts every owner, but its class
  // table must still agree with that.
  AAcceptedOwners none(this);
  none.Validate();
}

ANameScopeElement* VynObject::GetDefinition() const {
  const VynObject* top = this;
  for (const VynObject* o = this; o; o = o->GetOwner()) {
    if (o->definitionElement_) return o->definitionElement_;
    // Remembers the last object visited, since o is null once the loop runs out; only that topmost
    // object's scope is asked for an initialiser.
    top = o;
  }
  return top->declarationScope_ ? top->declarationScope_->GetInitialiserElement() : nullptr;
}

const AToken* VynObject::GetDefinitionToken() const {
  const ANameScopeElement* element = GetDefinition();
  return element ? element->GetToken() : nullptr;
}

const AToken* VynObject::GetAssignmentOrDefinitionToken() const {
  // An own definition element settles the answer even when its token is null; the assignment is
  // not tried then.
  if (definitionElement_) return definitionElement_->GetToken();
  const ANameScopeElement* assignment = declarationScope_ ? declarationScope_->GetAssignmentRecord() : nullptr;
  if (const AToken* token = assignment ? assignment->GetToken() : nullptr) return token;
  return GetDefinitionToken();
}

VynObject* VynObject::GetDefiningObject() const {
  const VynObject* top = this;
  for (const VynObject* o = this; o; o = o->GetOwner()) {
    if (o->definitionElement_) return const_cast<VynObject*>(o);
    top = o;
  }
  // Needs just a scope, not an initialiser element, so this can name an object where GetDefinition
  // answers null.
  return top->declarationScope_ ? const_cast<VynObject*>(top) : nullptr;
}

bool VynObject::IsInitialisedByDeclaration() const {
  return declarationScope_ && (declarationScope_->AssignedExpression() || declarationScope_->GetInitialiserElement());
}

// Kind 1, a default given in code, counts here but not in the two tests below: an undeclared
// object of kind 1 is initialised, yet neither defined in the model nor supplied.
bool VynObject::IsInitialised() const { return IsInitialisedByDeclaration() || codeInitialisationKind_ > 0; }

bool VynObject::IsDefinedInModel() const {
  const VynObject* modelRoot = GetModelRoot();
  // The root comparison restricts the declaration route only; kinds 3 and 4 count in whatever tree
  // the object stands.
  return (IsInitialisedByDeclaration() && modelRoot && root_ == modelRoot) || codeInitialisationKind_ == 3 ||
         codeInitialisationKind_ == 4;
}

bool VynObject::IsInitialisedOrSupplied() const {
  return IsInitialisedByDeclaration() || codeInitialisationKind_ == 3 || codeInitialisationKind_ == 4;
}

int VynObject::MarkPicked(int32_t stamp, const VynPickI* pick) {
  ARareParts& rare = UpdRareParts();
  // Only the latest pair is remembered. On a fresh object MarkPicked(7, p) answers 0 and a repeat
  // answers 1; a call with another stamp or pick in between makes the next one answer 0 again.
  // Stamp 0 with a null pick equals the initial state and answers 1 at once.
  if (rare.pickStamp == stamp && rare.pick == pick) return 1;
  rare.pickStamp = stamp;
  rare.pick = pick;
  return 0;
}

std::string& VynObject::GetMemberDocumentation(std::string& out, const VynObject* stopObject,
                                               const std::string& suffix) const {
  const VynFolder* owner = GetOwner();
  if (!owner) return GetDescriptionText(out, stopObject, suffix);
  // For k in folder Sub in root Top, the keys are "k" in Sub's class, then "Sub.k" in Top's class;
  // after that Top itself is asked for its description text with the suffix ".Sub.k".
  const std::string key = std::string(GetName().Str()) + suffix;
  const VynRuntimeClass* ownerClass = owner->GetRuntimeClass();
  out = ownerClass ? std::string(LookupMemberDocumentation(ownerClass, key, MemberDocKind::ObjectMember)) : "";
  // The stop object's class has been consulted before the walk ends there, and out is then left
  // empty.
  if (!out.empty() || owner == stopObject) return out;
  return owner->GetMemberDocumentation(out, stopObject, "." + key);
}

void VynObject::SetDeclarationScope(ANameScope* scope, ANameScopeElement* element, int32_t which) {
  if (which == 0) {
    declarationScope_ = scope;
    definitionElement_ = element;
  } else {
    constructionScope_ = scope;
    constructionElement_ = element;
  }
}

int32_t VynObject::ClearDeclarationScope(int32_t which) {
  // Goes through the virtual setter, so an override sees the clearing too. Unlike Reset, this
  // drops the element together with the scope.
  SetDeclarationScope(nullptr, nullptr, which);
  return 0;
}

VynObject* VynObject::FindMember(const char*, size_t) const { return nullptr; }
VynObject* VynObject::FindMemberByPath(NamePathIterator, NamePathIterator) const { return nullptr; }
VynObject* VynObject::FindMemberByName(const ACollectedStr&) const { return nullptr; }
VynObject* VynObject::FindMemberRecursive(const ACollectedStr&) const { return nullptr; }
VynObject* VynObject::FindMemberByPathThroughRefs(NamePathIterator, NamePathIterator) const { return nullptr; }

namespace {

// The folder an object stands for in lookups: itself, or what its engaged
// redirection holds; null when that is not a folder.
const VynFolder* LookupFolder(const VynObject* object) {
  const VynObject* target = object->GetRedirection() ? *object->GetRedirection() : object;
  return target && target->IsFolder() ? static_cast<const VynFolder*>(target) : nullptr;
}

}  // namespace

VynObject* VynObject::FindObject(const char* path) const {
  // Each leading dot climbs one owner, so "..A" starts two levels up. The climb starts from this
  // object's own owner, not from its redirection target, and past the root the answer is null. The
  // path must be a non-null, terminated string.
  if (path[0] == '.') return GetOwner() ? GetOwner()->FindObject(path + 1) : nullptr;
  const VynFolder* folder = LookupFolder(this);
  return folder ? folder->FindMember(path, std::strlen(path)) : nullptr;
}

void VynObject::CollectObjects(std::vector<VynObject*>& out, const char* pattern) const {
  if (pattern[0] == '.') {
    if (GetOwner()) GetOwner()->CollectObjects(out, pattern + 1);
    return;
  }
  // Matches are appended, so the caller's earlier entries stay in out.
  if (const VynFolder* folder = LookupFolder(this)) folder->CollectObjectsByName(out, pattern);
}

void VynObject::CheckCircularExpression(std::vector<VynValue*>&, bool, bool) {}

void VynObject::PrintValue(std::ostream&, int32_t, const AObjectPrintOptions&, int32_t) const {}

std::string& VynObject::GetDescriptionText(std::string& out, const VynObject*, const std::string&) const {
  // The caller's string may hold older text, which would otherwise pass for a description.
  out.clear();
  return out;
}

void VynObject::BeginEvaluationMoment(TEvaluationMoment) {}

void VynObject::CollectDeclarationsAt(std::vector<VynObject*>& list, VynObject* reference, const char* file,
                                      int32_t line) {
  // The construction scope is not searched; an object without a declaration scope leaves the list
  // unchanged.
  if (declarationScope_) declarationScope_->CollectDeclarationsAt(list, reference, file, line);
}

void VynObject::CheckCircularReference(std::vector<VynObject*>&) {}

void VynObject::DoLoad_LinkIds(bool) {}

void VynObject::WriteSystemDescription(std::ostream&) const {}
