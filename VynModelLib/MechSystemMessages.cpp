/*
 * Builds the short and detail texts of seven mechanical-system messages, each entirely inside its
 * constructor. A constructor hands AStdUsrMsg the message type (3 for a warning, 5 for an error)
 * and an origin made from an object, then appends fixed wording and run-time tokens through
 * UpdShortText() and UpdDetailText(). Both texts grow by appending, so the order of the statements
 * is the order the user reads.
 */
#include "VynModelLib/MechSystemMessages.h"

#include "VynModelLib/ModelLibMessages.h"
#include "VynScript/ClassOf.h"
#include "VynScript/MessageParts.h"
#include "VynScript/NameOf.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ADimensions.h"
#include "VynScript/VynObject.h"
#include "base/TextPieces.h"
#include "math/ErrVal.h"

namespace {

// A row MSG_TEXT(kA, "x") becomes constexpr const char* kA = "x". The unnamed namespace keeps
// these names private to this source file.
#define MSG_TEXT(id, text) constexpr const char* id = text;
#include "VynModelLib/ModelLibMessages.def"

// Appends one line of class, separator and name to a short text. Only the class lookup
// dereferences the object, so that is the only place tested for null; a null object still gets its
// line, with null handed on to both tokens.
void AddObjectLine(ATex::TextObjectArray& text, const VynObject* object) {
  text.AddText(kNextLine)
      .Add(ATex::ClassOf(object ? object->GetRuntimeClass() : nullptr))
      .AddText(kSeparator)
      .Add(ATex::CompleteNameOf(object));
}

}  // namespace

AErrorMechSystem_StudyIssueWithObjects::AErrorMechSystem_StudyIssueWithObjects(const VynObject* owner,
                                                                               const char* problem,
                                                                               const VynObject* first,
                                                                               const VynObject* second,
                                                                               const VynObject* third)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText().AddText(kMechanicalProblem).Add(ATex::MessageStringAsToken(problem, kProblemDescriptionKind));
  // The first object gets a line even when it is null, while the other two are left out when null.
  // With first and third given and second null, the message shows two lines, in that order.
  AddObjectLine(UpdShortText(), first);
  if (second) AddObjectLine(UpdShortText(), second);
  if (third) AddObjectLine(UpdShortText(), third);
  AddTexts(UpdDetailText(), {kStudyIssueDetail1, kStudyIssueDetail2, kStudyIssueDetail3});
}
// The arguments after the class name match the constructor's parameters in number and order, here
// as in the definitions below; keep them in step when a signature changes.
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorMechSystem_StudyIssueWithObjects, nullptr, nullptr, nullptr, nullptr, nullptr);

AErrorMechSystem_RedundantConstraintReactions::AErrorMechSystem_RedundantConstraintReactions(const VynObject* owner,
                                                                                             const char* reactionList,
                                                                                             bool asWarning)
    : AStdUsrMsg(asWarning ? 3 : 5, MakeOwnerOrigin(owner)) {
  // The token is added with or without a list; only the text before it changes. A null list gets
  // the plain separator and an empty string still gets the list intro, because the pointer is
  // tested and not its content.
  UpdShortText()
      .AddText(kRedundantReactions)
      .AddText(reactionList ? kListIntro : kSeparator)
      .Add(ATex::MessageStringAsToken(reactionList, kRedundantReactionsKind));
  AddTexts(UpdDetailText(),
           {kRedundantDetail1, kRedundantDetail2, kRedundantDetail3, kRedundantDetail4, kRedundantDetail5,
            kRedundantDetail6, kRedundantDetail7, kRedundantDetail8, kRedundantDetail9, kRedundantDetail10,
            kRedundantDetail11, kRedundantDetail12, kRedundantDetail13, kRedundantDetail14, kRedundantDetail15});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorMechSystem_RedundantConstraintReactions, nullptr, nullptr, true);

AErrorMechSystem_KinematicallyOverconstrained::AErrorMechSystem_KinematicallyOverconstrained(const VynObject* owner,
                                                                                             const char* text,
                                                                                             bool asWarning)
    : AStdUsrMsg(asWarning ? 3 : 5, MakeOwnerOrigin(owner)) {
  UpdShortText().AddText(kOverconstrained);
  // Null and empty differ here. An empty string ends the short text after the fixed wording, while
  // null passes the first test, so the separator and a token for null are still added. The order
  // of the tests also keeps *text from reading through null.
  if (!text || *text) UpdShortText().AddText(kSeparator).Add(ATex::MessageStringAsToken(text, kAdditionalMessageKind));
  AddTexts(UpdDetailText(),
           {kOverconstrainedDetail1, kOverconstrainedDetail2, kOverconstrainedDetail3, kOverconstrainedDetail4,
            kOverconstrainedDetail5, kOverconstrainedDetail6, kOverconstrainedDetail7, kOverconstrainedDetail8,
            kOverconstrainedDetail9, kOverconstrainedDetail10});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorMechSystem_KinematicallyOverconstrained, nullptr, nullptr, false);

AErrorMechSystem_KinematicAnalysisFailed::AErrorMechSystem_KinematicAnalysisFailed(const VynObject* owner,
                                                                                   int32_t timeStep, t_ErrVal error)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  // The step number goes in as the caller gave it, with no shift between counting from 0 and
  // counting from 1.
  UpdShortText().AddText(kAnalysisFailedInStep).AddInt(timeStep);
  // An empty error value adds nothing, so the short text then ends with the step number and has no
  // dangling reason separator.
  if (!error.IsEmpty())
    UpdShortText().AddText(kReasonSeparator).Add(ATex::MessageStringAsToken(error.what(), kReasonMessageKind));
  AddTexts(UpdDetailText(), {kAnalysisFailedDetail1, kAnalysisFailedDetail2, kAnalysisFailedDetail3,
                             kAnalysisFailedDetail4, kAnalysisFailedDetail5, kAnalysisFailedDetail6});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorMechSystem_KinematicAnalysisFailed, nullptr, 0, t_ErrVal());

AErrorMechSystem_FailedToSolveConstraints::AErrorMechSystem_FailedToSolveConstraints(const VynObject* owner,
                                                                                     double finalError)
    : AStdUsrMsg(5, MakeOwnerOrigin(owner)) {
  UpdShortText().AddText(kFailedToResolve).Add(ATex::NumberAsToken(finalError));
  AddTexts(UpdDetailText(), {kFailedToResolveDetail1, kFailedToResolveDetail2, kFailedToResolveDetail3,
                             kFailedToResolveDetail4, kFailedToResolveDetail5, kFailedToResolveDetail6});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorMechSystem_FailedToSolveConstraints, nullptr, 0.0);

// Delegates with null extents, which leaves the dimensions read from the offending value in force.
AErrorMechSystem_WrongNumberOfDriverCoord::AErrorMechSystem_WrongNumberOfDriverCoord(const VynObject* offendingValue,
                                                                                     const VynObject* constraint,
                                                                                     const char* explanation)
    : AErrorMechSystem_WrongNumberOfDriverCoord(offendingValue, constraint, nullptr, explanation) {}

AErrorMechSystem_WrongNumberOfDriverCoord::AErrorMechSystem_WrongNumberOfDriverCoord(const VynObject* offendingValue,
                                                                                     const VynObject* constraint,
                                                                                     const int32_t* extents,
                                                                                     const char* explanation)
    : AStdUsrMsg(5, MakeOwnerOrigin(constraint)) {
  // The constraint's Pos (or the constraint itself when it is a value),
  // shown with the offending dimensions and then with its own.
  const VynObject* posMember =
      constraint && !constraint->IsValue() ? constraint->FindMemberByName(ACollectedStr::Get("Pos")) : constraint;
  // A null constraint gives a null posMember, and a constraint without a Pos member may do so too,
  // so reference depends on what FindData answers for it. It supplies the value type for both
  // specifications in the text.
  const AData* reference = MessageReads::FindData(posMember);
  const AData* offending = MessageReads::FindData(offendingValue);
  const ADimensions* offendingShape = offending ? offending->GetDimensions() : nullptr;
  // An empty extent list is turned into null explicitly, since data() of an empty vector need not
  // be null. Otherwise the pointer refers to the shape's own storage, so the offending value must
  // stay unchanged until the text is built.
  const int32_t* offendingExtents =
      offendingShape && !offendingShape->GetExtents().empty() ? offendingShape->GetExtents().data() : nullptr;
  // Extents from the caller win even when the offending value has dimensions of its own.
  if (extents != nullptr) offendingExtents = extents;
  // Both specifications are made from reference, so they can differ only in their extents. If Pos
  // has 3 elements and the offending value 2, the first is built with the extents of the 2 and the
  // second with none given. The offending value itself appears only by name and file location.
  UpdShortText()
      .AddText(kWrongNumberOfElements)
      .Add(ATex::MessageStringAsToken(explanation, kAdditionalExplanationKind))
      .AddText(kCurrentSpecification)
      .Add(MakeValueTypeOf(reference, offendingExtents))
      .AddText(kRequiredIs)
      .Add(MakeValueTypeOf(reference))
      .AddText(kFullStopBlank)
      .AddText(kSeeObject)
      .Add(ATex::CompleteNameOf(offendingValue))
      .AddText(kSeparator)
      .Add(MakeObjectFileLocation(offendingValue));
  AddTexts(UpdDetailText(), {kDriverCoordDetail1, kDriverCoordDetail2, kDriverCoordDetail3, kDriverCoordDetail4});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorMechSystem_WrongNumberOfDriverCoord, nullptr, nullptr, nullptr);

AWarningMechSystem_SegmentForgottenInStudy::AWarningMechSystem_SegmentForgottenInStudy(const VynObject* owner,
                                                                                       const VynObject* segment)
    : AStdUsrMsg(3, MakeOwnerOrigin(owner)) {
  // The origin is the owner, so the segment is identified only by the name added here.
  UpdShortText().AddText(kSegmentMissing).Add(ATex::CompleteNameOf(segment));
  AddTexts(UpdDetailText(), {kSegmentMissingDetail1, kSegmentMissingDetail2, kSegmentMissingDetail3,
                             kSegmentMissingDetail4, kSegmentMissingDetail5, kSegmentMissingDetail6});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AWarningMechSystem_SegmentForgottenInStudy, nullptr, nullptr);
