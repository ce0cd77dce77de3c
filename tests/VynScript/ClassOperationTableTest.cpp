// Class-operation tables: inheritance and override, enabled flags, running
// operations by name, argument lists and the object handle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VynScript/ClassOperationObject.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "base/ProgramArgParser.h"
#include "tests/VynScript/ValueTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace valuetest;
using M = AMemberAttributes;

// Records every call: the operation name, the object and the context.
struct CallLog {
  // Tests compare this whole vector, so a missing, extra or reordered call fails the test.
  std::vector<std::string> calls;
};
// Shared by all tests because the handler is a plain function with no state of its own. The
// fixture's SetUp empties it, so a fixture test sees its own calls only.
CallLog gLog;

// Builds one line as name, "@", object, the first argument in brackets, then the context. "Dump"
// on Main with no argument list and the context "/models" gives "Dump@Main()/models". A null
// context is written as "-".
void Record(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments, const char* context) {
  std::string text;
  // The folder is passed as null so that the text is logged as given, not joined to the context.
  // With a null list the call leaves text empty, which gives the "()" in the log.
  GetOperationArgument(arguments, 0, nullptr, text);
  gLog.calls.push_back(std::string(name.CStr()) + "@" + object.GetName().CStr() + "(" + text + ")" +
                       (context ? context : "-"));
}
// Table entries hold the address of this object, so it sits at namespace scope to outlive the
// tables, and tests can tell entries apart by comparing with &kRecord.
const CDoClassOperationFunction kRecord(Record);

// Keeps the table's own order and its duplicates, so a comparison with the result checks positions
// as well as names.
std::vector<std::string> Names(const IOsmira::IClassOperations& table) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < table.GetCount(); ++i) out.push_back(table.GetEntry(i).name.CStr());
  return out;
}

TEST(ClassOperationTable, OverrideKeepsInheritedPositionAndNewEntriesFollow) {
  // "B" has no handler here, so that finding kRecord under "B" in the child proves the child's
  // entry replaced it.
  const AClassOperations parent(nullptr, {MakeClassOperationEntry("A", &kRecord), MakeClassOperationEntry("B", nullptr),
                                          MakeClassOperationEntry("C", &kRecord)});
  // "B" matches an inherited name and takes over slot 1, although it is given after "D". The two
  // "D" entries match nothing in the parent, so both are appended, giving A, B, C, D, D.
  const AClassOperations child(&parent, {MakeClassOperationEntry("D", &kRecord),
                                         MakeClassOperationEntry("B", &kRecord, {{"l", "limit", "Limit", 3, "n"}}),
                                         MakeClassOperationEntry("D", nullptr)});
  EXPECT_EQ(Names(child), (std::vector<std::string>{"A", "B", "C", "D", "D"}));
  const ClassOperationEntry* b = child.Find(ACollectedStr::Get("B"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->handler, &kRecord);
  ASSERT_EQ(b->arguments.size(), 1u);
  EXPECT_STREQ(b->arguments[0].longName.CStr(), "limit");
  // The parent's own table is untouched, and a search finds the first of two.
  EXPECT_EQ(parent.Find(ACollectedStr::Get("B"))->handler, nullptr);
  // The second "D" has a null handler, so getting kRecord back shows that the first one was found.
  EXPECT_EQ(child.Find(ACollectedStr::Get("D"))->handler, &kRecord);
  EXPECT_EQ(child.Find(ACollectedStr::Get("missing")), nullptr);
}

TEST(ClassOperationTable, DisableTouchesTheWorkingCopyOnly) {
  AClassOperations table(nullptr, {MakeClassOperationEntry("A", &kRecord), MakeClassOperationEntry("B", &kRecord)});
  // GetEntry reads the working copy and Find reads the table's own entries. After this call "B" is
  // therefore 0 through GetEntry and still 1 through Find, until CopyEntries refreshes the working
  // copy.
  table.Disable(ACollectedStr::Get("B"));
  EXPECT_EQ(table.GetEntry(0).enabled, 1);
  EXPECT_EQ(table.GetEntry(1).enabled, 0);
  EXPECT_EQ(table.Find(ACollectedStr::Get("B"))->enabled, 1);
  table.CopyEntries();
  EXPECT_EQ(table.GetEntry(1).enabled, 1);
}

TEST(ClassOperationTable, MoreThanNineArgumentsIsABrokenInvariant) {
  const ClassOperationArgument a{"a", "a", "", 1, ""};
  // The same argument is repeated on purpose: equal names are accepted here, so it is the count
  // alone that makes the tenth one throw.
  EXPECT_NO_THROW(MakeClassOperationEntry("Nine", nullptr, {a, a, a, a, a, a, a, a, a}));
  EXPECT_THROW(MakeClassOperationEntry("Ten", nullptr, {a, a, a, a, a, a, a, a, a, a}), std::logic_error);
}

class ClassOperationObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    // The callback receives the message class accessors. These tests have no use for them, so it
    // drops them.
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    // The folder is constructed directly, so its class record is set by hand. The tables asked for
    // below depend on the object's class.
    main.SetRuntimeClass(VynFolder::RuntimeClass());
    gLog.calls.clear();
  }

  VynFolder main{nullptr, ACollectedStr("Main"), Attrs(M::NotDefinedDemand)};
};

TEST_F(ClassOperationObjectTest, ValuesInheritTheObjectEntriesAndStringsAddTheirOwn) {
  VynFloat* number = MakeScalar(&main, "x", M::DesignVar);
  // The three object entries come first and the two value entries follow. Later tests rely on this
  // order when they read "Set Value" at index 3 and "Reset Value" at index 4.
  EXPECT_EQ(Names(*number->GetClassOperations()),
            (std::vector<std::string>{"Object Description", "Dump", "Dump All", "Set Value", "Reset Value"}));
  static constexpr int32_t kScalar[] = {-2};
  auto* text = new VynString(&main, ACollectedStr("s"), Attrs(M::DesignVar), kScalar);
  text->SetRuntimeClass(VynString::RuntimeClass());
  const AClassOperations* table = text->GetClassOperations();
  // Five entries are shared with the other values and one is added by the string class, so the
  // added one is at index 5.
  ASSERT_EQ(table->GetCount(), 6);
  const ClassOperationEntry& save = table->GetEntry(5);
  EXPECT_STREQ(save.name.CStr(), "Save VynString to file");
  ASSERT_EQ(save.arguments.size(), 1u);
  EXPECT_STREQ(save.arguments[0].shortName.CStr(), "f");
  EXPECT_STREQ(save.arguments[0].valueName.CStr(), "output-file");
  const ClassOperationEntry* set = table->Find(ACollectedStr::Get("Set Value"));
  ASSERT_EQ(set->arguments.size(), 2u);
  EXPECT_EQ(set->arguments[0].kind, 5);
  EXPECT_STREQ(set->arguments[1].description.CStr(), "Path of design data file");
}

TEST_F(ClassOperationObjectTest, FolderOverridesDumpInPlace) {
  // "Save Values" is given first but ends up last. "Dump" replaces the inherited entry in slot 1,
  // while "Save Values" is new and goes after the three inherited ones.
  RegisterClassOperations("VynFolder", {MakeClassOperationEntry("Save Values", &kRecord),
                                        MakeClassOperationEntry("Dump", &kRecord, {{"l", "limit", "", 3, "n"}})});
  const AClassOperations* table = main.GetClassOperations();
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"Object Description", "Dump", "Dump All", "Save Values"}));
  EXPECT_EQ(table->GetEntry(1).arguments.size(), 1u);
  // A value keeps the object's own "Dump".
  VynFloat* number = MakeScalar(&main, "x", M::DesignVar);
  EXPECT_TRUE(number->GetClassOperations()->GetEntry(1).arguments.empty());
  // The logged line proves that the overriding handler ran, and that the object and the context
  // reached it unchanged.
  main.DoClassOperation(ACollectedStr::Get("Dump"), nullptr, "/models");
  EXPECT_EQ(gLog.calls, (std::vector<std::string>{"Dump@Main()/models"}));
}

TEST_F(ClassOperationObjectTest, EnabledFlagsFollowTheObjectAsked) {
  // Denied initialisation is the only difference between the two values, so it alone accounts for
  // "Set Value" being disabled on this one.
  VynFloat* constant = MakeScalar(&main, "c", M::DesignVar, M::Denied);
  VynFloat* design = MakeScalar(&main, "d", M::DesignVar);
  const AClassOperations* table = constant->GetEnabledClassOperations();
  const ClassOperationEntry* set = &table->GetEntry(3);
  // Checked by name first, because the flags below are read by index and would mean nothing if the
  // entries had moved.
  ASSERT_STREQ(set->name.CStr(), "Set Value");
  EXPECT_EQ(set->enabled, 0);
  EXPECT_EQ(table->GetEntry(4).enabled, 0);
  // The working copy is shared: asking the settable value enables it again.
  table = design->GetEnabledClassOperations();
  EXPECT_EQ(table->GetEntry(3).enabled, 1);
  // "Reset Value" stays disabled even on the settable value, since nothing has been set yet. The
  // next test sees it enabled after a set.
  EXPECT_EQ(table->GetEntry(4).enabled, 0);
}

TEST_F(ClassOperationObjectTest, SetAndResetRunByNameEvenWhenListedDisabled) {
  VynFloat* design = MakeScalar(&main, "d", M::DesignVar);
  // This is the model's value, written straight into the data rather than through an operation. It
  // is what "Reset Value" must bring back.
  design->GetData()->SetDouble(1.0, 0);
  auto arguments = IOsmira::ArgumentList::FromData({nullptr});
  AFloatData two;
  const int32_t scalar[] = {-2};
  two.SetDimensions(scalar);
  two.SetDefaultElements(0, 1);
  two.SetDouble(2.0, 0);
  arguments = IOsmira::ArgumentList::FromData({&two});
  // Runs by name without asking for the enabled flags first. The value must change from 1.0 to 2.0
  // and the object must count as modified.
  design->DoClassOperation(ACollectedStr::Get("Set Value"), arguments.get(), nullptr);
  EXPECT_DOUBLE_EQ(Scalar(design), 2.0);
  EXPECT_EQ(design->IsModified(), 1);
  // "Reset Value" is enabled now; running it restores the model's data.
  EXPECT_EQ(design->GetEnabledClassOperations()->GetEntry(4).enabled, 1);
  design->DoClassOperation(ACollectedStr::Get("Reset Value"), nullptr, nullptr);
  EXPECT_DOUBLE_EQ(Scalar(design), 1.0);
  EXPECT_EQ(design->IsModified(), 0);
  // An unknown name is ignored: nothing is thrown and the value stays at 1.0.
  design->DoClassOperation(ACollectedStr::Get("No Such Operation"), nullptr, nullptr);
  EXPECT_DOUBLE_EQ(Scalar(design), 1.0);
}

TEST_F(ClassOperationObjectTest, SaveStringWritesRelativeToTheRequestFolder) {
  static constexpr int32_t kTwo[] = {2, -2};
  auto* text = new VynString(&main, ACollectedStr("lines"), Attrs(M::DesignVar), kTwo);
  text->SetRuntimeClass(VynString::RuntimeClass());
  text->GetData()->SetString("first", 0);
  text->GetData()->SetString("second", 1);
  osmira::test::TempDir dir;
  auto file = IOsmira::ArgumentList::OfString("out.txt");
  // The file name is relative, so it is joined to the folder given as context. Each of the two
  // elements becomes one line with its own line end, the last one included.
  text->GetInterface()->DoClassOperation("Save VynString to file", file.get(), dir.Path().c_str());
  EXPECT_EQ(osmira::test::ReadFile(dir.Path() + "/out.txt"), "first\nsecond\n");
}

TEST(ValueHandle, ReadersAnswerTheDataCodes) {
  // A handle made without data answers with a code and leaves the caller's variable alone, so
  // number keeps its 7. The throwing reader reports the same code as a plain int.
  const IOsmira::ValueHandle empty;
  int32_t number = 7;
  EXPECT_EQ(empty.GetInt(number, 0), -4);
  EXPECT_EQ(number, 7);
  try {
    empty.GetIntOrThrow(0);
    ADD_FAILURE() << "no throw";
  } catch (int code) {
    EXPECT_EQ(code, -4);
  }
  auto text = IOsmira::ArgumentList::OfString("abc");
  // Reading a text as a number gives a different code from reading an empty handle, so a caller
  // can tell a wrong type from a missing value.
  EXPECT_EQ(text->At(0)->GetInt(number, 0), -8);
  ACollectedStr read;
  // The list holds one string, so index 1 is out of range and read stays empty. The same handle
  // still answers index 0 with 0, the success code, and the text.
  EXPECT_EQ(text->At(0)->GetString(read, 1), -7);
  EXPECT_STREQ(read.CStr(), "");
  EXPECT_EQ(text->At(0)->GetString(read, 0), 0);
  EXPECT_STREQ(read.CStr(), "abc");
}

TEST(ArgumentList, GetStringThrowsTheCodeAsIAError) {
  auto text = IOsmira::ArgumentList::OfString("abc");
  auto number = IOsmira::ArgumentList::OfInt(3);
  const IOsmira::ValueHandle empty;
  EXPECT_STREQ(IOsmira::ArgumentList::GetString(text->At(0), 0), "abc");
  struct Case {
    const IOsmira::ValueHandle* handle;
    int index;
    IOsmira::IAError code;
  };
  // The three failures are an empty handle, a number read as text, and an index past the single
  // string. Each must arrive as its own code.
  const Case cases[] = {{&empty, 0, IOsmira::kDataShapeNotDefined},
                        {number->At(0), 0, IOsmira::kDataWrongType},
                        {text->At(0), 1, IOsmira::kDataIndexOutOfRange}};
  for (const Case& c : cases) {
    try {
      IOsmira::ArgumentList::GetString(c.handle, c.index);
      ADD_FAILURE() << "no throw for code " << c.code;
    } catch (IOsmira::IAError code) {
      EXPECT_EQ(code, c.code);
    }
  }
}

TEST(GetOperationArgument, MissingArgumentsLeaveTheTextAndFoldersJoin) {
  // Three kinds of absence are tried in turn: an index past the two entries, a null list, and an
  // entry that is itself null. All must leave the default text in out.
  auto list = IOsmira::ArgumentList::FromData({nullptr, nullptr});
  std::string out = "kept";
  GetOperationArgument(list.get(), 3, nullptr, out);
  EXPECT_EQ(out, "kept");
  GetOperationArgument(nullptr, 0, nullptr, out);
  EXPECT_EQ(out, "kept");
  GetOperationArgument(list.get(), 0, nullptr, out);
  EXPECT_EQ(out, "kept");
  auto file = IOsmira::ArgumentList::OfString("values.vynset");
  GetOperationArgument(file.get(), 0, "/work/models", out);
  EXPECT_EQ(out, "/work/models/values.vynset");
}

TEST_F(ClassOperationObjectTest, HandleFindsObjectsAndReadsTypedArguments) {
  VynFloat* design = MakeScalar(&main, "d", M::DesignVar);
  IOsmira::I2VynObject* root = main.GetInterface();
  // The handle is the same pointer on every request, which lets the checks below compare handles
  // by address.
  EXPECT_EQ(root, main.GetInterface());
  // Names are looked up in full, starting with the root's own name. An unknown name gives null
  // instead of an error.
  EXPECT_EQ(root->FindObject("Main"), root);
  IOsmira::I2VynObject* handle = root->FindObject("Main.d");
  ASSERT_EQ(handle, design->GetInterface());
  EXPECT_STREQ(handle->GetCompleteName(), "Main.d");
  EXPECT_EQ(root->FindObject("Main.nothing"), nullptr);
  EXPECT_FALSE(handle->IsOperation());

  const IOsmira::ClassOperationInfo* set = handle->GetClassOperations()->Find("Set Value");
  ASSERT_NE(set, nullptr);
  CProgramArgParser parser;
  // The options are added in the order of the operation's own arguments, because an option's
  // position decides the index its value gets in the parsed list.
  for (const IOsmira::ArgumentDescription& argument : set->arguments)
    parser.AddOption(argument.shortName.CStr(), argument.longName.CStr(), argument.description.CStr(), argument.kind,
                     argument.valueName.CStr());
  auto arguments = handle->ParseClassOperationArguments(parser, "--value=3.5");
  ASSERT_NE(arguments, nullptr);
  // "Set Value" has two arguments but only the first is typed. The list ends at the last option
  // given, so the count is 1.
  ASSERT_EQ(arguments->GetCount(), 1);
  double number = 0;
  EXPECT_EQ(arguments->At(0)->GetFloat(number, 0), 0);
  EXPECT_DOUBLE_EQ(number, 3.5);
  handle->DoClassOperation("Set Value", arguments.get(), nullptr);
  EXPECT_DOUBLE_EQ(Scalar(design), 3.5);
  // A value text that does not read leaves its entry empty, so that the
  // operation asks for the value itself.
  testing::internal::CaptureStdout();
  // The option was typed, so its entry still counts and the list has length 1. Only the entry's
  // data is missing.
  auto unreadable = handle->ParseClassOperationArguments(parser, "--value=abc");
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_NE(unreadable, nullptr);
  ASSERT_EQ(unreadable->GetCount(), 1);
  EXPECT_EQ(unreadable->At(0), nullptr);
  EXPECT_EQ(log.find("(0)"), std::string::npos) << log;
}

// The argument list as the handlers read it: entry i for registered option
// i, in whatever order the options were typed, an empty entry where one was
// not given and an unquoted negative number taken as a value.
TEST_F(ClassOperationObjectTest, ArgumentsTakeTheirPlaceByOptionName) {
  // The order of these calls fixes the indices: file is 0, scale is 1 and reference is 2.
  CProgramArgParser parser;
  parser.AddOption("f", "file", "Path", CProgramArgParser::kText, "file");
  parser.AddOption("s", "scale", "Scale", CProgramArgParser::kReal, "1.0");
  parser.AddOption("r", "reference", "Frame", CProgramArgParser::kText, "global");
  struct Case {
    const char* text;
    std::vector<std::string> expected;  // "" an empty entry; a number the real argument 1
  };
  // The list is as long as the highest option given. "-r local -f a.stl" has three entries with an
  // empty one in the middle, "-s 3" has two, and "-r -1e-3" has two empty ones before the text.
  const Case cases[] = {
      {"-f a.stl -s 2 -r local", {"a.stl", "2", "local"}},
      {"-r local -s 2 -f a.stl", {"a.stl", "2", "local"}},
      {"-r local -f a.stl", {"a.stl", "", "local"}},
      {"-s 3", {"", "3"}},
      {"-s -2 -f a.stl", {"a.stl", "-2"}},
      {"-s \"-2\"", {"", "-2"}},
      {"--scale=-0.5 --file=b.stl", {"b.stl", "-0.5"}},
      {"-r -1e-3", {"", "", "-1e-3"}},
      {"", {}},
  };
  IOsmira::I2VynObject* root = main.GetInterface();
  for (const Case& c : cases) {
    const auto arguments = root->ParseClassOperationArguments(parser, c.text);
    // Even an empty command text must give a list, with no entries, and not a null pointer.
    ASSERT_NE(arguments, nullptr) << c.text;
    ASSERT_EQ(arguments->GetCount(), static_cast<int32_t>(c.expected.size())) << c.text;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const IOsmira::ValueHandle* handle = arguments->At(static_cast<int32_t>(i));
      if (c.expected[i].empty()) {
        EXPECT_EQ(handle, nullptr) << c.text << " argument " << i;
        continue;
      }
      ASSERT_NE(handle, nullptr) << c.text << " argument " << i;
      // Only option 1 was registered as a real number. The others are read back as text, so
      // "-1e-3" given to "-r" must come back letter for letter.
      if (i == 1) {
        double number = 0;
        EXPECT_EQ(handle->GetFloat(number, 0), 0) << c.text;
        EXPECT_DOUBLE_EQ(number, std::stod(c.expected[i])) << c.text;
      } else {
        ACollectedStr text;
        EXPECT_EQ(handle->GetString(text, 0), 0) << c.text;
        EXPECT_STREQ(text.CStr(), c.expected[i].c_str()) << c.text;
      }
    }
  }
}

}  // namespace
