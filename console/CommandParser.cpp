#include "console/CommandParser.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "VynScript/ExpressionMessages.h"
#include "base/FileRead.h"
#include "base/LogSystem.h"
#include "base/PathUtil.h"
#include "base/ProgramArgParser.h"
#include "base/StrUtil.h"
#include "console/ConsoleInput.h"
#include "console/Worker.h"

namespace IOsmira {

namespace {

struct HelpLine {
  int32_t code;
  const char* text;
};

constexpr HelpLine kHelpLines[] = {
#define HELP(code, text) {code, text},
#include "console/CommandHelp.def"
#undef HELP
};

std::string CurrentDirectory() {
  char buffer[PATH_MAX] = {};
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool HasPrintable(const std::string& text) {
  for (const char c : text) {
    if (std::isgraph(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

}  // namespace

ACommandParser::ACommandParser(AWorker& worker) : worker_(worker) {}
ACommandParser::~ACommandParser() = default;

// ---- Reading ----

bool ACommandParser::ExecuteNextCommand(MacroLevel& level, bool macroRead) {
  std::string line;
  int32_t lineNumber = -1;
  for (AMacroSource* source = level.CurrentSource(); source; source = level.CurrentSource()) {
    if (source->ReadLine(line, lineNumber)) {
      // The source may be deleted while its command runs: take what is needed first.
      const std::string file = source->GetFileName();
      const int32_t echo = source->GetEcho();
      const std::shared_ptr<MacroSourceRecord> record = source->GetRecordShared();
      ExecuteLine(line, file, lineNumber, echo, record);
      return true;
    }
  }
  if (macroRead) return false;
  if (nonInteractive_) {
    worker_.ExitRequest(1);
    return false;
  }
  if (!interactive_) return false;
  ReadConsoleLine(line);
  ExecuteLine(line, std::string(), -1, 0, nullptr);
  return true;
}

AMacroSource* ACommandParser::ReadConsoleLine(std::string& line) {
  std::fputs(">", stdout);
  std::fflush(stdout);
  if (!IOsmira::ReadConsoleLine(worker_.GetInput(), line, [this] { return worker_.IsStopRequested(); })) {
    throw AWorker_AppExitException();
  }
  consoleSource_ = std::make_unique<AMacroSource>(line, std::string(), -1, nullptr, 0);
  return consoleSource_.get();
}

int32_t ACommandParser::RunLoop() {
  ResetInput();
  if (worker_.GetDebugMode() == 1) return worker_.RunJobLoop();
  for (;;) {
    try {
      return worker_.RunJobLoop();
    } catch (...) {
      ReportError("command line parser failure.\n", nullptr);
    }
  }
}

// ---- Executing ----

void ACommandParser::ExecuteLine(const std::string& line, const std::string& file, int32_t lineNumber, int32_t echo,
                                 const std::shared_ptr<MacroSourceRecord>& record) {
  // The scanner and every text the command passes on stop at a zero byte:
  // such a line would run other than it is shown, so it is refused whole.
  if (line.find('\0') != std::string::npos) {
    std::string shown;
    for (const char c : line) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    if (echo) EchoCommand(shown, record.get());
    return ReportError(shown, "zero byte in command line.\n");
  }
  if (echo) EchoCommand(line, record.get());
  currentFile_ = file;
  SetLine(line, file, lineNumber);
  const int32_t code = NextToken();
  Dispatch(code, record.get(), record);
}

void ACommandParser::Dispatch(int32_t code, const MacroSourceRecord* record,
                              const std::shared_ptr<MacroSourceRecord>& shared) {
  switch (code) {
    case kMacroEnd:
    case kMacroLineEnd:
      return;
    case kMacroLoad:
      return DoLoad(record);
    case kMacroOperation:
      return DoOperation(record);
    case kMacroRun:
      return DoRun(record);
    case kMacroRunMacro:
      return DoRunMacro(shared);
    case kMacroStep:
      return DoStep(record);
    case kMacroReset:
      return DoReset(record);
    case kMacroExit:
      return DoExit();
    case kMacroPrint:
      return DoPrint("Dump", record);
    case kMacroPrintDown:
      return DoPrint("Dump All", record);
    case kMacroHelp:
      return DoHelp();
    case kMacroClassOperation:
      return DoClassOperation(record);
    default:
      ReportError(GetCurrentToken()->CStr(), "command expected.\n");
  }
}

void ACommandParser::EchoCommand(const std::string& line, const MacroSourceRecord* record) {
  Log(LogChan::SYSTEM.Info, "\n#### Macro command ");
  if (record) {
    const std::string owner = record->owner ? record->owner->GetCompleteName() : std::string();
    Log(LogChan::SYSTEM.Info, ": %s(%i:%i)", owner.c_str(), record->index, record->count - 1);
  }
  Log(LogChan::SYSTEM.Info, "> %s\n", line.c_str());
}

void ACommandParser::ReportError(const std::string& text, const char* message) {
  if (!text.empty()) {
    const std::string shown = text == "\n" ? std::string("\\n") : text;
    if (message && *message) {
      std::printf("Error : %s : %s", shown.c_str(), message);
    } else {
      std::printf("Error : %s", shown.c_str());
    }
    std::fflush(stdout);
  }
  worker_.CountError();
  worker_.ResetMacroLevels(true, true, false);
  if (nonInteractive_) worker_.ExitRequest(1);
}

std::string ACommandParser::RestOfLine(bool warn) {
  std::string rest = TakeRestOfLine();
  if (warn && HasPrintable(rest)) {
    std::printf("Warning : %s : has no effect.\n", rest.c_str());
    std::fflush(stdout);
  }
  return rest;
}

bool ACommandParser::ResolveMacroPath(std::string& out, const MacroSourceRecord* record) {
  const AToken* token = GetCurrentToken();
  const std::string name = token->CStr();
  const ACollectedStr& file = token->GetFileName();
  if (file.CStr() && *file.CStr()) {
    std::string expanded = name;
    if (IScriptApp* app = worker_.GetApplication()) {
      std::string result;
      if (app->ExpandPathDefinitions(result, name)) expanded = result;
    }
    out = PathUtil::Join(PathUtil::ParentPath(file.CStr()), expanded);
    return true;
  }
  if (record) return false;
  out = PathUtil::Join(CurrentDirectory(), name);
  return true;
}

bool ACommandParser::OpenMacroFile(const std::string& path, const std::shared_ptr<MacroSourceRecord>& record) {
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return false;
  text->push_back('\n');
  auto source = std::make_unique<AMacroSource>(std::move(*text), path, 1, record, 1);
  if (record) {
    MacroLevel* level = worker_.GetMacroLevel(record->level);
    if (!level || !level->AddSource(std::move(source))) return false;
    ResetInput();
    return true;
  }
  return worker_.CurrentMacroLevel()->AddSource(std::move(source));
}

I2VynObject* ACommandParser::FindObject(const std::string& name) {
  I2VynObject* root = worker_.GetRootObject();
  I2VynObject* object = root ? root->FindObject(name) : nullptr;
  if (!object) ReportError(name, "Unresolved object.\n");
  return object;
}

void ACommandParser::ListClassOperations(I2VynObject* object) {
  std::fputs("class operations for given object:\n", stdout);
  I2VynObject* owner = object->GetReferenceTarget() ? object->GetReferenceTarget() : object;
  if (const IClassOperations* table = worker_.GetClassOperations(owner)) {
    for (int32_t i = 0; i < table->GetCount(); ++i) std::printf("  %s\n", table->GetEntry(i).name.CStr());
  }
  std::fflush(stdout);
}

ACollectedStr ACommandParser::CurrentCommandFolder() const {
  if (currentFile_.empty()) return ACollectedStr::GetEmpty();
  return ACollectedStr::Get(PathUtil::ParentPath(currentFile_));
}

bool ACommandParser::PrintCommandHelp(int32_t code) {
  if (code == kMacroLineEnd) code = kMacroHelp;
  bool printed = false;
  for (const HelpLine& line : kHelpLines) {
    if (code == 0 || line.code == code) {
      std::fputs(line.text, stdout);
      printed = true;
    }
  }
  std::fflush(stdout);
  return printed;
}

}  // namespace IOsmira
