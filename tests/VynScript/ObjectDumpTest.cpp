// Declaration texts, dumps and the description page of a loaded model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "VynScript/ClassOperationTable.h"
#include "VynScript/DescriptionPage.h"
#include "VynScript/FolderClassOps.h"
#include "VynScript/ObjectDump.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/Parser/NumberStyle.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueBasic.h"
#include "tests/VynScript/DumpFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using dumptest::LoadedModel;

// Compares with tests/VynScript/golden/dumps/<name>; with OSMIRA_UPDATE_GOLDEN
// set the file is written instead.
void ExpectGolden(const std::string& name, const std::string& text) {
  const std::string path = osmira::test::SourcePath("tests/VynScript") + "/golden/dumps/" + name;
  // With the variable set the function returns before any comparison, so such a run accepts
  // whatever text it is given. Both streams are binary, so the comparison is byte for byte,
  // newlines included.
  if (std::getenv("OSMIRA_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // ASSERT_TRUE leaves this helper, not the test that called it: after a missing file the test
  // goes on to its next golden file.
  ASSERT_TRUE(in) << "missing golden file " << path;
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(text, expected.str()) << "golden file " << name;
}

// The fixture's folder varies with the process: show it as <folder>.
std::string WithoutFileName(std::string text, const std::string& file) {
  // The search resumes where the replacement begins, so `file` must be neither empty nor a part of
  // the placeholder; otherwise the loop would find it again without end.
  for (size_t at = text.find(file); at != std::string::npos; at = text.find(file, at))
    text.replace(at, file.size(), "<folder>");
  return text;
}

// Answers the long-dump question from a list, counting the questions.
class ScriptedHost : public AScriptDialogHost {
 public:
  bool IsNonInteractive() const override { return !interactive; }
  // Each question takes one answer off the front of the list. Once the list is empty the answer is
  // -1, no choice, so a dump that asks more often than scripted is canceled.
  void ShowComboBoxDialog(const std::string& title, const std::vector<std::string>& entries, std::string&,
                          int32_t& index) override {
    titles.push_back(title);
    // An answer is a position in this list: 0 shows more, 1 cancels, 2 shows all. Another order
    // would turn the scripted answers into other choices.
    EXPECT_EQ(entries, (std::vector<std::string>{"Show more...", "Cancel", "Show all"}));
    index = answers.empty() ? -1 : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
  }
  bool interactive = true;
  std::vector<int32_t> answers;
  std::vector<std::string> titles;
};

class ObjectDump : public LoadedModel {
 protected:
  void SetUp() override {
    LoadedModel::SetUp();
    Load(dumptest::kFixtureModel);
    RegisterDumpClassOperations();
  }
  void TearDown() override {
    // The long-dump test installs a host that lives on its stack and does not remove it. Clearing
    // the pointer here keeps later tests from reaching the destroyed object, also when a fatal
    // assertion ends a test body early.
    SetScriptDialogHost(nullptr);
    LoadedModel::TearDown();
  }
  // Returns what `step` writes to stdout, where the class operations print. gtest allows one
  // stdout capture at a time, so `step` must not call Captured itself.
  std::string Captured(const std::function<void()>& step) {
    testing::internal::CaptureStdout();
    step();
    return testing::internal::GetCapturedStdout();
  }
};

// The flat dump gives every line its complete name, so F, m, G and n make four lines after an
// empty one. The nested dump names only the outermost object completely and shows the rest by
// indentation.
TEST_F(ObjectDump, DumpOperationsOfAFolderAndOfEveryObject) {
  VynObject* f = Find("F");
  ASSERT_NE(f, nullptr);
  // The folder's "Dump": a flat list, nested folders as "{...}".
  EXPECT_EQ(Captured([&] { f->DoClassOperation(ACollectedStr::Get("Dump"), nullptr, nullptr); }),
            "\nMain.F = {...};\nMain.F.m = 1;\nMain.F.G = {...};\nMain.F.G.n = 2;\n");
  // "Dump All": one declaration over eight lines.
  EXPECT_EQ(Captured([&] { f->DoClassOperation(ACollectedStr::Get("Dump All"), nullptr, nullptr); }),
            "Main.F = \n  {\n    m = 1;\n    G = \n      {\n        n = 2;\n      };\n  };\n");
  // A value's "Dump" is its own declaration.
  EXPECT_EQ(Captured([&] { Find("v")->DoClassOperation(ACollectedStr::Get("Dump"), nullptr, nullptr); }),
            "Main.v = {1.0, 2.0, 3.0};\n");
}

TEST_F(ObjectDump, GoldenDumpsOfTheModel) {
  ExpectGolden("dump.txt", Captured([&] { main_.DoClassOperation(ACollectedStr::Get("Dump"), nullptr, nullptr); }));
  ExpectGolden("dump_all.txt",
               Captured([&] { main_.DoClassOperation(ACollectedStr::Get("Dump All"), nullptr, nullptr); }));
}

TEST_F(ObjectDump, ValuePartsInTheirOrder) {
  AObjectPrintOptions options;
  options.dataFlag = options.expressionFlag = options.dependenciesFlag = 1;
  struct Case {
    const char* path;
    std::string text;
  };
  // y shows what the parts hold: its data 3.0 is the 1.5 of x times 2.0, the expression names x
  // completely, and the last part lists what y depends on. x and s depend on no other object and
  // show const there.
  const Case cases[] = {
      {"x", "1.5;  = 1.5 ;  = const"},
      {"y", "3.0;  =  ( Main.x * 2.0  ) ;  = f ( Main.x )"},
      {"s", "\"a b\";  = a b ;  = const"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintValueText(*Find(c.path), 0, options, 1), c.text) << c.path;
  AObjectPrintOptions expressionOnly;
  expressionOnly.expressionFlag = 1;
  // Built in code instead of loaded from script text, so it has no expression. With only the
  // expression flag on, the fixed word and its trailing blank are the whole output.
  VynFloat* code =
      new VynFloat(&main_, ACollectedStr("code"),
                   AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
  EXPECT_EQ(PrintValueText(*code, 0, expressionOnly, 1), "NoExpression ");
}

TEST_F(ObjectDump, AReferencePrintsItsTargetOrNotFound) {
  auto* reference = new VynRefObject(
      &main_, ACollectedStr("r"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal),
      VynFolder::RuntimeClass());
  AObjectPrintOptions options = AObjectPrintOptions::DumpPreset();
  // A new reference has no target yet, so the same call first gives the fallback text. After
  // SetTarget it gives the complete name of the target, not the target's members.
  EXPECT_EQ(PrintValueText(*reference, 1, options, 1), "Object not found");
  reference->SetTarget(Find("F.G"));
  EXPECT_EQ(PrintValueText(*reference, 1, options, 1), "Main.F.G");
}

TEST_F(ObjectDump, CommentedOptionalMembersAndTemplates) {
  AObjectPrintOptions options;
  options.expandFoldersFlag = options.dataFlag = options.commentOptionalFlag = 1;
  for (const char* path : {"F", "F.m", "F.G", "F.G.n"})
    Find(path)->GetMemberAttributes().SetInitialisation(AMemberAttributes::Optional);
  std::ostringstream folder;
  PrintDeclaration(*Find("F"), folder, 0, options);
  // F spans several lines: wrapped in a block comment, its members printed
  // plainly inside it; a one-line member is a line comment.
  EXPECT_EQ(folder.str(), "/*F = \n  {\n    m = 1;\n    G = \n      {\n        n = 2;\n      };\n  };*/\n");
  std::ostringstream member;
  // The third argument is the nesting depth, at two blanks a level: depth 1 puts two blanks before
  // the comment sign.
  PrintDeclaration(*Find("F.m"), member, 1, options);
  EXPECT_EQ(member.str(), "  //m = 1;\n");
  auto* view = new VynFolder(
      Find<VynFolder>("F"), ACollectedStr("viewJoint"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
  std::ostringstream viewText;
  // For this folder the declaration is left out altogether, line break included; what remains is
  // the indentation of depth 2, four blanks.
  PrintDeclaration(*view, viewText, 2, options);
  EXPECT_EQ(viewText.str(), "    ");

  auto* expecting = new VynFolder(
      &main_, ACollectedStr("E"),
      AMemberAttributes(AMemberAttributes::Obligatory, AMemberAttributes::Const, AMemberAttributes::Normal));
  // The first two numbers are the least and the greatest count. With 2 and 3, name0 and name1 are
  // required and printed plainly, while name2 is commented out. With 0 and 0 below, a single
  // commented line stands for any number of folders. The numbering of the names starts again at 0
  // for the second class.
  expecting->GetExpectedMembers().Add(VynFloat::RuntimeClass(), 2, 3, 0);
  expecting->GetExpectedMembers().Add(VynFolder::RuntimeClass(), 0, 0, 0);
  std::ostringstream templates;
  // An assignment is a template to fill in: it begins with the class and a placeholder for the
  // name, so "E" does not appear in the text.
  PrintAssignment(*expecting, templates, 0);
  EXPECT_EQ(templates.str(),
            "VynFolder <ObjectName> = \n{\n"
            "  VynFloat <Insert name0> = <Insert value or expression>;\n"
            "  VynFloat <Insert name1> = <Insert value or expression>;\n"
            "  //VynFloat <Insert name2> = <Insert value or expression>;\n"
            "  //VynFolder &<Insert name0> = <Insert object reference (or full object definition)>; You can make any "
            "number of these objects!\n"
            "};\n");
}

TEST_F(ObjectDump, AnAssignmentWithoutStyleUsesTheApplicationStyle) {
  // The dimension list holds just its end mark -2, which makes this a single number. The array is
  // a temporary, so the pointer is valid only until this statement ends.
  auto* number = new VynFloat(
      &main_, ACollectedStr("third"),
      AMemberAttributes(AMemberAttributes::Obligatory, AMemberAttributes::Const, AMemberAttributes::Normal),
      std::array<int32_t, 1>{-2}.data());
  number->SetRuntimeClass(VynFloat::RuntimeClass());
  // One third has no finite decimal form, so the printed digits tell which style was used: eight
  // decimals by default, three with the style set below.
  number->GetData()->SetDouble(1.0 / 3.0, 0);
  std::ostringstream text;
  PrintAssignment(*number, text, 0);
  EXPECT_EQ(text.str(), "VynFloat <ObjectName> = 0.33333333;\n");
  const AGeneralNumberStyle three(3);
  SetApplicationNumberStyle(&three);
  std::ostringstream styled;
  PrintAssignment(*number, styled, 0);
  // The style is handed over by address and `three` is a local, so it is withdrawn as soon as the
  // text is printed. Left in place, it would also change the numbers in later tests.
  SetApplicationNumberStyle(nullptr);
  EXPECT_EQ(styled.str(), "VynFloat <ObjectName> = 0.333;\n");
}

TEST_F(ObjectDump, SortedListingsAndSkippedMembers) {
  AObjectPrintOptions options = AObjectPrintOptions::DumpAllPreset();
  options.sortFlag = 1;
  options.skipSystemFlag = 1;
  // As a system member, s drops out of the listing through skipSystemFlag. The sort works inside
  // nested folders too: G comes before m, although the unsorted dumps list m first.
  Find("s")->GetMemberAttributes().SetAppearance(AMemberAttributes::System, "");
  std::ostringstream text;
  PrintDeclaration(main_, text, 0, options);
  EXPECT_EQ(text.str(),
            "Main = \n  {\n    F = \n      {\n        G = \n          {\n            n = 2;\n          };\n"
            "        m = 1;\n      };\n    v = {1.0, 2.0, 3.0};\n    x = 1.5;\n    y = 3.0;\n  };\n");
}

TEST_F(ObjectDump, ALongDumpAsksInInteractiveRunsOnly) {
  VynFolder* big = new VynFolder(
      &main_, ACollectedStr("Big"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
  // Big and its seven folders make eight declarations of one line each, enough to pass a limit of
  // three twice, after the third and after the sixth.
  for (int i = 0; i < 7; ++i)
    new VynFolder(big, ACollectedStr::Get("f" + std::to_string(i)),
                  AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
  const AObjectPrintOptions options = AObjectPrintOptions::DumpPreset();
  ScriptedHost host;
  SetScriptDialogHost(&host);
  struct Case {
    bool interactive;
    std::vector<int32_t> answers;
    int32_t result;
    size_t questions;
    size_t lines;
  };
  const Case cases[] = {
      {false, {}, 0, 0, 8},     // never asked, runs to its end
      {true, {1}, -1, 1, 4},    // "Cancel" after three declarations
      {true, {-1}, -1, 1, 4},   // no choice counts as cancel
      {true, {0, 2}, 0, 2, 8},  // "Show more..." asks again after three more, then "Show all"
      {true, {2}, 0, 1, 8},     // "Show all" at once
  };
  for (const Case& c : cases) {
    host.interactive = c.interactive;
    // The host uses up its answers and collects titles while it is asked, so both lists are set
    // anew for each case.
    host.answers = c.answers;
    host.titles.clear();
    std::ostringstream out;
    int32_t limit = 3;
    int32_t count = 0;
    EXPECT_EQ(DumpObject(*big, out, limit, count, options), c.result);
    EXPECT_EQ(host.titles.size(), c.questions);
    const std::string text = out.str();
    // A canceled run has the three declarations printed before the question plus the line that
    // reports the cancellation, hence four. A complete run has the eight declarations and no extra
    // line.
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), c.lines) << text;
    if (c.result == -1) {
      EXPECT_NE(text.find("Dump classoperation canceled\n"), std::string::npos);
    }
  }
  // The titles are cleared for every case, so this reads the question of the last one. A case that
  // asks nothing must not be put last, since front() needs a filled list.
  EXPECT_EQ(host.titles.front(), "Dump seems to be very long");
}

TEST_F(ObjectDump, XmlDumpOfAFolder) {
  std::ostringstream xml;
  DumpXml(*Find("F"), xml, 0, 0);
  // The end is written by a call of its own, after the objects and into the same stream; the
  // golden file covers both.
  DumpXmlEnd(xml, 0);
  ExpectGolden("dump_xml.txt", WithoutFileName(xml.str(), Folder()));
}

TEST_F(ObjectDump, DescriptionPagesInTheFourModes) {
  for (const char* path : {"x", "F"}) {
    for (const ATex::TOutputMode mode : ATex::kOutputModes) {
      std::ostringstream page;
      WriteDescription(*Find(path), page, mode);
      ExpectGolden(std::string("description_") + path + "_mode" + std::to_string(mode) + ".txt",
                   WithoutFileName(page.str(), Folder()));
      // The text mode is state shared by all pages. Whatever mode a page is written in, plain has
      // to be in force again afterwards, or later output would follow the mode of the last page.
      EXPECT_EQ(ATex::GetTextMode(), ATex::kModePlain);
    }
  }
}

TEST_F(ObjectDump, ObjectDescriptionShowsTheTaggedPage) {
  const std::string shown =
      Captured([&] { Find("y")->DoClassOperation(ACollectedStr::Get("Object Description"), nullptr, nullptr); });
  std::ostringstream page;
  WriteDescription(*Find("y"), page, ATex::kModeTagged);
  EXPECT_EQ(shown, page.str());
  // The comparison above would also hold if both pages lacked the same entry, so one entry is
  // looked for by its text.
  EXPECT_NE(shown.find("<b>Reset Value (Disabled)</b>"), std::string::npos);
}

// A folder whose system description is two lines of plain text.
class NotedFolder : public VynFolder {
 public:
  explicit NotedFolder(VynFolder* owner)
      : VynFolder(owner, ACollectedStr("noted"),
                  AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal)) {
    // NotedFolder declares no class record of its own, so the object carries the one of VynFolder
    // and counts as a plain folder.
    SetRuntimeClass(VynFolder::RuntimeClass());
  }
  bool HasSystemDescription() const override { return true; }
  void WriteSystemDescription(std::ostream& os) const override { os << "First line\n\tsecond line\n"; }
};

// The lines of a system description break as the page's mode breaks lines.
TEST_F(ObjectDump, SystemDescriptionLinesBreakInThePagesMode) {
  const NotedFolder* folder = new NotedFolder(&main_);
  // In the three modes with markup both newlines become break tags, the closing one too, while the
  // tab before the second line stays as it is.
  const std::pair<ATex::TOutputMode, std::string> cases[] = {
      {ATex::kModePlain, "First line\n\tsecond line\n"},
      {ATex::kModeTagged, "First line<br/>\tsecond line<br/>"},
      {ATex::kModeHtml, "First line<br/>\tsecond line<br/>"},
      {ATex::kModeHtmlLinks, "First line<br/>\tsecond line<br/>"},
  };
  for (const auto& [mode, lines] : cases) {
    std::ostringstream page;
    WriteDescription(*folder, page, mode);
    EXPECT_NE(page.str().find("System description:"), std::string::npos) << mode;
    EXPECT_NE(page.str().find(lines), std::string::npos) << mode << page.str();
  }
}

TEST_F(ObjectDump, AReferenceIntoTheModelDescribesItsTarget) {
  auto* reference = new VynRefObject(
      &main_, ACollectedStr("r"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal),
      VynFolder::RuntimeClass());
  reference->SetTarget(Find("F.G"));
  std::ostringstream page;
  WriteDescription(*reference, page, ATex::kModePlain);
  const size_t target = page.str().find("Target-object description:");
  // This check has to be fatal. The heading splits the page into the reference's part and the
  // target's part; without a position, the first search below would cover the whole page and the
  // second one nothing.
  ASSERT_NE(target, std::string::npos);
  EXPECT_EQ(page.str().substr(0, target).find("Comments"), std::string::npos);  // never for references
  EXPECT_NE(page.str().find("Complete name: 'Main.F.G'", target), std::string::npos);
  std::ostringstream html;
  WriteDescription(*reference, html, ATex::kModeHtml);
  EXPECT_NE(html.str().find("<div class=\"target_object_info\">"), std::string::npos);
}

TEST_F(ObjectDump, KindTestsFollowTheClassRecords) {
  EXPECT_TRUE(IsA<VynFolder>(Find("F")));
  EXPECT_FALSE(IsA<VynValue>(Find("F")));
  EXPECT_TRUE(IsA<VynValue>(Find("x")));
  // A null object is of no kind, so the result of a failed KindCast, which is null as well, can be
  // tested without a check of its own.
  EXPECT_FALSE(IsA<VynFolder>(nullptr));
  EXPECT_EQ(KindCast<VynFolder>(Find("F.G")), Find("F.G"));
  EXPECT_EQ(KindCast<VynFolder>(Find("x")), nullptr);
}

}  // namespace
