// The operations' host over the application interface: it is installed only
// while that interface exists, so every call here finds it.
#include "console/ConsoleOperationHost.h"

#include "VynScript/ObjectInterface.h"
#include "VynScript/OperationHost.h"
#include "console/OsmiraApp.h"
#include "console/WorkerControl.h"

namespace IOsmira {
namespace {

class AConsoleOperationHost : public AOperationHost {
 public:
  bool IsAttached() const override { return GetOsmiraApp() != nullptr; }

  Control* HeadControl() const override { return GetOsmiraApp()->HeadControl(); }
  Control* LastControl() const override { return GetOsmiraApp()->LastControl(); }
  void BeginOperationControl(I2VynObject* object, const std::string& name) override {
    GetOsmiraApp()->BeginOperationControl(object, name);
  }
  void EndOperationControl() override { GetOsmiraApp()->EndOperationControl(); }
  int32_t ControlEventOf(TControlEvent event, int32_t detail, Control* control) override {
    return GetOsmiraApp()->ControlEventOf(event, detail, control);
  }
  void UnwindControlsTo(Control* control) override { GetOsmiraApp()->UnwindControlsTo(control); }

  Control* ControlBelow(const Control* control) const override { return control->GetBelow(); }
  I2VynObject* ControlObject(const Control* control) const override { return control->GetObject(); }
  int32_t ControlEcho(const Control* control) const override { return control->GetEcho(); }
  void PrintStepPath(std::ostream& os, const Control* control) const override { control->PrintStepPath(os); }
  void ResetStep(Control* control) override { control->ResetStep(); }
  void SetStatusText(Control* control, const std::string& text) override { control->SetStatusText(text); }
  void SetSubStepCount(Control* control, int32_t count) override { control->SetSubStepCount(count); }

  int32_t SelectOperation(I2VynObject* operation) override { return GetOsmiraApp()->SelectOperation(operation); }
  bool CanRunOperation() override { return GetOsmiraApp()->CanRunOperation(); }
  int32_t RunOperation() override { return GetOsmiraApp()->Run(); }

  bool CanLoadModel() override { return GetOsmiraApp()->CanLoad(); }
  int32_t LoadModel(const std::string& mainFile, const std::string& arguments) override {
    return GetOsmiraApp()->Load(mainFile, arguments, 0);
  }

  bool HasHostCallback() const override { return GetOsmiraApp()->HasHostCallback(); }
  void SetPendingPlugin(const std::string& name) override { GetOsmiraApp()->SetPendingPlugin(name); }

  void AddMacroSource(const std::string& text, const std::string& fileName, int32_t line) override {
    GetOsmiraApp()->AddMacroSource(text, fileName, line);
  }
  void RunMacroSources(I2VynObject* owner) override { GetOsmiraApp()->RunMacroSources(owner); }

  void BeginProgress(const std::string& title, int32_t a, int32_t b, int32_t c) override {
    GetOsmiraApp()->BeginProgress(title, a, b, c);
  }
  void ShowProgress(int32_t percentage) override { GetOsmiraApp()->ShowProgress(percentage); }
  void ShowProgressDone() override { GetOsmiraApp()->ShowProgressDone(); }

  int32_t ShowTextDialog(const std::string& title, const std::string& text, const std::string& label,
                         const std::string* extraText, std::string& value) override {
    return GetOsmiraApp()->ShowTextDialog(title, text, label, extraText, value);
  }
  int32_t ShowMessageBox(const std::string& text, int32_t type) override {
    return GetOsmiraApp()->ShowMessageBox(text, type);
  }
  void ShowOpenFileDialog(std::string& fileName, std::string& filePath, bool open, const std::string& defaultExtension,
                          const std::string& namePattern, const std::string& title, int32_t flags,
                          const std::string& filter) override {
    GetOsmiraApp()->ShowOpenFileDialog(fileName, filePath, open, defaultExtension, namePattern, title, flags, filter);
  }
};

AConsoleOperationHost gHost;

// The wrappers' outside edits go through the worker's critical-section requests.
class AConsoleCriticalSection : public ACriticalSectionHost {
 public:
  bool EnterCriticalSection() override { return GetOsmiraApp()->EnterCriticalSection(); }
  bool CanLeaveCriticalSection() override { return GetOsmiraApp()->CanLeaveCriticalSection(); }
  bool LeaveCriticalSection() override { return GetOsmiraApp()->LeaveCriticalSection(); }
};

AConsoleCriticalSection gCriticalSection;

}  // namespace

void InstallConsoleOperationHost() {
  SetOperationHost(&gHost);
  SetCriticalSectionHost(&gCriticalSection);
}

void RemoveConsoleOperationHost() {
  SetOperationHost(nullptr);
  SetCriticalSectionHost(nullptr);
}

}  // namespace IOsmira
