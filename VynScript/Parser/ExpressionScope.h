#pragma once
/// What an expression node reads of the front end's name scopes. A node keeps
/// two kinds of scope: the owner scope (the declaration or assignment being
/// parsed when the node was made) and, for identifiers and function calls,
/// the reference record (the scope of the last component of the written
/// name). The grammar's name scopes implement this interface; tests use small
/// fakes.

#include <cstdint>

class AExpression3Gen;
class AToken;
class VynObject;

/// One mention of a name, as an expression node sees it.
class AExpressionScope {
 public:
  virtual ~AExpressionScope() = default;

  /// The token of the written name in this scope.
  virtual const AToken* GetToken() const = 0;
  /// The object the declaration record of this scope designates: the
  /// declared object for an owner scope, the object a written name resolved
  /// to for a reference record. Null while unresolved.
  virtual VynObject* GetRecordObject() const = 0;
  /// The scopes registered on the same declaration record (the mentions of
  /// the name), in registration order.
  virtual int32_t GetMentionCount() const = 0;
  virtual const AExpressionScope* GetMention(int32_t index) const = 0;
  /// The expression this mention assigns, or null.
  virtual AExpression3Gen* GetAssignedExpression() const = 0;
  /// The enclosing scope (null at the outermost) and the scope's own name,
  /// for printing a name that never resolved.
  virtual const AExpressionScope* GetParentScope() const = 0;
  virtual const char* GetName() const = 0;
};
