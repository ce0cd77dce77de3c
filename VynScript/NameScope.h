#pragma once
/// What a script object sees of the front end's name scope that declared it:
/// the object bound to the scope, its initialiser element, the expression the
/// model text assigns, member registration and the search for declarations at
/// a place. The front end's name scopes and their elements implement these
/// interfaces; the object model only holds and asks them.

#include <cstdint>
#include <vector>

class ACollectedStr;
class AExpression3Gen;
class ANameScope;
class AToken;
class VynObject;

/// One piece of model text inside a name scope.
class ANameScopeElement {
 public:
  virtual ~ANameScopeElement() = default;
  /// The token (file and line) of the text the element comes from, or null.
  virtual const AToken* GetToken() const = 0;

  // What the initialisation check of values reads of an assignment record.
  // The defaults describe an element that assigns nothing.

  /// The element assigns content (an expression or other text).
  virtual bool HasAssignedContent() const { return false; }
  /// The token of the assigned content; null without content.
  virtual const AToken* GetContentToken() const { return nullptr; }
  /// The expression the element assigns, or null.
  virtual AExpression3Gen* GetAssignedExpression() const { return nullptr; }
  /// The assignment is a #default assignment.
  virtual bool IsDefaultAssignment() const { return false; }
  /// The declaration sets the member obligatory.
  virtual bool IsObligatory() const { return false; }
  /// The element lists scope among the scopes it covers.
  virtual bool Covers(const ANameScope* scope) const {
    (void)scope;
    return false;
  }

  /// The element's assigned expression; null for a null element.
  static AExpression3Gen* GetAssignedExpressionOfElement(const ANameScopeElement* element) {
    return element ? element->GetAssignedExpression() : nullptr;
  }
};

/// The declaration scope of an object.
class ANameScope {
 public:
  virtual ~ANameScope() = default;

  /// The object bound to the scope's name; for a reference declaration, the
  /// object its initialiser resolved to. Null when there is none.
  virtual VynObject* GetBoundObject() const = 0;
  /// The element that initialises the declared object, or null.
  virtual ANameScopeElement* GetInitialiserElement() const = 0;
  /// The expression the model text assigns to the declared object, or null.
  virtual AExpression3Gen* AssignedExpression() const = 0;
  /// The token of the assigned expression; null without one.
  virtual const AToken* GetAssignedExpressionToken() const = 0;
  /// Lets the assigned expression link its identifiers with the load step's
  /// flag; reports what it cannot resolve. Nothing without an expression.
  virtual void LinkAssignedExpression(int32_t flag) = 0;

  /// Member registration: one call per member in member order, then the close.
  virtual void RegisterMember(VynObject* member) = 0;
  virtual void CloseMemberRegistration() = 0;
  /// Appends the declarations made in the source file at the line.
  virtual void CollectDeclarationsAt(std::vector<VynObject*>& list, VynObject* reference, const char* file,
                                     int32_t line) = 0;

  // What values read of their declaration scope. The defaults describe a
  // scope without assignment, folder body or sub-scopes.

  /// The assignment record: the element whose text assigns the declared
  /// object, wherever it stands; null when nothing assigns it.
  virtual ANameScopeElement* GetAssignmentRecord() const { return nullptr; }
  /// The first element of the element list when it is an assignment; null
  /// otherwise.
  virtual ANameScopeElement* GetAssignmentElement() const { return nullptr; }
  /// One of the scope's elements carries the obligatory mark.
  virtual bool HasObligatoryElement() const { return false; }
  /// The scope has a folder body ({ ... }); its token, which may be null.
  virtual bool HasFolderBody() const { return false; }
  virtual const AToken* GetFolderBodyToken() const { return nullptr; }
  /// The sub-scope declared with the name among the scope's element lists.
  virtual ANameScope* FindSubScope(const ACollectedStr& name) const {
    (void)name;
    return nullptr;
  }
  /// Binds the scope to object as its declaration; reports
  /// AError_ObjectAlreadyDeclaredByOwner when either is already bound to
  /// another declaration with an assignment.
  virtual void BindObject(VynObject* object) { (void)object; }

  /// The scope's assignment element; null for a null scope.
  static ANameScopeElement* GetAssignmentElement(const ANameScope* scope) {
    return scope ? scope->GetAssignmentElement() : nullptr;
  }
  /// The scope's assigned expression; null for a null scope.
  static AExpression3Gen* GetAssignedExpression(const ANameScope* scope) {
    return scope ? scope->AssignedExpression() : nullptr;
  }
};
