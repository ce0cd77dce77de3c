#pragma once
/// What a script object sees of the front end's name scope that declared it:
/// the object bound to the scope, its initialiser element, the expression the
/// model text assigns, member registration and the search for declarations at
/// a place. The front end's name scopes and their elements implement these
/// interfaces; the object model only holds and asks them.

#include <cstdint>
#include <vector>

class AExpression3Gen;
class AToken;
class VynObject;

/// One piece of model text inside a name scope.
class ANameScopeElement {
 public:
  virtual ~ANameScopeElement() = default;
  /// The token (file and line) of the text the element comes from, or null.
  virtual const AToken* GetToken() const = 0;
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

  /// The scope's assigned expression; null for a null scope.
  static AExpression3Gen* GetAssignedExpression(const ANameScope* scope) {
    return scope ? scope->AssignedExpression() : nullptr;
  }
};
