#pragma once
/// The settings tree: the third object tree of the application, rooted in
/// the folder "Settings", which outlives every model. It holds the settings
/// of the application itself (logging switches, camera defaults) as ordinary
/// folders and values, so they print, dump and take "Set Value" like any.

#include "VynScript/VynFolder.h"

class VynIntVar;
class VynSettingsCamera;
class VynSettingsLogging;
class VynStringVar;

/// The folder "Settings" without owner.
class VynSettingsRootFolder : public VynFolder {
 public:
  VynSettingsRootFolder();
  ~VynSettingsRootFolder() override;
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
