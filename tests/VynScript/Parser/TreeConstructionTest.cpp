// Construction, linking and the location dumps over small parsed models.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynMainFolder.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/RegisteredLibraries.h"
#include "tests/support/ScriptCases.h"

namespace {

AMemberAttributes Attrs() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

class TreeConstruction : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisteredLibraries();
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    RegisterFrontEndMessageClasses();
  }
  void TearDown() override {
    Quietly([] { Main().CloseModel(nullptr, 0); });
    std::filesystem::remove(file_);
  }

  // A load makes its root the one dotted names resolve from, which stays
  // after the test: the root lives as long as the process.
  static VynMainFolder& Main() {
    static VynMainFolder* main = new VynMainFolder();
    return *main;
  }
  // Loads the text as the main file up to and including the step; the whole
  // message that stopped it, or "".
  std::string Load(const std::string& text, ALoadStep last) {
    std::ofstream(file_) << text;
    return Quietly([&] { Main().DoLoad(nullptr, file_, "", last); });
  }
  std::string Continue(ALoadStep last) {
    return Quietly([&] { Main().ContinueLoad(nullptr, last); });
  }
  static std::string Quietly(const std::function<void()>& step) {
    testing::internal::CaptureStdout();
    const std::string thrown = osmira::test::ThrownMessage(step);
    (void)testing::internal::GetCapturedStdout();
    return thrown;
  }
  VynParse::AGlobalNameScope* Root() const { return Main().GetParser()->GetRootScope(); }
  VynParse::ADeclarationRecord* RecordOf(const char* name) const {
    return Root()->GetRecord()->FindChildRecord(ACollectedStr(name));
  }

  std::string file_ =
      (std::filesystem::temp_directory_path() / ("osmira_tree_construction_" + std::to_string(::getpid()) + ".vyn"))
          .string();
};

TEST_F(TreeConstruction, LinkingBindsNamesToMembersMadeByCode) {
  // The check after the construction finds x unmade.
  EXPECT_EQ(Load("Main = {\n  VynFolder F = {};\n  F.x = {};\n};\n", ALoadStep::ConstructTree),
            "ERROR(SCR.PRS9) :   " + file_ + "(3)  :   'x'  :  Unresolved object\n");
  auto* f = static_cast<VynFolder*>(RecordOf("F")->GetObject());
  ASSERT_NE(f, nullptr);
  auto* x = new VynFolder(f, ACollectedStr("x"), Attrs());  // made after construction, as class code may
  Root()->LinkObject();
  EXPECT_EQ(RecordOf("F")->FindChildRecord(ACollectedStr("x"))->GetObject(), x);
  EXPECT_EQ(Quietly([&] { VynParse::DoLoad_ConstructTreeCheck(Root()->GetRecord()); }), "");
}

TEST_F(TreeConstruction, ResolvingAReferenceBindsItsScopeInTheResolvedParent) {
  const std::string unresolved = "ERROR(SCR.PRS9) :   " + file_ + "(3)  :   'y'  :  Unresolved object\n";
  EXPECT_EQ(Load("Main = {\n  VynFolder F = {};\n  F.y = {};\n};\n", ALoadStep::ConstructTree), unresolved);
  auto* f = static_cast<VynFolder*>(RecordOf("F")->GetObject());
  VynParse::ADeclarationRecord* y = RecordOf("F")->FindChildRecord(ACollectedStr("y"));
  ASSERT_NE(y, nullptr);
  VynParse::ANameScope* scope = y->GetScopes().front();
  EXPECT_EQ(Quietly([&] { scope->ResolveReference(); }), unresolved);
  auto* member = new VynFolder(f, ACollectedStr("y"), Attrs());
  scope->ResolveReference();
  EXPECT_EQ(y->GetObject(), member);
  EXPECT_EQ(member->GetDeclarationScope(), y);
}

TEST_F(TreeConstruction, ADeclarationReachedTwiceIsMadeOnce) {
  ASSERT_EQ(Load("Main = {\n  VynFolder F = {};\n};\n", ALoadStep::ConstructTree), "");
  Root()->DoLoad_ConstructTree();
  EXPECT_EQ(Main().GetMemberCount(), 1u);
}

// Class code may make members of the model root between the parse and the
// construction; a declaration of the same name is then refused.
TEST_F(TreeConstruction, AMemberMadeByTheOwnerCannotBeDeclaredAgain) {
  ASSERT_EQ(Load("Main = {\n  VynFolder F = {};\n};\n", ALoadStep::Parse), "");
  new VynFolder(&Main(), ACollectedStr("F"), Attrs());
  EXPECT_EQ(Continue(ALoadStep::ConstructTree),
            "ERROR(SCR.PRS2) :   " + file_ + "(2)  :   'F'  :  Object already auto declared by owner  :  'Main'\n");
}

TEST_F(TreeConstruction, LocationsAndCommentsAsTextAndXml) {
  ASSERT_EQ(Load("Main = {\n  /// First.\n  /// Second\n  ///         indented.\n  VynFolder F = {};\n  F = {};\n};\n",
                 ALoadStep::ConstructTree),
            "");
  std::ostringstream text;
  RecordOf("F")->PrintLocations(text, 0, ATex::kModePlain);
  EXPECT_EQ(text.str(), "  CONSTRUCT CONSTRUCT : " + file_ + "(5,1)\n  INIT LOCATION : " + file_ + "(6,1)\n");
  std::ostringstream xml;
  RecordOf("F")->XmlLocations(xml, 1, 0);
  EXPECT_EQ(xml.str(),
            "    <FileLoc loc = \"CONS\" file = \"0\" line = \"5\"/>\n"
            "    <FileLoc loc = \"INIT\" file = \"0\" line = \"6\"/>\n"
            "    <Comment file = \"0\" line = \"5\" >\n"
            "      First.\n      Second\n         indented.\n"
            "    </Comment>\n");
}

}  // namespace
