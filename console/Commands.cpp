// The commands of the console and macro command language.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "VynScript/ExpressionMessages.h"
#include "base/LogSystem.h"
#include "base/ProgramArgParser.h"
#include "console/CommandParser.h"
#include "console/Worker.h"

namespace IOsmira {

namespace {

const char* TokenText(AMacroParser& parser) {
  const AToken* token = parser.GetCurrentToken();
  return token ? token->CStr() : "";
}

// Words of an argument text that fit none of the operation's arguments are
// passed over like extra words behind a command: with a warning naming them.
void WarnUnusedArguments(const CProgramArgParser& parser, const std::string& text) {
  std::string unused;
  parser.Parse(text, nullptr, nullptr, nullptr, nullptr, &unused);
  std::string words;  // the unused words, one blank between them
  for (size_t at = unused.find_first_not_of(" \t"); at != std::string::npos;) {
    const size_t end = std::min(unused.find_first_of(" \t", at), unused.size());
    words += (words.empty() ? "" : " ") + unused.substr(at, end - at);
    at = unused.find_first_not_of(" \t", end);
  }
  if (words.empty()) return;
  std::printf("Warning : %s : has no effect.\n", words.c_str());
  std::fflush(stdout);
}

// Why a run or step is refused: that no operation is selected only when none is.
const char* RunRefusal(const AWorker& worker) {
  const AWorkerControl* head = worker.HeadControl();
  for (const AWorkerControl* c = head; c; c = c->GetBelow()) {
    if (c->GetKind() != kKindVynOperation) continue;
    if (c == head && c->GetState() == kStateIncompletelyFinished) {
      return "command unexpected while the selected operation is incompletely finished; reset it first.\n";
    }
    return "command unexpected.\n";
  }
  return "command unexpected while operation is not selected.\n";
}

}  // namespace

void ACommandParser::DoLoad(const MacroSourceRecord* record) {
  if (record) {
    ReportError(std::string(), nullptr);
    AError_ModelLoadFromGUIMacro(GetCurrentToken()).Report();
    return;
  }
  if (!worker_.CanLoad()) return ReportError(TokenText(*this), "command unexpected.\n");
  if (NextToken() != kMacroString) return ReportError(TokenText(*this), "string parameter with file name expected.\n");
  std::string path;
  ResolveMacroPath(path, nullptr);
  const std::string arguments = RestOfLine(false);
  worker_.LoadModel(path, arguments, nullptr);
}

void ACommandParser::DoOperation(const MacroSourceRecord* record) {
  if (NextToken() != kMacroIdentifier) {
    return ReportError(TokenText(*this), "identifier parameter with operation name expected.\n");
  }
  I2VynObject* object = FindObject(TokenText(*this));
  if (!object) return;
  if (!worker_.SelectOperationRequest(object, record)) {
    return ReportError(TokenText(*this), "Select Operation is not expected or object is not VynOperation.\n");
  }
  RestOfLine(true);
}

void ACommandParser::DoRun(const MacroSourceRecord* record) {
  if (!worker_.CanRun(record)) return ReportError(TokenText(*this), RunRefusal(worker_));
  RestOfLine(true);
  worker_.RunOperationRequest(record);
}

void ACommandParser::DoRunMacro(const std::shared_ptr<MacroSourceRecord>& record) {
  if (NextToken() != kMacroString) {
    return ReportError(TokenText(*this), "runmacro : std::string parameter with file name expected.\n");
  }
  const std::string name = TokenText(*this);
  RestOfLine(true);
  std::string path;
  if (!ResolveMacroPath(path, record.get()) || !OpenMacroFile(path, record)) {
    ReportError(name, "Cannot open macro file.\n");
  }
}

void ACommandParser::DoStep(const MacroSourceRecord* record) {
  if (!worker_.CanStep(record)) return ReportError(TokenText(*this), RunRefusal(worker_));
  int32_t count = 1;
  const int32_t code = NextToken();
  if (code == kMacroInteger) {
    count = static_cast<int32_t>(std::strtol(TokenText(*this), nullptr, 10));
  } else if (code != kMacroEnd && code != kMacroLineEnd) {
    return ReportError(TokenText(*this), "integer parameter expected.\n");
  }
  worker_.StepOperation(count, record);
  RestOfLine(true);
}

void ACommandParser::DoReset(const MacroSourceRecord* record) {
  if (!worker_.CanReset()) return ReportError(TokenText(*this), "command unexpected.\n");
  worker_.ResetRequest(record);
  RestOfLine(true);
}

void ACommandParser::DoExit() {
  if (interactive_) {
    worker_.RequestExit(1);
  } else {
    Log(LogChan::SYSTEM.Warning, "Warning : exit : has no effect for macro running from GUI.\n");
  }
}

void ACommandParser::DoPrint(const char* operation, const MacroSourceRecord* record) {
  if (NextToken() != kMacroIdentifier) {
    return ReportError(TokenText(*this), "identifier parameter with object name expected.\n");
  }
  I2VynObject* object = FindObject(TokenText(*this));
  if (!object) return;
  // A refused request would otherwise pass unnoticed.
  if (!worker_.RunClassOperationRequest(object, operation, nullptr, record)) {
    return ReportError(TokenText(*this), "command unexpected.\n");
  }
  RestOfLine(true);
}

void ACommandParser::DoHelp() {
  int32_t code = NextToken();
  if (code == kMacroLineEnd) code = kMacroEnd;
  if (!PrintCommandHelp(code)) return ReportError(TokenText(*this), "parameter with command name expected.\n");
  RestOfLine(true);
}

void ACommandParser::DoClassOperation(const MacroSourceRecord* record) {
  if (NextToken() != kMacroIdentifier) {
    return ReportError(TokenText(*this), "identifier parameter with object name expected.\n");
  }
  I2VynObject* object = FindObject(TokenText(*this));
  if (!object) return;
  if (NextToken() != kMacroString) {
    ReportError(TokenText(*this), "string parameter with class operation name expected.\n");
    return ListClassOperations(object);
  }
  const std::string name = TokenText(*this);
  const ClassOperationInfo* entry = nullptr;
  if (I2VynObject* target = object->GetReferenceTarget()) {
    if (const IClassOperations* table = worker_.GetClassOperations(target)) entry = table->Find(name);
  }
  if (!entry) {
    if (const IClassOperations* table = worker_.GetClassOperations(object)) entry = table->Find(name);
  }
  if (!entry) {
    ReportError(name, "invalid class operation name.\n");
    return ListClassOperations(object);
  }
  const std::string text = RestOfLine(false);
  CProgramArgParser parser;
  for (const ArgumentDescription& argument : entry->arguments) {
    parser.AddOption(argument.shortName.CStr(), argument.longName.CStr(), argument.description.CStr(), argument.kind,
                     argument.valueName.CStr());
  }
  parser.SetNegativeNumberValues(true);
  WarnUnusedArguments(parser, text);
  const std::unique_ptr<ArgumentList> arguments = object->ParseClassOperationArguments(parser, text);
  if (!arguments) return;
  if (!worker_.RunClassOperationRequest(object, name, arguments.get(), record)) {
    ReportError(name, "command unexpected.\n");
  }
}

}  // namespace IOsmira
