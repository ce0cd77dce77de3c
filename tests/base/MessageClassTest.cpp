/*
 * Checks message groups, which form a tree of codes, and message class records, which tie a
 * prototype message to a group and a number. Binding a record gives it an identifier such as
 * SCR.PRS11, built from the group's path and the number. LazyMsg and DerivedLazyMsg show when a
 * class's own record and prototype are made; the count they leave in gLazyPrototypes is shared by
 * the tests of this process.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/MessageClass.h"
#include "tests/support/TestSupport.h"

namespace {

using AUsrIO::AStdUsrMsg;

int gLazyPrototypes = 0;

// Counts its prototypes; used by no other test, so its record is made only
// where a test asks for it.
class LazyMsg : public AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  explicit LazyMsg(int32_t type) : AStdUsrMsg(type) {
    // Type 3 is the one given to the class definition below, so prototypes are counted, while
    // messages the tests make with type 4 are not.
    if (type == 3) ++gLazyPrototypes;
  }
};
OSMIRA_MESSAGE_CLASS_DEFINE(LazyMsg, 3);

// Its prototype is built with type 4, which the base constructor does not count, so
// gLazyPrototypes stands for LazyMsg alone.
class DerivedLazyMsg : public LazyMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  explicit DerivedLazyMsg(int32_t type) : LazyMsg(type) {}
};
OSMIRA_MESSAGE_CLASS_DEFINE(DerivedLazyMsg, 4);

std::string Path(const MessageClass& record, const char* separator = ".") {
  std::ostringstream os;
  record.WritePath(os, separator);
  return os.str();
}

std::string Path(const MessageGroup& group, const char* separator) {
  std::ostringstream os;
  group.WritePath(os, separator);
  return os.str();
}

// A record with a prototype but no group yet; each call gives a new one, so bindings do not carry
// over between cases.
MessageClass MakeRecord() { return MessageClass(std::make_unique<AStdUsrMsg>(3)); }

// Every group below the given ones, depth first: "path : description".
void ListGroups(const std::vector<MessageGroup*>& groups, std::string& out) {
  for (const MessageGroup* g : groups) {
    out += Path(*g, ".") + " : " + g->GetDescription() + "\n";
    ListGroups(g->GetChildGroups(), out);
  }
}

TEST(MessageGroups, ScriptCoreGroupsExistInTheirOrder) {
  ScriptCoreMessageGroups& core = GetScriptCoreMessageGroups();
  const std::vector<MessageGroup*>& top = MessageGroup::GetTopLevelGroups();
  // At least four, because other code in the program may add groups behind the core ones.
  ASSERT_GE(top.size(), 4u);
  const std::vector<MessageGroup*> core4(top.begin(), top.begin() + 4);
  EXPECT_EQ(core4, (std::vector<MessageGroup*>{&core.Sys, &core.Scr, &core.Obj, &core.Mprs}));
  std::string listing;
  ListGroups(core4, listing);
  EXPECT_EQ(listing,
            "SYS : Messages sent from basic system functions.\n"
            "SCR : Messages sent from the VynScript kernel.\n"
            "SCR.SCN : Messages from the VynScript file scanner. This includes for instance basic syntax error.\n"
            "SCR.PRS : Messages from the VynScript parser.\n"
            "SCR.EXP : VynScript Expression messages. This message group covers basic issues related to "
            "mathematical expression.\n"
            "SCR.EXP.FUN : Particular expression messages related to VynScript functions (i.e. objects derived from "
            "VynFunction).\n"
            "SCR.EXP.FUN.EXT : Messages sent from or related to VynScript-Function Extention modules.\n"
            "OBJ : Messages sent from classes the VynScript class structure, which are not considered to be "
            "fundamental classes. Such classes are all derived from VynFolder.\n"
            "OBJ.FILE : Messages sent from VynFile objects.\n"
            "MPRS : Messages sent from VynMacro parser.\n");
}

TEST(MessageGroups, NewGroupsFollowTheCoreAndLeaveWhenDestroyed) {
  ScriptCoreMessageGroups& core = GetScriptCoreMessageGroups();
  {
    MessageGroup set("SET", nullptr, "Messages regarding settings.");
    // Declared after its parent and so destroyed before it; a group must not outlive the parent it
    // points to.
    MessageGroup sty("STY", &set, "Messages regarding style settings.");
    EXPECT_EQ(MessageGroup::GetTopLevelGroups().back(), &set);
    EXPECT_EQ(set.GetChildGroups(), std::vector<MessageGroup*>{&sty});
    EXPECT_EQ(Path(sty, "."), "SET.STY");
    // The new groups hang under SET, so OBJ still has FILE as its one child.
    EXPECT_EQ(core.Obj.GetChildGroups().size(), 1u);
  }
  EXPECT_EQ(MessageGroup::GetTopLevelGroups().back(), &core.Mprs);
}

TEST(MessageGroups, PathUsesTheSeparatorOnlyBeforeTheCode) {
  ScriptCoreMessageGroups& core = GetScriptCoreMessageGroups();
  EXPECT_EQ(Path(core.Sys, "/"), "SYS");
  // The given separator stands before the last code; the levels above it are joined with "."
  // whatever is passed.
  EXPECT_EQ(Path(core.Fun, "/"), "SCR.EXP/FUN");
  EXPECT_EQ(Path(core.Ext, "."), "SCR.EXP.FUN.EXT");
}

TEST(MessageClass, IdentifierIsGroupPathFollowedByNumber) {
  ScriptCoreMessageGroups& core = GetScriptCoreMessageGroups();
  struct Case {
    MessageGroup* group;
    int32_t number;
    const char* path;
  } const cases[] = {{nullptr, 0, "0"},
                     {&core.Sys, 1, "SYS1"},
                     {&core.Prs, 11, "SCR.PRS11"},
                     {&core.Ext, 2, "SCR.EXP.FUN.EXT2"},
                     {&core.Exp, 0, "SCR.EXP0"}};
  for (const Case& c : cases) {
    MessageClass record = MakeRecord();
    // The first case stays unbound and prints its number 0 without a group.
    if (c.group) {
      EXPECT_TRUE(record.Bind(*c.group, c.number));
    }
    EXPECT_EQ(Path(record), c.path);
  }
  MessageClass record = MakeRecord();
  record.Bind(core.Fun, 4);
  EXPECT_EQ(Path(record, "/"), "SCR.EXP/FUN4");
}

TEST(MessageClass, FirstBindingStays) {
  ScriptCoreMessageGroups& core = GetScriptCoreMessageGroups();
  MessageClass record = MakeRecord();
  EXPECT_TRUE(record.Bind(core.Prs, 11));
  EXPECT_FALSE(record.Bind(core.Scn, 11));
  // True tells that the group agrees, not that the number was taken: the record keeps 11.
  EXPECT_TRUE(record.Bind(core.Prs, 12));
  EXPECT_EQ(record.GetGroup(), &core.Prs);
  EXPECT_EQ(record.GetNumber(), 11);

  MessageClass zero = MakeRecord();
  // Number 0 is a valid binding, although an unbound record also reads 0.
  EXPECT_TRUE(zero.Bind(core.Exp, 0));
  EXPECT_TRUE(zero.Bind(core.Exp, 0));
  EXPECT_EQ(Path(zero), "SCR.EXP0");
}

TEST(MessageGroup, RegisteringTwiceChangesNothing) {
  // Declared before the records, so it is destroyed after them.
  MessageGroup group("TST", nullptr, "test");
  MessageClass a = MakeRecord(), b = MakeRecord(), c = MakeRecord();
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(&RegisterMessageClass(a, group, 1), &a);
    RegisterMessageClass(b, group, 2);
    RegisterMessageClass(c, group, 2);
  }
  // The second pass adds no duplicates, and the order is that of registration. Two classes may
  // share a number, as b and c do with 2.
  EXPECT_EQ(group.GetMessageClasses(), (std::vector<MessageClass*>{&a, &b, &c}));
  EXPECT_EQ(Path(c), "TST2");
}

TEST(MessageClassFamily, OnePrototypeOfTheClassBuiltOnFirstUse) {
  // Needs to run before anything else in this process asks for LazyMsg's record; the next test
  // does, so it must stay below this one.
  EXPECT_EQ(gLazyPrototypes, 0);
  MessageClass& record = LazyMsg::StaticMessageClass();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(&LazyMsg::StaticMessageClass(), &record);
  EXPECT_EQ(gLazyPrototypes, 1);
  EXPECT_EQ(typeid(record.GetPrototype()), typeid(LazyMsg));
  EXPECT_EQ(record.GetGroup(), nullptr);
  EXPECT_EQ(record.GetNumber(), 0);

  const LazyMsg msg(4);
  EXPECT_EQ(msg.GetMessageClass(), &record);
  // Slices the message: the copy is a plain AStdUsrMsg, and its header shows number 0, as the
  // unbound record has.
  const AStdUsrMsg copy(msg);
  std::ostringstream header;
  copy.WriteHeader(header, ATex::kModePlain, 0);
  EXPECT_EQ(header.str(), "ERROR(0) :   \n");
}

TEST(MessageClassFamily, DerivedClassHasItsOwnRecord) {
  MessageClass& record = DerivedLazyMsg::StaticMessageClass();
  EXPECT_NE(&record, &LazyMsg::StaticMessageClass());
  EXPECT_EQ(typeid(record.GetPrototype()), typeid(DerivedLazyMsg));
  EXPECT_EQ(DerivedLazyMsg(4).GetMessageClass(), &record);
}

TEST(MessageClassFamily, StartUpListBuildsThePrototypesAtPriorityTen) {
  // Runs in a child so that the prototypes built here leave the parent's count alone.
  EXPECT_TRUE(osmira::test::RunInChild([] {
    int registrations = 0;
    for (const AInitRegistration* r : InitRegistrationList())
      if (r->GetPriority() == kMessageClassInitPriority) ++registrations;
    EXPECT_GE(registrations, 2);
    const int before = gLazyPrototypes;
    CallInitRegistrations(InitRegistrationList());
    LazyMsg::StaticMessageClass();
    // The count depends on the earlier tests: run alone, it goes from 0 to 1; after a test that
    // already built the prototype it stays at 1, since a class has one prototype.
    EXPECT_EQ(gLazyPrototypes, before == 0 ? 1 : before);
  }));
}

}  // namespace
