// The application's dialogs as the class operations of values see them:
// the "Set Value" editor and the file dialog of "Save VynString to file",
// both answered by the application interface.
#include "VynStd/OpApplicationHosts.h"

#include "VynScript/ClassOperationObject.h"
#include "VynScript/FileStringExport.h"
#include "VynScript/OperationHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/UserEditParser.h"
#include "VynScript/ValueSetting.h"

namespace {

class AApplicationEditHost : public AValueEditHost {
 public:
  int EditDialog(const std::string& title, const std::string& prompt, const std::string& label,
                 const std::string& error, std::string& text) override {
    AOperationHost& host = GetOperationHost();
    if (!host.IsAttached()) return 0;
    return host.ShowTextDialog(title, prompt, label, error.empty() ? nullptr : &error, text);
  }
  void MessageDialog(const std::string& text, int kind) override {
    if (AOperationHost& host = GetOperationHost(); host.IsAttached()) host.ShowMessageBox(text, kind);
  }
  int ParseValueText(const std::string& text, const VynValue& value, AData& data) override {
    std::unique_ptr<AData> read = ReadTypedValueText(value, text);
    if (!read) return -1;
    data.CopyFrom(*read);
    return 0;
  }
};

class AApplicationFileDialog : public ASaveFileDialog {
 public:
  std::string AskPath(const char* title, uint32_t flags, const char* filter) override {
    AOperationHost& host = GetOperationHost();
    std::string name;
    std::string path;
    if (host.IsAttached())
      host.ShowOpenFileDialog(name, path, false, "", "", title, static_cast<int32_t>(flags), filter);
    return path;
  }
};

}  // namespace

void InstallApplicationClassOperationHosts() {
  static AApplicationEditHost editHost;
  static AApplicationFileDialog fileDialog;
  SetClassOperationHosts(&editHost, &fileDialog);
}
