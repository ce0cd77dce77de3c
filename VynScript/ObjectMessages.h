#pragma once
/// The function messages (group SCR.EXP.FUN), the object messages (group
/// OBJ) and the three assertion messages of the script functions that test
/// conditions, which belong to no group. A function message is located at
/// the source token of the call; an object message starts with the name of
/// the object it is about. Texts, groups and numbers are rows of
/// ObjectMessages.def.

#include <cstdint>
#include <span>
#include <string>

#include "VynScript/MessageShapes.h"

class AData;
class AExpression3Gen;
class VynFolder;
class VynFunction;
class VynMonoFunction;
class VynObject;
struct VynRuntimeClass;

namespace ATex {
class TextObjectArray;
}

// The classes of the MSG_OWNER rows: the owner prefix and one sentence.
#define MSG_OWNER(Class, Group, number, type, shortText, ...) OSMIRA_DECLARE_OWNER_MESSAGE(Class)
#include "VynScript/ObjectMessages.def"

/// An interval as the out-of-range messages print it: "[0..10]", "]-Inf..5]",
/// "[1..Inf[". A bracket is closed only on a closed, bounded side; each
/// bound is printed with format ("%.4e" for doubles, "%i" for integers, "%s"
/// for a text) into at most 19 characters.
std::string MakeIntervalText(const char* format, double lower, bool lowerClosed, bool upperClosed, double upper,
                             bool lowerUnbounded, bool upperUnbounded);
std::string MakeIntervalText(const char* format, int32_t lower, bool lowerClosed, bool upperClosed, int32_t upper,
                             bool lowerUnbounded, bool upperUnbounded);
std::string MakeIntervalText(const char* format, const char* lower, bool lowerClosed, bool upperClosed,
                             const char* upper, bool lowerUnbounded, bool upperUnbounded);

/// A function argument of unacceptable dimensions.
class AErrorInFunction_WrongDimensionalityOfArgument : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  /// With the caller's explanation; the fourth argument is not used.
  AErrorInFunction_WrongDimensionalityOfArgument(const VynFunction* function, const AExpression3Gen* call,
                                                 int32_t argumentNumber, const void* unused, const char* explanation);
  /// With the expected dimensions (extent lists ended by -2), and optionally
  /// a second set of acceptable ones.
  AErrorInFunction_WrongDimensionalityOfArgument(const VynFunction* function, const AExpression3Gen* call,
                                                 int32_t argumentNumber, const AData* argument,
                                                 const int32_t* expectedExtents, const int32_t* otherExtents);
};

/// A function call that failed; names the argument when its number is above 0.
class AErrorInFunction_General : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInFunction_General(const VynFunction* function, const AExpression3Gen* call, const char* explanation,
                           int32_t argumentNumber, const AData* argument);
};

/// A failed assertion: an error that is thrown (type 5) or reported and
/// passed (type 4). Not in any group: its identifier reads 0.
class AErrorInFunction_AssertErrrorMsg : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInFunction_AssertErrrorMsg(const VynFunction* function, const AExpression3Gen* call, const AData* unused,
                                   const char* explanation, bool throwIt);
};

/// A triggered warning assertion (type 3). Not in any group.
class AErrorInFunction_AssertWarningMsg : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInFunction_AssertWarningMsg(const VynFunction* function, const AExpression3Gen* call, const AData* unused,
                                    const char* explanation);
};

/// A triggered notice assertion (type 2). Not in any group.
class AErrorInFunction_AssertNoticeMsg : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInFunction_AssertNoticeMsg(const VynFunction* function, const AExpression3Gen* call, const AData* unused,
                                   const char* explanation);
};

/// The one-off object message with a free text, of the caller's type.
class VynErrorInObject_IncompleteCppCodedError : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  VynErrorInObject_IncompleteCppCodedError(const VynObject* owner, const char* text, int32_t type);
  /// With texts of pieces: copies of the short pieces follow the owner
  /// prefix; without detail pieces a general explanation is the detail.
  VynErrorInObject_IncompleteCppCodedError(const VynObject* owner, const ATex::TextObjectArray& shortPieces,
                                           int32_t type, const ATex::TextObjectArray* detailPieces);
};

/// Reports the text as a type-5 error on the object and never returns: the
/// way an object refuses a value it cannot work with.
[[noreturn]] void RaiseObjectError(const VynObject* object, const char* text);

/// An obligatory member left without initialisation; an enumeration member
/// lists its possible values.
class AErrorInObject_DefineDemandUnsatisfied : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  explicit AErrorInObject_DefineDemandUnsatisfied(const VynObject* object);
};

/// One entry of a folder's expected members: the class, how many members of
/// it (a maximum of 0: no maximum) and how deep the folder looks for them
/// (positive: that many levels, negative: the whole tree, 0: its members).
struct AMemberExpectation {
  const VynRuntimeClass* expectedClass = nullptr;
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t searchDepth = 0;
};

/// What a check of one expectation counted; invalid when it could not count.
struct AMemberCount {
  int32_t found = 0;
  bool valid = false;
};

/// A folder whose expected members are missing or too many, or a measure
/// whose expected objects are given both or neither ways.
class AErrorInObject_MemberExpectationNotSatisfied : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  /// A folder and one entry of its expectations (null: none).
  AErrorInObject_MemberExpectationNotSatisfied(const VynFolder* folder, const AMemberExpectation* expectation,
                                               AMemberCount count);
  /// A measure whose expected objects may also be given by a pointer member.
  AErrorInObject_MemberExpectationNotSatisfied(const VynObject* measure, const VynObject* pointerMember,
                                               const VynRuntimeClass* expectedClass, int32_t found, int32_t minimum,
                                               int32_t maximum, int32_t searchDepth);
  /// Both ways used (alsoFound) or neither.
  AErrorInObject_MemberExpectationNotSatisfied(const VynObject* measure, const VynObject* pointerMember,
                                               const VynRuntimeClass* expectedClass, bool alsoFound);
};

/// An object placed in a folder of a class it does not accept as owner.
class AErrorInObject_OwnerNotAccepted : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  /// With a text listing the accepted owners.
  AErrorInObject_OwnerNotAccepted(const VynObject* object, const char* acceptedOwners);
  /// With the one accepted owner class, "or derived" when so.
  AErrorInObject_OwnerNotAccepted(const VynObject* object, const VynRuntimeClass* acceptedOwner, bool orDerived);
};

/// A floating-point value outside its allowed interval.
class AErrorInObject_FloatValueOutOfRange : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInObject_FloatValueOutOfRange(const VynObject* owner, double lower, bool lowerClosed, bool upperClosed,
                                      double upper, bool lowerUnbounded, bool upperUnbounded);
  /// An argument of a function signature; the function is the owner.
  AErrorInObject_FloatValueOutOfRange(const VynMonoFunction* function, int32_t argumentIndex, double lower,
                                      bool lowerClosed, bool upperClosed, double upper, bool lowerUnbounded,
                                      bool upperUnbounded);
};

/// An integer value outside its allowed interval.
class AErrorInObject_IntegerValueOutOfRange : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInObject_IntegerValueOutOfRange(const VynObject* owner, int32_t lower, bool lowerClosed, bool upperClosed,
                                        int32_t upper, bool lowerUnbounded, bool upperUnbounded);
  /// One element of an array value, by its index per dimension.
  AErrorInObject_IntegerValueOutOfRange(const VynObject* owner, std::span<const int32_t> elementIndex, int32_t lower,
                                        bool lowerClosed, bool upperClosed, int32_t upper, bool lowerUnbounded,
                                        bool upperUnbounded);
  /// An argument of a function signature; the function is the owner.
  AErrorInObject_IntegerValueOutOfRange(const VynMonoFunction* function, int32_t argumentIndex, int32_t lower,
                                        bool lowerClosed, bool upperClosed, int32_t upper, bool lowerUnbounded,
                                        bool upperUnbounded);
};

/// A redundant initialisation of a member; about the member's owner. A
/// warning (type 3) when the caller says so, else an error (type 5).
class AErrorInObject_InitializationWithoutEffect : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInObject_InitializationWithoutEffect(const VynObject* member, const char* explanation, bool asWarning);
};

/// A type-restricted object pointer linked to an object of a class it does
/// not allow; lists the classes it allows.
class AErrorInObject_TypeErrorForTypeRestrictedPointer : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInObject_TypeErrorForTypeRestrictedPointer(const VynObject* pointer, const VynObject* linkedObject);
};

/// An assignment operation whose source or target holds something other
/// than values; the element is not shown.
class AErrorInObject_VynOperationAssignment_NonVynValueArgument : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInObject_VynOperationAssignment_NonVynValueArgument(const VynObject* owner, const VynObject* element);
};

/// An assignment operation between values of different types; without both
/// elements holding data only the owner is named.
class AErrorInObject_VynOperationAssignment_IllegalArgumentTypes : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInObject_VynOperationAssignment_IllegalArgumentTypes(const VynObject* owner, const VynObject* target,
                                                             const VynObject* source);
};

/// Source and target lists of an assignment operation of different lengths;
/// about the first list.
class AErrorInObject_VynOperationAssignment_SourceAndTargetValuesQuantityMismatch : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorInObject_VynOperationAssignment_SourceAndTargetValuesQuantityMismatch(const VynObject* first,
                                                                              const VynObject* second);
};
