// The parser of values typed by the user, on values of a loaded model.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/UserEditParser.h"
#include "tests/VynScript/DumpFixture.h"

namespace {

class UserEditParser : public dumptest::LoadedModel {
 protected:
  void SetUp() override {
    LoadedModel::SetUp();
    Load(dumptest::kFixtureModel);
  }
  // Reads text into a copy of the value's data (reshaped when extents are
  // given): the elements as text, or the thrown message's header.
  std::string Read(const char* path, const std::string& text, std::vector<int32_t> extents = {}) {
    const VynValue* value = Find<VynValue>(path);
    data = value->CloneData();
    if (!extents.empty()) {
      extents.push_back(-2);
      data->SetDimensions(extents.data());
    }
    AVynScriptUIEditParser_Implementation* parser = CreateUIEditParser();
    std::string result;
    try {
      EXPECT_EQ(ParseUIEditValue(parser, text, value, *data), 0);
      int counter = 0;
      data->PrintElements(result, 0, 0, counter, nullptr, true);
    } catch (const AUsrIO::AStdUsrMsg& message) {
      std::ostringstream header;
      message.WriteHeader(header, ATex::kModePlain, 0);
      result = header.str();
    }
    DestroyUIEditParser(parser);
    return result;
  }
  std::unique_ptr<AData> data;
};

TEST_F(UserEditParser, LiteralsArraysAndTheirErrors) {
  const std::string size = "ERROR(SCR.EXP11) :   " + FileName() +
                           "(12)  :   '='  :  Incorrectly sized array reinitialization data for 'VynFloat[3]'\n";
  struct Case {
    const char* path;
    std::string text;
    std::vector<int32_t> extents;
    std::string expected;
  };
  const Case cases[] = {
      {"x", "5", {}, "5.0"},
      {"F.m", "5", {}, "5"},
      {"F.m", "-3", {}, "-3"},
      {"x", "-2.5e1", {}, "-25.0"},
      {"F.m", "5.5", {}, "ERROR(SCR.EXP2) :   Main.F.m  :   '5.5'  :  Illegal type conversion  to 'VynIntVar'\n"},
      {"x", "\"text\"", {}, "ERROR(SCR.EXP2) :   Main.x  :   '\"text\"'  :  Illegal type conversion  to 'VynVar'\n"},
      {"v", "{1, 2, 3}", {}, "{1.0, 2.0, 3.0}"},
      {"v", "{1, 2}", {}, size},
      {"v", "{1, 2, 3, 4}", {}, size},
      {"v", "{{1, 2}, {3, 4}}", {2, 2}, "{{1.0, 2.0}, {3.0, 4.0}}"},
      {"x",
       "{5}",
       {},
       "ERROR(SCR.EXP11) :   " + FileName() +
           "(9)  :   '='  :  Incorrectly sized array reinitialization data for 'VynFloat'\n"},
      {"v", "{}", {}, "ERROR(SCR.SCN6) :   Main.v  :   '}' :  Unexpected character.\n"},
      {"x", "1\n2", {}, "ERROR(SCR.SCN6) :   Main.x  :   '\\n (new line)' :  Unexpected character.\n"},
      {"v", "{1,", {}, "ERROR(SCR.SCN6) :   Main.v  :   ',' :  Unexpected character.\n"},
      {"F.m", "99999999999", {}, "ERROR(SCR.SCN4) :   Main.F.m  :   '99999999999'  :  Value out of range\n"},
      {"s", R"("C:\new\t1.txt")", {}, R"("C:\new\t1.txt")"},  // no escapes
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.path, c.text, c.extents), c.expected) << c.path << " <- " << c.text;
}

// Object pointers read the complete names that their editor shows.
class UserEditPointers : public UserEditParser {
 protected:
  void SetUp() override {
    LoadedModel::SetUp();
    Load(
        "Main = {\n  VynFolder F = {\n    VynIntVar m = 1;\n  };\n  VynObjectPtr p = &F;\n"
        "  VynObjectPtr q = {&F, &F.m};\n  VynIntVar k = 1;\n};\n");
  }
};

TEST_F(UserEditPointers, CompleteNamesAreReadAsObjects) {
  const std::string unknown =
      "ERROR(SCR.EXP2) :   Main.p  :   'Main.F.x'  :  Illegal type conversion  to 'VynObjectPtr'\n";
  EXPECT_EQ(Read("p", "Main.F.m"), "Main.F.m");
  EXPECT_EQ(Read("p", "Main"), "Main");
  EXPECT_EQ(Read("q", "{Main.F.m, Main.F}"), "{Main.F.m, Main.F}");
  EXPECT_EQ(Read("p", "Main.F.x"), unknown);
  // A dotted name is no enumeration state and no number.
  EXPECT_EQ(Read("k", "Main.F"),
            "ERROR(SCR.EXP2) :   Main.k  :   'Main.F'  :  Illegal type conversion  to 'VynIntVar'\n");
  // What the editor shows reads back as the same value.
  std::string shown;
  int counter = 0;
  Find<VynValue>("q")->GetData()->PrintElements(shown, 0, 0, counter, nullptr, true);
  EXPECT_EQ(Read("q", shown), shown);
}

TEST_F(UserEditParser, WhatIsReadBeforeAnErrorStaysWritten) {
  EXPECT_NE(Read("v", "{{1, 2}, {3, 4}, {5, 6}}", {2, 2}).find("Incorrectly sized"), std::string::npos);
  std::string elements;
  int counter = 0;
  data->PrintElements(elements, 0, 0, counter, nullptr, true);
  EXPECT_EQ(elements, "{{1.0, 2.0}, {3.0, 4.0}}");  // 5 was not written
}

TEST_F(UserEditParser, MinusZeroIsNegativeZero) {
  Read("x", "-0.0");
  double number = 0.0;
  data->GetDouble(number, 0);
  EXPECT_TRUE(std::signbit(number));
}

// The argument of a string value is the string itself, put in double quotes
// before it is read: backslashes stay, and a double quote in it ends the
// string early, so the text is refused.
TEST_F(UserEditParser, AStringArgumentIsTakenAsItIs) {
  const std::unique_ptr<AData> read = ReadValueTextArgument(*Find<VynValue>("s"), R"(C:\new\t1 \\x\)");
  ASSERT_NE(read, nullptr);
  const char* text = nullptr;
  read->GetString(text, 0);
  EXPECT_STREQ(text, R"(C:\new\t1 \\x\)");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadValueTextArgument(*Find<VynValue>("s"), "say \"hi\""), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Unexpected character"), std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadValueTextArgument(*Find<VynValue>("v"), "{1, 2}"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Incorrectly sized array"), std::string::npos);
}

}  // namespace
