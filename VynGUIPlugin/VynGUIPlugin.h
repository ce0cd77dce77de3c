#pragma once
/// An external tool a model declares for a user-interface host to offer: a
/// Python script file or a one-line Python command, started as a process of
/// its own that can connect back through the interface service with the port
/// and the plug-in id on its command line. The id names this declaration of
/// this main file, so it survives reloads.
///
/// The launcher keeps one process per id. Starting a plug-in whose process
/// runs starts nothing; a process found ended with a non-zero code is
/// reported once and the plug-in restarted once in its diagnostic form
/// (console and interactive switches On); later failures are only reported.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "VynScript/ClassTable.h"
#include "VynScript/MemberDocTables.h"
#include "VynScript/VynFolder.h"

namespace IOsmira {
class ArgumentList;
}
class VynFileVar;
class VynStringVar;
class VynSwitchVar;

VYN_CLASS_FORWARD(VynGUIPlugin, VynFolder, Declarable, NoLibrary, 0, "")
VYN_CLASS_ROW(VynGUIPlugin, VynFolder, Declarable, NoLibrary, 0, "")
VYN_CLASS_ACCESSOR(VynGUIPlugin, VynFolder, Declarable, NoLibrary, 0, "")
template <>
struct VynMemberDocs<VynGUIPlugin> {
  static const MemberDocTable& Get();
};

class VynGUIPlugin : public VynFolder {
  VYN_RUNTIME_CLASS(VynGUIPlugin)

  VynGUIPlugin(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynGUIPlugin() override;

  /// "Start Plug-in": refused with a printed error when no user-interface
  /// host is attached; otherwise launches, and with a blocking argument of
  /// "true" in any case makes the id the host's pending plug-in.
  void StartPlugInOperation(const IOsmira::ArgumentList* arguments);

  /// Starts the plug-in unless its process runs. False when the start
  /// failed (the failure is logged on "PLUGIN").
  bool Launch();
  /// True while the registered process runs. An ended process leaves the
  /// registry; a non-zero exit code is reported through the error hook and,
  /// the first time, the plug-in is restarted in diagnostic form.
  bool CheckExitCode();

  bool IsInteractive() const;
  /// (option, value) of the interpreter: the script file, else "-c" and the
  /// command, else "-" (the program comes on standard input).
  std::pair<std::string, std::string> BuildScriptArguments(const std::string& command, const std::string& file) const;
  /// The program in the plug-in Python folder's bin/; empty when no such
  /// folder is configured.
  static std::string GetPluginPythonExe(const std::string& name);

  std::string GetDisplayName() const;
  std::string GetPluginFileName() const;
  std::string GetTitleName() const;
  const std::string& GetPluginId() const { return pluginId_; }
  const std::string& GetMainFileName() const { return mainFileName_; }
  bool IsDiagnosticMode() const { return diagnosticMode_; }

  VynSwitchVar* GetConsole() const { return console_; }
  VynSwitchVar* GetInteractive() const { return interactive_; }

 private:
  std::string GetCommandText() const;
  /// Steps of Launch after the running check: the argument list, the
  /// program's lookup and the start.
  bool StartNewProcess();

  VynFileVar* pluginFile_;
  VynStringVar* pluginCommand_;
  VynStringVar* displayName_;
  VynStringVar* toolTip_;
  VynStringVar* extra_;
  VynSwitchVar* console_;
  VynSwitchVar* interactive_;
  VynSwitchVar* excludeFromToolBar_;
  VynSwitchVar* showToolbarIconOnly_;
  std::string mainFileName_;
  std::string pluginId_;
  bool diagnosticMode_ = false;
};

/// The default of "PluginCommand": a one-line program that prints how to
/// connect to the interface service with the port and id it was given.
const std::string& DefaultPluginCommand();

/// The port of the host's interface service, passed after "-p"; 0 until a
/// host sets it.
int32_t GetPluginInterfacePort();
void SetPluginInterfacePort(int32_t port);

/// "['a', 'b']" for the texts a and b, "[]" for none; nothing is escaped.
std::ostream& WriteQuotedList(std::ostream& out, const std::vector<std::string>& texts);

/// The process id registered for the plug-in id; 0 when none is.
int32_t GetRunningPluginProcess(const std::string& pluginId);
/// Ends every registered plug-in process (SIGTERM, SIGKILL after 2 s) and
/// reaps it; the registry is empty afterwards. Runs at program end.
void EndRunningPlugins();
