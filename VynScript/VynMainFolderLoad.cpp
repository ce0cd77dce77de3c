// The load pipeline of the model root and the close of a loaded model.

#include <chrono>
#include <string>
#include <thread>

#include "VynScript/ConfigFolder.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/LoadHooks.h"
#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/Parser/DottedName.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynMainFolder.h"
#include "VynScript/VynScriptApp.h"
#include "VynScript/VynValue.h"
#include "base/LogSystem.h"
#include "base/UsrMsg.h"

namespace {

// One line on "SYSTEM" at INFO; texts that end a line themselves get no
// second line end.
void WriteLine(const std::string& text) {
  if (!text.empty() && text.back() == '\n')
    Log(LogChan::SYSTEM.Info, "%s", text.c_str());
  else
    LogLine(LogChan::SYSTEM.Info, text);
}

// A failure of the load itself rather than of a place in the script: it
// goes out under the system group's number, so no message prints with id 0.
[[noreturn]] void ThrowLoadError(const std::string& text) {
  ASystemMessages::AError_UnknownError message(std::nullopt, "Model load", text.c_str());
  message.Raise();
}

// Clears the loading flag however the load ends.
class LoadingFlag {
 public:
  LoadingFlag(std::atomic<int32_t>& flag, std::thread::id& thread) : flag_(flag) {
    thread = std::this_thread::get_id();
    flag_ = 1;
  }
  ~LoadingFlag() { flag_ = 0; }
  LoadingFlag(const LoadingFlag&) = delete;
  LoadingFlag& operator=(const LoadingFlag&) = delete;

 private:
  std::atomic<int32_t>& flag_;
};

// A model that names a global object binds the object to that model's
// declaration records, which go with the model's parser. The next load
// replaces the parser and links the global tree again, so it must find no
// record of the model before.
void ForgetModelDeclarations(VynFolder& globalRoot) {
  std::vector<VynObject*> pending{&globalRoot};
  while (!pending.empty()) {
    VynObject* object = pending.back();
    pending.pop_back();
    object->ClearDeclarationScope(0);
    if (object->IsFolder()) {
      const std::vector<VynObject*>& members = static_cast<VynFolder*>(object)->GetMembers();
      pending.insert(pending.end(), members.begin(), members.end());
    }
  }
}

}  // namespace

void VynMainFolder::BeginLoadStep(ALoadProgress* progress, const char* label, const char*) {
  if (progress) progress->BeginStep(label);
}

void VynMainFolder::EndLoadStep(ALoadProgress* progress, int32_t code) {
  if (progress) progress->EndStep(code);
}

void VynMainFolder::DoLoad(ALoadProgress* progress, const std::string& mainFile, const std::string& loadArguments,
                           ALoadStep last) {
  ResetLoadTimer();
  // A second load while one runs would delete the model under the first.
  if (loading_.load())
    ThrowLoadError("The model '" + mainFile + "' cannot be loaded while another model is being loaded");
  CloseModel(progress, 0);
  LoadingFlag flag(loading_, loadingThread_);
  VynScriptApp* app = GetVynScriptApp();
  globalRoot_ = globalRootForLoad_ ? globalRootForLoad_ : app ? app->GetGlobalRoot() : nullptr;
  if (globalRoot_) ForgetModelDeclarations(*globalRoot_);
  CreateParser(mainFile, 1);
  mainFileName_ = mainFile;
  loadArguments_ = loadArguments;
  stepsRun_ = 0;
  Log(LogChan::SYSTEM.Info, "Loading  %s  :  \"%s\"\n", "Main", mainFileName_.c_str());
  RunLoadSteps(progress, last);
}

void VynMainFolder::ContinueLoad(ALoadProgress* progress, ALoadStep last) {
  if (loading_.load()) ThrowLoadError("The model cannot be loaded further while another model is being loaded");
  if (stepsRun_ == kNoLoad) ThrowLoadError("There is no model load to continue");
  LoadingFlag flag(loading_, loadingThread_);
  RunLoadSteps(progress, last);
}

void VynMainFolder::RunLoadSteps(ALoadProgress* progress, ALoadStep last) {
  while (stepsRun_ != kNoLoad && stepsRun_ <= static_cast<int32_t>(last)) {
    const auto step = static_cast<ALoadStep>(stepsRun_);
    // A step that throws leaves a model that no later step may build on.
    stepsRun_ = kNoLoad;
    RunLoadStep(progress, step);
    stepsRun_ = static_cast<int32_t>(step) + 1;
  }
}

void VynMainFolder::RunLoadStep(ALoadProgress* progress, ALoadStep step) {
  switch (step) {
    case ALoadStep::Scan:
      return Scan(progress);
    case ALoadStep::Parse:
      return ParseModel(progress);
    case ALoadStep::ConstructTree:
      return ConstructTree(progress);
    case ALoadStep::LinkIds:
      return LinkAndCheck(progress);
    case ALoadStep::EvaluateConstants:
      return EvaluateConstants(progress);
    case ALoadStep::Configure:
      return ConfigureModel(progress);
    case ALoadStep::Evaluate:
      return EvaluateModel(progress);
    case ALoadStep::Loaded:
      ConfigureOutput(progress);
      OfferValuesFile(progress);
      // What the application builds on the model (its scene) can still fail
      // the load: success is announced after it.
      if (VynScriptApp* app = GetVynScriptApp(); app && &app->UpdMainFolder() == this) app->OnModelLoaded();
      WriteLine("Loaded successfully.");
      GetLoadElapsedTime();
      return;
  }
}

void VynMainFolder::Scan(ALoadProgress* progress) {
  VynScriptApp* app = GetVynScriptApp();
  std::vector<ALoadDefinition> definitions;
  if (app) definitions = app->BuildLoadArguments(loadArguments_, mainFileName_);

  WriteLine("Scanning...");
  BeginLoadStep(progress, "Scanning", "pParser->DoScann(pParametersString)");
  if (parser_->DoScann(definitions) != 0) ThrowLoadError("Preprocessing of '" + mainFileName_ + "' failed");
  EndLoadStep(progress, 16);
  loadState_ = kScanned;
  ResolvePythonHomes();
}

void VynMainFolder::ParseModel(ALoadProgress* progress) {
  WriteLine("Passing...");
  BeginLoadStep(progress, "Parsing", "pParser->DoParse()");
  VynParse::AScopeStore& scopes = parser_->UpdScopes();
  scopes.SetModelRoot(this);
  scopes.SetGlobalLookup([this](const ACollectedStr& name) -> VynObject* {
    if (VynObject* found = FindGlobalObject(name)) return found;
    return globalRoot_ ? globalRoot_->FindMemberByName(name) : nullptr;
  });
  ObjectNamePath::SetMainRoot(this);
  if (parser_->Parse() != 0) ThrowLoadError("Parsing of '" + mainFileName_ + "' failed");
  EndLoadStep(progress, 0);
}

void VynMainFolder::ConstructTree(ALoadProgress* progress) {
  VynParse::AGlobalNameScope* root = parser_->GetRootScope();
  WriteLine("Constructing model tree...");
  BeginLoadStep(progress, "Constructing model tree", "pRootScope->DoLoad_ConstructTree()");
  if (root) root->DoLoad_ConstructTree();
  loadState_ = kConstructed;
  EndLoadStep(progress, 0);

  BeginLoadStep(progress, "Validating model tree", "DoLoad_ConstructTreeCheck()");
  if (root) VynParse::DoLoad_ConstructTreeCheck(root->GetRecord());
  EndLoadStep(progress, 0);
}

void VynMainFolder::LinkAndCheck(ALoadProgress* progress) {
  VynFolder* global = globalRoot_;
  WriteLine("Linking identifiers...");
  BeginLoadStep(progress, "Linking identifiers", "DoLoad_LinkIds()");
  if (global) global->DoLoad_LinkIds(false);
  DoLoad_LinkIds(false);
  EndLoadStep(progress, 0);

  BeginLoadStep(progress, "Validating references", "DoLoad_CircularReferenceCheck()");
  DoLoad_CircularReferenceCheck();
  EndLoadStep(progress, 0);

  BeginLoadStep(progress, "Looking up dependencies", "DoLoad_LookUpDependencies()");
  // One walk over both trees: a value walked once is not walked again.
  ACircularWalk walk;
  for (VynFolder* tree : {global, static_cast<VynFolder*>(this)}) {
    if (!tree) continue;
    tree->DoLoad_LookUpDependencies();
    tree->CheckCircularDependencies();
  }
  EndLoadStep(progress, 0);

  if (global) ReportDeprecatedRecursive(*global);
  ReportDeprecatedRecursive(*this);
  BeginEvaluationMoment(AMemberAttributes::Const);
  if (global) global->CheckInitialisation();
  CheckInitialisation();

  BeginLoadStep(progress, "Updating", "UpdateValidEvaluationMoment()");
  UpdateValidEvaluationMoment();
  if (global) global->UpdateValidEvaluationMoment();
  EndLoadStep(progress, 0);
}

void VynMainFolder::EvaluateConstants(ALoadProgress* progress) {
  WriteLine("Evaluating constants...");
  BeginLoadStep(progress, "Evaluating constants", "DoLoad_EvaluateExpressions(Const)");
  DoLoad_EvaluateExpressions(AMemberAttributes::Const);
  EndLoadStep(progress, 0);
}

void VynMainFolder::ConfigureModel(ALoadProgress* progress) {
  WriteLine("Configuring model...");
  BeginLoadStep(progress, "Configuring model (1/3)", "ConfigureSystemFolder()");
  if (auto* global = dynamic_cast<VynSystemFolder*>(globalRoot_)) global->ConfigureSystemFolder();
  ConfigureSystemFolder();
  VynConfigFolder::ConfigureAll(this);
  EndLoadStep(progress, 0);
  BeginLoadStep(progress, "Configuring model (2/3)", "DoLoad_SetupDependencyArray()");
  DoLoad_SetupDependencyArray();
  EndLoadStep(progress, 0);
  BeginLoadStep(progress, "Configuring model (3/3)", "DoLoad_EvaluateExpressions(ConfigVar)");
  DoLoad_EvaluateExpressions(AMemberAttributes::ConfigVar);
  EndLoadStep(progress, 0);
}

void VynMainFolder::EvaluateModel(ALoadProgress* progress) {
  WriteLine("Evaluating model...");
  constexpr TEvaluationMoment kFirst = AMemberAttributes::DesignVar;
  constexpr TEvaluationMoment kLast = AMemberAttributes::RuntimeVar;
  for (TEvaluationMoment moment = kFirst; moment <= kLast; moment = NextMoment(moment)) {
    const std::string label =
        "Evaluating variables (" + std::to_string(moment - kFirst + 1) + "/" + std::to_string(kLast - kFirst + 1) + ")";
    BeginLoadStep(progress, label.c_str(), "DoLoad_EvaluateExpressions(moment)");
    DoLoad_EvaluateExpressions(moment);
    EndLoadStep(progress, 0);
  }
}

void VynMainFolder::ConfigureOutput(ALoadProgress* progress) {
  BeginLoadStep(progress, "Configuring output", "DoLoadPostProcess()");
  // Walked in place: a list of every value of a big model would raise the
  // load's peak memory at its very end.
  const VynRuntimeClass* floatClass = VynFloat::RuntimeClass();
  std::vector<VynObject*> pending{this};
  while (!pending.empty()) {
    VynObject* object = pending.back();
    pending.pop_back();
    if (object->IsValue() && object->IsKindOf(floatClass)) static_cast<VynValue*>(object)->SetOutputMark(0);
    if (object->IsFolder()) {
      const std::vector<VynObject*>& members = static_cast<VynFolder*>(object)->GetMembers();
      pending.insert(pending.end(), members.begin(), members.end());
    }
  }
  ValidateTree();
  EndLoadStep(progress, 15);
  loadState_ = kLoaded;
  ResetExpressionHandler();
}

void VynMainFolder::OfferValuesFile(ALoadProgress* progress) {
  AModifiedValuesFile* file = GetModifiedValuesFile();
  if (!file || !file->OfferLoad(*this)) return;
  BeginLoadStep(progress, "", "LoadValuesFile()");
  file->Load(*this);
  UpdateExpressions();
  EndLoadStep(progress, 5);
}

void VynMainFolder::DoLoad_EvaluateExpressions(TEvaluationMoment moment) {
  BeginEvaluationMoment(moment);
  BeginEvaluateExpressions(*this, moment);
  // The global root's own moment starts only after the model's values: what
  // those read of it must be ready before them.
  if (auto* global = dynamic_cast<VynGlobalBase*>(globalRoot_)) global->PrepareModelMoment(moment);
  EvaluateExpressionsOfTree(this, moment, true);
  EndEvaluateExpressions(*this, moment);
  if (!globalRoot_) return;
  BeginEvaluateExpressions(*globalRoot_, moment);
  EvaluateExpressionsOfTree(globalRoot_, moment, true);
  EndEvaluateExpressions(*globalRoot_, moment);
}

void VynMainFolder::BeginEvaluationMoment(TEvaluationMoment moment) {
  VynConfigFolder::ClearMomentFlags();
  VynParent::BeginEvaluationMoment(moment);
}

void VynMainFolder::CloseModel(ALoadProgress*, int32_t) {
  if (loading_.load()) {
    // Waiting for a load on this very thread would never end.
    if (loadingThread_ == std::this_thread::get_id())
      ThrowLoadError("The model cannot be closed while it is being loaded");
    while (loading_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const bool hasModel = !GetMembers().empty();
  if (hasModel) {
    WriteLine("\nClosing model...");
    if (loadState_ == kLoaded) {
      WriteLine("\nSaving modified values...");
      // Only a model holding set or loaded values writes the file: writing
      // one without any would empty the user's file.
      AModifiedValuesFile* file = GetModifiedValuesFile();
      if (file && HasModifiedValues()) file->Save(*this);
    }
    WriteLine("\nDeleting loaded model...");
  }
  stepsRun_ = kNoLoad;
  ClearConfigurationTable();
  if (parser_) {
    loadState_ = kNothingLoaded;
    parser_->ResetIncludeTree();
  }
  ClearPathFolder();
  if (hasModel) {
    DeleteMembers();
    WriteLine("\n...Model deleted.\n");
  }
  SetDeclarationScope(nullptr, nullptr, 0);
}
