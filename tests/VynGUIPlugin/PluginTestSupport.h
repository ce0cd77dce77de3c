#pragma once
// What the GUI plug-in tests share: a fake user-interface host, a recorder
// of error-hook reports, a sandbox whose plug-in Python folder holds a
// recording stand-in for the interpreter, and the fixture that loads the
// plug-in models.

#include <map>
#include <string>
#include <vector>

#include "VynGUIPlugin/VynGUIPlugin.h"
#include "VynScript/OperationHost.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestSupport.h"

namespace plugintest {

/// A host that says whether a user interface is attached and records the
/// pending plug-ins it is handed. Installed while it lives.
class FakeHost : public AOperationHost {
 public:
  explicit FakeHost(bool attached) : attached_(attached) { SetOperationHost(this); }
  ~FakeHost() override { SetOperationHost(nullptr); }
  bool HasHostCallback() const override { return attached_; }
  void SetPendingPlugin(const std::string& name) override { pending.push_back(name); }
  std::vector<std::string> pending;

 private:
  bool attached_;
};

/// One report through the error hook.
struct Report {
  std::string text;
  std::string caption;
  bool platformError;
};

/// Installs an error hook that records every report; removes it at the end.
class HookRecorder {
 public:
  HookRecorder();
  ~HookRecorder();
  std::vector<Report> reports;
};

/// How the stand-in was started, one record per run.
struct PluginRun {
  std::string program;
  std::string cwd;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
};

/// The interpreter that runs the stand-in: /usr/bin/python3, else the first
/// python3 on PATH; empty when there is none.
std::string FindPython();

/// A temporary folder with a record file; sets the OSMIRA_PLUGIN_* variables
/// that steer the stand-in and clears them again at the end.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  const std::string& Path() const { return dir_.Path(); }
  /// Writes an executable stand-in at path (folders made as needed).
  void WriteStandIn(const std::string& path) const;
  /// A plug-in Python folder under the sandbox whose bin/python3 is a
  /// symbolic link to a stand-in.
  std::string MakePythonFolder(const std::string& name) const;
  /// How the stand-in ends: exit code, signal (0: none) or a sleep.
  void EndWith(int exitCode, int signal = 0, double sleepSeconds = 0) const;
  std::vector<PluginRun> Runs() const;

 private:
  osmira::test::TempDir dir_;
  std::string record_;
};

/// Polls CheckExitCode until it answers false (at most about 20 s); false
/// when the plug-in still ran then.
bool WaitUntilEnded(VynGUIPlugin& plugin);

/// The log written since the fixture started (PLUGIN at DEBUG and above).
std::string LogText();

/// Loads plug-in models with the GUI plug-in library registered.
class PluginTest : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite();
  void TearDown() override;
  VynGUIPlugin& Plugin(const char* path);
  /// Loads the model and sets the application's plug-in Python folder.
  void LoadWithPython(const std::string& model, const std::string& pythonFolder);
};

}  // namespace plugintest
