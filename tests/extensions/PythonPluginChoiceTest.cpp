// The choice of the Python plug-in and the handling of what it answers, with
// stand-in plug-ins in Osmira.Python/ beside this program: one without
// IOsmira_CreateAPyEx (row 3.11), one whose version function throws (3.8)
// and a whole one (3.7).

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "VynStd/PythonPlugin.h"
#include "base/LogSystem.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using osmira::test::ReplaceAll;

class PythonPluginChoice : public loadtest::ModelTest {
 protected:
  std::string Expected(const std::string& text) { return ReplaceAll(text, "{dir}", loadtest::ModelFolder() + "/py"); }
};

std::string PluginFolder() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/')) + "/Osmira.Python/";
}

bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Own process: no plug-in is accepted before this case.
TEST_F(PythonPluginChoice, OnlyAWholePluginBesideTheProgramIsAccepted) {
  // The rows a configured folder picks are the only ones tried: 3.11 has no
  // IOsmira_CreateAPyEx, and no 3.6 plug-in is there.
  const char* kNoPlugin =
      "ERROR(SCR.EXP.FUN.EXT4) :   {dir}/fake_home{row}.vyn(4)  :   'Echo'  :  Osmira.Python extension module is not "
      "installed or does not match installed version of Python.\n";
  for (const char* row : {"311", "36"})
    EXPECT_EQ(Load(std::string("py/fake_home") + row + ".vyn"), Expected(ReplaceAll(kNoPlugin, "{row}", row)))
        << output_;

  // Whole plug-ins planted in the current and the model's folder are never looked at.
  osmira::test::TempDir cwd;
  const std::string planted = cwd.Path() + "/Osmira.Python/libOsmira.Python.3.11.so";
  std::filesystem::create_directories(cwd.Path() + "/Osmira.Python");
  std::filesystem::copy_file(PluginFolder() + "libOsmira.Python.3.7.so", planted);
  const std::string modelPlanted = loadtest::ModelFolder() + "/py/Osmira.Python/libOsmira.Python.3.11.so";
  std::filesystem::create_directories(loadtest::ModelFolder() + "/py/Osmira.Python");
  std::filesystem::copy_file(PluginFolder() + "libOsmira.Python.3.7.so", modelPlanted,
                             std::filesystem::copy_options::overwrite_existing);
  const std::string before = std::filesystem::current_path();
  std::filesystem::current_path(cwd.Path());

  // Without a folder the rows go in order: 3.11 and 3.8 are passed over.
  EXPECT_EQ(Load("py/fake_echo.vyn"), "") << output_;
  std::filesystem::current_path(before);
  EXPECT_FALSE(IsLoaded(planted));
  EXPECT_FALSE(IsLoaded(modelPlanted));
  EXPECT_EQ(GetPythonExDllContainer().GetModulePath(), PluginFolder() + "libOsmira.Python.3.7.so");
  std::filesystem::remove_all(loadtest::ModelFolder() + "/py/Osmira.Python");

  // The request record as the plug-in reads it.
  EXPECT_EQ(DataAt("R"), Expected("VynString \"{dir}/numlib.py|Echo|Main.F.Echo|{dir}/fake_echo.vyn:3|"
                                  "{dir}/fake_echo.vyn|1|2\""));
}

struct StatusCase {
  const char* function;
  const char* header;  // {dir} stands for the model folder
};

// A code the program does not know is no success either (SYS1 naming it):
// the plug-in left 99 in the Return data, which must not pass as a result.
const StatusCase kStatuses[] = {
    {"Status1", "ERROR(SYS1) :   Python module  :  \n  \n"},
    {"Status2",
     "ERROR(SCR.EXP.FUN.EXT5) :   {dir}/fake_status.vyn(3)  :   'Status2'  :  External module or submodule, "
     "{dir}/numlib.py, was not found.  Python error : text of 2\n"},
    {"Status3",
     "ERROR(SCR.EXP.FUN.EXT6) :   {dir}/fake_status.vyn(3)  :   'Status3'  :  Function 'Status3' was not defined in "
     "Python module {dir}/numlib.py.\n"},
    {"Status4",
     "ERROR(SCR.EXP.FUN.EXT8) :   {dir}/fake_status.vyn(3)  :   'Status4'  :  Exception in Python extention "
     "module.\n  Python error : text of 4\n"},
    {"Status5",
     "ERROR(SCR.EXP.FUN.EXT7) :   {dir}/fake_status.vyn(4)  :   'Return'  :  Python module function : 'Status5' : "
     "return value cannot be converted to the VynScript declared return type, 'VynFloat'.\n"},
    {"Status6",
     "ERROR(SCR.EXP.FUN.EXT3) :   {dir}/fake_status.vyn(4)  :   'Return'  :  VynFunEx argument type, 'VynFloat', "
     "is not supported.\n"},
    {"Status9", "ERROR(SYS1) :   Python module  :  status code 9\n  \n"},
    {"StatusMinus1", "ERROR(SYS1) :   Python module  :  status code -1\n  \n"},
};

TEST_F(PythonPluginChoice, EveryStatusButSuccessIsAnError) {
  const std::string model = loadtest::ModelFolder() + "/py/fake_status.vyn";
  for (const StatusCase& c : kStatuses) {
    std::ofstream(model) << "Main = {\n  VynFunEx F = {\n    VynFunExMonoPy " << c.function
                         << " = { ModuleFile = \"numlib.py\"; ArgList = { VynFloat a = 0.0; }; };\n"
                            "    VynFloat Return = 0.0;\n  };\n  VynFloat R = F(1.0);\n};\n";
    EXPECT_EQ(Load("py/fake_status.vyn"), Expected(c.header)) << c.function << "\n" << output_;
  }
  std::filesystem::remove(model);
}

TEST_F(PythonPluginChoice, AnAbortingStartIsReportedBeforeTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The log folder of the child, which runs this body again: a fixed one.
  const std::string data = loadtest::ModelFolder() + "/abort_log";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const std::string report = "Failed to initialize embedded python !";
  EXPECT_EXIT(
      {
        LogSystem::Instance().Configure("SYSTEM=C");
        setenv("OSMIRA_FAKE_PYTHON_ABORT", "1", 1);
        Load("py/fake_echo.vyn");
      },
      testing::KilledBySignal(SIGABRT), report);
  unsetenv("XDG_DATA_HOME");
  std::string log;
  for (const auto& e : std::filesystem::recursive_directory_iterator(data))
    if (e.is_regular_file()) log += osmira::test::ReadFile(e.path().string());
  EXPECT_NE(log.find(report + "\n\nA fatal error was encountered during a Python invocation (Py_Initialize).\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("OsmiraPythonPath: ''\nOsmiraPythonEnvPath: ''\nPath to helper dll: '" + PluginFolder() +
                     "libOsmira.Python.3.7.so'\n"),
            std::string::npos)
      << log;
  std::filesystem::remove_all(data);
}

}  // namespace
