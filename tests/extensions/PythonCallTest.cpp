// Python extension functions called through the plug-in the build puts
// beside this program, on the Debian interpreter in /usr.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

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

/// The variable's value, or "<unset>".
std::string Env(const char* name) {
  const char* value = getenv(name);
  return value ? value : "<unset>";
}

TEST_F(PythonCall, TheCallSeesThePythonFolderAndTheEnvironmentIsPutBack) {
  unsetenv("PYTHONHOME");
  setenv("PYTHONPATH", "", 1);
  const std::string path = Env("PATH");
  ASSERT_EQ(Load("py/env.vyn"), "") << output_;
  EXPECT_EQ(DataAt("E"),
            "VynString[3] {\"/usr\", \"/usr:/usr/lib/python3.11:/usr/lib/python3.11/lib-dynload:"
            "/usr/lib/python3.11/site-packages:/usr/lib/python3/dist-packages\", \"/usr/bin:" +
                path + "\"}");
  EXPECT_EQ(Env("PYTHONHOME"), "<unset>");
  EXPECT_EQ(Env("PYTHONPATH"), "");
  EXPECT_EQ(Env("PATH"), path);
}

TEST_F(PythonCall, AChangedFolderIsReportedAtEachCallWhichStillRuns) {
  ASSERT_EQ(Load("py/numpy.vyn"), "") << output_;  // the plug-in taken with "/usr"
  ASSERT_EQ(Load("py/changed_folder.vyn"), "") << output_;
  EXPECT_EQ(DataAt("V"), "VynFloat[3] {2.0, 4.0, 6.0}");
  EXPECT_EQ(DataAt("W"), "VynFloat[3] {-1.0, -2.0, -3.0}");
  const std::string notice =
      "Change of Python folder detected - Osmira Python usage requires restart of Osmira when changing Python folder "
      "- Please restart Osmira and reload the model.";
  size_t count = 0;
  for (size_t at = output_.find(notice); at != std::string::npos; at = output_.find(notice, at + 1)) ++count;
  EXPECT_EQ(count, 2u) << output_;
}

void OurHandler(int) {}

// Own process: the interpreter starts in this case.
TEST_F(PythonCall, TheInterpreterLeavesTheSignalHandlersAlone) {
  struct sigaction ours {};
  ours.sa_handler = OurHandler;
  sigemptyset(&ours.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGINT, &ours, &previous), 0);
  struct sigaction abortBefore {};
  sigaction(SIGABRT, nullptr, &abortBefore);
  ASSERT_EQ(Load("py/numpy.vyn"), "") << output_;
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, &OurHandler);
  sigaction(SIGABRT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, abortBefore.sa_handler);
  sigaction(SIGINT, &previous, nullptr);
}

// Own process: the interpreter's one start fails here.
TEST_F(PythonCall, AFolderWithoutPythonFailsEveryCallAndTheProgramGoesOn) {
  const std::string header = osmira::test::ReplaceAll(
      "ERROR(SCR.EXP.FUN.EXT8) :   {dir}/no_python.vyn(4)  :   'Scale'  :  Exception in Python extention module.\n"
      "  Python error : Python interpreter failed to start: init_fs_encoding: failed to get the Python codec of the "
      "filesystem encoding\n",
      "{dir}", loadtest::ModelFolder() + "/py");
  EXPECT_EQ(Load("py/no_python.vyn"), header) << output_;
  EXPECT_EQ(Load("py/no_python.vyn"), header) << output_;
  ASSERT_EQ(Load("calls.vyn"), "") << output_;
}

}  // namespace
