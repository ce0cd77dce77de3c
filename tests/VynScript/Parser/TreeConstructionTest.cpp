// Construction, linking and the location dumps over small parsed models.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// Every scope finds its store, and a folder's records answer by name as
// the object tree does, also for names mentioned through a reference whose
// record joined the folder's.
TEST_F(TreeConstruction, MembersAreFoundByNameThroughMergesAndEveryScopeKnowsItsStore) {
  std::string text = "Main = {\n  VynFolder F = {\n";
  for (int k = 0; k < 300; ++k) text += "    VynVar m" + std::to_string(k) + " = " + std::to_string(k) + ";\n";
  text += "  };\n  VynFolder &R = F;\n  VynVar s = R.m5 + R.m250 + R.m299;\n};\n";
  ASSERT_EQ(Load(text, ALoadStep::ConstructTree), "");
  auto* f = static_cast<VynFolder*>(RecordOf("F")->GetObject());
  ASSERT_NE(f, nullptr);
  for (int k = 0; k < 320; ++k) {  // m300 to m319 are never declared
    const std::string name = "m" + std::to_string(k);
    VynParse::ADeclarationRecord* record = RecordOf("F")->FindChildRecord(ACollectedStr(name.c_str()));
    VynObject* member = f->FindMemberByName(ACollectedStr(name.c_str()));
    ASSERT_EQ(record != nullptr, member != nullptr) << name;
    if (record) EXPECT_EQ(record->GetObject(), member) << name;
  }
  // The mentions through R belong to the member's record.
  int mentions = 0;
  std::vector<const VynParse::ANameScope*> pending{Root()};
  while (!pending.empty()) {
    const VynParse::ANameScope* scope = pending.back();
    pending.pop_back();
    ASSERT_EQ(&scope->UpdStore(), &Main().GetParser()->UpdScopes());
    if (scope->GetParent() && scope->GetParent()->GetNameText() == ACollectedStr("R")) {
      ++mentions;
      EXPECT_EQ(scope->GetRecord()->GetLive(), RecordOf("F")->FindChildRecord(scope->GetNameText()));
    }
    for (const VynParse::ANameScope* child : scope->GetChildren()) pending.push_back(child);
  }
  EXPECT_EQ(mentions, 3);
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
