#pragma once
/// The parts that the script-side message classes build their texts from:
/// the owner form, the place and name of an object, runs of plain text and
/// value types; and the reads of script objects these texts need.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "VynScript/MessagePartsValue.h"
#include "base/FileLocationOf.h"
#include "base/TextObject.h"
#include "base/TextPieces.h"
#include "base/UsrMsg.h"

class AData;
class AExpression3Gen;
class AToken;
class VynObject;
struct VynRuntimeClass;

/// The evaluated arguments of a call or an operation, one value data each.
using ADataList = std::vector<const AData*>;

/// The owner form of a message: located at the object's place of definition
/// when there is an object, and the short text starts with the object's name
/// below its nearest declared ancestor and "  :  " (also for no object, whose
/// name piece then names none).
AUsrIO::MsgOrigin MakeOwnerOrigin(const VynObject* owner);

/// Appends each text as one plain text piece, in order.
void AddTexts(ATex::TextObjectArray& text, std::initializer_list<const char*> texts);

/// Where the object is defined: an empty file name and no line when that is
/// not known.
ATex::FileLocationOf MakeObjectFileLocation(const VynObject* object);

/// Appends the object's place of definition, "  :  " and the object's name
/// below its nearest declared ancestor ("nullptr" for no object).
void AddObjectLocation(ATex::TextObjectArray& text, const VynObject* object);

/// The value type of value data ("VynFloat[3][3]"), with the shape of
/// extents (ended by -2) when given; for no data the empty type.
ATex::ValueTypeOf MakeValueTypeOf(const AData* data, const int32_t* extents = nullptr);
/// Appends the value type of each argument, with "," between them.
void AddValueTypeList(ATex::TextObjectArray& text, const ADataList& arguments);

/// The reads of script objects that message texts make, each answering as
/// for an object that lacks the information (no states, no data, no
/// signatures) when given no object or one of another kind.
namespace MessageReads {
/// The object or nearest owner declared with an assignment; the scope of the
/// owner prefix. Null for no object.
const VynObject* FindDeclaredObject(const VynObject* object);
/// The token that defines the object, else that of the nearest declaration
/// with an assignment. Null for no object.
const AToken* FindDefinitionToken(const VynObject* object);
/// Whether the model itself defines the object; false for no object.
bool IsDefinedInModel(const VynObject* object);
/// The names of the states of an enumeration's type, joined by ", ".
std::string ListStateNames(const VynObject* enumeration);
/// The enumeration value that owns value data, or null.
const VynObject* FindEnumerationOwner(const AData* data);
/// The value data of a value; null for other objects and no object.
const AData* FindData(const VynObject* value);
/// One line per signature of a function object (VynFunction); empty for
/// other objects.
std::string ListSignatures(const VynObject* function);
/// The declared arguments of a signature (VynMonoFunction), in order.
std::vector<const VynObject*> ListArguments(const VynObject* monoFunction);
/// The classes a type-restricted object pointer accepts, in order.
std::vector<const VynRuntimeClass*> ListAllowedClasses(const VynObject* pointer);
/// The source token of a call's expression node.
const AToken* FindSourceToken(const AExpression3Gen* call);
/// The name token of the declaration in which a call's expression stands
/// (the node's owner scope).
const AToken* FindScopeNameToken(const AExpression3Gen* call);
/// The class record of VynVarRef, a class of the model library, as filed in
/// the class registry; null while no library has filed it.
const VynRuntimeClass* FindVarRefClass();
}  // namespace MessageReads
