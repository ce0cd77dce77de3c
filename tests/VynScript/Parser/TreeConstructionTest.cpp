// Construction, linking and the location dumps over small parsed models.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/RegisteredLibraries.h"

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
  void TearDown() override { std::filesystem::remove(file_); }

  // Scans and parses the text as the main file; constructs when asked.
  void Load(const std::string& text, bool construct) {
    std::ofstream(file_) << text;
    ASSERT_EQ(parser_.OpenMainFile(file_), 1);
    ASSERT_EQ(parser_.DoScann({}), 0);
    parser_.UpdScopes().SetModelRoot(&main_);
    ASSERT_EQ(parser_.Parse(), 0);
    if (construct) Root()->DoLoad_ConstructTree();
  }
  VynParse::AGlobalNameScope* Root() const { return parser_.GetRootScope(); }
  VynParse::ADeclarationRecord* RecordOf(const char* name) const {
    return Root()->GetRecord()->FindChildRecord(ACollectedStr(name));
  }
  std::string Header(const std::function<void()>& step) {
    try {
      step();
    } catch (const AUsrIO::AStdUsrMsg& m) {
      std::ostringstream out;
      m.WriteHeader(out, ATex::kModePlain, 0);
      return out.str();
    }
    return "";
  }

  std::string file_ =
      (std::filesystem::temp_directory_path() / ("osmira_tree_construction_" + std::to_string(::getpid()) + ".vyn"))
          .string();
  VynFolder main_{nullptr, ACollectedStr("Main"), Attrs()};
  AVynScriptParser parser_;
};

TEST_F(TreeConstruction, LinkingBindsNamesToMembersMadeByCode) {
  Load("Main = {\n  VynFolder F = {};\n  F.x = {};\n};\n", true);
  auto* f = static_cast<VynFolder*>(RecordOf("F")->GetObject());
  ASSERT_NE(f, nullptr);
  EXPECT_NE(Header([&] { VynParse::DoLoad_ConstructTreeCheck(Root()->GetRecord()); }), "");
  auto* x = new VynFolder(f, ACollectedStr("x"), Attrs());  // made after construction, as class code may
  Root()->LinkObject();
  EXPECT_EQ(RecordOf("F")->FindChildRecord(ACollectedStr("x"))->GetObject(), x);
  EXPECT_EQ(Header([&] { VynParse::DoLoad_ConstructTreeCheck(Root()->GetRecord()); }), "");
}

TEST_F(TreeConstruction, ResolvingAReferenceBindsItsScopeInTheResolvedParent) {
  Load("Main = {\n  VynFolder F = {};\n  F.y = {};\n};\n", true);
  auto* f = static_cast<VynFolder*>(RecordOf("F")->GetObject());
  VynParse::ADeclarationRecord* y = RecordOf("F")->FindChildRecord(ACollectedStr("y"));
  ASSERT_NE(y, nullptr);
  VynParse::ANameScope* scope = y->GetScopes().front();
  EXPECT_EQ(Header([&] { scope->ResolveReference(); }),
            "ERROR(SCR.PRS9) :   " + file_ + "(3)  :   'y'  :  Unresolved object\n");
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
  Load(text, true);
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
    ASSERT_EQ(&scope->UpdStore(), &parser_.UpdScopes());
    if (scope->GetParent() && scope->GetParent()->GetNameText() == ACollectedStr("R")) {
      ++mentions;
      EXPECT_EQ(scope->GetRecord()->GetLive(), RecordOf("F")->FindChildRecord(scope->GetNameText()));
    }
    for (const VynParse::ANameScope* child : scope->GetChildren()) pending.push_back(child);
  }
  EXPECT_EQ(mentions, 3);
}

TEST_F(TreeConstruction, ADeclarationReachedTwiceIsMadeOnce) {
  Load("Main = {\n  VynFolder F = {};\n};\n", true);
  Root()->DoLoad_ConstructTree();
  EXPECT_EQ(main_.GetMemberCount(), 1u);
}

TEST_F(TreeConstruction, AMemberMadeByTheOwnerCannotBeDeclaredAgain) {
  Load("Main = {\n  VynFolder F = {};\n};\n", false);
  new VynFolder(&main_, ACollectedStr("F"), Attrs());
  EXPECT_EQ(
      Header([&] { Root()->DoLoad_ConstructTree(); }).rfind("ERROR(SCR.PRS2) :   " + file_ + "(2)  :   'F'  :  ", 0),
      0u);
}

TEST_F(TreeConstruction, LocationsAndCommentsAsTextAndXml) {
  Load("Main = {\n  /// First.\n  /// Second\n  ///         indented.\n  VynFolder F = {};\n  F = {};\n};\n", true);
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
