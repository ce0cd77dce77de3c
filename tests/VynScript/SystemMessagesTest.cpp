/*
 * Pins the exact text and the delivery of the system messages. Messages are either built directly
 * with real arguments or taken as prototypes from their message class, then rendered to strings
 * through small header and detail helpers. Report is exercised separately, since the level of a
 * message decides whether it is printed to standard output or thrown. Registration and the output
 * mode are shared by the whole process, so the fixture sets both before each test and puts the
 * mode back afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "VynScript/MemberAttributes.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "tests/base/HtmlCheck.h"

namespace {

using namespace ASystemMessages;

// Compared in full, final newline included, so a change to the wording in the message has to be
// made here too.
const char* const kUnknownDetail =
    "An unknown error is an error that is not handled properly by the system or by the module indicated in the "
    "message. In other words, this is not supposed to happen. If an unknown error do occur, it could mean that data "
    "in memory has been corrupted and unpredictable behavior could be the result. Therefore, it may be necessary to "
    "restart Osmira after such an error. Please contact Osmira Technology in case of any reproducable Uknown error.\n";
// One text serves the deprecation and changed usage messages alike, so a single edit affects
// several tests.
const char* const kDeprecationDetail =
    "Deprecated features (functionality, modules, classes, class members, or other objects) are features that are "
    "being phased out of the system implying that they will cease to exist in future versions of Osmira. It is "
    "encouraged to find alternatives. An additional message is typically supplied with such messages assisting you "
    "to find a proper alternative in the particular case.\n";

// The mode is passed in and doesn't depend on the fixture's setting. A kind flag of 1 writes the
// kind of each variable text, such as 'Module Name', in place of its value.
std::string Header(const AUsrIO::AUsrMsg& msg, ATex::TOutputMode mode = ATex::kModePlain, int kindFlag = 0) {
  std::ostringstream os;
  msg.WriteHeader(os, mode, kindFlag);
  return os.str();
}

std::string Detail(const AUsrIO::AUsrMsg& msg, ATex::TOutputMode mode = ATex::kModePlain, int kindFlag = 0) {
  std::ostringstream os;
  msg.WriteDetail(os, mode, kindFlag);
  return os.str();
}

class SystemMessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Runs before every test, so registering again must leave the groups as they are.
    RegisterSystemMessageClasses();
    // Report takes no mode argument; what it prints follows this setting.
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  // The mode is static state and would otherwise carry over into later tests of the same process.
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }
};

TEST_F(SystemMessagesTest, UnknownErrorWithoutErrorTextIsThrown) {
  // Without a caught error text the header falls back to the words "Unknown error".
  const AError_UnknownError msg(std::nullopt, "Operation", "");
  EXPECT_EQ(ATex::ToString(msg.GetShortText(), ATex::kModePlain), "Operation  :  Unknown error\n  ");
  EXPECT_EQ(ATex::ToString(msg.GetShortText(), ATex::kModePlain, 1),
            "'Module Name'  :  Unknown error\n  'Optional additional message'");
  EXPECT_EQ(msg.GetShortText().Size(), 5u);
  EXPECT_EQ(Detail(msg), kUnknownDetail);
  try {
    msg.Report();
    // Reached only if Report returns, which would otherwise let the test pass without running the
    // checks in the handler.
    ADD_FAILURE() << "not thrown";
  } catch (const AUsrIO::AStdUsrMsg& thrown) {
    // The thrown object must still render fully through its base type. WriteHeader adds the
    // severity with the message number in front of the short text and a newline behind it.
    EXPECT_EQ(Header(thrown), "ERROR(SYS1) :   Operation  :  Unknown error\n  \n");
    EXPECT_EQ(Detail(thrown), kUnknownDetail);
  }
}

TEST_F(SystemMessagesTest, UnknownErrorShowsTheCaughtText) {
  // A caught text takes the place of "Unknown error", and the additional message goes on the
  // indented second line.
  const AError_UnknownError msg(std::string("std::bad_alloc"), "Model Load", "while deleting the model");
  EXPECT_EQ(Header(msg), "ERROR(SYS1) :   Model Load  :  std::bad_alloc\n  while deleting the model\n");
  // The typed pointer picks the constructor that takes texts; a bare nullptr could match the one
  // that takes an object as well. Null texts are printed as MISSING MESSAGE instead of being
  // dereferenced.
  const char* const absent = nullptr;
  EXPECT_EQ(Header(AError_UnknownError(std::nullopt, absent, absent)),
            "ERROR(SYS1) :   MISSING MESSAGE  :  Unknown error\n  MISSING MESSAGE\n");
}

TEST_F(SystemMessagesTest, UnknownErrorNamesTheClassOfTheObject) {
  VynFolder::RuntimeClass();
  VynFolder folder(
      nullptr, ACollectedStr("Study"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  // With an object as the last argument the header ends in the name of its class and has no second
  // line.
  EXPECT_EQ(Header(AError_UnknownError(std::string("boom"), "Operation", &folder)),
            "ERROR(SYS1) :   Operation  :  boom  :  'VynFolder'\n");
  // Typed for the same reason, this time to pick the object constructor. A null object is accepted
  // and shown as 'No Class Information', which in tagged mode appears both in the name attribute
  // and as the visible text.
  const VynObjectGeneral* none = nullptr;
  EXPECT_EQ(Header(AError_UnknownError(std::nullopt, "Operation", none), ATex::kModeTagged),
            "<qv:msg>ERROR(SYS1)</qv:msg> :   Operation  :  Unknown error  :  <qv:cls; name=\"'No Class "
            "Information'\">'No Class Information'</qv:cls;>\n");
  // The detail doesn't depend on the object, so it stays the same for null.
  EXPECT_EQ(Detail(AError_UnknownError(std::nullopt, "Operation", none)), kUnknownDetail);
}

TEST_F(SystemMessagesTest, DeprecatedMessageIsPrintedAsWarningOrThrown) {
  // The last argument decides the delivery: with 3 Report prints a warning and returns, with 5 it
  // throws.
  const AError_DeprecatedMessage warning(
      "VynInputVYNDATA",
      "The format of .vyndata.h5 has been redesigned. This file's format is deprecated. Please save the data with the "
      "new format.",
      3);
  // The capture has to start before Report and end before the comparison, or the warning would go
  // to the real output.
  testing::internal::CaptureStdout();
  warning.Report();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING(SYS2) :   VynInputVYNDATA  :  Deprecated\n  The format of .vyndata.h5 has been redesigned. This "
            "file's format is deprecated. Please save the data with the new format.\n");
  EXPECT_EQ(Detail(warning), kDeprecationDetail);
  EXPECT_THROW(AError_DeprecatedMessage("m", "a", 5).Report(), AUsrIO::AStdUsrMsg);
}

TEST_F(SystemMessagesTest, BoundToGroupSysInTheirOrder) {
  // The fixture has registered already. This second call must not append the classes again, or the
  // list would hold twelve entries instead of six.
  RegisterSystemMessageClasses();
  MessageGroup& sys = GetScriptCoreMessageGroups().Sys;
  // The order matters because the number printed in a header follows from the position: index 0 is
  // SYS1 and index 5 is SYS6.
  EXPECT_EQ(sys.GetMessageClasses(),
            (std::vector<MessageClass*>{
                &AError_UnknownError::StaticMessageClass(), &AError_DeprecatedMessage::StaticMessageClass(),
                &AError_DeprecatedClass::StaticMessageClass(), &AError_DeprecatedObject::StaticMessageClass(),
                &AError_DeprecatedRefObjectTarget::StaticMessageClass(), &AError_ChangedUsage::StaticMessageClass()}));
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(sys.GetMessageClasses()[i]->GetNumber(), i + 1);
}

// What the message catalogue shows of each prototype: kind names in place
// of the variable texts, written as HTML with links.
TEST_F(SystemMessagesTest, PrototypesAsTheCatalogueShowsThem) {
  // The severity name and the prefix of the header go together: the fatal row starts with ERROR,
  // the warning rows with WARNING.
  struct Case {
    MessageClass& record;
    const char* severity;
    const char* header;
  } const cases[] = {
      {AError_UnknownError::StaticMessageClass(), "Fatal error",
       "ERROR(SYS1) :   &apos;Module Name&apos;  :  Unknown error<br/>  &apos;Optional additional message&apos;\n"},
      {AError_DeprecatedMessage::StaticMessageClass(), "Important warning",
       "WARNING(SYS2) :   &apos;Module Name&apos;  :  Deprecated<br/>  &apos;Additional message&apos;\n"},
      // The class prototype is the only one built on the plain base.
      {AError_DeprecatedClass::StaticMessageClass(), "Important warning",
       "WARNING(SYS3) :   &apos;ClassName&apos;  :  Deprecated Class<br/>  &apos;Additional message&apos;\n"},
      {AError_DeprecatedObject::StaticMessageClass(), "Important warning",
       "WARNING(SYS4) :   &apos;ObjectName&apos;  :  Deprecated Object/Member<br/>  &apos;Additional "
       "message&apos;\n"},
      {AError_DeprecatedRefObjectTarget::StaticMessageClass(), "Important warning",
       "WARNING(SYS5) :   &apos;ObjectName&apos;  :  Deprecated target object for this reference.<br/>  Target "
       "object :  &apos;ObjectName&apos;<br/>  &apos;Additional message&apos;\n"},
      {AError_ChangedUsage::StaticMessageClass(), "Important warning",
       "WARNING(SYS6) :   &apos;ObjectName&apos;  :  Changed usage :  &apos;Additional message&apos;\n"},
  };
  for (const Case& c : cases) {
    const AUsrIO::AUsrMsg& prototype = c.record.GetPrototype();
    EXPECT_STREQ(prototype.GetSeverityName(), c.severity);
    // Link mode escapes the quotes around kind names as &apos; and turns the line break inside the
    // short text into a br element, while the closing newline stays.
    EXPECT_EQ(Header(prototype, ATex::kModeHtmlLinks, 1), c.header);
    // Header and detail are joined and checked as one piece of HTML, as a tag left open in one
    // part would spoil the other.
    EXPECT_EQ(osmira::test::HtmlErrors(Header(prototype, ATex::kModeHtmlLinks, 1) +
                                       Detail(prototype, ATex::kModeHtmlLinks, 1)),
              "");
  }
  // Without the kind flag the prototype shows the values it was built with, here Osmira as the
  // module.
  EXPECT_EQ(Header(AError_UnknownError::StaticMessageClass().GetPrototype(), ATex::kModePlain),
            "ERROR(SYS1) :   Osmira  :  Unknown error\n  \n");
}

// The object-bound deprecation messages start with the owner prefix, end with
// their own short text and share the deprecation detail.
// Objects made in code have no place of definition, so the location is empty.
TEST_F(SystemMessagesTest, DeprecationsOfObjectsStartWithTheOwner) {
  VynFolder::RuntimeClass();
  // Declared before its members, and so destroyed after them, since locals go in reverse order.
  VynFolder model(
      nullptr, ACollectedStr("Main"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  VynFolder old(
      &model, ACollectedStr("OldSeg"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  VynRefObject ref(
      &model, ACollectedStr("SegRef"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal),
      nullptr);
  VynRefObject dangling(
      &model, ACollectedStr("Loose"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal),
      nullptr);
  // Only this reference gets a target. The other one stays without, to exercise the fallback of
  // the target message.
  ref.SetTarget(&old);
  struct Case {
    // Held through the common base, so one loop can render messages of different classes.
    std::unique_ptr<AUsrIO::AStdUsrMsg> msg;
    const char* header;
  };
  // The class message adds 'VynFolder' after the object's name, while the object message stops at
  // the name. For SegRef the first line names the reference and the second its target OldSeg.
  // Changed usage keeps its text on the first line.
  Case cases[] = {
      {std::make_unique<AError_DeprecatedClass>(&old, "Use VynFolder2", 3),
       "WARNING(SYS3) :     :   'OldSeg'  :  'VynFolder'  :  Deprecated Class\n  Use VynFolder2\n"},
      {std::make_unique<AError_DeprecatedObject>(&old, "Gone in 8.0", 3),
       "WARNING(SYS4) :     :   'OldSeg'  :  Deprecated Object/Member\n  Gone in 8.0\n"},
      {std::make_unique<AError_DeprecatedRefObjectTarget>(&ref, "", 3),
       "WARNING(SYS5) :     :   'SegRef'  :  Deprecated target object for this reference.\n  Target object :  "
       "'OldSeg'\n  \n"},
      // Without a target the reference names itself.
      {std::make_unique<AError_DeprecatedRefObjectTarget>(&dangling, "x", 3),
       "WARNING(SYS5) :     :   'Loose'  :  Deprecated target object for this reference.\n  Target object :  "
       "'Loose'\n  x\n"},
      {std::make_unique<AError_ChangedUsage>(&old, "now in degrees", 3),
       "WARNING(SYS6) :     :   'OldSeg'  :  Changed usage :  now in degrees\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Header(*c.msg), c.header);
    EXPECT_EQ(Detail(*c.msg), kDeprecationDetail);
  }
  // The object messages follow the same rule as the plain one: 5 throws, where 3 in the table
  // above would print.
  EXPECT_THROW(AError_DeprecatedObject(&old, "", 5).Report(), AUsrIO::AStdUsrMsg);
}

}  // namespace
