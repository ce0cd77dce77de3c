#include "VynScript/VynScriptApp.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "VynScript/FileTempFolder.h"
#include "VynScript/LibraryRegistry.h"
#include "base/LogSystem.h"
#include "base/ProgramArgParser.h"

namespace {

VynScriptApp*& AppSlot() {
  static VynScriptApp* app = nullptr;
  return app;
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX] = {};
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string TextOr(const char* text, const std::string& fallback) { return text ? std::string(text) : fallback; }

// The stored text is kept scrambled so that it does not lie in memory as
// plain text; a fixed key suffices for that.
std::string Scramble(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ static_cast<char>(0x5A + i % 7));
  return out;
}

const CProgramArgParser& LoadArgumentParser() {
  static const CProgramArgParser parser = [] {
    CProgramArgParser p;
    p.AddOption("def", "define", "Specifies VynScript loader preprocessor definitions.", CProgramArgParser::kText, "");
    p.AddOption("p", "path", "Specifies VynScript loader preprocessor path definition.", CProgramArgParser::kText, "");
    return p;
  }();
  return parser;
}

bool HasPrintable(const std::string& text) { return text.find_first_not_of(" \t\r\n") != std::string::npos; }

}  // namespace

VynScriptApp* GetVynScriptApp() { return AppSlot(); }

VynScriptApp::VynScriptApp() {
  AppSlot() = this;
  SetScriptTreeRoots(&roots_);
}

VynScriptApp::~VynScriptApp() {
  CleanTemporaryFolders();
  if (GetScriptTreeRoots() == &roots_) SetScriptTreeRoots(nullptr);
  if (AppSlot() == this) AppSlot() = nullptr;
  std::lock_guard<std::mutex> guard(lock_);
  storedText_.clear();
}

int32_t VynScriptApp::LoadModel(ALoadProgress* progress, const std::string& mainFile, const std::string& loadArguments,
                                ALoadStep last) {
  main_.DoLoad(progress, mainFile, loadArguments, last);
  return 1;
}

int32_t VynScriptApp::UnloadModel(ALoadProgress* progress) {
  main_.CloseModel(progress, 0);
  return 1;
}

void VynScriptApp::BuildSystemDefinitions(std::string&, const std::string&) {}

bool VynScriptApp::isPluginActive(std::string) {
  LogLine(LogChan::SYSTEM.Error,
          "VynScriptApp::isPluginActive implementation called. Only the overwritten method is designed to be called.");
  return false;
}

int32_t VynScriptApp::RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors) {
  return ALibraryRegistry::Instance().RunSelfTest(name, testsRun, errors);
}

void VynScriptApp::SetSystemPaths(const char* installFolder, const char* executablePath, const char* commonAppData,
                                  const char* appData, const char* localAppData, const char* documents,
                                  const char* tempBase, const char* hostName, const char* userName) {
  const std::string cwd = CurrentDirectory();
  installFolder_ = TextOr(installFolder, cwd);
  executablePath_ = TextOr(executablePath, installFolder ? std::string() : cwd);
  commonAppData_ = TextOr(commonAppData, executablePath_);
  appData_ = TextOr(appData, commonAppData_);
  localAppData_ = TextOr(localAppData, appData_);
  documents_ = TextOr(documents, appData_);
  hostName_ = TextOr(hostName, std::string());
  userName_ = TextOr(userName, std::string());
  tempBase_ = TextOr(tempBase, localAppData_);
  tempFolder_.clear();
  GetTemporaryFolder();
  CleanTemporaryFolders();
}

const std::string& VynScriptApp::GetTemporaryFolder() {
  // The folder and its lock follow the platform's rule for temporary
  // folders: a private "tempPID<pid>" folder whose flock the process holds
  // until it ends, so no other process removes it while it runs.
  if (tempFolder_.empty()) tempFolder_ = GetProcessTempFolder();
  return tempFolder_;
}

void VynScriptApp::CleanTemporaryFolders() { ClearOldTempFolders(); }

const std::vector<ALoadDefinition>& VynScriptApp::BuildLoadArguments(const std::string& loadArguments,
                                                                     const std::string& mainFile) {
  std::string text;
  BuildSystemDefinitions(text, mainFile);
  text += " ";
  text += loadArguments;
  ParseLoadArguments(text);
  return loadArguments_;
}

void VynScriptApp::ParseLoadArguments(const std::string& text) {
  std::vector<CProgramArgParser::Option> parsed;
  std::string leftover;
  LoadArgumentParser().Parse(text, nullptr, nullptr, &parsed, nullptr, &leftover);
  if (HasPrintable(leftover))
    Log(LogChan::VYNSCRIPT.Warning, "Warning : arguments has no effect :\n  %s\n", leftover.c_str());
  for (const CProgramArgParser::Option& option : parsed) {
    ALoadDefinition definition;
    definition.kind = option.shortName == "p" ? ALoadDefinition::kPath : ALoadDefinition::kDefine;
    definition.name = option.valueText;
    definition.value = option.assignedText;
    auto same = std::find_if(loadArguments_.begin(), loadArguments_.end(),
                             [&](const ALoadDefinition& kept) { return kept.name == definition.name; });
    if (same != loadArguments_.end())
      *same = std::move(definition);
    else
      loadArguments_.push_back(std::move(definition));
  }
}

std::string VynScriptApp::GetStoredText() const {
  std::lock_guard<std::mutex> guard(lock_);
  return Scramble(storedText_);
}

void VynScriptApp::SetStoredText(const std::string& text) {
  std::lock_guard<std::mutex> guard(lock_);
  storedText_ = Scramble(text);
}
