// The whole message catalogue as the catalogue writer shows it: every group
// in creation order, each followed by its child groups, and every class of a
// group in registration order with its identifier, severity, header and
// detail, written as HTML with links and with the kinds of the variable
// pieces. The golden file holds the exact texts, so a changed character fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "VynModelLib/ModelLibMessages.h"
#include "VynScript/ScriptMessages.h"
#include "base/MessageClass.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using Callbacks = std::vector<MessageClass* (*)()>;

MessageCallbackSink Into(Callbacks& callbacks) {
  return [&callbacks](MessageClass* (*callback)()) { callbacks.push_back(callback); };
}

// Both libraries' registrations, as the class registry runs them.
void RegisterAll(Callbacks& script, Callbacks& modelLib) {
  RegisterScriptMessageClasses(Into(script));
  RegisterModelLibMessageClasses(Into(modelLib));
}

void RenderGroup(std::ostream& os, const MessageGroup& group) {
  std::ostringstream path;
  group.WritePath(path, ".");
  os << "[" << path.str() << "] " << group.GetDescription() << "\n";
  for (const MessageClass* record : group.GetMessageClasses()) {
    const AUsrIO::AUsrMsg& prototype = record->GetPrototype();
    std::ostringstream id;
    record->WritePath(id, ".");
    const char* severity = prototype.GetSeverityName();
    os << id.str() << " | " << (severity ? severity : "Unknown severity") << "\n  ";
    prototype.WriteHeader(os, ATex::kModeHtmlLinks, ATex::kKindFlagShowKind);
    os << "  ";
    prototype.WriteDetail(os, ATex::kModeHtmlLinks, ATex::kKindFlagShowKind);
  }
  for (const MessageGroup* child : group.GetChildGroups()) RenderGroup(os, *child);
}

std::string RenderCatalogue() {
  std::ostringstream os;
  for (const MessageGroup* group : MessageGroup::GetTopLevelGroups()) RenderGroup(os, *group);
  return os.str();
}

TEST(MessageCatalogue, RendersAsTheGoldenFile) {
  Callbacks script, modelLib;
  RegisterAll(script, modelLib);
  const std::string actual = RenderCatalogue();
  const std::string golden =
      osmira::test::ReadFile(osmira::test::SourcePath("tests/VynModelLib") + "/golden/MessageCatalogue.txt");
  if (actual != golden) std::ofstream("MessageCatalogue.actual.txt") << actual;
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(actual, golden) << "the rendering is in MessageCatalogue.actual.txt of the test's working folder";
}

TEST(MessageCatalogue, GroupTreeInCreationOrder) {
  GetModelLibMessageGroups();
  std::vector<std::string> top;
  for (const MessageGroup* g : MessageGroup::GetTopLevelGroups()) top.push_back(g->GetCode());
  EXPECT_EQ(top, (std::vector<std::string>{"SYS", "SCR", "OBJ", "MPRS"}));
  std::vector<std::string> underObj;
  for (const MessageGroup* g : GetScriptCoreMessageGroups().Obj.GetChildGroups()) underObj.push_back(g->GetCode());
  EXPECT_EQ(underObj, (std::vector<std::string>{"FILE", "MCH", "DES", "VYNDATA", "C3D", "MATH", "LIB", "DB"}));
  std::vector<std::string> underMch;
  for (const MessageGroup* g : GetModelLibMessageGroups().Mch.GetChildGroups()) underMch.push_back(g->GetCode());
  EXPECT_EQ(underMch, (std::vector<std::string>{"KIN", "DYN", "SURF", "MUS"}));
}

std::vector<int32_t> NumbersOf(const MessageGroup& group) {
  std::vector<int32_t> numbers;
  for (const MessageClass* record : group.GetMessageClasses()) numbers.push_back(record->GetNumber());
  return numbers;
}

TEST(MessageCatalogue, GroupsListTheirClassesInRegistrationOrder) {
  Callbacks script, modelLib;
  RegisterAll(script, modelLib);
  const ScriptCoreMessageGroups& core = GetScriptCoreMessageGroups();
  const ModelLibMessageGroups& lib = GetModelLibMessageGroups();
  std::vector<int32_t> prs;
  for (int32_t n = 1; n <= 34; ++n) prs.push_back(n);
  EXPECT_EQ(NumbersOf(core.Prs), prs);
  EXPECT_EQ(NumbersOf(core.Exp), (std::vector<int32_t>{0, 1, 2, 3, 11, 4, 5, 6, 7, 8, 9, 10, 12}));
  // Numbers 13 to 16 are not used; the front end's later classes follow 22.
  const std::vector<int32_t> scn = NumbersOf(core.Scn);
  ASSERT_GE(scn.size(), 19u);
  EXPECT_EQ(std::vector<int32_t>(scn.begin(), scn.begin() + 19),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20, 21, 22, 23}));
  EXPECT_EQ(NumbersOf(core.Fun), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(NumbersOf(core.Obj), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(NumbersOf(core.Mprs), (std::vector<int32_t>{1}));
  EXPECT_EQ(NumbersOf(lib.Kin), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(NumbersOf(lib.Mch), (std::vector<int32_t>{1}));
  EXPECT_EQ(NumbersOf(lib.Mus), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(lib.Lib.GetMessageClasses().empty());
  EXPECT_EQ(NumbersOf(lib.Oos), (std::vector<int32_t>{1}));
  EXPECT_EQ(NumbersOf(lib.Db), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(modelLib.size(), 35u);
}

// The registry runs every library's registration twice: the second pass
// binds nothing new and lists no record twice, and hands the factories over
// again in the same order.
TEST(MessageCatalogue, SecondRegistrationChangesNothing) {
  Callbacks script, modelLib;
  RegisterAll(script, modelLib);
  const std::string once = RenderCatalogue();
  Callbacks scriptAgain, modelLibAgain;
  RegisterAll(scriptAgain, modelLibAgain);
  EXPECT_EQ(RenderCatalogue(), once);
  EXPECT_EQ(scriptAgain, script);
  EXPECT_EQ(modelLibAgain, modelLib);
  for (MessageClass* (*callback)() : script) {
    MessageClass* record = callback();
    ASSERT_NE(record->GetGroup(), nullptr);
    const auto& listed = record->GetGroup()->GetMessageClasses();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), record), 1);
  }
}

}  // namespace
