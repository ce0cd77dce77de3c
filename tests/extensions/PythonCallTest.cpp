// Python extension functions called through the plug-in the build puts
// beside this program, on the Debian interpreter in /usr.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynValue.h"
#include "VynStd/PythonPlugin.h"
#include "VynStd/VynFunEx.h"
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

// A break asked while a function runs on (the console's Ctrl+C) stops it in
// the interpreter: the call fails with KeyboardInterrupt, and the next call
// runs as usual.
TEST_F(PythonCall, ABreakStopsAFunctionThatRunsOn) {
  EXPECT_FALSE(VynFunExMonoPy::RequestBreak()) << "no call runs";
  std::thread breaker([] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!VynFunExMonoPy::RequestBreak() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  const auto start = std::chrono::steady_clock::now();
  const std::string header = Load("py/forever.vyn");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  breaker.join();
  EXPECT_NE(header.find("ERROR(SCR.EXP.FUN.EXT8)"), std::string::npos) << header << output_;
  EXPECT_NE(header.find("'Forever'"), std::string::npos) << header;
  EXPECT_NE(header.find("Python error : KeyboardInterrupt"), std::string::npos) << header;
  EXPECT_LT(seconds, 15.0) << "the function ran to its own end";
  ASSERT_EQ(Load("py/numpy.vyn"), "") << output_;
  EXPECT_FALSE(VynFunExMonoPy::RequestBreak()) << "no call runs";
}

TEST_F(PythonCall, FailuresGiveTheirMessageAndTheNextCallSucceeds) {
  for (const FailureCase& c : kFailures) {
    EXPECT_EQ(Load(c.model), osmira::test::ReplaceAll(c.header, "{dir}", loadtest::ModelFolder() + "/py"))
        << c.model << "\n"
        << output_;
    ASSERT_EQ(Load("py/numpy.vyn"), "") << "after " << c.model << "\n" << output_;
  }
}

/// Writes py/case.vyn, a call of the numlib function with one argument,
/// and loads it.
class PythonCase : public PythonCall {
 protected:
  std::string LoadCase(const char* function, const std::string& argument, const std::string& returnValue) {
    std::ofstream(loadtest::ModelFolder() + "/py/case.vyn")
        << "#path OSMIRA_PATH_PYTHONHOME \"/usr\"\nMain = {\n  VynFunEx F = {\n    VynFunExMonoPy " << function
        << " = { ModuleFile = \"numlib.py\"; ArgList = { " << Declared(argument) << " }; };\n    "
        << Declared(returnValue, "Return") << "\n  };\n  " << Declared(returnValue, "R", "F(" + Literal(argument) + ")")
        << "\n};\n";
    return Load("py/case.vyn");
  }

 private:
  // "VynFloat {1.0}" declares "VynFloat <name> = {1.0};".
  static std::string Declared(const std::string& value, const std::string& name = "a", std::string init = "") {
    const size_t space = value.find(' ');
    if (init.empty()) init = value.substr(space + 1);
    return value.substr(0, space) + " " + name + " = " + init + ";";
  }
  static std::string Literal(const std::string& value) { return value.substr(value.find(' ') + 1); }
};

struct ArgumentCase {
  const char* argument;  // class and literal
  const char* arrived;   // what the Python function saw
};

const ArgumentCase kArguments[] = {
    {"VynFloat 2.5", "float 2.5"},
    {"VynInt 7", "int 7"},
    {"VynFloat {{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}}", "ndarray float64 (2, 3)"},
    {"VynInt {1, 2}", "ndarray int32 (2,)"},
    {"VynString \"h\u00e9llo\"", "str 'h\u00e9llo'"},
    {"VynString {\"a\", \"b\"}", "list 2 str"},
    {"VynString {{\"a\", \"b\"}, {\"c\", \"d\"}}", "list 2 list"},
};

TEST_F(PythonCase, ArgumentsArriveAsNumbersCopiedArraysStringsAndLists) {
  for (const ArgumentCase& c : kArguments) {
    ASSERT_EQ(LoadCase("Describe", c.argument, "VynString \"\""), "") << c.argument << "\n" << output_;
    EXPECT_EQ(DataAt("R"), std::string("VynString \"") + c.arrived + "\"") << c.argument;
  }
}

struct ReturnCase {
  const char* result;       // Python text of the result
  const char* returnValue;  // class and literal of Return
  const char* data;         // the value R holds, or "EXT7"
};

const ReturnCase kReturns[] = {
    {"2", "VynFloat 0.0", "VynFloat 2.0"},
    {"[1, 2.5, 3]", "VynFloat {0.0, 0.0, 0.0}", "VynFloat[3] {1.0, 2.5, 3.0}"},
    // Below two dimensions only the element count counts.
    {"np.array([[1.0], [2.0], [3.0]])", "VynFloat {0.0, 0.0, 0.0}", "VynFloat[3] {1.0, 2.0, 3.0}"},
    {"[1.0, 2.0]", "VynFloat {0.0, 0.0, 0.0}", "EXT7"},
    // From two dimensions the shape counts; a transposed view is read in its own order.
    {"np.arange(6.0).reshape(3, 2).T", "VynFloat {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}",
     "VynFloat[2][3] {{0.0, 2.0, 4.0}, {1.0, 3.0, 5.0}}"},
    {"np.arange(6.0).reshape(3, 2)", "VynFloat {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}", "EXT7"},
    {"None", "VynFloat 0.0", "EXT7"},
    {"'1.5'", "VynFloat 0.0", "EXT7"},
    {"np.int64(-4)", "VynInt 0", "VynInt -4"},
    // A result of the Return's own element type and layout is taken whole.
    {"np.arange(6, dtype=np.int32).reshape(2, 3)", "VynInt {{0, 0, 0}, {0, 0, 0}}",
     "VynInt[2][3] {{0, 1, 2}, {3, 4, 5}}"},
    {"np.arange(6, dtype=np.int32).reshape(3, 2)", "VynInt {{0, 0, 0}, {0, 0, 0}}", "EXT7"},
    // Views that skip elements, and an array of no dimension.
    {"np.arange(6.0)[::2]", "VynFloat {0.0, 0.0, 0.0}", "VynFloat[3] {0.0, 2.0, 4.0}"},
    {"np.arange(6, dtype=np.int32)[::-2]", "VynInt {0, 0, 0}", "VynInt[3] {5, 3, 1}"},
    {"np.array(2.5)", "VynFloat 0.0", "VynFloat 2.5"},
    {"np.asfortranarray(np.arange(6.0).reshape(2, 3))", "VynFloat {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}",
     "VynFloat[2][3] {{0.0, 1.0, 2.0}, {3.0, 4.0, 5.0}}"},
    {"[True, False]", "VynInt {0, 0}", "VynInt[2] {1, 0}"},
    // Data in the other byte order, as read from a big-endian file.
    {"np.arange(3.0).astype('>f8')", "VynFloat {0.0, 0.0, 0.0}", "VynFloat[3] {0.0, 1.0, 2.0}"},
    {"np.array([[-1, 2], [3, -4]], dtype='>i4')", "VynInt {{0, 0}, {0, 0}}", "VynInt[2][2] {{-1, 2}, {3, -4}}"},
    {"np.array([2**40], dtype='>i8')", "VynFloat {0.0}", "VynFloat[1] {1099511627776.0}"},
    // A subclass of ndarray, and a float32 array: no whole copy, the same values.
    {"np.ma.masked_array([1.5, 2.5])", "VynFloat {0.0, 0.0}", "VynFloat[2] {1.5, 2.5}"},
    {"np.array([0.5, 1.5], dtype=np.float32)", "VynFloat {0.0, 0.0}", "VynFloat[2] {0.5, 1.5}"},
    // An Int takes integers of its range only.
    {"2.5", "VynInt 0", "EXT7"},
    {"2**31", "VynInt 0", "EXT7"},
    {"np.array([1.0, 2.0])", "VynInt {0, 0}", "EXT7"},
    {"['x', 'y']", "VynString {\"\", \"\"}", "VynString[2] {\"x\", \"y\"}"},
    {"[['a', 'b'], ['c', 'd']]", "VynString {{\"\", \"\"}, {\"\", \"\"}}",
     "VynString[2][2] {{\"a\", \"b\"}, {\"c\", \"d\"}}"},
    // numpy's own strings, which a temporary list holds.
    {"np.array([['a', 'b'], ['c', 'd']])", "VynString {{\"\", \"\"}, {\"\", \"\"}}",
     "VynString[2][2] {{\"a\", \"b\"}, {\"c\", \"d\"}}"},
    {"['a', 'b', 'c', 'd']", "VynString {{\"\", \"\"}, {\"\", \"\"}}", "EXT7"},
    {"['x', 1]", "VynString {\"\", \"\"}", "EXT7"},
    {"3", "VynString \"\"", "EXT7"},
};

TEST_F(PythonCase, ResultsFillReturnOnlyWhenTheyFit) {
  for (const ReturnCase& c : kReturns) {
    const std::string header = LoadCase("Value", std::string("VynString \"") + c.result + "\"", c.returnValue);
    if (std::string(c.data) == "EXT7") {
      EXPECT_EQ(header.rfind("ERROR(SCR.EXP.FUN.EXT7) :", 0), 0u) << c.result << "\n" << header;
    } else {
      ASSERT_EQ(header, "") << c.result << "\n" << output_;
      EXPECT_EQ(DataAt("R"), c.data) << c.result;
    }
  }
}

// Array data cross in whole 64-byte steps and then the bytes left over:
// every length up to two steps and one past, and a long array ending in a
// part step, arrive and come back element for element, bit for bit.
TEST_F(PythonCase, ArraysOfEveryLengthCrossBothWaysUnchanged) {
  for (const bool integer : {false, true}) {
    const int perStep = integer ? 16 : 8;
    std::vector<int> lengths;
    for (int n = 1; n <= 2 * perStep + 1; ++n) lengths.push_back(n);
    lengths.push_back(100 * perStep + perStep - 1);
    const std::string kind = integer ? "VynInt " : "VynFloat ";
    for (const int n : lengths) {
      std::string elements, zeros;
      std::vector<double> expected;
      for (int i = 0; i < n; ++i) {
        // Distinct values, negative zero first: a lost, moved or rounded
        // element shows.
        const std::string text = integer ? std::to_string(3 * i - 7) : i == 0 ? "-0.0" : std::to_string(i - 7) + ".25";
        elements += (i ? ", " : "") + text;
        zeros += i ? ", 0" : "0";
        expected.push_back(std::stod(text));
      }
      ASSERT_EQ(LoadCase("Same", kind + "{" + elements + "}", kind + "{" + zeros + "}"), "") << kind << n << "\n"
                                                                                             << output_;
      const AData* r = AsVynValue(Main().FindObject("R"))->GetData();
      ASSERT_EQ(r->GetNumberOfElements(), n) << kind << n;
      for (int i = 0; i < n; ++i) {
        double got = 0.0;
        if (integer) {
          int value = 0;
          r->GetInt(value, i);
          got = value;
        } else {
          r->GetDouble(got, i);
        }
        EXPECT_EQ(got, expected[i]) << kind << n << " element " << i;
        EXPECT_EQ(std::signbit(got), std::signbit(expected[i])) << kind << n << " element " << i;
      }
    }
  }
}

TEST_F(PythonCall, AModuleIsImportedOncePerProcess) {
  // The module counts its calls in a global, which a second import would reset.
  auto count = [this] {
    int value = 0;
    AsVynValue(Main().FindObject("C"))->GetData()->GetInt(value, 0);
    return value;
  };
  ASSERT_EQ(Load("py/count.vyn"), "") << output_;
  const int first = count();
  ASSERT_EQ(Load("py/count.vyn"), "") << output_;
  EXPECT_EQ(count(), first + 1);
}

/// The module the reload test calls, returning version from Version.
void WriteReloadModule(double version) {
  std::ofstream(loadtest::ModelFolder() + "/py/reload.py")
      << "def Version():\n    return " << version << "\n\n\n"
      << "def Rerun():\n    # The module's new source, run in its own namespace.\n"
      << "    with open(__file__) as source:\n"
      << "        exec(compile(source.read(), __file__, \"exec\"), globals())\n    return 0.0\n\n\n"
      << "def __getattr__(name):\n    if name == \"Lazy\":\n        return lambda: 7.0\n"
      << "    raise AttributeError(name)\n";
}

TEST_F(PythonCall, TheFunctionTheModuleHoldsAtTheCallIsTheOneCalled) {
  WriteReloadModule(1.0);
  ASSERT_EQ(Load("py/reload_before.vyn"), "") << output_;
  EXPECT_EQ(loadtest::NumberAt(Main(), "V"), 1.0);
  WriteReloadModule(2.0);
  ASSERT_EQ(Load("py/reload_after.vyn"), "") << output_;
  // Imported once: the new file counts only once the module runs it again.
  EXPECT_EQ(loadtest::NumberAt(Main(), "V0"), 1.0);
  EXPECT_EQ(loadtest::NumberAt(Main(), "V"), 2.0);
  // A function the module's __getattr__ makes.
  EXPECT_EQ(loadtest::NumberAt(Main(), "L"), 7.0);
}

TEST_F(PythonCall, WithoutAPathDefinitionTheInstallFoldersPythonServesWhenItHoldsAnInterpreter) {
  osmira::test::TempDir install;
  const char* base = install.Path().c_str();
  app_.SetSystemPaths(base, nullptr, base, base, base, base, base, "host", "user");
  std::filesystem::create_directories(install.Path() + "/Python/bin");
  std::ofstream(install.Path() + "/Python/python.exe");
  ASSERT_EQ(Load("py/plain.vyn"), "") << output_;
  EXPECT_EQ(app_.GetPythonHome(), "");
  std::ofstream(install.Path() + "/Python/bin/python3");
  ASSERT_EQ(Load("py/plain.vyn"), "") << output_;
  EXPECT_EQ(app_.GetPythonHome(), install.Path() + "/Python");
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

TEST_F(PythonCall, ChangesTheCallMakesToTheEnvironmentStayAndTheGuardedThreeGoBack) {
  unsetenv("PYTHONHOME");
  setenv("PYTHONPATH", "", 1);
  unsetenv("OSMIRA_TEST_MARK");
  const std::string path = Env("PATH");
  ASSERT_EQ(Load("py/env_changed.vyn"), "") << output_;
  EXPECT_EQ(DataAt("E2"),
            "VynString[3] {\"/usr\", \"/usr:/usr/lib/python3.11:/usr/lib/python3.11/lib-dynload:"
            "/usr/lib/python3.11/site-packages:/usr/lib/python3/dist-packages\", \"/nowhere\"}");
  EXPECT_EQ(Env("OSMIRA_TEST_MARK"), "kept");
  EXPECT_EQ(Env("PYTHONHOME"), "<unset>");
  EXPECT_EQ(Env("PYTHONPATH"), "");
  EXPECT_EQ(Env("PATH"), path);
  // The next guard begins from the environment the changes left.
  ASSERT_EQ(Load("py/env.vyn"), "") << output_;
  EXPECT_EQ(Env("OSMIRA_TEST_MARK"), "kept");
  EXPECT_EQ(Env("PYTHONHOME"), "<unset>");
  EXPECT_EQ(Env("PATH"), path);
  unsetenv("OSMIRA_TEST_MARK");
}

TEST_F(PythonCall, EachCallGetsItsOwnArgumentArraysWhatTheLastOneDidWithThem) {
  ASSERT_EQ(Load("py/arguments_kept.vyn"), "") << output_;
  // The first array, kept by the function, is not filled with the second.
  EXPECT_EQ(DataAt("K2"),
            "VynString \"[[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]] | [[10.0, 20.0, 30.0], [40.0, 50.0, 60.0]]\"");
  // Elements, shape and flags changed by one call are new at the next.
  for (const char* name : {"T1", "T2"}) EXPECT_EQ(DataAt(name), "VynString \"(2, 3) 21\"") << name;
  for (const char* name : {"L1", "L2"}) EXPECT_EQ(DataAt(name), "VynString \"(2, 3)\"") << name;
  for (const char* name : {"R1", "R2"}) EXPECT_EQ(DataAt(name), "VynString \"True\"") << name;
  for (const char* name : {"D1", "D2"}) EXPECT_EQ(DataAt(name), "VynString \"float64 (2, 3)\"") << name;
  // Strides changed to column order: the next call's array is row-major again.
  for (const char* name : {"S1", "S2"})
    EXPECT_EQ(DataAt(name), "VynString \"[[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]]\"") << name;
}

TEST_F(PythonCall, EachSingleFloatArrivesWithItsOwnBits) {
  ASSERT_EQ(Load("py/float_arguments.vyn"), "") << output_;
  struct Arrived {
    const char* name;
    double value;
  };
  const Arrived kArrived[] = {{"Z1", 0.0}, {"Z2", -0.0}, {"Z3", -0.0}, {"Z4", 0.0},
                              {"P1", 2.5}, {"P2", 2.5},  {"P3", 4.0}};
  for (const Arrived& a : kArrived) {
    const double got = loadtest::NumberAt(Main(), a.name);
    EXPECT_EQ(got, a.value) << a.name;
    EXPECT_EQ(std::signbit(got), std::signbit(a.value)) << a.name;
  }
}

TEST_F(PythonCall, EachCallFindsTheFunctionItsModuleHoldsThen) {
  ASSERT_EQ(Load("py/rebound.vyn"), "") << output_;
  EXPECT_EQ(loadtest::NumberAt(Main(), "A1"), 1.0);
  EXPECT_EQ(loadtest::NumberAt(Main(), "A2"), 2.0);
  EXPECT_EQ(loadtest::NumberAt(Main(), "B1"), 3.0);
  EXPECT_EQ(loadtest::NumberAt(Main(), "A3"), 2.0);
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

/// Scales a 3-vector by factor through the plug-in n times; the first wrong
/// result or failed status, or "" when all were right.
std::string ScaleRepeatedly(IOsmira::IAPyEx* python, const std::string& module, double factor, int n) {
  AFloatData v;
  AFloatData s;
  AFloatData result;
  const int32_t shape[] = {3, -2};
  const int32_t scalar[] = {-2};
  v.SetDimensions(shape);
  result.SetDimensions(shape);
  s.SetDimensions(scalar);
  s.SetDouble(factor, 0);
  for (int i = 0; i < 3; ++i) v.GetDoubleData()[i] = i + 1;
  IOsmira::IAData* arguments[] = {&v, &s};
  IOsmira::APyExRequest request{};
  request.moduleFile = module.c_str();
  request.functionName = "Scale";
  request.completeName = "Main.F.Scale";
  request.callFile = "";
  for (int k = 0; k < n; ++k) {
    IOsmira::IAPyExStatus* status = python->Call(&request, &result, arguments, 2);
    if (!status || status->GetCode() != IOsmira::kPyExOk) return "call " + std::to_string(k) + " failed";
    for (int i = 0; i < 3; ++i)
      if (result.GetDoubleData()[i] != (i + 1) * factor) return "call " + std::to_string(k) + " gave a wrong result";
  }
  return "";
}

/// One call of the module's function on a scalar; NaN when it fails.
double CallOnScalar(IOsmira::IAPyEx* python, const std::string& module, const char* function, double x) {
  AFloatData value;
  AFloatData result;
  const int32_t scalar[] = {-2};
  value.SetDimensions(scalar);
  result.SetDimensions(scalar);
  value.SetDouble(x, 0);
  IOsmira::IAData* arguments[] = {&value};
  IOsmira::APyExRequest request{};
  request.moduleFile = module.c_str();
  request.functionName = function;
  request.completeName = function;
  request.callFile = "";
  IOsmira::IAPyExStatus* status = python->Call(&request, &result, arguments, 1);
  if (!status || status->GetCode() != IOsmira::kPyExOk) return std::nan("");
  return result.GetDoubleData()[0];
}

TEST_F(PythonCall, CallsFromTheStartingThreadAndAnotherOneRunSideBySide) {
  ASSERT_EQ(Load("py/count.vyn"), "") << output_;  // the interpreter runs from here on, started on this thread
  void* plugin = GetPythonExDllContainer().GetHandle();
  ASSERT_NE(plugin, nullptr);
  auto create = reinterpret_cast<IOsmira::IAPyEx* (*)()>(dlsym(plugin, "IOsmira_CreateAPyEx"));
  ASSERT_NE(create, nullptr);
  IOsmira::IAPyEx* python = create();
  const std::string module = loadtest::ModelFolder() + "/py/numlib.py";
  // Each side must hand the GIL back after every call, or the other waits
  // for ever; a thread must never run on the other's thread state.
  std::string other;
  std::thread worker([&] { other = ScaleRepeatedly(python, module, -3.0, 300); });
  const std::string own = ScaleRepeatedly(python, module, 2.0, 300);
  worker.join();
  EXPECT_EQ(own, "");
  EXPECT_EQ(other, "");
  // Python's context variables belong to the thread state: another thread
  // never sees the starting thread's.
  const std::string context = loadtest::ModelFolder() + "/py/context.py";
  std::ofstream(context) << "import contextvars\n\n_mark = contextvars.ContextVar(\"mark\", default=0.0)\n\n\n"
                         << "def Mark(x):\n    before = _mark.get()\n    _mark.set(x)\n    return before\n";
  EXPECT_EQ(CallOnScalar(python, context, "Mark", 5.0), 0.0);
  double seen = -1.0;
  std::thread([&] { seen = CallOnScalar(python, context, "Mark", 7.0); }).join();
  EXPECT_EQ(seen, 0.0);
  EXPECT_EQ(CallOnScalar(python, context, "Mark", 1.0), 5.0);
  // And on its own again, after the other thread has gone.
  EXPECT_EQ(ScaleRepeatedly(python, module, 0.5, 3), "");
  // A caller that holds the GIL already: the call must not wait for it.
  auto ensure = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "PyGILState_Ensure"));
  auto release = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "PyGILState_Release"));
  ASSERT_TRUE(ensure && release);
  const int held = ensure();
  EXPECT_EQ(ScaleRepeatedly(python, module, 4.0, 2), "");
  release(held);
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
