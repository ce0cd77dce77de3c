#include "VynScript/ParserMessages.h"

#include <string_view>
#include <vector>

#include "VynScript/ClassOf.h"
#include "VynScript/MessageParts.h"
#include "VynScript/NameOf.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/TokenPieces.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValue.h"

namespace {

#define MSG_TEXT(id, text) constexpr const char* id = text;
#include "VynScript/ParserMessages.def"

const VynRuntimeClass* ClassOfObject(const VynObject* object) { return object ? object->GetRuntimeClass() : nullptr; }

}  // namespace

#define MSG_TOKEN(Class, Group, number, type, shortText, ...) \
  OSMIRA_DEFINE_TOKEN_MESSAGE(Class, type, shortText, __VA_ARGS__)
#define MSG_MEMBER_TOKEN(Class, Group, number, type, tailText)                                              \
  Class::Class(const AToken* token, const AToken* memberToken) : AStdUsrMsg(type, MakeTokenOrigin(token)) { \
    AUsrIO::AddTokenPrefix(*this, token);                                                                   \
    UpdShortText()                                                                                          \
        .AddText("incorrect member variables initialization.\n")                                            \
        .Add(ATex::MakeFileLocationOf(memberToken))                                                         \
        .AddText(" : ")                                                                                     \
        .Add(ATex::MakeTokenStringOf(memberToken))                                                          \
        .AddText(tailText);                                                                                 \
  }                                                                                                         \
  OSMIRA_MESSAGE_CLASS_DEFINE(Class, nullptr, nullptr);
#include "VynScript/ParserMessages.def"

AError_ObjectAlreadyDeclared::AError_ObjectAlreadyDeclared(const AToken* token, const AToken* earlierToken)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  UpdShortText()
      .AddText(kAlreadyDeclaredAt)
      .AddText(kIndent)
      .Add(ATex::MakeFileLocationOf(earlierToken))
      .AddText(kSeparator)
      .Add(ATex::MakeTokenStringOf(earlierToken));
  AddTexts(UpdDetailText(), {kOnlyOneObject, kSameNameTwice});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_ObjectAlreadyDeclared, nullptr, nullptr);

AError_ObjectAlreadyDeclaredByOwner::AError_ObjectAlreadyDeclaredByOwner(const AToken* token,
                                                                         const VynObject* existingObject)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  const VynObject* owner = existingObject ? existingObject->GetOwner() : nullptr;
  UpdShortText().AddText(kAutoDeclaredByOwner).Add(ATex::CompleteNameOf(owner));
  AddTexts(UpdDetailText(), {kOnlyOneObject, kSameNameAsPredefined});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_ObjectAlreadyDeclaredByOwner, nullptr, nullptr);

AError_ObjectAlreadyGloballyDeclared::AError_ObjectAlreadyGloballyDeclared(const AToken* token, const VynObject* object)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  UpdShortText().AddText(kGloballyDeclared).Add(ATex::NameOf(object, nullptr));
  UpdDetailText().AddText(kGloballyDeclaredDetail);
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_ObjectAlreadyGloballyDeclared, nullptr, nullptr);

AError_AbstractClassCreation::AError_AbstractClassCreation(const AToken* token, const VynRuntimeClass* abstractClass)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  UpdShortText().AddText(kObjectsOfClass).Add(ATex::ClassOf(abstractClass)).AddText(kIsAbstract);
  AddTexts(UpdDetailText(), {kAbstractDetail1, kAbstractDetail2, kAbstractDetail3, kAbstractDetail4, kAbstractDetail5});
  UpdDetailText().Add(ATex::ClassOf(abstractClass)).AddText(kAbstractDetail6);
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_AbstractClassCreation, nullptr, nullptr);

AError_CircularDependency::AError_CircularDependency(const VynObject* object) : AStdUsrMsg(5, MakeOwnerOrigin(object)) {
  UpdShortText().AddText(kCircularDependency);
  if (const auto* value = dynamic_cast<const VynValue*>(object)) {
    std::vector<const VynValue*> path;
    if (value->FindDependencyCycle(path)) {
      UpdShortText().AddText(kLineBreak).AddText(kDependencyList);
      for (const VynValue* v : path) UpdShortText().AddText(kLineBreak).Add(ATex::CompleteNameOf(v));
    }
  } else {
    UpdShortText().AddText(kLineBreak).AddText(kDependencyListOfObjects);
  }
  AddTexts(UpdDetailText(), {kCircularDependencyDetail1, kCircularDependencyDetail2, kCircularDependencyDetail3});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_CircularDependency, nullptr);

AError_TokenUnexpected::AError_TokenUnexpected(const AToken* token) : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  UpdShortText().Add(ATex::MakeTokenStringOf(token)).AddText(kUnexpected);
  AddTexts(UpdDetailText(), {kUnexpectedDetail1, kUnexpectedDetail2, kUnexpectedDetail3, kUnexpectedDetail4,
                             kUnexpectedDetail5, kUnexpectedDetail6});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_TokenUnexpected, nullptr);

AError_ReferenceToNonFolder::AError_ReferenceToNonFolder(const AToken* token, const VynObject* object)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  UpdShortText()
      .AddText(kReferenceToNonFolder)
      .Add(ATex::NameOf(object, nullptr))
      .AddText(kIsOfClass)
      .Add(ATex::ClassOf(ClassOfObject(object)));
  AddTexts(UpdDetailText(), {kReferenceToNonFolderDetail1, kReferenceToNonFolderDetail2});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_ReferenceToNonFolder, nullptr, nullptr);

AError_ReferenceToWrongClass::AError_ReferenceToWrongClass(const AToken* token, const VynRuntimeClass* referenceClass,
                                                           const VynRuntimeClass* targetClass)
    : AStdUsrMsg(4, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  UpdShortText()
      .AddText(kReferenceOfClass)
      .Add(ATex::ClassOf(referenceClass))
      .AddText(kCannotReferTo)
      .Add(ATex::ClassOf(targetClass));
  AddTexts(UpdDetailText(), {kReferenceToWrongClassDetail1, kReferenceToWrongClassDetail2});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_ReferenceToWrongClass, nullptr, nullptr, nullptr);

AError_IllegalReassignment::AError_IllegalReassignment(const AToken* token, const AToken* earlierToken)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  UpdShortText()
      .AddText(kIllegalAssignment)
      .AddText(kIndent)
      .Add(ATex::MakeTokenStringOf(earlierToken))
      .AddText(kAlreadyAssignedAt)
      .Add(ATex::MakeFileLocationOf(earlierToken));
  AddTexts(UpdDetailText(), {kIllegalReassignmentDetail1, kIllegalReassignmentDetail2});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_IllegalReassignment, nullptr, nullptr);

AError_IncorrectGlobalObjectUse::AError_IncorrectGlobalObjectUse(const AToken* token, const char* name)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  if (name)
    UpdShortText().AddText(name).AddText(kNameSeparator);
  else
    AUsrIO::AddTokenPrefix(*this, token);
  UpdShortText().AddText(kIllegalGlobalUse);
  UpdDetailText().AddText(kIllegalGlobalUseDetail);
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_IncorrectGlobalObjectUse, nullptr, nullptr);

AError_VynScriptStatementsAreNotExpectedAferMainScopeEnd::AError_VynScriptStatementsAreNotExpectedAferMainScopeEnd(
    const AToken* token)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  AUsrIO::AddTokenPrefix(*this, token);
  UpdShortText().AddText(kStatementsAfterMainEnd).Add(ATex::MakeFileLocationOf(token));
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_VynScriptStatementsAreNotExpectedAferMainScopeEnd, nullptr);
