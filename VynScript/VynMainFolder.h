#pragma once
/// The model root "Main": the folder every object a model declares is built
/// under. It owns the model parser of the last load and runs the load
/// pipeline (scan, parse, construct, check, link, evaluate moment by moment,
/// configure), closes a loaded model, keeps the list of the model's files
/// and answers the queries the rest of the system asks of the model root.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "VynScript/LoadSteps.h"
#include "VynScript/PlaceholderClasses.h"

class ALoadProgress;
class AModifiedValuesFile;
class AVynScriptParser;
class VynObject;
class VynValue;

class VynMainFolder : public VynClassRow<VynMainFolder>::ParentType {
  VYN_RUNTIME_CLASS(VynMainFolder)
  using VynParent = VynClassRow<VynMainFolder>::ParentType;

  /// Load states.
  enum : int32_t { kNothingLoaded = 0, kScanned = 1, kConstructed = 2, kLoaded = 3 };

  /// "Main", Obligatory, Const, no owner.
  VynMainFolder();
  /// Deletes the parser first: the model's objects point at its tokens.
  ~VynMainFolder() override;

  // ---- Load and close (VynMainFolderLoad.cpp) ----

  /// Closes the current model and loads the main file with the load-argument
  /// text, up to and including the step `last`. Every failure is thrown;
  /// what was built so far stays until the next load or close. A load
  /// started while one runs on this thread is refused with an error.
  void DoLoad(ALoadProgress* progress, const std::string& mainFile, const std::string& loadArguments,
              ALoadStep last = ALoadStep::Loaded);
  /// Runs the steps of the current load not yet run, up to and including
  /// `last`. Refused with an error when there is no load to continue (none
  /// started, or the last one failed or was closed); nothing happens when
  /// `last` has run already.
  void ContinueLoad(ALoadProgress* progress, ALoadStep last = ALoadStep::Loaded);
  /// True when the current load has run the step.
  bool HasRunLoadStep(ALoadStep step) const { return stepsRun_ > static_cast<int32_t>(step); }
  /// The global root the next loads link against in place of the
  /// application's: for a program part or a test that builds the global
  /// objects itself. Null goes back to the application's. The caller keeps
  /// the root alive while the model is loaded.
  void SetGlobalRootForLoad(VynFolder* root) { globalRootForLoad_ = root; }
  /// Deletes the loaded model; writes its modified values first when it was
  /// loaded completely and holds any. Waits for a load running on another
  /// thread; refuses, with an error, to wait for one on its own thread.
  void CloseModel(ALoadProgress* progress, int32_t report);
  /// A new parser with the file open in it, replacing the previous one. 1
  /// when the file opened; else the root has no parser, and with report
  /// AErrorScanner_FileWasNotFound is thrown.
  int CreateParser(const std::string& fileName, int32_t report);
  /// Sets the label as the current step and tells the sink it started.
  void BeginLoadStep(ALoadProgress* progress, const char* label, const char* programStep);
  void EndLoadStep(ALoadProgress* progress, int32_t code);

  /// The circular-reference check of the whole tree.
  void DoLoad_CircularReferenceCheck();
  /// Evaluates every value of the model tree, then of the global tree, for
  /// the moment, with the moment's hooks.
  void DoLoad_EvaluateExpressions(TEvaluationMoment moment);

  // ---- Overrides ----

  /// Lets every object run its pre-moment step, then the folder's own.
  void BeginEvaluationMoment(TEvaluationMoment moment) override;
  /// Rebuilds the model-file list, then configures the member system folders.
  void ConfigureSystemFolder() override;

  // ---- Queries ----

  int32_t GetLoadState() const { return loadState_; }
  bool IsLoading() const { return loading_.load(); }
  /// The main file of the last load; "" while the root has no members.
  const char* GetMainFileName() const;
  /// The main file followed by every included file, each once.
  const std::vector<std::string>& GetModelFiles() const { return modelFiles_; }
  /// The parser of the last load; null before the first and after a failed open.
  AVynScriptParser* GetParser() const { return parser_.get(); }
  /// The global root fetched by the last load.
  VynFolder* GetLoadedGlobalRoot() const { return globalRoot_; }
  /// The global root's member recorded in the name's lookup hint; null for
  /// names without one. std::out_of_range for an index beyond the members.
  VynObject* FindGlobalObject(const ACollectedStr& name) const;
  /// The active project's modified-values file name; null when none.
  virtual const char* GetValueInitFileName();
  /// The first member system folder that is an active project; null when none.
  VynSystemFolder* GetActiveProject() const;
  /// Empties the global root's "Path" folder without deleting its members.
  void ClearPathFolder();
  /// The Python homes of the load: path definitions of that name first, then
  /// the default folders.
  void ResolvePythonHomes();

  /// Values and objects of the tree, depth first, a folder before its
  /// members, each folder's members from the last to the first.
  static void CollectValuesOfTree(VynObject* root, std::vector<VynValue*>& out);
  static void CollectObjectsOfTree(VynObject* root, std::vector<VynObject*>& out);

  /// The modified-values file the load offers and the close writes; none by
  /// default. The caller keeps it alive.
  static void SetModifiedValuesFile(AModifiedValuesFile* file);
  static AModifiedValuesFile* GetModifiedValuesFile();

  /// True when a value of the tree holds a value set by the user or loaded
  /// from a values file. The close asks it, also after a load that ran out
  /// of memory, so it allocates nothing for trees of the usual depth.
  bool HasModifiedValues();

 private:
  void RunLoadSteps(ALoadProgress* progress, ALoadStep last);
  void RunLoadStep(ALoadProgress* progress, ALoadStep step);
  void Scan(ALoadProgress* progress);
  void ParseModel(ALoadProgress* progress);
  void ConstructTree(ALoadProgress* progress);
  void LinkAndCheck(ALoadProgress* progress);
  void EvaluateConstants(ALoadProgress* progress);
  void ConfigureModel(ALoadProgress* progress);
  void EvaluateModel(ALoadProgress* progress);
  void ConfigureOutput(ALoadProgress* progress);
  void OfferValuesFile(ALoadProgress* progress);
  void DeleteMembers();

  std::string mainFileName_;
  std::vector<std::string> modelFiles_;
  std::atomic<int32_t> loading_{0};
  std::thread::id loadingThread_;
  int32_t loadState_ = kNothingLoaded;
  VynFolder* globalRoot_ = nullptr;
  VynFolder* globalRootForLoad_ = nullptr;
  std::string loadArguments_;
  /// Steps of the current load run so far; kNoLoad when there is none to
  /// continue.
  static constexpr int32_t kNoLoad = -1;
  int32_t stepsRun_ = kNoLoad;
  std::unique_ptr<AVynScriptParser> parser_;
};

/// Prints "Elapsed Time : %f" of the load timer on "SYSTEM" (INFO).
void GetLoadElapsedTime();
/// Restarts the load timer.
void ResetLoadTimer();
