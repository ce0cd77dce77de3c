// Python extension functions called through the plug-in the build puts
// beside this program, on the Debian interpreter in /usr.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class PythonCall : public loadtest::ModelTest {};

TEST_F(PythonCall, NumbersArraysAndStringsCrossBothWays) {
  ASSERT_EQ(Load("py/numpy.vyn"), "") << output_;
  EXPECT_EQ(DataAt("V"), "VynFloat[3] {4.5, -6.0, 0.75}");
  EXPECT_EQ(DataAt("G"), "VynInt[2][3] {{0, 7, 14}, {21, 28, 35}}");
  EXPECT_EQ(DataAt("J"), "VynString \"alpha+beta+gamma\"");
  // The same weighted sum over the model's own elements.
  const AData* a = AsVynValue(Main().FindObject("A"))->GetData();
  ASSERT_EQ(a->GetNumberOfElements(), 10000);
  double expected = 0.0;
  for (int i = 0; i < 10000; ++i) {
    double x = 0.0;
    a->GetDouble(x, i);
    expected += i * std::sin(x);
  }
  EXPECT_NEAR(loadtest::NumberAt(Main(), "W"), expected, 1e-9 * std::abs(expected));
}

struct FailureCase {
  const char* model;
  const char* header;  // {dir} stands for the model folder
};

const FailureCase kFailures[] = {
    {"py/missing_module.vyn",
     "ERROR(SCR.EXP.FUN.EXT5) :   {dir}/missing_module.vyn(4)  :   'Echo'  :  External module or submodule, "
     "{dir}/no_such_module.py, was not found.  Python error : MISSING MESSAGE\n"},
    {"py/syntax_error.vyn",
     "ERROR(SCR.EXP.FUN.EXT8) :   {dir}/syntax_error.vyn(4)  :   'Broken'  :  Exception in Python extention "
     "module.\n  Python error : SyntaxError: '(' was never closed (bad_syntax.py, line 3)\n"},
    {"py/missing_import.vyn",
     "ERROR(SCR.EXP.FUN.EXT5) :   {dir}/missing_import.vyn(4)  :   'Echo'  :  External module or submodule, "
     "{dir}/missing_import.py, was not found.  Python error : ModuleNotFoundError: No module named "
     "'osmira_no_such_module' (at {dir}/missing_import.py, line 2, in <module>)\n"},
    {"py/raises.vyn",
     "ERROR(SCR.EXP.FUN.EXT8) :   {dir}/raises.vyn(4)  :   'Fail'  :  Exception in Python extention module.\n"
     "  Python error : ValueError: bad input 42 (at {dir}/errors.py, line 6, in Fail)\n"},
    {"py/exits.vyn",
     "ERROR(SCR.EXP.FUN.EXT8) :   {dir}/exits.vyn(4)  :   'Exit'  :  Exception in Python extention module.\n"
     "  Python error : SystemExit: 3 (at {dir}/errors.py, line 10, in Exit)\n"},
    {"py/missing_function.vyn",
     "ERROR(SCR.EXP.FUN.EXT6) :   {dir}/missing_function.vyn(4)  :   'Absent'  :  Function 'Absent' was not "
     "defined in Python module {dir}/errors.py.\n"},
    {"py/text_for_float.vyn",
     "ERROR(SCR.EXP.FUN.EXT7) :   {dir}/text_for_float.vyn(5)  :   'Return'  :  Python module function : 'Text' "
     ": return value cannot be converted to the VynScript declared return type, 'VynFloat'.\n"},
    {"py/enum_argument.vyn",
     "ERROR(SCR.EXP.FUN.EXT3) :   {dir}/enum_argument.vyn(5)  :   'Return'  :  VynFunEx argument type, "
     "'VynFloat', is not supported.\n"},
};

TEST_F(PythonCall, FailuresGiveTheirMessageAndTheNextCallSucceeds) {
  for (const FailureCase& c : kFailures) {
    EXPECT_EQ(Load(c.model), osmira::test::ReplaceAll(c.header, "{dir}", loadtest::ModelFolder() + "/py"))
        << c.model << "\n"
        << output_;
    ASSERT_EQ(Load("py/numpy.vyn"), "") << "after " << c.model << "\n" << output_;
  }
}

}  // namespace
