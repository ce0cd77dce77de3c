/*
 * Assembles the texts of errors, warnings and notices about script functions and objects. Each
 * constructor hands a severity type and an origin to AStdUsrMsg, then appends pieces to the short
 * text and, where it has one, the detail text; fixed phrases alternate with text objects for
 * names, classes and value types. ObjectMessages.def is included twice, once for its phrases and
 * once for its one-sentence message classes. Function messages take their origin from the call,
 * object messages from an owner object. The constructors shown do not raise anything;
 * RaiseObjectError builds a message and raises it in one step.
 */
#include "VynScript/ObjectMessages.h"

#include <string>
#include <string_view>

#include "VynScript/ClassOf.h"
#include "VynScript/MessageParts.h"
#include "VynScript/NameOf.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/PlaceholderClasses.h"

namespace {

// The macro must be defined before the include, which turns its rows into string constants local
// to this source through the unnamed namespace.
#define MSG_TEXT(id, text) constexpr const char* id = text;
#include "VynScript/ObjectMessages.def"

// Accepts null so that constructors can pass on an object they were not given; the class text is
// then built from a null class.
const VynRuntimeClass* ClassOfObject(const VynObject* object) { return object ? object->GetRuntimeClass() : nullptr; }

// A function message is located at the source token of the call.
AUsrIO::MsgOrigin CallOrigin(const AExpression3Gen* call) {
  return MakeTokenOrigin(MessageReads::FindSourceToken(call));
}

// Shared by both constructors of the dimensionality message, so their details stay the same. The
// function's class closes the last sentence.
void AddWrongDimensionalityDetail(ATex::TextObjectArray& detail, const VynFunction* function) {
  AddTexts(detail, {kWrongDimensionalityDetail1, kWrongDimensionalityDetail2, kWrongDimensionalityDetail3});
  detail.Add(ATex::ClassOf(ClassOfObject(function))).AddText(kFullStop);
}

// The short text shared by the three assertion messages.
void AddAssertionText(ATex::TextObjectArray& text, const VynFunction* function, const AExpression3Gen* call,
                      const char* explanation, const char* outcome) {
  // With a call, the text runs: scope name, separator, function name, outcome. Without one it
  // starts at the function name.
  if (call) {
    const AToken* name = MessageReads::FindScopeNameToken(call);
    // A call without a scope name token adds an empty piece, and the separator still follows it.
    text.AddText(name ? name->GetText().Str() : std::string_view()).AddText(kNameSeparator);
  }
  text.Add(ATex::NameOf(function, nullptr)).AddText(outcome);
  // The separator is added together with the explanation, so a text without one ends at the
  // outcome.
  if (explanation)
    text.AddText(kNameSeparator).Add(ATex::MessageStringAsToken(explanation, kAdditionalExplanationKind));
}

}  // namespace

// Second pass over the rows: each MSG_OWNER row now defines the class that the header declared
// from the same row. Group and number are accepted but not passed on here.
#define MSG_OWNER(Class, Group, number, type, shortText, ...) \
  OSMIRA_DEFINE_OWNER_MESSAGE(Class, type, shortText, __VA_ARGS__)
#include "VynScript/ObjectMessages.def"

// Takes the caller's own words for what is wrong with the argument; the overload with six
// parameters describes the accepted dimensions instead.
AErrorInFunction_WrongDimensionalityOfArgument::AErrorInFunction_WrongDimensionalityOfArgument(
    const VynFunction* function, const AExpression3Gen* call, int32_t argumentNumber, const void*,
    const char* explanation)
    : AStdUsrMsg(5, CallOrigin(call)) {
  UpdShortText()
      .AddText(kWrongDimensionality)
      .AddInt(argumentNumber)
      .AddText(kFullStopBlank)
      .Add(ATex::MessageStringAsToken(explanation, kOptionalExplanationKind));
  AddWrongDimensionalityDetail(UpdDetailText(), function);
}

AErrorInFunction_WrongDimensionalityOfArgument::AErrorInFunction_WrongDimensionalityOfArgument(
    const VynFunction* function, const AExpression3Gen* call, int32_t argumentNumber, const AData* argument,
    const int32_t* expectedExtents, const int32_t* otherExtents)
    : AStdUsrMsg(5, CallOrigin(call)) {
  // The argument is passed along with the expected extents, so one call describes the accepted
  // value type. The extents come as a bare pointer without a length, which is why the list needs
  // its end mark.
  UpdShortText()
      .AddText(kWrongDimensionality)
      .AddInt(argumentNumber)
      .AddText(kExpectedDimensions)
      .Add(MakeValueTypeOf(argument, expectedExtents));
  // A null second list means that one set of dimensions is accepted, and its introducing phrase is
  // left out with it.
  if (otherExtents) UpdShortText().AddText(kSecondDimensions).Add(MakeValueTypeOf(argument, otherExtents));
  AddWrongDimensionalityDetail(UpdDetailText(), function);
}
// The values after the class name match one constructor's parameters one for one, here those of
// the overload with extent lists. The same holds for the other uses of this macro below, so keep
// them in step when a parameter list changes.
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInFunction_WrongDimensionalityOfArgument, nullptr, nullptr, 1, nullptr, nullptr,
                            nullptr);

AErrorInFunction_General::AErrorInFunction_General(const VynFunction* function, const AExpression3Gen* call,
                                                   const char* explanation, int32_t argumentNumber,
                                                   const AData* argument)
    : AStdUsrMsg(5, CallOrigin(call)) {
  UpdShortText().AddText(kErrorInFunction).Add(ATex::NameOf(function, nullptr)).AddText(kSeparator);
  // For argument number 2 with data, the pieces after the function name are the argument phrase,
  // 2, the value type in parentheses, a separator and the explanation. For 0 or a negative number
  // the explanation follows the function name directly.
  if (argumentNumber > 0) {
    UpdShortText().AddText(kArgumentNo).AddInt(argumentNumber);
    // The number alone is enough to point at an argument; its type is added when the data is at
    // hand.
    if (argument)
      UpdShortText().AddText(kOpenParenthesisBlank).Add(MakeValueTypeOf(argument)).AddText(kCloseParenthesis);
    UpdShortText().AddText(kSeparator);
  }
  UpdShortText().Add(ATex::MessageStringAsToken(explanation, kAdditionalExplanationKind));
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInFunction_General, nullptr, nullptr, nullptr, 0, nullptr);

AErrorInFunction_AssertErrrorMsg::AErrorInFunction_AssertErrrorMsg(const VynFunction* function,
                                                                   const AExpression3Gen* call, const AData*,
                                                                   const char* explanation, bool throwIt)
    : AStdUsrMsg(throwIt ? 5 : 4, CallOrigin(call)) {
  // The wording does not depend on throwIt, which affects just the type given to the base class.
  AddAssertionText(UpdShortText(), function, call, explanation, kAssertionFailed);
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInFunction_AssertErrrorMsg, nullptr, nullptr, nullptr, nullptr, false);

AErrorInFunction_AssertWarningMsg::AErrorInFunction_AssertWarningMsg(const VynFunction* function,
                                                                     const AExpression3Gen* call, const AData*,
                                                                     const char* explanation)
    : AStdUsrMsg(3, CallOrigin(call)) {
  // Worded as triggered rather than failed, because types 3 and 2 report a condition without
  // calling it an error.
  AddAssertionText(UpdShortText(), function, call, explanation, kAssertionTriggered);
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInFunction_AssertWarningMsg, nullptr, nullptr, nullptr, nullptr);

AErrorInFunction_AssertNoticeMsg::AErrorInFunction_AssertNoticeMsg(const VynFunction* function,
                                                                   const AExpression3Gen* call, const AData*,
                                                                   const char* explanation)
    : AStdUsrMsg(2, CallOrigin(call)) {
  // The same text as the warning; the type alone tells the two apart.
  AddAssertionText(UpdShortText(), function, call, explanation, kAssertionTriggered);
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInFunction_AssertNoticeMsg, nullptr, nullptr, nullptr, nullptr);

// Wraps a free text, with the full set of general explanation pieces as the detail.
VynErrorInObject_IncompleteCppCodedError::VynErrorInObject_IncompleteCppCodedError(const VynObject* owner,
                                                                                   const char* text, int32_t type)
    : AStdUsrMsg(type, MakeOwnerOrigin(owner)) {
  UpdShortText().Add(ATex::MessageStringAsToken(text, kErrorMessageKind));
  AddTexts(UpdDetailText(), {kGeneralObjectError1, kGeneralObjectError2, kGeneralObjectError3, kGeneralObjectError4,
                             kGeneralObjectError5, kGeneralObjectError6});
}

VynErrorInObject_IncompleteCppCodedError::VynErrorInObject_IncompleteCppCodedError(
    const VynObject* owner, const ATex::TextObjectArray& shortPieces, int32_t type,
    const ATex::TextObjectArray* detailPieces)
    : AStdUsrMsg(type, MakeOwnerOrigin(owner)) {
  UpdShortText().AddAll(shortPieces);
  // Null means that no detail was given, and the first two general pieces fill in. An array that
  // is present but empty is taken as it is, so the fallback is not used for it.
  if (detailPieces)
    UpdDetailText().AddAll(*detailPieces);
  else
    AddTexts(UpdDetailText(), {kGeneralObjectError1, kGeneralObjectError2});
}
OSMIRA_MESSAGE_CLASS_DEFINE(VynErrorInObject_IncompleteCppCodedError, nullptr, nullptr, 5);

// Declared noreturn, so it depends on Raise throwing for type 5: if control came back past that
// call, the behaviour would be undefined.
void RaiseObjectError(const VynObject* object, const char* text) {
  const VynErrorInObject_IncompleteCppCodedError message(object, text, 5);
  message.Raise();
}

// Names the object by class and then by name, so the reader sees what kind of member lacks its
// initialisation.
AErrorInObject_DefineDemandUnsatisfied::AErrorInObject_DefineDemandUnsatisfied(const VynObject* object)
    : AStdUsrMsg(5, MakeOwnerOrigin(object)) {
  UpdShortText()
      .AddText(kObligatoryInitialization)
      .Add(ATex::ClassOf(ClassOfObject(object)))
      .AddText(kBlank)
      .Add(ATex::NameOf(object, nullptr))
      .AddText(kIsMissing);
  // The cast yields null for a null object as well as for a non-enumeration, so both skip the list
  // of states.
  if (dynamic_cast<const VynEnum*>(object)) {
    // The string is held in a local so that the pointer from c_str() stays valid while the text is
    // assembled.
    const std::string states = MessageReads::ListStateNames(object);
    UpdShortText()
        .AddText(kPossibleValues)
        .Add(ATex::MessageStringAsToken(states.c_str(), kStateListKind))
        .AddText(kCloseBrace);
  }
  AddTexts(UpdDetailText(), {kDefineDemandDetail1, kDefineDemandDetail2, kDefineDemandDetail3, kDefineDemandDetail4,
                             kDefineDemandDetail5});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInObject_DefineDemandUnsatisfied, nullptr);

namespace {

// Both constructors open with this sentence and close with the detail below; they differ in how
// they name the accepted owners.
void AddOwnerNotAcceptedStart(ATex::TextObjectArray& text, const VynObject* object) {
  text.AddText(kWrongOwnerClass).Add(ATex::ClassOf(ClassOfObject(object))).AddText(kFullStopBlank);
}

// The complete name, set between the second and third phrase, tells where the object stands, which
// the short text leaves out.
void AddOwnerNotAcceptedDetail(ATex::TextObjectArray& detail, const VynObject* object) {
  AddTexts(detail, {kOwnerNotAcceptedDetail1, kOwnerNotAcceptedDetail2});
  detail.Add(ATex::CompleteNameOf(object)).AddText(kOwnerNotAcceptedDetail3);
}

}  // namespace

AErrorInObject_OwnerNotAccepted::AErrorInObject_OwnerNotAccepted(const VynObject* object, const char* acceptedOwners)
    : AStdUsrMsg(5, MakeOwnerOrigin(object)) {
  AddOwnerNotAcceptedStart(UpdShortText(), object);
  // A null list is replaced by an empty text, so the message can be built without one.
  UpdShortText()
      .AddText(kAcceptedOwners)
      .Add(ATex::MessageStringAsToken(acceptedOwners ? acceptedOwners : "", kAcceptedOwnersKind));
  AddOwnerNotAcceptedDetail(UpdDetailText(), object);
}

AErrorInObject_OwnerNotAccepted::AErrorInObject_OwnerNotAccepted(const VynObject* object,
                                                                 const VynRuntimeClass* acceptedOwner, bool orDerived)
    : AStdUsrMsg(5, MakeOwnerOrigin(object)) {
  AddOwnerNotAcceptedStart(UpdShortText(), object);
  UpdShortText().AddText(kAcceptedOwner);
  // Without a class an empty text takes its place, and orDerived is ignored because there is no
  // class for it to qualify.
  if (acceptedOwner) {
    UpdShortText().Add(ATex::ClassOf(acceptedOwner));
    if (orDerived) UpdShortText().AddText(kOrDerived);
  } else {
    UpdShortText().Add(ATex::MessageStringAsToken("", kAcceptedOwnersKind));
  }
  AddOwnerNotAcceptedDetail(UpdDetailText(), object);
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInObject_OwnerNotAccepted, nullptr, static_cast<const char*>(nullptr));

// The origin is needed before the body runs, so the null test on member sits in the initialiser; a
// null member gives a null owner. With asWarning the type is 3, otherwise 5.
AErrorInObject_InitializationWithoutEffect::AErrorInObject_InitializationWithoutEffect(const VynObject* member,
                                                                                       const char* explanation,
                                                                                       bool asWarning)
    : AStdUsrMsg(asWarning ? 3 : 5, MakeOwnerOrigin(member ? member->GetOwner() : nullptr)) {
  UpdShortText().AddText(kWithoutEffect).Add(ATex::MessageStringAsToken(explanation, kAdditionalExplanationLowerKind));
  AddTexts(UpdDetailText(), {kWithoutEffectDetail1, kWithoutEffectDetail2, kWithoutEffectDetail3});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInObject_InitializationWithoutEffect, nullptr, nullptr, true);

// Says first what was linked, by name and class, and then on a new line what the pointer would
// accept.
AErrorInObject_TypeErrorForTypeRestrictedPointer::AErrorInObject_TypeErrorForTypeRestrictedPointer(
    const VynObject* pointer, const VynObject* linkedObject)
    : AStdUsrMsg(5, MakeOwnerOrigin(pointer)) {
  UpdShortText()
      .AddText(kLinkedWithObject)
      .Add(ATex::NameOf(linkedObject, nullptr))
      .AddText(kOfUnacceptableClass)
      .Add(ATex::ClassOf(ClassOfObject(linkedObject)))
      .AddText(kLineEnd)
      .AddText(kAllowedClasses);
  if (pointer) {
    const std::vector<const VynRuntimeClass*> allowed = MessageReads::ListAllowedClasses(pointer);
    for (size_t i = 0; i < allowed.size(); ++i) {
      // The separator goes before each class but the first: three classes get two separators, and
      // an empty list adds nothing after the heading.
      if (i > 0) UpdShortText().AddText(kListSeparator);
      UpdShortText().Add(ATex::ClassOf(allowed[i]));
    }
  } else {
    // Without a pointer there is nothing to ask for its classes, so a null class and a closing
    // phrase take the place of the list.
    UpdShortText().Add(ATex::ClassOf(nullptr)).AddText(kMoreClasses);
  }
  AddTexts(UpdDetailText(), {kTypeRestrictedDetail1, kTypeRestrictedDetail2});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInObject_TypeErrorForTypeRestrictedPointer, nullptr, nullptr);

AErrorInObject_VynOperationAssignment_NonVynValueArgument::AErrorInObject_VynOperationAssignment_NonVynValueArgument(
    const VynObject* owner, const VynObject*)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  // Fixed phrases suffice here, since the owner is already given as the origin.
  UpdShortText().AddText(kNotVynValue);
  UpdDetailText().AddText(kSourceAndTargetPointers);
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInObject_VynOperationAssignment_NonVynValueArgument, nullptr, nullptr);

AErrorInObject_VynOperationAssignment_IllegalArgumentTypes::AErrorInObject_VynOperationAssignment_IllegalArgumentTypes(
    const VynObject* owner, const VynObject* target, const VynObject* source)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  // A null element is treated like one without data, so the lookup is never made on null.
  const AData* targetData = target ? MessageReads::FindData(target) : nullptr;
  const AData* sourceData = source ? MessageReads::FindData(source) : nullptr;
  // Leaving early still yields a complete message with its type and origin. Past this point both
  // elements and their data are known to be present, and the code below uses them without further
  // tests.
  if (!targetData || !sourceData) return;
  // Target comes before source, each as complete name and value type, so the two types can be
  // compared side by side. Here the names go in as plain text taken from the name object, not as
  // the object itself.
  UpdShortText()
      .AddText(kIllegalArgumentTypes)
      .AddText(ATex::CompleteNameOf(target).GetCompleteName())
      .AddText(kOpenParenthesis)
      .Add(MakeValueTypeOf(targetData))
      .AddText(kAssignedFrom)
      .AddText(ATex::CompleteNameOf(source).GetCompleteName())
      .AddText(kOpenParenthesis)
      .Add(MakeValueTypeOf(sourceData))
      .AddText(kCloseParenthesis);
  AddTexts(UpdDetailText(), {kSourceAndTargetPointers, kSameTypeAndSize});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInObject_VynOperationAssignment_IllegalArgumentTypes, nullptr, nullptr, nullptr);

AErrorInObject_VynOperationAssignment_SourceAndTargetValuesQuantityMismatch::
    AErrorInObject_VynOperationAssignment_SourceAndTargetValuesQuantityMismatch(const VynObject* first,
                                                                                const VynObject* second)
    : AStdUsrMsg(5, MakeOwnerOrigin(first)) {
  // The sentence needs both lists, so with either one missing no text is added beyond what the
  // base class set up.
  if (!first || !second) return;
  // Starts in mid-sentence with the joining phrase: the first list is the owner, whose name opens
  // the message, and the second is added after it.
  UpdShortText().AddText(kAnd).Add(ATex::NameOf(second, nullptr)).AddText(kMismatchingQuantity);
  AddTexts(UpdDetailText(), {kSourceAndTargetPointers, kEqualQuantity});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInObject_VynOperationAssignment_SourceAndTargetValuesQuantityMismatch, nullptr,
                            nullptr);
