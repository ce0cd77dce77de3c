#pragma once
/// The "System" tree of the global root: numeric limits, the settings of
/// the numerical library and of the OpenMP run time, compatibility
/// switches, texts about the host, the standard views with their layers and
/// the default visibility of drawings. Every folder is a system folder whose
/// sub-folders are Denied, Const members; the load's configuration step
/// applies the library settings.

#include <cstdint>
#include <string>

#include "VynScript/SystemFolder.h"
#include "VynStd/StdPlaceholders.h"

/// The common constructor form of the System folders: the folder, then its
/// members. mostDerived is kept for the factory form.
#define VYN_SYSTEM_VALUES_FOLDER_CTOR(Name)                                                          \
  Name(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true); \
  ~Name() override;

/// "System": Float, Int, Lib, Compatibility, Environment, StandardViews, Drawing.
class VynSystemValuesFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesFolder)
};

/// Limits of doubles: Digits, MaxVal, MinVal, Epsilon.
class VynSystemValuesFloatFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesFloatFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesFloatFolder)
};

/// Limits of 32-bit ints: MaxVal, MinVal.
class VynSystemValuesIntFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesIntFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesIntFolder)
};

/// "MKL" and "OpenMP".
class VynSystemValuesLibFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesLibFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesLibFolder)
};

/// The numerical library's settings (the BLAS thread count, its dynamic
/// threads and its reproducibility branch) and the published branch codes.
class VynSystemValuesMKLFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesMKLFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesMKLFolder)

  /// Applies CBWR, NumThreads and DynamicsOnOff, then configures the
  /// sub-folders. Results of the library calls are ignored.
  void ConfigureSystemFolder() override;

 private:
  VynIntVar* cbwr_;
  VynIntVar* numThreads_;
  VynIntVar* dynamics_;
};

/// The OpenMP run time's dynamic thread adjustment.
class VynSystemValuesOpenMPFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesOpenMPFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesOpenMPFolder)

  /// Applies DynamicsOnOff, then configures the sub-folders.
  void ConfigureSystemFolder() override;

 private:
  VynIntVar* dynamics_;
};

/// Switches that keep older behaviour; two read the process environment.
class VynSystemValuesCompatibilityFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesCompatibilityFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesCompatibilityFolder)

  /// The warning about an environment value the folder did not take, once.
  /// The folder is built with the application, before a console has set up
  /// how messages print; so it reports only when asked.
  void ReportEnvironmentWarnings();

 private:
  bool solverVersionRejected_ = false;
};

/// Host name, user name and the two Python homes of the script application,
/// filled at the start of moment Const.
class VynSystemValuesEnvironmentFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesEnvironmentFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesEnvironmentFolder)

  /// The four texts the script application holds, in member order.
  void TakeApplicationTexts();
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
};

/// "StandardViewDefinitions" and "Layers".
class VynSystemValuesStandardViewsFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesStandardViewsFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesStandardViewsFolder)
};

/// The four standard view definitions, linked to the layers at moment Const.
class VynSystemValuesStandardViewDefinitionsFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesStandardViewDefinitionsFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesStandardViewDefinitionsFolder)

  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
};

/// The sixteen object layers of the model view, indices 0 to 15.
class VynSystemValuesLayersFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesLayersFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesLayersFolder)
};

/// "DefaultVisibility".
class VynSystemValuesDrawingFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesDrawingFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesDrawingFolder)
};

/// Nine switches, all Off: whether drawings of each kind start visible.
class VynSystemValuesDefaultVisibilityFolder : public VynSystemFolder {
  VYN_RUNTIME_CLASS(VynSystemValuesDefaultVisibilityFolder)
  VYN_SYSTEM_VALUES_FOLDER_CTOR(VynSystemValuesDefaultVisibilityFolder)
};

/// The solver version the environment variable asks for: 2 to 4, else 4
/// with warning set (absent: 4, no warning).
int32_t ReadShortestPathSolverVersion(const char* text, bool& warning);
/// The angle the environment variable gives; pi when absent or not a number.
double ReadShortestPathMaxAngle(const char* text);
