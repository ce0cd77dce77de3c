/*
 * Assembles the short and detail texts of the SYS messages and registers their classes. Each
 * constructor passes the message type to its base and then appends text pieces in the order they
 * are to be read. The object-bound deprecation classes go through a protected base constructor
 * that sets the owner origin and writes the common detail, so they append only their short text.
 * The wording and the class numbers come from two .def tables, each expanded through its own
 * definition of X.
 */
#include "VynScript/SystemMessages.h"

#include "VynScript/ClassOf.h"
#include "VynScript/MessageParts.h"
#include "VynScript/NameOf.h"
#include "VynScript/VynObject.h"
#include "VynScript/VynRefObject.h"
#include "base/TextPieces.h"

namespace ASystemMessages {

namespace {

#define X(id, text) constexpr const char* id = text;
#include "VynScript/SystemMessageTexts.def"
#undef X

// Starts the short text of both forms of the unknown-error message.
void AddUnknownErrorStart(ATex::TextObjectArray& text, const std::optional<std::string>& errorText,
                          const char* moduleText) {
  text.Add(ATex::MessageStringAsToken(moduleText, kModuleNameKind)).AddText(kSeparator);
  // Only an absent text selects kUnknownError; a present but empty string is added as it is.
  if (errorText)
    text.AddText(*errorText);
  else
    text.AddText(kUnknownError);
}

// Every deprecation constructor must reach this exactly once, directly or through the constructor
// it delegates to; a second call would repeat the detail.
void AddDeprecationDetail(ATex::TextObjectArray& detail) {
  detail.AddText(kDeprecationDetail1).AddText(kDeprecationDetail2).AddText(kDeprecationDetail3);
}

}  // namespace

AError_UnknownError::AError_UnknownError(const std::optional<std::string>& errorText, const char* moduleText,
                                         const char* additionalText)
    : AStdUsrMsg(5) {
  AddUnknownErrorStart(UpdShortText(), errorText, moduleText);
  UpdShortText().AddText(kNextLine).Add(ATex::MessageStringAsToken(additionalText, kOptionalAdditionalKind));
  AddDetail();
}

AError_UnknownError::AError_UnknownError(const std::optional<std::string>& errorText, const char* moduleText,
                                         const VynObjectGeneral* object)
    : AStdUsrMsg(5) {
  AddUnknownErrorStart(UpdShortText(), errorText, moduleText);
  // A null object is accepted: ClassOf then gets a null class instead of the object being
  // dereferenced.
  UpdShortText().AddText(kSeparator).Add(ATex::ClassOf(object ? object->GetRuntimeClass() : nullptr));
  AddDetail();
}

void AError_UnknownError::AddDetail() {
  UpdDetailText()
      .AddText(kUnknownErrorDetail1)
      .AddText(kUnknownErrorDetail2)
      .AddText(kUnknownErrorDetail3)
      .AddText(kUnknownErrorDetail4)
      .AddText(kUnknownErrorDetail5);
}

OSMIRA_MESSAGE_CLASS_DEFINE(AError_UnknownError, std::nullopt, kPrototypeModule, "");

AError_DeprecatedMessage::AError_DeprecatedMessage(const char* moduleText, const char* additionalText, int32_t type)
    : AStdUsrMsg(type) {
  UpdShortText()
      .Add(ATex::MessageStringAsToken(moduleText, kModuleNameKind))
      .AddText(kDeprecated)
      .AddText(kNextLine)
      .Add(ATex::MessageStringAsToken(additionalText, kAdditionalKind));
  AddDeprecationDetail(UpdDetailText());
}

// Type-first argument order selects the protected constructor, which has already written origin
// and detail when the body runs.
AError_DeprecatedMessage::AError_DeprecatedMessage(const VynObject* object, const char* text, int32_t type)
    : AError_DeprecatedMessage(type, object) {
  UpdShortText().AddText(text);
}

AError_DeprecatedMessage::AError_DeprecatedMessage(int32_t type, const VynObject* object)
    : AStdUsrMsg(type, MakeOwnerOrigin(object)) {
  AddDeprecationDetail(UpdDetailText());
}

AError_DeprecatedMessage::AError_DeprecatedMessage(int32_t type) : AStdUsrMsg(type) {
  AddDeprecationDetail(UpdDetailText());
}

// The cast picks the module-text constructor; a bare nullptr would fit the object overload equally
// well and be ambiguous.
OSMIRA_MESSAGE_CLASS_DEFINE(AError_DeprecatedMessage, static_cast<const char*>(nullptr), nullptr, 3);

AError_DeprecatedClass::AError_DeprecatedClass(const VynObject* object, const char* additionalText, int32_t type)
    : AError_DeprecatedMessage(type, object) {
  AddShortText(object, additionalText);
}

// The tag leads to the base constructor without an owner origin, while the short text keeps the
// same layout with a null class and an empty addition.
AError_DeprecatedClass::AError_DeprecatedClass(PlainBase, int32_t type) : AError_DeprecatedMessage(type) {
  AddShortText(nullptr, "");
}

void AError_DeprecatedClass::AddShortText(const VynObject* object, const char* additionalText) {
  UpdShortText()
      .Add(ATex::ClassOf(object ? object->GetRuntimeClass() : nullptr))
      .AddText(kDeprecatedClass)
      .AddText(kNextLine)
      .Add(ATex::MessageStringAsToken(additionalText, kAdditionalKind));
}

OSMIRA_MESSAGE_CLASS_DEFINE(AError_DeprecatedClass, AError_DeprecatedClass::PlainBase{}, 3);

AError_DeprecatedObject::AError_DeprecatedObject(const VynObject* object, const char* additionalText, int32_t type)
    : AError_DeprecatedMessage(type, object) {
  // The object is not named in the short text; it enters the message only through the owner origin
  // set by the base.
  UpdShortText()
      .AddText(kDeprecatedObject)
      .AddText(kNextLine)
      .Add(ATex::MessageStringAsToken(additionalText, kAdditionalKind));
}

OSMIRA_MESSAGE_CLASS_DEFINE(AError_DeprecatedObject, nullptr, "", 3);

AError_DeprecatedRefObjectTarget::AError_DeprecatedRefObjectTarget(const VynObject* reference,
                                                                   const char* additionalText, int32_t type)
    : AError_DeprecatedMessage(type, reference) {
  const auto* ref = dynamic_cast<const VynRefObject*>(reference);
  // Falls back to the object passed in: a reference to T names T, while a reference without a
  // target or an object of another class names itself. A null argument stays null, since
  // dynamic_cast of null gives null.
  const VynObject* target = ref && ref->GetTarget() ? ref->GetTarget() : reference;
  UpdShortText()
      .AddText(kDeprecatedTarget)
      .AddText(kTargetObject)
      .Add(ATex::NameOf(target, nullptr))
      .AddText(kNextLine)
      .Add(ATex::MessageStringAsToken(additionalText, kAdditionalKind));
}

OSMIRA_MESSAGE_CLASS_DEFINE(AError_DeprecatedRefObjectTarget, nullptr, "", 3);

AError_ChangedUsage::AError_ChangedUsage(const VynObject* object, const char* additionalText, int32_t type)
    : AError_DeprecatedMessage(type, object) {
  // Here the additional text follows directly, without the kNextLine the sibling messages put
  // before it.
  UpdShortText().AddText(kChangedUsage).Add(ATex::MessageStringAsToken(additionalText, kAdditionalKind));
}

OSMIRA_MESSAGE_CLASS_DEFINE(AError_ChangedUsage, nullptr, "", 3);

void RegisterSystemMessageClasses() {
  MessageGroup& sys = GetScriptCoreMessageGroups().Sys;
// Each table row becomes one registration call. The earlier X must be undefined by now, as its
// expansion differs.
#define X(Class, number) RegisterMessageClass(Class::StaticMessageClass(), sys, number);
#include "VynScript/SystemMessages.def"
#undef X
}

}  // namespace ASystemMessages
