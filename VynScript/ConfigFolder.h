#pragma once
/// Configuration folders: folders whose class sets itself up once after the
/// model is built and linked (finds and checks what it depends on, caches
/// pointers, records the configuration folders it depends on). The base of
/// every 3-D object, operation and study. The application keeps every
/// configuration folder in a table in construction order and, once
/// configured, in an array ordered by dependencies, to which the evaluation
/// walks dispatch each moment's events from ConfigVar on.

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "VynScript/VynFolder.h"

class VynIntVar;

class VynConfigFolder : public VynFolder {
  VYN_RUNTIME_CLASS_NO_FACTORY(VynConfigFolder)

  /// The folder with its counters "UpdConfig", "UpdDesign", "UpdOutput"
  /// (Denied, System appearance, 0); then enters the configuration table.
  VynConfigFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  /// Leaves the table (its entry becomes null) and the ordered array.
  ~VynConfigFolder() override;

  /// Run when the counters are evaluated; each default counts itself up.
  virtual void UpdateConfig();
  virtual void UpdateDesign();
  virtual void UpdateOutput();
  virtual void ConfigHook() {}
  /// The class's configuration step: configure each configuration folder it
  /// depends on with Configure and record it with AddConfigDependency.
  virtual void AfterLoad() {}

  /// Configures folder once: owner and member checks, AfterLoad, then
  /// ValidateObject. A folder met again while it is being configured throws
  /// "Circular dependency in configuration." on it.
  static void Configure(VynConfigFolder* folder);
  /// Configures every configuration folder under the model root: its direct
  /// configuration members first, then those below each member folder.
  static void ConfigureAll(VynFolder* modelRoot);
  /// Empties the configuration table and the ordered array.
  static void ClearTables();

  /// Records that this folder was configured after dependency.
  void AddConfigDependency(VynConfigFolder* dependency) { dependencies_.push_back(dependency); }
  const std::vector<VynConfigFolder*>& GetConfigDependencies() const { return dependencies_; }
  /// 0 not configured, -1 being configured, 1 configured.
  int32_t GetConfigurationState() const { return state_; }
  size_t GetTableIndex() const { return tableIndex_; }
  VynIntVar* GetUpdConfig() const { return updConfig_; }
  VynIntVar* GetUpdDesign() const { return updDesign_; }
  VynIntVar* GetUpdOutput() const { return updOutput_; }

  // ---- Evaluation-moment walks ----

  /// Clears the moment's three dispatch flags, then forwards to the members.
  void PrepareBeginEvaluation() override;
  /// The begin walk of this folder: from ConfigVar on, the first
  /// configuration folder reached runs OnEvaluationMomentStart on every
  /// ordered folder, then its own once more and walks its members; the
  /// others do nothing. Earlier moments walk like a plain folder.
  void BeginEvaluateExpressions(TEvaluationMoment moment);
  /// The same with OnEvaluationMoment (its own not repeated).
  void StepEvaluateExpressions(TEvaluationMoment moment);
  /// The same with ValidateValuesOfMoment.
  void EndEvaluateExpressions(TEvaluationMoment moment);
  /// Clears the three dispatch flags.
  static void ClearMomentFlags();

  bool HasSystemDescription() const override { return true; }
  /// "Configuration dependencies:" and one indented complete name per line;
  /// nothing without dependencies.
  void WriteSystemDescription(std::ostream& os) const override;

 private:
  VynIntVar* updConfig_;
  VynIntVar* updDesign_;
  VynIntVar* updOutput_;
  int32_t state_ = 0;
  std::vector<VynConfigFolder*> dependencies_;
  const std::vector<VynConfigFolder*>* visitMarker_ = nullptr;
  size_t tableIndex_ = 0;

  friend void DoLoad_SetupDependencyArray();
};

/// Orders the configuration folders: each after the folders it depends on,
/// otherwise in construction order. Nothing to do when no folder was added
/// since the last ordering.
void DoLoad_SetupDependencyArray();
/// The name the model root's close uses for VynConfigFolder::ClearTables.
void ClearConfigurationTable();
/// Every configuration folder constructed since the last clear (destroyed
/// ones null), and the ordered array.
const std::vector<VynConfigFolder*>& GetConfigurationTable();
const std::vector<VynConfigFolder*>& GetOrderedConfigurations();

/// The objects of the class below root (root itself not tested), depth-first
/// pre-order in member order, through references; each object and each
/// folder once.
std::vector<VynObject*> CollectObjectsOfClass(VynFolder* root, const VynRuntimeClass* record);
