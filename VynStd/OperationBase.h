#pragma once
/// The operation base: every operation a model declares is a configuration
/// folder with a "Settings" member and brackets its work with the four
/// progress operations, which keep the worker's control stack in step with
/// it, print the dotted step paths on "SYSTEM", run the per-step scene
/// update and let a user's interrupt stop the run at the next step.

#include <atomic>
#include <cstdint>
#include <iosfwd>

#include "VynScript/SystemFolderPick.h"
#include "VynStd/StdPlaceholders.h"

class VynOprSetUI;

namespace IOsmira {
class AWorkerControl;
}  // namespace IOsmira

class VynOperation : public VynConfigFolder {
  VYN_RUNTIME_CLASS(VynOperation)

  VynOperation(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynOperation() override;

  using Control = IOsmira::AWorkerControl;

  // ---- Progress protocol ----

  /// Opens the operation on the control stack and prints its head line;
  /// control becomes the worker's head control. text may be null.
  void BeginOperation(Control*& control, const char* text);
  /// Advances the control's step; prints "<path>) text..." when a text is given.
  void BeginStep(Control* control, const char* text);
  /// Closes the step: scene update (when asked for and enabled), the
  /// "<path>) ...text" line, the step-end event.
  void EndStep(Control* control, const char* text, bool updateScene);
  /// Closes the operation: closing line, deprecation warning, summary and
  /// star line of the top operation, the end event; control becomes the
  /// worker's head control again.
  void EndOperation(Control*& control, const char* text);
  /// Settings.Echo is On and the control (if any) echoes.
  bool IsEchoed(const Control* control) const;

  // ---- What the application and replays use ----

  virtual void PrepareExecute() {}
  virtual void PrintSummary(std::ostream&) {}
  virtual bool LoadTimeStep(int32_t) { return false; }
  virtual bool HasOutputData() { return false; }
  virtual bool IsTimeStepReady(int32_t) { return false; }
  virtual int32_t GetTimeStepCount() { return 0; }
  virtual VynOperation* GetOutputOperation() { return this; }
  /// Heard once per recorded step by the study that owns the operation,
  /// after the study's own measures are up to date and before its output is
  /// taken; an operation that keeps values of its own for the output brings
  /// them up to date here. Nothing by default.
  virtual void UpdateStepOutput() {}
  /// The work itself; receives the caller's control.
  virtual void Execute(Control*) {}

  /// PrepareExecute, then Execute with the worker's head control.
  void ExecuteWithCurrentControl();
  /// Records the operation the application selected; answers 1.
  static int32_t SetTopOperation(VynOperation* operation);
  static VynOperation* GetTopOperation();
  /// The operation a control's object stands for (references followed); null when none.
  static VynOperation* FromControl(const Control* control);

  VynOprSetUI* GetSettings() const { return settings_; }
  void SetSceneUpdateEnabled(bool on) { sceneUpdate_ = on; }

  /// Asks the running operation to stop at its next step; safe in a signal
  /// handler. False when no operation runs (the caller then acts as usual).
  static bool RequestInterrupt();
  /// True while an operation runs Execute under the progress protocol.
  static bool IsRunning();
  /// True when an interrupt waits for the next step: work that would start
  /// something long (a program) asks first.
  static bool IsInterruptPending();
  /// How many runs a user's interrupt has terminated so far: work that
  /// catches the user messages of operations it runs compares it before and
  /// after, and lets a termination pass on.
  static uint64_t GetTerminationCount();

 protected:
  /// The operation's own float members.
  VynPick<VynFloat, VynPick_PickPolicy<VynFloat>>* floatPick_;

 private:
  /// Throws the termination message when an interrupt is pending.
  void CheckInterrupt(Control* control);

  VynOprSetUI* settings_;
  bool sceneUpdate_ = true;
};

/// The application's selection: records the operation the head control
/// names as the top operation; false when it names none.
bool SelectOperationOfControl(const IOsmira::AWorkerControl* head);
/// The application's run: the operation the head control names, with the
/// worker's head control; 0 when it names none, else 1.
int32_t RunOperationOfControl(const IOsmira::AWorkerControl* head);

/// Copies one recorded step of every output float of folder (and its
/// sub-folders) back into the model. False when an output float has no
/// target, or its recorded data does not hold the step in full (reported).
bool LoadTimeStepFromOutput(VynOperation* operation, VynFolder* folder, int32_t step);

/// The per-step scene update the application runs; none by default.
void SetOperationSceneUpdate(void (*update)());
