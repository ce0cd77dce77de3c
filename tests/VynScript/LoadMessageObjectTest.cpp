// Models that raise messages of their own with VynMessage objects.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/ScriptMessageObject.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using loadtest::CaptureOutput;
using loadtest::ModelPath;
using loadtest::ThrownHeader;

// Loads fixture models whose messages fire at different moments, and checks which text is raised,
// what is printed around it and whether the load completes. Load runs a model through app_ with
// output captured and hands back both the header of the stopping message and the printed lines
// from that single run. A header of "" means the load ran to its end, while the progress lines
// show how far a stopped one came. The last test loads nothing and inspects a message object built
// in memory.
class ScriptMessageObject : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }

  // The header of the message that stopped the load ("" when it completed),
  // with the fixture folder as <models>; printed gets what the load printed.
  std::string Load(const std::string& model, std::string* printed = nullptr) {
    // Filled by reference from inside the capture, because CaptureOutput returns only what was
    // printed.
    std::string header;
    const std::string out = CaptureOutput(
        [&] { header = ThrownHeader([&] { app_.LoadModel(nullptr, ModelPath("messages/" + model), ""); }); });
    if (printed)
      *printed = osmira::test::ReplaceAll(out, osmira::test::PathFromEnvironment("OSMIRA_LOAD_MODELS"), "<models>");
    return osmira::test::ReplaceAll(header, osmira::test::PathFromEnvironment("OSMIRA_LOAD_MODELS"), "<models>");
  }

  loadtest::TestApp app_;
};

TEST_F(ScriptMessageObject, FatalMessageStopsTheLoadWithItsText) {
  std::string printed;
  EXPECT_EQ(Load("fatal_at_const.vyn", &printed),
            "ERROR(OBJ1) :   <models>/messages/fatal_at_const.vyn(4)  :   'Stop'  :  Limb length must be positive\n");
  EXPECT_EQ(printed.find("Loaded successfully."), std::string::npos);
  EXPECT_NE(app_.GetMainFolder().GetLoadState(), VynMainFolder::kLoaded);
}

TEST_F(ScriptMessageObject, NoticeAndWarningArePrintedAndTheLoadGoesOn) {
  std::string printed;
  EXPECT_EQ(Load("notice.vyn", &printed), "");
  // The adjacent literals form one string, so this also pins that the notice comes before the
  // warning and that both fall within the constants step, with no other line between.
  EXPECT_NE(printed.find("Evaluating constants...\n"
                         "NOTICE(OBJ1) :   <models>/messages/notice.vyn(3)  :   'Hello'  :  Hello from the model\n"
                         "WARNING(OBJ1) :   <models>/messages/notice.vyn(7)  :   'Careful'  :  Careful\n"
                         "Configuring model...\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("Never issued"), std::string::npos);
  EXPECT_EQ(app_.GetMainFolder().GetLoadState(), VynMainFolder::kLoaded);
}

TEST_F(ScriptMessageObject, PreprocessorTriggerStopsTheLoadBeforeLinking) {
  std::string printed;
  const std::string header = Load("fatal_at_parse.vyn", &printed);
  EXPECT_NE(header.find("'Early'  :  Built with BAD\n"), std::string::npos) << header;
  // Linking is announced after parsing and tree construction, so the missing line shows that the
  // trigger acted earlier.
  EXPECT_EQ(printed.find("Linking identifiers..."), std::string::npos) << printed;
}

TEST_F(ScriptMessageObject, RuntimeTriggerActsAtTheLastMoment) {
  std::string printed;
  EXPECT_EQ(Load("at_runtime.vyn", &printed),
            "ERROR(OBJ1) :   <models>/messages/at_runtime.vyn(3)  :   'Late'  :  Run-time check failed\n");
  // This line opens the evaluation step, so the constants and configuration steps had already
  // passed when the error came.
  EXPECT_NE(printed.find("Evaluating model...\n"), std::string::npos);
}

TEST_F(ScriptMessageObject, MembersAreOptionalAndStartOffWithTheFirstType) {
  VynFolder owner(nullptr, ACollectedStr("Owner"),
                  AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
  VynMessage message(
      &owner, ACollectedStr("M"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
  const char* names[] = {"TriggerPreProcess", "TriggerConst", "TriggerRuntime", "Type", "Message"};
  // Stops here on a wrong count, since the loop and the fixed positions 3 and 2 below index the
  // list without a check.
  ASSERT_EQ(message.GetMembers().size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_STREQ(message.GetMembers()[i]->GetName().CStr(), names[i]);
    EXPECT_EQ(message.GetMembers()[i]->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Optional);
  }
  // Position 3 is Type in names; position 2, used further down, is TriggerRuntime.
  auto* type = dynamic_cast<VynEnumMessageType*>(message.GetMembers()[3]);
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->GetStateName().CStr(), "MSG_Message");
  EXPECT_EQ(message.GetMembers()[2]->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::RuntimeVar);
}

}  // namespace
