#pragma once
/// The expression messages (group SCR.EXP) and the macro-parser message
/// (group MPRS): operations on values of the wrong types, type conversions,
/// indices out of range, division by zero, enumeration values out of their
/// states, unresolved or misused functions, values used before their
/// evaluation moment and failing preprocessor expressions. The token is the
/// expression token at which evaluation failed. Texts, types, groups and
/// numbers are rows of ExpressionMessages.def.

#include <cstdint>

#include "VynScript/MessageParts.h"
#include "VynScript/MessageShapes.h"
#include "VynScript/Parser/EvalMomentCodes.h"

class AData;
class AToken;
class VynEnum;
class VynEnumState;
class VynFunction;
class VynObject;
struct VynRuntimeClass;

// The classes of the MSG_TOKEN rows: the token prefix and one sentence.
#define MSG_TOKEN(Class, Group, number, type, shortText, ...) OSMIRA_DECLARE_TOKEN_MESSAGE(Class)
#include "VynScript/ExpressionMessages.def"

/// No operation exists for the types of the operands. The short text starts
/// with "Operator " and then the token prefix.
class AError_IllegalOperation : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  /// An operation on a whole list of evaluated operands (null: no list).
  AError_IllegalOperation(const AToken* token, const ADataList* arguments);
  /// A one- or two-operand operator; an enumeration left operand adds its
  /// allowed states.
  AError_IllegalOperation(const AToken* token, const AData* left, const AData* right);
};

/// A type conversion that needs attention; the type is the caller's, the
/// source class and the extra text are optional.
class AError_IllegalTypeConversion : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_IllegalTypeConversion(int32_t type, const AToken* token, const VynRuntimeClass* sourceClass,
                               const VynRuntimeClass* targetClass, const char* extraText);
};

/// An index outside the extent of the value data.
class AError_IndexOutOfRange : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_IndexOutOfRange(const AToken* token, const AData* data, int32_t index);
};

/// Re-initialisation data of the wrong size for an array value.
class AError_UIEditArraySizeError : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_UIEditArraySizeError(const AToken* token, const AData* data);
};

/// An integer converted to an enumeration that has no state of that number.
class AError_OperationIntToEnumConversionIncompatibility : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_OperationIntToEnumConversionIncompatibility(const AToken* token, const VynEnum* enumeration, int32_t value);
};

/// A state assigned to an enumeration of another type; the state's name and
/// the allowed states are copied when the message is built.
class AError_OperationEnumToEnumAssignmentIncompatibility : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_OperationEnumToEnumAssignmentIncompatibility(const AToken* token, const VynEnum* enumeration,
                                                      const VynEnumState* state);
};

/// A function called with argument types that none of its signatures takes;
/// lists the signatures.
class AError_UnsupportedFunctionArgumentsList : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_UnsupportedFunctionArgumentsList(const AToken* token, const ADataList* arguments, const VynFunction* function);
};

/// An expression that uses a value of a later evaluation moment than its own.
class AError_ArgumentNotEvaluatedYet : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_ArgumentNotEvaluatedYet(const AToken* token, TEvaluationMoment moment, const VynObject* argument,
                                 TEvaluationMoment argumentMoment);
};
