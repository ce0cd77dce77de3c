#pragma once
/// The hand-written muscle-model, design-study, database and external-library
/// messages of the model library; the others are shape rows of
/// ModelLibMessages.def.

#include <cstdint>
#include <string>
#include <string_view>

#include "VynScript/MessageShapes.h"

class VynObject;

/// An issue of a muscle model, for one muscle when given.
class AMessageMuscSystem_MuscleModel : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AMessageMuscSystem_MuscleModel(const VynObject* owner, const VynObject* muscle, const char* text, int32_t type);
};

/// An issue of a metabolic model, for one muscle when given.
class AMessageMuscSystem_MetabolicModel : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AMessageMuscSystem_MetabolicModel(const VynObject* owner, const VynObject* muscle, const char* text, int32_t type);
};

/// A variable reference linked to something other than one independent
/// scalar value; names the study and the value's place when given.
class AErrorInDesignStudy_WrongVarLink : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInDesignStudy_WrongVarLink(const VynObject* owner, const VynObject* linkedValue, const char* text,
                                   const VynObject* study, int32_t type);
};

/// A design analysis that needs the bounds of a design variable the user
/// did not give.
class AErrorInDesignStudy_DesVarBoundsNotUserDefined : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInDesignStudy_DesVarBoundsNotUserDefined(const VynObject* owner, const char* text, int32_t type);

 private:
  struct PrototypeTag {};
  /// The catalogue's prototype, which shows the first sentence alone.
  explicit AErrorInDesignStudy_DesVarBoundsNotUserDefined(PrototypeTag);
};

/// A failed database connection. Passwords in the explanation are replaced
/// before it is stored (see RedactConnectionSecrets).
class AErrorInDBConnection : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInDBConnection(const VynObject* owner, const char* explanation);
};

/// A failed SQL command, with the database's explanation; raised as type 4
/// by the command step, which goes on.
class AErrorInDBQuery : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInDBQuery(const VynObject* owner, const char* sqlCommand, const char* explanation, int32_t type);
};

/// The two texts of an exception of the OOSol library.
struct AOOSolExceptionTexts {
  const char* first = nullptr;
  const char* second = nullptr;
};

/// An unexpected exception of the OOSol library (none: no description).
class AErrorOOSol : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorOOSol(const VynObject* owner, const AOOSolExceptionTexts* exception);
};

/// The text with the value of every password attribute of an ODBC-style
/// connection string ("PWD=...", "Password=...", any case, braced values
/// included) replaced by "***", so that no message shows a password.
std::string RedactConnectionSecrets(std::string_view text);
