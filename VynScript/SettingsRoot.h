#pragma once
/// The settings tree: the third object tree of the application, rooted in
/// the folder "Settings", which outlives every model. It holds the settings
/// of the application itself (logging switches, camera defaults) as ordinary
/// folders and values, so they print, dump and take "Set Value" like any.

#include "VynScript/VynFolder.h"

class ANumberStyle;
class VynIntVar;
class VynSettingsCamera;
class VynSettingsLogging;
class VynStringVar;
class VynValue;

/// The folder "Settings" without owner.
class VynSettingsRootFolder : public VynFolder {
 public:
  VynSettingsRootFolder();
  ~VynSettingsRootFolder() override;

  /// The style numbers are written as text with; the general roots have none.
  virtual const ANumberStyle* GetNumberStyle() const { return nullptr; }
};

/// The settings root of the script core: "Logging".
class VynScriptSettingsRoot : public VynSettingsRootFolder {
  VYN_RUNTIME_CLASS_NO_FACTORY(VynScriptSettingsRoot)

  VynScriptSettingsRoot();
  ~VynScriptSettingsRoot() override;

  VynSettingsLogging* GetLogging() const { return logging_; }

 private:
  VynSettingsLogging* logging_;
};

/// The settings root of the standard application: adds "Camera".
class VynStdSettingsRoot : public VynScriptSettingsRoot {
  VYN_RUNTIME_CLASS_NO_FACTORY(VynStdSettingsRoot)

  VynStdSettingsRoot();
  ~VynStdSettingsRoot() override;

  VynSettingsCamera* GetCamera() const { return camera_; }

 private:
  VynSettingsCamera* camera_;
};

/// The console application's settings root: the standard one plus the
/// number style the application writes numbers as text with (its member
/// "Floating_number_style", made and recorded by the application).
class VynConsoleSettingsRoot : public VynStdSettingsRoot {
  VYN_RUNTIME_CLASS_NO_FACTORY(VynConsoleSettingsRoot)

  VynConsoleSettingsRoot();
  ~VynConsoleSettingsRoot() override;

  const ANumberStyle* GetNumberStyle() const override { return numberStyle_; }
  /// Records the style, a member of this root (not owned separately).
  void SetNumberStyle(const ANumberStyle* style) { numberStyle_ = style; }

 private:
  const ANumberStyle* numberStyle_ = nullptr;
};

/// The number style of the running script application's settings root;
/// null without an application or when its root has none.
const ANumberStyle* FindSettingsNumberStyle();

/// "EnableCrashDumpLog" (the application's debug mode, 0) and "ActiveLogs"
/// (the empty string).
class VynSettingsLogging : public VynFolder {
  VYN_RUNTIME_CLASS_NO_FACTORY(VynSettingsLogging)

  VynSettingsLogging(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSettingsLogging() override;

  VynIntVar* GetEnableCrashDumpLog() const { return enableCrashDumpLog_; }
  VynStringVar* GetActiveLogs() const { return activeLogs_; }

 private:
  VynIntVar* enableCrashDumpLog_;
  VynStringVar* activeLogs_;
};

/// "BackgroundColor" (0.9, 0.9, 0.94), the background of rendered views,
/// and "AntiAlias" (4), their multisampling samples.
class VynSettingsCamera : public VynFolder {
  VYN_RUNTIME_CLASS_NO_FACTORY(VynSettingsCamera)

  VynSettingsCamera(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSettingsCamera() override;

  VynValue* GetBackgroundColor() const { return backgroundColor_; }
  VynIntVar* GetAntiAlias() const { return antiAlias_; }

  /// Makes the colour member as the library that owns colour values wants
  /// it; without one it is a plain vector of three numbers.
  using ColourFactory = VynValue* (*)(VynFolder* owner, const char* name, AMemberAttributes attributes);
  static void SetColourFactory(ColourFactory factory);

 private:
  VynValue* backgroundColor_;
  VynIntVar* antiAlias_;
};
