// The script side's questions (value files, "Reset Values", "Send to") go to
// the console's own dialogs, so a macro run stays non-interactive and a
// prompt session can answer.
#include "console/ConsoleDialogHost.h"

#include "VynScript/ObjectDumpHost.h"
#include "console/OsmiraApp.h"

namespace IOsmira {
namespace {

class AConsoleDialogHost : public AScriptDialogHost {
 public:
  bool IsNonInteractive() const override {
    const I2OsmiraApp* app = GetOsmiraApp();
    return !app || app->IsNonInteractive();
  }
  int32_t GetDebugMode() const override {
    I2OsmiraApp* app = GetOsmiraApp();
    return app ? app->GetDebugMode() : 0;
  }
  int32_t ShowMessageBox(const std::string& text, int32_t type) override {
    I2OsmiraApp* app = GetOsmiraApp();
    return app ? app->ShowMessageBox(text, type) : AScriptDialogHost::ShowMessageBox(text, type);
  }
  void ShowOpenFileDialog(std::string& fileName, const std::string& title, bool open,
                          const std::string& defaultExtension, const std::string& namePattern,
                          const std::string& caption, int32_t flags, const std::string& filter) override {
    I2OsmiraApp* app = GetOsmiraApp();
    if (!app)
      return AScriptDialogHost::ShowOpenFileDialog(fileName, title, open, defaultExtension, namePattern, caption, flags,
                                                   filter);
    // The script side wants the path it can open, not the bare name.
    std::string name;
    app->ShowOpenFileDialog(name, fileName, open, defaultExtension, namePattern, title, flags, filter);
  }
  void ShowComboBoxDialog(const std::string& title, const std::vector<std::string>& entries, std::string& current,
                          int32_t& index) override {
    if (I2OsmiraApp* app = GetOsmiraApp()) app->ShowComboBoxDialog(title, entries, current, index);
  }
  void ShowFolderDialog(const std::string& title, std::string& folder) override {
    if (I2OsmiraApp* app = GetOsmiraApp()) app->ShowFolderDialog(title, folder);
  }
  void ShowInfo(const std::string& text, const std::string& title) override {
    I2OsmiraApp* app = GetOsmiraApp();
    if (!app) return AScriptDialogHost::ShowInfo(text, title);
    app->ShowInfo(text, false, false, title);
  }
};

}  // namespace

void InstallConsoleDialogHost() {
  static AConsoleDialogHost host;
  SetScriptDialogHost(&host);
}

}  // namespace IOsmira
