/*
 * Builds the messages that report failed operations, conversions, index accesses, enumeration
 * assignments, function calls and evaluations in expressions. Each constructor hands its base a
 * message type and an origin made from the token, adds the token prefix, then appends pieces to
 * the short text in reading order; several also fill the detail text with fixed sentences. The
 * constructors do not check the reported condition themselves, they describe what the caller
 * found. The fixed texts and the token messages come from one .def list, included twice under
 * different macros.
 */
#include "VynScript/ExpressionMessages.h"

#include <string>

#include "VynScript/ClassOf.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/TokenPieces.h"
#include "VynScript/PlaceholderClasses.h"

namespace {

// This first pass over the list turns its MSG_TEXT entries into constants local to this source
// file; it has to come before the helpers and constructors that use them.
#define MSG_TEXT(id, text) constexpr const char* id = text;
#include "VynScript/ExpressionMessages.def"

// Where a list of operands or arguments is missing: the type of no data.
void AddNoList(ATex::TextObjectArray& text) {
  text.AddText(kListOf).Add(MakeValueTypeOf(nullptr)).AddText(kApostrophe);
}

// Lets the constructors pass a null list straight on: the text then names the type of no data
// instead of reading the list.
void AddArgumentList(ATex::TextObjectArray& text, const ADataList* arguments) {
  if (arguments)
    AddValueTypeList(text, *arguments);
  else
    AddNoList(text);
}

// The null test comes first because the enumeration messages may be built without an enumeration;
// the class is then null as well.
const VynRuntimeClass* ClassOfObject(const VynObject* object) { return object ? object->GetRuntimeClass() : nullptr; }

// "Operator " and the token prefix, then the common sentence.
void AddOperatorStart(AUsrIO::AStdUsrMsg& msg, const AToken* token) {
  // The text is filled in call order, so the prefix, which is added through the message, has to be
  // written between these two pieces.
  msg.UpdShortText().AddText(kOperator);
  AUsrIO::AddTokenPrefix(msg, token);
  msg.UpdShortText().AddText(kIllegalOperation);
}

}  // namespace

// Second pass over the same list, outside the unnamed namespace. Group and number are accepted but
// not passed on; the type, the short text and the remaining arguments go to the defining macro.
#define MSG_TOKEN(Class, Group, number, type, shortText, ...) \
  OSMIRA_DEFINE_TOKEN_MESSAGE(Class, type, shortText, __VA_ARGS__)
#include "VynScript/ExpressionMessages.def"

AError_IllegalOperation::AError_IllegalOperation(const AToken* token, const ADataList* arguments)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AddOperatorStart(*this, token);
  AddArgumentList(UpdShortText(), arguments);
}

// Operand form of the message. With both operands the text reads as the expression does, for
// example the type of a, "+", the type of b for a + b; with a null right operand only the left
// type is written.
AError_IllegalOperation::AError_IllegalOperation(const AToken* token, const AData* left, const AData* right)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AddOperatorStart(*this, token);
  // Without a left operand the message ends here, so a right operand is not mentioned even if one
  // was given.
  if (!left) {
    AddNoList(UpdShortText());
    return;
  }
  UpdShortText().Add(MakeValueTypeOf(left));
  if (right)
    UpdShortText().AddText(kBlank).Add(ATex::MakeTokenStringOf(token)).AddText(kBlank).Add(MakeValueTypeOf(right));
  // Only the left operand is searched for an enumeration. The allowed values are added when state
  // names were found, so operands of other types get no empty sentence.
  const std::string states = MessageReads::ListStateNames(MessageReads::FindEnumerationOwner(left));
  if (!states.empty())
    UpdShortText()
        .AddText(kFullStop)
        .AddText(kAllowedValues)
        .Add(ATex::MessageStringAsToken(states.c_str(), kStateListKind));
}
// Three values follow the class name, which fits the operand constructor; the argument list form
// takes two.
OSMIRA_MESSAGE_CLASS_DEFINE(AError_IllegalOperation, nullptr, nullptr, nullptr);

// The message type comes from the caller here, while the other constructors in this file fix it at
// 5. Source class and extra text are optional and their phrases are left out when null; the target
// class phrase is written in every case.
AError_IllegalTypeConversion::AError_IllegalTypeConversion(int32_t type, const AToken* token,
                                                           const VynRuntimeClass* sourceClass,
                                                           const VynRuntimeClass* targetClass, const char* extraText)
    : AStdUsrMsg(type, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  UpdShortText().AddText(kIllegalTypeConversion);
  if (sourceClass) UpdShortText().AddText(kFrom).Add(ATex::ClassOf(sourceClass));
  UpdShortText().AddText(kTo).Add(ATex::ClassOf(targetClass));
  if (extraText) UpdShortText().AddText(kSeparator).Add(ATex::MessageStringAsToken(extraText, kAdditionalMessageKind));
  AddTexts(UpdDetailText(),
           {kTypeConversionDetail1, kTypeConversionDetail2, kTypeConversionDetail3, kTypeConversionDetail4});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_IllegalTypeConversion, 5, nullptr, nullptr, nullptr, nullptr);

// The index is printed as received, so a negative one such as -1 appears with its sign. The value
// type of the data follows it.
AError_IndexOutOfRange::AError_IndexOutOfRange(const AToken* token, const AData* data, int32_t index)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  UpdShortText().AddText(kIndex).AddInt(index).AddText(kOutOfRangeFor).Add(MakeValueTypeOf(data));
  UpdDetailText().AddText(kIndexDetail);
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_IndexOutOfRange, nullptr, nullptr, -1);

AError_UIEditArraySizeError::AError_UIEditArraySizeError(const AToken* token, const AData* data)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  // The text gives the value type of the data; no expected size is passed in, so none can be
  // shown.
  UpdShortText().AddText(kIncorrectlySized).Add(MakeValueTypeOf(data));
  UpdDetailText().AddText(kIncorrectlySizedDetail);
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_UIEditArraySizeError, nullptr, nullptr);

// The enumeration supplies both the class name and the list of allowed states; the rejected
// integer is printed as a number.
AError_OperationIntToEnumConversionIncompatibility::AError_OperationIntToEnumConversionIncompatibility(
    const AToken* token, const VynEnum* enumeration, int32_t value)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  // Kept in a local string so that the pointer from c_str() stays valid while the text is put
  // together. Unlike in the illegal operation message, the allowed values phrase is written even
  // when this list is empty.
  const std::string states = MessageReads::ListStateNames(enumeration);
  UpdShortText()
      .AddText(kIllegalUseOfInt)
      .AddText(kStateValue)
      .AddInt(value)
      .AddText(kOutOfValidStates)
      .Add(ATex::ClassOf(ClassOfObject(enumeration)))
      .AddText(kFullStop)
      .AddText(kAllowedValues)
      .Add(ATex::MessageStringAsToken(states.c_str(), kStateListKind));
  AddTexts(UpdDetailText(), {kIntToEnumDetail1, kIntToEnumDetail2, kIntToEnumDetail3});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_OperationIntToEnumConversionIncompatibility, nullptr, nullptr, -1);

AError_OperationEnumToEnumAssignmentIncompatibility::AError_OperationEnumToEnumAssignmentIncompatibility(
    const AToken* token, const VynEnum* enumeration, const VynEnumState* state)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  // A null state gives an empty name, so the message can still be built; the state is reported by
  // name and not by its integer value.
  const std::string stateName = state ? std::string(state->GetName().Str()) : std::string();
  const std::string states = MessageReads::ListStateNames(enumeration);
  UpdShortText()
      .AddText(kIllegalStateValue)
      .Add(ATex::MessageStringAsToken(stateName.c_str(), kStateNameKind))
      .AddText(kInAssignmentOf)
      .Add(ATex::ClassOf(ClassOfObject(enumeration)))
      .AddText(kFullStop)
      .AddText(kAllowedValues)
      .Add(ATex::MessageStringAsToken(states.c_str(), kStateListKind));
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_OperationEnumToEnumAssignmentIncompatibility, nullptr, nullptr, nullptr);

AError_UnsupportedFunctionArgumentsList::AError_UnsupportedFunctionArgumentsList(const AToken* token,
                                                                                 const ADataList* arguments,
                                                                                 const VynFunction* function)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  // The call is rebuilt from its parts: for a token f the text has f, the opening parenthesis, the
  // argument types and the closing parenthesis, followed by the signatures listed for the
  // function.
  UpdShortText().AddText(kIllegalArgumentList).Add(ATex::MakeTokenStringOf(token)).AddText(kOpenParenthesis);
  AddArgumentList(UpdShortText(), arguments);
  const std::string signatures = MessageReads::ListSignatures(function);
  UpdShortText()
      .AddText(kCloseParenthesis)
      .AddText(kSupportedUse)
      .Add(ATex::MessageStringAsToken(signatures.c_str(), kListOfFunctionsKind));
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_UnsupportedFunctionArgumentsList, nullptr, nullptr, nullptr);

// Two moments are reported: first the one at which the evaluation failed, then, after the
// argument's location, the one until which the argument is not ready. Swapping them would reverse
// the meaning of the message.
AError_ArgumentNotEvaluatedYet::AError_ArgumentNotEvaluatedYet(const AToken* token, TEvaluationMoment moment,
                                                               const VynObject* argument,
                                                               TEvaluationMoment argumentMoment)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  UpdShortText().AddText(kEvaluationFailedAt).Add(ATex::EvalMomentOf(moment)).AddText(kArgumentIntro);
  AddObjectLocation(UpdShortText(), argument);
  UpdShortText().AddText(kNotReadyUntil).Add(ATex::EvalMomentOf(argumentMoment));
  AddTexts(UpdDetailText(), {kNotEvaluatedDetail1, kNotEvaluatedDetail2, kNotEvaluatedDetail3, kNotEvaluatedDetail4});
}
// The moments have no null, so NotDefined stands in their two positions.
OSMIRA_MESSAGE_CLASS_DEFINE(AError_ArgumentNotEvaluatedYet, nullptr, AEvalMomentCodes::NotDefined, nullptr,
                            AEvalMomentCodes::NotDefined);
