#pragma once
/// The standard script application: the script application with the
/// standard global root "Global" and the built-in definitions of this
/// program's version.

#include <functional>
#include <memory>
#include <string>

#include "VynScript/VynScriptApp.h"

class VynStdApp : public VynScriptApp {
 public:
  /// Makes the global root; tests give a root of their own.
  using GlobalRootFactory = std::function<std::unique_ptr<VynFolder>()>;

  /// The global root comes from factory, else from the default factory,
  /// else it is the standard global root. Then the built-in functions and
  /// constants are created in it.
  explicit VynStdApp(GlobalRootFactory factory = nullptr);
  /// Closes the model before the global root its objects refer to goes.
  ~VynStdApp() override;

  VynFolder* GetGlobalRoot() override { return globalRoot_.get(); }
  /// The installed settings root, else a standard one made on first use.
  VynFolder* GetSettingsRoot() override;
  /// Closes the model, then returns the global root's System settings to
  /// their start-up values, so one model's settings never leak into the next.
  int32_t UnloadModel(ALoadProgress* progress) override;
  /// The built-in definitions with this program's version record.
  void BuildSystemDefinitions(std::string& text, const std::string& mainFile) override;

  /// Replaces the factory later applications are made with; null restores
  /// the default.
  static void SetDefaultGlobalRootFactory(GlobalRootFactory factory);
  /// What a library above this one adds to each new global root after the
  /// built-ins (its global objects and constants); null for nothing.
  using GlobalRootExtension = void (*)(VynFolder* global);
  static void SetGlobalRootExtension(GlobalRootExtension extension);

 protected:
  /// Gives the application its settings root (an application with settings
  /// of its own installs it while it is constructed).
  void InstallSettingsRoot(std::unique_ptr<VynFolder> root) { settingsRoot_ = std::move(root); }

 private:
  std::unique_ptr<VynFolder> globalRoot_;
  std::unique_ptr<VynFolder> settingsRoot_;
};
