#pragma once
/// The console and macro command language: reads one line at a time from the
/// macro levels or the ">" prompt, echoes lines from files, and executes the
/// commands load, operation, classoperation, run, runmacro, step, reset,
/// exit, print, printdown and help. Errors are one line on standard output;
/// they drop the running macros, and in non-interactive mode end the program.

#include <cstdint>
#include <memory>
#include <string>

#include "VynScript/Parser/MacroParser.h"
#include "base/CollectedStr.h"

namespace IOsmira {

class AMacroSource;
class AWorker;
class I2VynObject;
class MacroLevel;
struct MacroSourceRecord;

class ACommandParser : public AMacroParser {
 public:
  explicit ACommandParser(AWorker& worker);
  ~ACommandParser() override;

  /// Executes the next line of the level; for a non-macro read of an
  /// exhausted level, the next line typed at the prompt (interactive mode) or
  /// an exit request (non-interactive mode). True when a line was executed.
  bool ExecuteNextCommand(MacroLevel& level, bool macroRead);
  /// The command loop: runs the job loop, restarting it after a failure.
  int32_t RunLoop();
  /// Prints "Error : <text> : <message>" (nothing for an empty text), drops
  /// the macro levels and stepping, and in non-interactive mode asks to exit.
  void ReportError(const std::string& text, const char* message);
  /// Code 0: every entry; a command's code: its entry; 10: help's. False for other codes.
  bool PrintCommandHelp(int32_t code);
  /// The folder of the file of the command being executed; empty for typed commands.
  ACollectedStr CurrentCommandFolder() const;

  void SetInteractive(bool on) { interactive_ = on; }
  bool IsInteractive() const { return interactive_; }
  void SetNonInteractive() { nonInteractive_ = true; }
  bool IsNonInteractive() const { return nonInteractive_; }

 private:
  void ExecuteLine(const std::string& line, const std::string& file, int32_t lineNumber, int32_t echo,
                   const std::shared_ptr<MacroSourceRecord>& record);
  void Dispatch(int32_t code, const MacroSourceRecord* record, const std::shared_ptr<MacroSourceRecord>& shared);
  void EchoCommand(const std::string& line, const MacroSourceRecord* record);
  /// The rest of the line; with warn, a warning when it holds anything printable.
  std::string RestOfLine(bool warn);
  bool ResolveMacroPath(std::string& out, const MacroSourceRecord* record);
  bool OpenMacroFile(const std::string& path, const std::shared_ptr<MacroSourceRecord>& record);
  I2VynObject* FindObject(const std::string& name);
  void ListClassOperations(I2VynObject* object);
  AMacroSource* ReadConsoleLine(std::string& line);

  void DoLoad(const MacroSourceRecord* record);
  void DoOperation(const MacroSourceRecord* record);
  void DoRun(const MacroSourceRecord* record);
  void DoRunMacro(const std::shared_ptr<MacroSourceRecord>& record);
  void DoStep(const MacroSourceRecord* record);
  void DoReset(const MacroSourceRecord* record);
  void DoExit();
  void DoPrint(const char* operation, const MacroSourceRecord* record);
  void DoHelp();
  void DoClassOperation(const MacroSourceRecord* record);

  AWorker& worker_;
  bool interactive_ = false;
  bool nonInteractive_ = false;
  std::unique_ptr<AMacroSource> consoleSource_;
  std::string currentFile_;
};

}  // namespace IOsmira
