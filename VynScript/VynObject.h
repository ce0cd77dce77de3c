#pragma once
/// The base layers of every script object: VynObjectGeneral (the object's
/// class record), VynObjectTreeElement (name and owner folder), VynObject
/// (the script object proper: declaration data, member attributes, the links
/// the load steps use and the virtual operations every script class may
/// override) and VynRealObject (an object in its own right, as opposed to a
/// reference).

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "VynScript/ClassTable.h"
#include "VynScript/HiddenPropertyInterface.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/ObjectSpecs.h"
#include "base/CollectedStr.h"

class AClassOperations;
class AObjectPrintOptions;
class ANameScope;
class ANameScopeElement;
class AToken;
class VynFolder;
class VynPickI;
class VynValue;
struct AReferenceGraphNode;
struct ClassOperationEntry;
namespace IOsmira {
class ArgumentList;
class I2VynObject;
}  // namespace IOsmira

/// A name path: one name per element, walked from first to last.
using NamePathIterator = std::deque<std::string>::const_iterator;

/// The root of every script object: holds the object's class record.
class VynObjectGeneral {
  VYN_RUNTIME_CLASS_NO_FACTORY(VynObjectGeneral)

  VynObjectGeneral() = default;
  VynObjectGeneral(const VynObjectGeneral&) = delete;
  VynObjectGeneral& operator=(const VynObjectGeneral&) = delete;
  virtual ~VynObjectGeneral() = default;

  /// The stored record; else the record of the object's dynamic type from the
  /// type map (not stored); else null after logging the failed lookup to
  /// "SYSTEM" at ERROR.
  const VynRuntimeClass* GetRuntimeClass() const;
  /// Factories and code that create objects store the class's record here.
  void SetRuntimeClass(const VynRuntimeClass* record) { runtimeClass_ = record; }
  /// True when the object's class or an ancestor is named name; false for an
  /// object without a record.
  bool IsKindOfName(const ACollectedStr& name) const;
  /// True when the object's class is base's class or derives from it; false
  /// for an object without a record.
  bool IsKindOf(const VynRuntimeClass* base) const;

 private:
  const VynRuntimeClass* runtimeClass_ = nullptr;
};

/// A named node of the object tree. It enters its owner folder's member list
/// while it is constructed, before any later part of the object exists, and
/// leaves it while it is destroyed.
class VynObjectTreeElement : public VynObjectGeneral, public virtual HiddenPropertyInterface {
  VYN_RUNTIME_CLASS_NO_FACTORY(VynObjectTreeElement)

  ~VynObjectTreeElement() override;

  /// The interned name; names compare by identity of the pooled text.
  const ACollectedStr& GetName() const { return *name_; }
  /// The owning folder; null for a tree root.
  VynFolder* GetOwner() const { return owner_; }

 protected:
  /// self is the script object this element is the base of: the owner's
  /// member list holds script objects.
  VynObjectTreeElement(VynFolder* owner, ACollectedStr name, VynObject* self);

 private:
  /// The master handle of the name: a word instead of a handle of four.
  ACollectedStr* name_;
  VynFolder* owner_;
};

/// The script object.
class VynObject : public VynObjectTreeElement {
  VYN_RUNTIME_CLASS(VynObject)

  /// Registers with the owner (null for a tree root) and keeps a copy of the
  /// attributes. The root is the owner's root, or this object without owner.
  VynObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynObject() override;

  VynObject* GetRoot() const { return root_; }
  /// The classes of folder the object may stand in; empty: any.
  AAcceptedOwners& GetAcceptedOwners() { return UpdAcceptedOwners(); }
  const AAcceptedOwners& GetAcceptedOwners() const { return UpdAcceptedOwners(); }
  /// The object's own attribute record, writable.
  AMemberAttributes& GetMemberAttributes() { return attributes_; }
  const AMemberAttributes& GetMemberAttributes() const { return attributes_; }
  bool IsFolder() const { return isFolder_; }
  bool IsValue() const { return isValue_; }

  /// The scope of the model text that declared the object; null for objects
  /// made in code and after Reset.
  ANameScope* GetDeclarationScope() const { return declarationScope_; }
  ANameScopeElement* GetDefinitionElement() const { return definitionElement_; }
  ANameScope* GetConstructionScope() const { return constructionScope_; }
  ANameScopeElement* GetConstructionElement() const { return constructionElement_; }

  /// When engaged, lookups through this object act on the object it holds
  /// (references); an engaged null finds nothing.
  const std::optional<VynObject*>& GetRedirection() const;

  /// 0: content from the model text only; 1: a default given in code; 4: filled
  /// from imported data or computed while loading (3 counts like 4).
  int32_t GetCodeInitialisationKind() const { return codeInitialisationKind_; }
  void SetCodeInitialisationKind(int32_t kind) { codeInitialisationKind_ = kind; }

  /// Location of messages about the object: the token of the definition
  /// element of the first object up the owner chain (the object first) that
  /// has one; else the token of the topmost object's declaration initialiser;
  /// else null.
  const AToken* GetDefinitionToken() const;
  /// The same walk, answering the element.
  ANameScopeElement* GetDefinition() const;
  /// The same walk, answering the object that supplied the element; the
  /// topmost object when only its declaration scope answers; else null.
  VynObject* GetDefiningObject() const;
  /// Location of messages about what the model text gives the object itself:
  /// its own definition element; else the element that assigns it (a member
  /// of a class set in its owner's body, which has no definition of its
  /// own); else GetDefinitionToken, which would point at the owner.
  const AToken* GetAssignmentOrDefinitionToken() const;
  /// The names the message pieces use for the two walks above.
  const AToken* FindDeclarationToken() const { return GetDefinitionToken(); }
  VynObject* FindDeclaredObject() const { return GetDefiningObject(); }

  /// The declaration initialises the object, or class code gave it content.
  bool IsInitialised() const;
  /// The model root's tree holds the object and its declaration initialises
  /// it; or its content was supplied while loading (kinds 3 and 4).
  bool IsDefinedInModel() const;
  /// The declaration initialises the object, or its content was supplied
  /// while loading (kinds 3 and 4).
  bool IsInitialisedOrSupplied() const;

  /// 1 when the object already carries this stamp and pick; else takes both
  /// and answers 0, so an object reached twice in one pick pass is taken once.
  int MarkPicked(int32_t stamp, const VynPickI* pick);

  /// The documentation of the object as a member of its owners: its name
  /// (with the suffix) in the owner's class, else its dotted path one owner
  /// higher, until a text is found, the stop object is reached or the root
  /// answers with its description text. Writes out and returns it.
  std::string& GetMemberDocumentation(std::string& out, const VynObject* stopObject,
                                      const std::string& suffix = std::string()) const;

  // ---- Virtual operations every script class may override ----

  /// Folders: hidden from listings.
  virtual bool IsHidden() const { return false; }
  /// which 0: the declaration pair; otherwise the construction pair.
  virtual void SetDeclarationScope(ANameScope* scope, ANameScopeElement* element, int32_t which);
  /// Clears the chosen pair; answers 0.
  virtual int32_t ClearDeclarationScope(int32_t which);
  /// Folders enter their members into their name scope.
  virtual void RegisterMembersInScope() {}
  /// Forgets the declaration scope (the definition element stays).
  virtual void Reset() { declarationScope_ = nullptr; }
  virtual bool IsRefObject() const { return false; }
  virtual bool IsRealObject() const { return false; }

  /// Member lookups: null here, an object without members.
  virtual VynObject* FindMember(const char* path, size_t length) const;
  virtual VynObject* FindMemberByPath(NamePathIterator first, NamePathIterator last) const;
  virtual VynObject* FindMemberByName(const ACollectedStr& name) const;
  virtual VynObject* FindMemberRecursive(const ACollectedStr& name) const;
  virtual VynObject* FindMemberByPathThroughRefs(NamePathIterator first, NamePathIterator last) const;
  /// A leading "." asks the owner with the rest; otherwise the folder this
  /// object stands for (itself, or its redirection) resolves the path. Null
  /// when nothing is found.
  virtual VynObject* FindObject(const char* path) const;
  /// The same navigation, appending the objects whose names match the
  /// wildcard pattern.
  virtual void CollectObjects(std::vector<VynObject*>& out, const char* pattern) const;

  virtual int32_t HasSymbolicDependency() const { return 0; }
  /// 0 disables "Set Value".
  virtual int32_t CanSetValue() const { return 0; }
  /// 0 disables "Reset Value".
  virtual int32_t IsModified() const { return 0; }
  /// Values: the token of their defining expression.
  virtual const AToken* GetExpressionToken() const { return nullptr; }
  /// Called right after a declared object was created, before it is bound to
  /// its name scope.
  virtual void AfterCreate() {}

  // Load steps; folders forward them to their members.
  virtual void ResetInitialisationCheck() {}
  /// Enforces the initialisation rule against the declaration: an Obligatory
  /// object must be initialised by it, a Denied one must not. Throws the
  /// user message.
  virtual void CheckInitialisation();
  virtual void UpdateValidEvaluationMoment() {}
  virtual void DoLoad_LookUpDependencies() {}
  virtual void CheckCircularDependencies() {}
  virtual void CheckCircularExpression(std::vector<VynValue*>& chain, bool counting, bool passThrough);
  /// ValidateObject on the object itself; folders also on their members.
  virtual void ValidateTree() { ValidateObject(); }
  /// The accepted-owner check.
  virtual void ValidateObject();
  /// True for a value whose check must run after every update of its
  /// moment, not only at the first: its folder then keeps its post-hook in
  /// the expression handler.
  virtual bool IsCheckedAtEveryUpdate() const { return false; }
  /// The value part of the object's printed form; nothing here.
  virtual void PrintValue(std::ostream& os, int32_t level, const AObjectPrintOptions& options,
                          int32_t closingFlag) const;
  /// End of the documentation walk: the empty text unless a class says more.
  virtual std::string& GetDescriptionText(std::string& out, const VynObject* stopObject,
                                          const std::string& suffix) const;
  virtual void PrepareBeginEvaluation() {}
  virtual void BeginEvaluationMoment(TEvaluationMoment moment);
  /// Hands the search to the declaration scope, when there is one.
  virtual void CollectDeclarationsAt(std::vector<VynObject*>& list, VynObject* reference, const char* file,
                                     int32_t line);
  /// Folders and references answer their node of the reference graph.
  virtual AReferenceGraphNode* BuildReferenceGraph() { return nullptr; }
  virtual int32_t ClassifyDesignValues() { return 0; }
  virtual void CheckCircularReference(std::vector<VynObject*>& chain);
  /// The load step "Linking identifiers" (flag false during a load).
  virtual void DoLoad_LinkIds(bool flag);
  virtual void PropagateHook() {}
  /// References: their target.
  virtual VynObject* GetReferenceTarget() const { return nullptr; }
  virtual bool HasSystemDescription() const { return false; }
  virtual void WriteSystemDescription(std::ostream& os) const;
  /// The objects a layer stands for, resolved afresh; null for every object
  /// that is not a layer.
  virtual const std::unordered_set<VynObject*>* GetLayerObjects() { return nullptr; }

  // ---- Class operations (ClassOperationObject.cpp) ----

  /// The class's table with every entry enabled again.
  virtual AClassOperations* GetClassOperations() const;
  /// The table with the entries that do not apply to this object disabled:
  /// "Set Value" while the object cannot be set, "Reset Value" while it is
  /// not modified. Read the flags before asking another object of the class.
  virtual AClassOperations* GetEnabledClassOperations() const;
  /// The entry of that name, enabled or not; null when the class has none.
  const ClassOperationEntry* FindClassOperation(const ACollectedStr& name) const;
  /// Runs the named entry's handler on this object; an unknown name does
  /// nothing. context: the folder relative file arguments refer to, or null.
  void DoClassOperation(const ACollectedStr& name, const IOsmira::ArgumentList* arguments, const char* context);
  /// The handle through which the worker and hosts see the object; made on
  /// first use, owned by the object.
  IOsmira::I2VynObject* GetInterface();

 protected:
  /// References keep their target here.
  void SetRedirection(VynObject* object) { UpdRareParts().redirection = object; }
  /// Set by the folder and value constructors.
  void MarkFolder() { isFolder_ = true; }
  void MarkValue() { isValue_ = true; }

 private:
  /// The declaration initialises the object: its scope assigns an expression
  /// or has an initialiser element.
  bool IsInitialisedByDeclaration() const;

  /// Made on first use: most objects accept every owner, and a model may
  /// hold a great many objects.
  AAcceptedOwners& UpdAcceptedOwners() const;

  /// What only some objects have: a pick mark, a redirection (references),
  /// the handle hosts see the object through. Made on first use.
  struct ARareParts {
    ARareParts();
    ~ARareParts();
    int32_t pickStamp = 0;
    const VynPickI* pick = nullptr;
    std::optional<VynObject*> redirection;
    std::unique_ptr<IOsmira::I2VynObject> handle;
  };
  ARareParts& UpdRareParts();

  // Whether a member is defined in the model reads the declaration scope
  // and the initialisation kind, for some drawings at every step: side by
  // side in the 16 bytes after the tree element's fields they always share
  // a cache line.
  ANameScope* declarationScope_ = nullptr;
  int32_t codeInitialisationKind_ = 0;
  bool isFolder_ = false;
  bool isValue_ = false;
  mutable std::unique_ptr<AAcceptedOwners> acceptedOwners_;
  ANameScopeElement* definitionElement_ = nullptr;
  ANameScope* constructionScope_ = nullptr;
  ANameScopeElement* constructionElement_ = nullptr;
  VynObject* root_;
  AMemberAttributes attributes_;
  std::unique_ptr<ARareParts> rare_;
};

/// An object that exists in its own right: the base of folders and values.
class VynRealObject : public VynObject {
  VYN_RUNTIME_CLASS(VynRealObject)

  VynRealObject(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynObject(owner, name, std::move(attributes)) {}

  bool IsRealObject() const override { return true; }
};
