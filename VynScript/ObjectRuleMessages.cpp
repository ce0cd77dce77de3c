// The object messages about broken rules of members and values: expected
// members (OBJ3) and values out of range (OBJ5, OBJ6), with their intervals.
#include <cstdio>
#include <string>
#include <vector>

#include "VynScript/ClassOf.h"
#include "VynScript/MessageParts.h"
#include "VynScript/NameOf.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/PlaceholderClasses.h"
#include "base/StrUtil.h"

namespace {

// The include below sits inside the unnamed namespace, so a MSG_TEXT entry in the list becomes a
// string constant local to this file. The macro must be defined before the include.
#define MSG_TEXT(id, text) constexpr const char* id = text;
#include "VynScript/ObjectMessages.def"

// Each bound fits the 20 characters the interval gives it, terminator
// included; the formats used never need more.
template <class Value>
std::string FormatBound(const char* format, Value value) {
  // The longest "%i" result, "-2147483648", takes 11 characters, and "%.4e" needs at most 12, as
  // in "-1.7977e+308". A longer text passed with "%s" would be cut to 19 characters.
  char buffer[20];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// An open end is shown by a bracket turned outward: "0" and "5" give "[0..5]" when closed and
// "]0..5[" when open. An unbounded side is written as open whatever its closed flag says, so a
// closed "0" with no upper bound gives "[0..Inf[".
std::string JoinInterval(const std::string& lower, bool lowerClosed, bool upperClosed, const std::string& upper,
                         bool lowerUnbounded, bool upperUnbounded) {
  return StrUtil::Format("%s%s%s%s%s", lowerClosed && !lowerUnbounded ? "[" : "]",
                         lowerUnbounded ? "-Inf" : lower.c_str(), "..", upperUnbounded ? "Inf" : upper.c_str(),
                         upperClosed && !upperUnbounded ? "]" : "[");
}

const VynRuntimeClass* ClassOfObject(const VynObject* object) { return object ? object->GetRuntimeClass() : nullptr; }

// ---- Member expectations ----

void AddExpectationStart(ATex::TextObjectArray& text) { text.AddText(kExpectationsNotSatisfied); }

// Only the first line varies: the constructor for a folder passes one start, the two for a measure
// pass another.
void AddExpectationDetail(ATex::TextObjectArray& detail, const char* start) {
  AddTexts(detail, {start, kExpectationDetail1, kExpectationDetail2, kExpectationDetail3, kExpectationDetail4});
}

// The count, the interval expected and, for a search below the members, how
// deep it goes.
void AddFoundAndDepth(ATex::TextObjectArray& text, int32_t found, const std::string& interval,
                      const VynRuntimeClass* searcher, const VynRuntimeClass* expectedClass, int32_t searchDepth) {
  text.AddText(kSeparator)
      .AddInt(found)
      .AddText(kFound)
      .Add(ATex::MessageStringAsToken(interval.c_str(), kIntervalKind))
      .AddText(kExpected);
  // Depth 0 means that only direct members were counted, so the sentence about the search is left
  // out. A positive depth is given as a number of levels, and a negative one as a search without a
  // limit, the same reading that MemberCounter in ObjectSpecs.cpp gives it.
  if (searchDepth == 0) return;
  text.AddText(kNoticeThat)
      .Add(ATex::ClassOf(searcher))
      .AddText(kSearchesFor)
      .Add(ATex::ClassOf(expectedClass))
      .AddText(kObjects);
  if (searchDepth > 0)
    text.AddInt(searchDepth).AddText(kLevelsDown);
  else
    text.AddText(kAllTheWayDown);
}

// The expectation text of a folder's expected members.
std::string FolderExpectationText(const AMemberExpectation& e) {
  // Equal bounds are tested before the zero maximum that stands for no limit, so 0 and 0 give "0"
  // here. Otherwise 2 and 0 give "2..Inf", and 2 and 4 give "2..4".
  if (e.minimum == e.maximum) return StrUtil::Format("%i", e.minimum);
  if (e.maximum == 0) return StrUtil::Format("%i..Inf", e.minimum);
  return StrUtil::Format("%i..%i", e.minimum, e.maximum);
}

// The expectation text of a measure's expected objects.
std::string MeasureExpectationText(int32_t minimum, int32_t maximum) {
  // The zero maximum is tested first, unlike in FolderExpectationText: 0 and 0 give "0..Inf" here.
  // Merging the two functions would change the text for that pair.
  if (maximum == 0) return StrUtil::Format("%i..Inf", minimum);
  if (maximum != minimum) return StrUtil::Format("%i..%i", minimum, maximum);
  return StrUtil::Format("%i", minimum);
}

// ---- Values out of range ----

void AddOutOfRangeDetail(ATex::TextObjectArray& detail) {
  AddTexts(detail, {kOutOfRangeDetail1, kOutOfRangeDetail2, kOutOfRangeDetail3});
  detail.Add(ATex::TextObject1Token(kAllowedRangeKind)).AddText(kOutOfRangeDetail4);
  struct Example {
    const char* label;
    bool lowerClosed, upperClosed, lowerUnbounded, upperUnbounded;
  };
  // The flags follow the order of the struct: lower closed, upper closed, lower unbounded, upper
  // unbounded. The four rows come out as "[min..max]", "]min..max[", "[min..Inf[" and
  // "]-Inf..max]".
  static constexpr Example kExamples[] = {
      {kClosedBoundedLabel, true, true, false, false},
      {kOpenBoundedLabel, false, false, false, false},
      {kUnboundedUpperLabel, true, false, false, true},
      {kUnboundedLowerLabel, false, true, true, false},
  };
  // The examples go through the same function as the real ranges, so the help text keeps the
  // notation of the message. The words "min" and "max" select the overload for text, which needs
  // "%s".
  for (const Example& e : kExamples)
    detail.AddText(e.label)
        .AddText(MakeIntervalText("%s", "min", e.lowerClosed, e.upperClosed, "max", e.lowerUnbounded, e.upperUnbounded))
        .AddText(kLineEnd);
}

void AddAllowedRange(ATex::TextObjectArray& text, const std::string& interval) {
  text.Add(ATex::MessageStringAsToken(interval.c_str(), kAllowedRangeKind));
}

// The argument of the given index of a function signature, or null.
const VynObject* FindArgument(const VynMonoFunction* function, int32_t index) {
  const std::vector<const VynObject*> arguments = MessageReads::ListArguments(function);
  // Indices count from 0. The negative test has to come before the cast, which would turn -1 into
  // a huge unsigned number.
  return index >= 0 && static_cast<size_t>(index) < arguments.size() ? arguments[index] : nullptr;
}

// The function object supplies the argument list, but its owner supplies the name shown and the
// origin of the message. A null function yields a null owner.
const VynObject* OwnerOf(const VynMonoFunction* function) { return function ? function->GetOwner() : nullptr; }

// Indices 1 and 2 give "[1][2]". An empty span gives the empty text, so the message then reads
// like the one without an index.
std::string ElementIndexText(std::span<const int32_t> index) {
  std::string text;
  for (int32_t i : index) text += StrUtil::Format("[%i]", i);
  return text;
}

}  // namespace

// The format must suit the type of the bounds, here a floating-point conversion such as "%.4e",
// because it goes straight to snprintf. Both bounds are formatted even when unbounded;
// JoinInterval then puts "-Inf" or "Inf" in place of the unused text.
std::string MakeIntervalText(const char* format, double lower, bool lowerClosed, bool upperClosed, double upper,
                             bool lowerUnbounded, bool upperUnbounded) {
  return JoinInterval(FormatBound(format, lower), lowerClosed, upperClosed, FormatBound(format, upper), lowerUnbounded,
                      upperUnbounded);
}

// This overload needs an integer conversion such as "%i". The type of the bounds selects the
// overload, so changing that type at a call means changing the format too.
std::string MakeIntervalText(const char* format, int32_t lower, bool lowerClosed, bool upperClosed, int32_t upper,
                             bool lowerUnbounded, bool upperUnbounded) {
  return JoinInterval(FormatBound(format, lower), lowerClosed, upperClosed, FormatBound(format, upper), lowerUnbounded,
                      upperUnbounded);
}

std::string MakeIntervalText(const char* format, const char* lower, bool lowerClosed, bool upperClosed,
                             const char* upper, bool lowerUnbounded, bool upperUnbounded) {
  // A null bound becomes the empty text before formatting, since passing null for "%s" is
  // undefined.
  return JoinInterval(FormatBound(format, lower ? lower : ""), lowerClosed, upperClosed,
                      FormatBound(format, upper ? upper : ""), lowerUnbounded, upperUnbounded);
}

AErrorInObject_MemberExpectationNotSatisfied::AErrorInObject_MemberExpectationNotSatisfied(
    const VynFolder* folder, const AMemberExpectation* expectation, AMemberCount count)
    : AStdUsrMsg(5, MakeOwnerOrigin(folder)) {
  AddExpectationStart(UpdShortText());
  // Without an expectation or a valid count there is nothing to compare, so a placeholder token
  // takes the place of the whole comparison. This test must stay ahead of the first use of
  // expectation.
  if (!expectation || !count.valid) {
    UpdShortText().Add(ATex::MessageStringAsToken(kExpectationInformation, kExpectationInformation));
  } else {
    const VynRuntimeClass* folderClass = ClassOfObject(folder);
    const VynRuntimeClass* expectedClass = expectation->expectedClass;
    // A maximum of 0 means no upper limit and must not count as exceeded. With 2 and 4 as bounds,
    // 5 found members get this sentence and 1 gets the next.
    if (count.found > expectation->maximum && expectation->maximum != 0)
      UpdShortText()
          .AddText(kTooManyMembers)
          .Add(ATex::ClassOf(expectedClass))
          .AddText(kTooManyDeclaredIn)
          .Add(ATex::ClassOf(folderClass));
    // This is deliberately independent of the test above, not an else: with a minimum of 5 and a
    // maximum of 3, 4 found members break both rules and get both sentences. AExpectedMembers::Add
    // can produce such bounds by tightening each one separately.
    if (count.found < expectation->minimum)
      UpdShortText()
          .AddText(kMembersOfClass)
          .Add(ATex::ClassOf(expectedClass))
          .AddText(kExpectedIn)
          .Add(ATex::ClassOf(folderClass));
    // The count and interval are added even when neither sentence applied, so the numbers are
    // there whatever the caller decided.
    AddFoundAndDepth(UpdShortText(), count.found, FolderExpectationText(*expectation), folderClass, expectedClass,
                     expectation->searchDepth);
  }
  AddExpectationDetail(UpdDetailText(), kExpectationDetailStart1);
}

// The form for measures takes its bounds as plain numbers and has no placeholder branch. Its
// sentences also name the pointer member, the second place where the objects can be given.
AErrorInObject_MemberExpectationNotSatisfied::AErrorInObject_MemberExpectationNotSatisfied(
    const VynObject* measure, const VynObject* pointerMember, const VynRuntimeClass* expectedClass, int32_t found,
    int32_t minimum, int32_t maximum, int32_t searchDepth)
    : AStdUsrMsg(5, MakeOwnerOrigin(measure)) {
  AddExpectationStart(UpdShortText());
  const VynRuntimeClass* measureClass = ClassOfObject(measure);
  // The limits work as in the folder form, with 0 for no upper limit. For bounds 1 and 1, two
  // found objects end up here and none found leads to the next sentence.
  if (found > maximum && maximum != 0)
    UpdShortText()
        .AddText(kTooManyMembers)
        .Add(ATex::ClassOf(expectedClass))
        .AddText(kTooManyDeclaredIn)
        .Add(ATex::ClassOf(measureClass))
        .AddText(kTooManySpecifiedIn)
        .Add(ATex::NameOf(pointerMember, nullptr))
        .AddText(kMemberEnd);
  if (found < minimum)
    UpdShortText()
        .AddText(kMembersOfClass)
        .Add(ATex::ClassOf(expectedClass))
        .AddText(kExpectedIn)
        .Add(ATex::ClassOf(measureClass))
        .AddText(kOrInThe)
        .Add(ATex::NameOf(pointerMember, nullptr))
        .AddText(kMemberEnd);
  AddFoundAndDepth(UpdShortText(), found, MeasureExpectationText(minimum, maximum), measureClass, expectedClass,
                   searchDepth);
  AddExpectationDetail(UpdDetailText(), kExpectationDetailStart2);
}

// This form covers a choice between two sources: either the pointer is defined or the measure
// contains an object of the class, but not both.
AErrorInObject_MemberExpectationNotSatisfied::AErrorInObject_MemberExpectationNotSatisfied(
    const VynObject* measure, const VynObject* pointerMember, const VynRuntimeClass* expectedClass, bool alsoFound)
    : AStdUsrMsg(5, MakeOwnerOrigin(measure)) {
  AddExpectationStart(UpdShortText());
  // A null pointer member counts as not defined, and the test before the && keeps it from reaching
  // IsDefinedInModel.
  const bool pointerDefined = pointerMember && MessageReads::IsDefinedInModel(pointerMember);
  // Of the four combinations two are errors: both sources present, or neither. When exactly one is
  // present no sentence is added, and the message keeps just its heading and detail.
  if (alsoFound && pointerDefined)
    UpdShortText()
        .Add(ATex::NameOf(pointerMember, nullptr))
        .AddText(kPointerDefinedWhile)
        .Add(ATex::ClassOf(expectedClass))
        .AddText(kAlsoFoundIn)
        .Add(ATex::ClassOf(ClassOfObject(measure)))
        .AddText(kUseOneOption);
  else if (!alsoFound && !pointerDefined)
    UpdShortText()
        .AddText(kEitherThe)
        .Add(ATex::NameOf(pointerMember, nullptr))
        .AddText(kPointerNeedsDefinition)
        .Add(ATex::ClassOf(ClassOfObject(measure)))
        .AddText(kNeedsToContain)
        .Add(ATex::ClassOf(expectedClass))
        .AddText(kObjectsEnd);
  AddExpectationDetail(UpdDetailText(), kExpectationDetailStart2);
}
// The typed null stands where the folder constructor takes its folder. The null after it stands
// for the expectation, which that constructor answers with its placeholder.
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInObject_MemberExpectationNotSatisfied, static_cast<const VynFolder*>(nullptr),
                            nullptr, AMemberCount{});

AErrorInObject_FloatValueOutOfRange::AErrorInObject_FloatValueOutOfRange(const VynObject* owner, double lower,
                                                                         bool lowerClosed, bool upperClosed,
                                                                         double upper, bool lowerUnbounded,
                                                                         bool upperUnbounded)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText().AddText(kNumericalValueOf).Add(ATex::NameOf(owner, nullptr)).AddText(kIsOutOfRange);
  // "%.4e" keeps five significant digits, so 0.5 appears as 5.0000e-01, and a bound of 100.00001
  // cannot be told from 100.
  AddAllowedRange(UpdShortText(),
                  MakeIntervalText("%.4e", lower, lowerClosed, upperClosed, upper, lowerUnbounded, upperUnbounded));
  AddOutOfRangeDetail(UpdDetailText());
}

// The argument is named by its position in the signature, while origin and function name both come
// from the owner of the signature object.
AErrorInObject_FloatValueOutOfRange::AErrorInObject_FloatValueOutOfRange(const VynMonoFunction* function,
                                                                         int32_t argumentIndex, double lower,
                                                                         bool lowerClosed, bool upperClosed,
                                                                         double upper, bool lowerUnbounded,
                                                                         bool upperUnbounded)
    : AStdUsrMsg(5, MakeOwnerOrigin(OwnerOf(function))) {
  UpdShortText()
      .AddText(kNumericalValueOfArgument)
      .Add(ATex::NameOf(FindArgument(function, argumentIndex), nullptr))
      .AddText(kOfFunction)
      .Add(ATex::NameOf(OwnerOf(function), nullptr))
      .AddText(kIsOutOfRange);
  AddAllowedRange(UpdShortText(),
                  MakeIntervalText("%.4e", lower, lowerClosed, upperClosed, upper, lowerUnbounded, upperUnbounded));
  AddOutOfRangeDetail(UpdDetailText());
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInObject_FloatValueOutOfRange, static_cast<const VynObject*>(nullptr), 0.0, true,
                            true, 0.0, false, false);

AErrorInObject_IntegerValueOutOfRange::AErrorInObject_IntegerValueOutOfRange(const VynObject* owner, int32_t lower,
                                                                             bool lowerClosed, bool upperClosed,
                                                                             int32_t upper, bool lowerUnbounded,
                                                                             bool upperUnbounded)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText().AddText(kNumericalValueOf).Add(ATex::NameOf(owner, nullptr)).AddText(kIsOutOfRange);
  // Integer bounds are written in full, so "%i" shows 100000 as it is, where the floating-point
  // form would give 1.0000e+05.
  AddAllowedRange(UpdShortText(),
                  MakeIntervalText("%i", lower, lowerClosed, upperClosed, upper, lowerUnbounded, upperUnbounded));
  AddOutOfRangeDetail(UpdDetailText());
}

// The index is joined to the name as text, so element 2, 0 of a value reads as the name followed
// by "[2][0]". The range applies to that one element.
AErrorInObject_IntegerValueOutOfRange::AErrorInObject_IntegerValueOutOfRange(const VynObject* owner,
                                                                             std::span<const int32_t> elementIndex,
                                                                             int32_t lower, bool lowerClosed,
                                                                             bool upperClosed, int32_t upper,
                                                                             bool lowerUnbounded, bool upperUnbounded)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText()
      .AddText(kNumericalValueOf)
      .Add(ATex::NameOf(owner, nullptr))
      .AddText(ElementIndexText(elementIndex))
      .AddText(kIsOutOfRange);
  AddAllowedRange(UpdShortText(),
                  MakeIntervalText("%i", lower, lowerClosed, upperClosed, upper, lowerUnbounded, upperUnbounded));
  AddOutOfRangeDetail(UpdDetailText());
}

// Unlike the floating-point form, this one writes out the whole argument list after the function
// name, to show the reader which call signature is meant.
AErrorInObject_IntegerValueOutOfRange::AErrorInObject_IntegerValueOutOfRange(const VynMonoFunction* function,
                                                                             int32_t argumentIndex, int32_t lower,
                                                                             bool lowerClosed, bool upperClosed,
                                                                             int32_t upper, bool lowerUnbounded,
                                                                             bool upperUnbounded)
    : AStdUsrMsg(5, MakeOwnerOrigin(OwnerOf(function))) {
  UpdShortText()
      .AddText(kNumericalValueOfArgumentBlank)
      .Add(ATex::NameOf(FindArgument(function, argumentIndex), nullptr))
      .AddText(kOfFunction)
      .Add(ATex::NameOf(OwnerOf(function), nullptr))
      .AddText(kOpenParenthesis);
  const std::vector<const VynObject*> arguments = MessageReads::ListArguments(function);
  for (size_t i = 0; i < arguments.size(); ++i) {
    // The separator goes before an argument, not after it, so the first has none and no comma is
    // left at the end.
    if (i > 0) UpdShortText().AddText(kComma);
    UpdShortText().Add(ATex::NameOf(arguments[i], nullptr));
  }
  // This text follows the list even when there are no arguments, as the parenthesis was opened
  // before the loop.
  UpdShortText().AddText(kArgumentsOutOfRange);
  AddAllowedRange(UpdShortText(),
                  MakeIntervalText("%i", lower, lowerClosed, upperClosed, upper, lowerUnbounded, upperUnbounded));
  AddOutOfRangeDetail(UpdDetailText());
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInObject_IntegerValueOutOfRange, static_cast<const VynObject*>(nullptr), 0, true,
                            true, 0, false, false);
