#pragma once
/// What a running operation asks of the program that runs it: its entry on
/// the program's control stack (step path, status, echo, sub-steps), the step
/// events it reports there, the macro sources it hands over, and the dialogs
/// of the value editors. The console installs an adapter over its worker;
/// without one no program is attached: an operation runs with no control,
/// reports nothing and every dialog is cancelled.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace IOsmira {
class AWorkerControl;
class I2VynObject;

/// Events that running operations report.
enum TControlEvent : int32_t {
#define EVENT(id, value, name) kEvent##id = value,
#include "VynScript/ControlEvents.def"
#undef EVENT
};
}  // namespace IOsmira

class AOperationHost {
 public:
  /// An entry of the program's control stack; only the program looks inside.
  using Control = IOsmira::AWorkerControl;

  virtual ~AOperationHost() = default;
  /// False when no program is attached.
  virtual bool IsAttached() const { return false; }

  // ---- The control stack ----
  virtual Control* HeadControl() const { return nullptr; }
  virtual Control* LastControl() const { return nullptr; }
  /// Pushes a control for an operation that starts itself.
  virtual void BeginOperationControl(IOsmira::I2VynObject*, const std::string&) {}
  virtual void EndOperationControl() {}
  /// Applies the event to the control, or to the head when none is given.
  virtual int32_t ControlEventOf(IOsmira::TControlEvent, int32_t, Control*) { return 0; }
  virtual void UnwindControlsTo(Control*) {}

  // ---- One control (never null here) ----
  virtual Control* ControlBelow(const Control*) const { return nullptr; }
  virtual IOsmira::I2VynObject* ControlObject(const Control*) const { return nullptr; }
  virtual int32_t ControlEcho(const Control*) const { return 1; }
  /// The dotted step path of the control.
  virtual void PrintStepPath(std::ostream&, const Control*) const {}
  virtual void ResetStep(Control*) {}
  virtual void SetStatusText(Control*, const std::string&) {}
  virtual void SetSubStepCount(Control*, int32_t) {}

  // ---- Operations a model view starts (drag widgets) ----
  /// Selects the operation as the program's current one; 0 when selected.
  virtual int32_t SelectOperation(IOsmira::I2VynObject*) { return -1; }
  /// True when running the selected operation is allowed now.
  virtual bool CanRunOperation() { return false; }
  /// Runs the selected operation; the program's answer.
  virtual int32_t RunOperation() { return -1; }

  // ---- Models a project task loads ----
  /// True when loading a model is allowed now.
  virtual bool CanLoadModel() { return false; }
  /// Loads the main file with the load arguments; the program's answer.
  virtual int32_t LoadModel(const std::string& /*mainFile*/, const std::string& /*arguments*/) { return -1; }

  // ---- External tools (GUI plug-ins) ----
  /// True when a user-interface host is attached that can run them.
  virtual bool HasHostCallback() const { return false; }
  /// Holds back further macro commands until the plug-in of that id ends.
  virtual void SetPendingPlugin(const std::string&) {}

  // ---- Macro sources: recorded lines, then run as one macro ----
  virtual void AddMacroSource(const std::string&, const std::string&, int32_t) {}
  virtual void RunMacroSources(IOsmira::I2VynObject*) {}

  // ---- Dialogs (the system message box's types and answers) ----
  /// 0 when cancelled.
  virtual int32_t ShowTextDialog(const std::string&, const std::string&, const std::string&, const std::string*,
                                 std::string&) {
    return 0;
  }
  virtual int32_t ShowMessageBox(const std::string&, int32_t) { return 0; }
  /// filePath stays as it came when cancelled.
  virtual void ShowOpenFileDialog(std::string& /*fileName*/, std::string& /*filePath*/, bool /*open*/,
                                  const std::string& /*defaultExtension*/, const std::string& /*namePattern*/,
                                  const std::string& /*title*/, int32_t /*flags*/, const std::string& /*filter*/) {}

  // ---- Progress of long file work: a title, then percentages ----
  virtual void BeginProgress(const std::string& /*title*/, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {}
  virtual void ShowProgress(int32_t /*percentage*/) {}
  virtual void ShowProgressDone() {}
};

/// The installed host, or the detached default.
AOperationHost& GetOperationHost();
/// Installs the host (null: the default); the caller keeps it alive.
void SetOperationHost(AOperationHost* host);
