// Extension functions of C and C++ libraries the tests build, called from
// fixture models through the load pipeline.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/FunctionMembers.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "VynScript/VynValueBasic.h"
#include "VynStd/VynFunEx.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

class ExtensionCall : public loadtest::ModelTest {};

TEST_F(ExtensionCall, ReturnsAVectorAnIntAndAStringFromTwoLibraries) {
  ASSERT_EQ(Load("calls.vyn"), "") << output_;
  EXPECT_EQ(DataAt("V"), "VynFloat[3] {2.0, 4.0, 6.0}");
  // The second call finds the static state the first one left.
  EXPECT_EQ(DataAt("First"), "VynInt 1");
  EXPECT_EQ(DataAt("Second"), "VynInt 2");
  // The C++ library's release of the Return data was refused.
  EXPECT_EQ(DataAt("Repeated"), "VynString \"ababab\"");
  // Made, filled, read and released by the C library.
  EXPECT_EQ(DataAt("Table"), "VynString \"abcd\"");
}

// One entry per answer the C extension records, in its order.
struct DataCase {
  const char* what;
  int expected;
};

const DataCase kDataCases[] = {
    {"create Float, no dimensions", 0},
    {"its GetNDims", 0},
    {"its GetNElements", 1},
    {"its GetFloat 0", 0},
    {"the value read", 0},
    {"its one-index GetIndex", -6},
    {"its GetInt", -8},
    {"its GetFloat at the element count", -7},
    {"2 x 3 GetIndex(1, 2)", 5},
    {"2 x 3 GetIndex(2, 0)", -7},
    {"2 x 3 GetIndex(0, -1)", -7},
    {"2 x 3 three-index GetIndex", -6},
    {"2 x 3 GetDim(1)", 3},
    {"2 x 3 GetDim(2)", -7},
    {"2 x 3 GetDim(-1)", -7},
    {"2 x 3 last Float element", 6},
    {"2 x 3 Int elements present", 0},
    {"Float GetType", 0},
    {"String GetType", 2},
    {"Int GetType", 1},
    {"Int GetInt", 0},
    {"the Int read", 7},
    {"create with three dimensions", -6},
    {"create with -1 dimensions", -6},
    {"create of type 3", -2},
    {"create into a null out", -1},
    {"create with an open extent", -1},
    {"create with the end marker as extent", -1},
    {"create of 2^32 elements", -1},
    {"the refused creations made nothing", 1},
    {"create into an out that holds data", -5},
    {"that out untouched", 1},
    {"create String 2 x 2", 0},
    {"its GetNElements", 4},
    {"its elements are empty texts", 1},
    {"an overwritten text stays readable", 1},
    {"GetFloat on String data", -8},
    {"release of the program's data refused", 6},
};

TEST_F(ExtensionCall, TheDataInterfaceAnswersThroughTheCHeader) {
  ASSERT_EQ(Load("data_cases.vyn"), "") << output_;
  const AData* codes = AsVynValue(Main().FindObject("Codes"))->GetData();
  ASSERT_EQ(codes->GetNumberOfElements(), static_cast<int>(std::size(kDataCases)));
  for (size_t i = 0; i < std::size(kDataCases); ++i) {
    int code = 0;
    codes->GetInt(code, static_cast<int>(i));
    EXPECT_EQ(code, kDataCases[i].expected) << kDataCases[i].what;
  }
}

struct FailureCase {
  const char* model;
  const char* header;  // {dir} stands for the model folder
};

const FailureCase kFailures[] = {
    {"no_return.vyn",
     "ERROR(SCR.EXP.FUN.EXT1) :   {dir}/no_return.vyn(3)  :   'Ext'  :  VynFunEx is missing 'Return' member.\n"},
    {"missing_file.vyn",
     "ERROR(SCR.EXP.FUN.EXT9) :   {dir}/missing_file.vyn(4)  :   'Scale3.DllFile'  :  External extention file, "
     "{dir}/no_such_library.so, was not found.\n"
     "{dir}/no_such_library.so: cannot open shared object file: No such file or directory\n"},
    {"not_a_library.vyn",
     "ERROR(SCR.EXP.FUN.EXT9) :   {dir}/not_a_library.vyn(4)  :   'Scale3.DllFile'  :  External extention file, "
     "{dir}/not_a_library.so, was not found.\n{dir}/not_a_library.so: file too short\n"},
    {"unresolved.vyn",
     "ERROR(SCR.EXP.FUN.EXT9) :   {dir}/unresolved.vyn(4)  :   'Unresolved.DllFile'  :  External extention file, "
     "{dir}/libosmira_test_ext_unresolved.so, was not found.\n"
     "{dir}/libosmira_test_ext_unresolved.so: undefined symbol: osmira_test_undefined_function\n"},
    // An empty name loads no library: the program's own export of that
    // name is not called as the extension, nor looked up.
    {"empty_dll_file.vyn",
     "ERROR(SCR.EXP.FUN.EXT9) :   {dir}/empty_dll_file.vyn(5)  :   'IOsmira_CreateEmptyIAData.DllFile'  :  External "
     "extention file, , was not found.\n"},
    {"empty_dll_file_other.vyn",
     "ERROR(SCR.EXP.FUN.EXT9) :   {dir}/empty_dll_file_other.vyn(4)  :   'CountCalls.DllFile'  :  External extention "
     "file, , was not found.\n"},
    {"missing_export.vyn",
     "ERROR(SCR.EXP.FUN.EXT10) :   {dir}/missing_export.vyn(4)  :   'Absent'  :  Function 'Absent' is not defined "
     "in the DLL : {dir}/libosmira_test_ext_c.so.\n"},
    // dlsym would find the C library's free through the extension's dependencies.
    {"free.vyn",
     "ERROR(SCR.EXP.FUN.EXT10) :   {dir}/free.vyn(4)  :   'free'  :  Function 'free' is not defined in the DLL : "
     "{dir}/libosmira_test_ext_c.so.\n"},
    {"fails.vyn",
     "ERROR(SCR.EXP.FUN.EXT11) :   {dir}/fails.vyn(4)  :   'Fails'  :  Exception in C++ extention module.\n"},
    {"throws.vyn",
     "ERROR(SCR.EXP.FUN.EXT11) :   {dir}/throws.vyn(4)  :   'Throws'  :  Exception in C++ extention module.\n"},
};

std::string WithFolder(std::string text) {
  const std::string dir = loadtest::ModelFolder();
  for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size()))
    text.replace(at, 5, dir);
  return text;
}

TEST_F(ExtensionCall, FailuresGiveTheirMessageAndTheNextCallSucceeds) {
  for (const FailureCase& c : kFailures) {
    EXPECT_EQ(Load(c.model), WithFolder(c.header)) << c.model << "\n" << output_;
    ASSERT_EQ(Load("calls.vyn"), "") << "after " << c.model << "\n" << output_;
  }
}

TEST_F(ExtensionCall, ALibraryWhoseFirstCallFailedIsUnloadedAgain) {
  Load("fails.vyn");
  const std::string path = loadtest::ModelPath("libosmira_test_ext_fails.so");
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  EXPECT_EQ(handle, nullptr);
  if (handle) dlclose(handle);
}

// Every call asks its signature for Return, which is kept between calls:
// it must follow the function's members as they come and go.
TEST_F(ExtensionCall, ASignatureFindsTheReturnTheFunctionHoldsNow) {
  ASSERT_EQ(Load("calls.vyn"), "") << output_;
  auto* function = new VynFunEx(&Main(), ACollectedStr::Get("Built"), BuiltInFunctionAttributes());
  auto* signature = new VynFunExMonoC(function, ACollectedStr::Get("Scale3"), SignatureAttributes());
  EXPECT_EQ(signature->GetReturn(), nullptr);

  VynFloat* first = CreateFloatMember(function, ACollectedStr::Get("Return"), ArgumentAttributes());
  EXPECT_EQ(signature->GetReturn(), first);
  EXPECT_EQ(signature->GetReturn(), first);
  delete first;
  EXPECT_EQ(signature->GetReturn(), nullptr);

  // A member of that name that holds no value is no Return.
  auto* folder = new VynFunEx(function, ACollectedStr::Get("Return"), BuiltInFunctionAttributes());
  EXPECT_EQ(signature->GetReturn(), nullptr);
  delete folder;

  VynFloat* second = CreateFloatMember(function, ACollectedStr::Get("Return"), ArgumentAttributes());
  EXPECT_EQ(signature->GetReturn(), second);
  delete function;
}

}  // namespace
