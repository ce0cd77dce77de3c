#pragma once
/// The parser and model-structure messages (group SCR.PRS): duplicate and
/// unresolved names, wrong kinds of assignment, references to the wrong kind
/// of object, circular dependencies and references, misplaced statements and
/// member initialisations that break the rules of their members. The token
/// is where the problem was found; it gives the message's place. Texts, types
/// and numbers are rows of ParserMessages.def.

#include <cstdint>

#include "VynScript/MessageShapes.h"

class AToken;
class VynObject;
struct VynRuntimeClass;

// The classes of the MSG_TOKEN rows: the token prefix and one sentence.
#define MSG_TOKEN(Class, Group, number, type, shortText, ...) OSMIRA_DECLARE_TOKEN_MESSAGE(Class)
#include "VynScript/ParserMessages.def"

/// A member initialisation that breaks its member's rules; located at the
/// first token, it quotes the place and text of the member token.
#define MSG_MEMBER_TOKEN(Class, Group, number, type, tailText) \
  class Class : public AUsrIO::AStdUsrMsg {                    \
    OSMIRA_MESSAGE_CLASS()                                     \
   public:                                                     \
    Class(const AToken* token, const AToken* memberToken);     \
  };
#include "VynScript/ParserMessages.def"

/// A name declared a second time in a scope; names the earlier declaration.
class AError_ObjectAlreadyDeclared : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_ObjectAlreadyDeclared(const AToken* token, const AToken* earlierToken);
};

/// A declared name that the owner has already given to an object it made.
class AError_ObjectAlreadyDeclaredByOwner : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  /// Names the owner of the existing object.
  AError_ObjectAlreadyDeclaredByOwner(const AToken* token, const VynObject* existingObject);
};

/// Kept for the catalogue only: no code raises it.
class AError_ObjectAlreadyGloballyDeclared : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_ObjectAlreadyGloballyDeclared(const AToken* token, const VynObject* object);
};

/// A declaration of an object of an abstract class.
class AError_AbstractClassCreation : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_AbstractClassCreation(const AToken* token, const VynRuntimeClass* abstractClass);
};

/// A value whose expression comes to depend on the value itself. For a value
/// it lists the first path back to it along the values' dependency lists.
class AError_CircularDependency : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  explicit AError_CircularDependency(const VynObject* object);
};

/// A token the grammar does not accept here; the short text starts with the
/// token itself, without the token prefix.
class AError_TokenUnexpected : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  explicit AError_TokenUnexpected(const AToken* token);
};

/// A reference to an object that is not a folder.
class AError_ReferenceToNonFolder : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_ReferenceToNonFolder(const AToken* token, const VynObject* object);
};

/// A reference whose class the target object is not of (type 4: reported
/// and the load goes on).
class AError_ReferenceToWrongClass : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_ReferenceToWrongClass(const AToken* token, const VynRuntimeClass* referenceClass,
                               const VynRuntimeClass* targetClass);
};

/// A value assigned a second time; names the earlier assignment.
class AError_IllegalReassignment : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_IllegalReassignment(const AToken* token, const AToken* earlierToken);
};

/// A global object's name used where it may not be; a given name text takes
/// the place of the token prefix.
class AError_IncorrectGlobalObjectUse : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_IncorrectGlobalObjectUse(const AToken* token, const char* name);
};

/// Kept for the catalogue only: no code raises it.
class AError_VynScriptStatementsAreNotExpectedAferMainScopeEnd : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  explicit AError_VynScriptStatementsAreNotExpectedAferMainScopeEnd(const AToken* token);
};
