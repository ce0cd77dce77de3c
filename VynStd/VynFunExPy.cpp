// Calls of Python module functions through the process's Python plug-in.

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "VynScript/FileValue.h"
#include "VynScript/NameScope.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynScriptApp.h"
#include "VynScript/VynValue.h"
#include "VynStd/OperationBase.h"
#include "VynStd/PythonPlugin.h"
#include "VynStd/StdClassLibraryMessages.h"
#include "VynStd/VynFunEx.h"
#include "base/ErrorHook.h"

namespace {

constexpr char kChangedFolder[] =
    "Change of Python folder detected - Osmira Python usage requires restart of Osmira when changing Python folder - "
    "Please restart Osmira and reload the model.";
constexpr char kCallContext[] = "External Python module extention call";

const std::string& ConfiguredPythonFolder() {
  static const std::string none;
  const VynScriptApp* app = GetVynScriptApp();
  return app ? app->GetPythonHome() : none;
}

// A Python function that does not return never reaches the run's next
// step, where a user's interrupt is seen: a watcher raises the interrupt in
// the interpreter when a call still runs a poll after a break was asked
// (or an interrupt of the run is pending). A call costs two atomic writes.
std::atomic<int32_t> gCallsRunning{0};
std::atomic<uint64_t> gCallSerial{0};
std::atomic<bool> gBreakAsked{false};

using InterruptFunction = void (*)();

void WatchForBreaks(InterruptFunction interrupt) {
  constexpr auto kPoll = std::chrono::milliseconds(50);
  uint64_t seen = 0;  // the call running when a break was first seen
  uint64_t sent = 0;  // the call last interrupted
  for (;;) {
    std::this_thread::sleep_for(kPoll);
    const uint64_t serial = gCallSerial.load();
    const bool asked = gCallsRunning.load() > 0 && (gBreakAsked.load() || VynOperation::IsInterruptPending());
    if (!asked) {
      seen = 0;
      continue;
    }
    if (seen == serial && sent != serial) {
      interrupt();
      sent = serial;
    }
    seen = serial;
  }
}

// The plug-in's interrupt export, with its watcher started on first use;
// a plug-in without it runs its calls unwatched.
void StartBreakWatcher(void* plugin) {
  static std::once_flag started;
  std::call_once(started, [plugin] {
    auto interrupt = reinterpret_cast<InterruptFunction>(dlsym(plugin, "IOsmira_InterruptAPyEx"));
    if (interrupt) std::thread(WatchForBreaks, interrupt).detach();
  });
}

// Marks a call as running for the watcher; the outermost call's end drops a
// break asked for it.
class WatchedCall {
 public:
  WatchedCall() {
    gCallSerial.fetch_add(1);
    gCallsRunning.fetch_add(1);
  }
  ~WatchedCall() {
    if (gCallsRunning.fetch_sub(1) == 1) gBreakAsked.store(false);
  }
  WatchedCall(const WatchedCall&) = delete;
  WatchedCall& operator=(const WatchedCall&) = delete;
};

}  // namespace

bool VynFunExMonoPy::RequestBreak() {
  if (gCallsRunning.load() == 0) return false;
  gBreakAsked.store(true);
  return true;
}

VynValue* VynFunExMonoPy::Evaluate(VynFunction* /*function*/, AExpression3Gen* call, const ADataList& arguments) {
  const std::string& folder = ConfiguredPythonFolder();
  void* plugin = FindPythonPluginDll(folder);
  if (!plugin) {
    AErrorInVynScriptExtension_PyExtentionModule_Matching_Osmira_Python_dll_WasNotFound(this).Report();
    return nullptr;
  }
  if (folder != GetPythonExDllContainer().GetPythonFolder())
    VynErrorInObject_IncompleteCppCodedError(this, kChangedFolder, 4).Report();
  VynValue* result = GetReturn();
  if (!result) {
    AErrorInVynScriptExtension_VynFunEx_MissingReturnMember(GetOwner()).Raise();
  }
  PythonEnvGuard guard(folder);
  if (GetScriptDialogHost().GetDebugMode() == 1) {
    CallModule(plugin, guard.GetPythonPath(), result, call, arguments);
    return result;
  }
  try {
    CallModule(plugin, guard.GetPythonPath(), result, call, arguments);
  } catch (const AUsrIO::AStdUsrMsg&) {
    throw;
  } catch (...) {
    ASystemMessages::AError_UnknownError(CurrentExceptionText(), kCallContext, "").Raise();
  }
  return result;
}

void VynFunExMonoPy::CallModule(void* plugin, const std::string& pythonPath, VynValue* result, AExpression3Gen* call,
                                const ADataList& arguments) {
  // The accepted library stays for the life of the process: its export is
  // looked up once.
  static void* boundPlugin = nullptr;
  static IOsmira_CreateAPyExFunction create = nullptr;
  if (plugin != boundPlugin) {
    create = reinterpret_cast<IOsmira_CreateAPyExFunction>(dlsym(plugin, "IOsmira_CreateAPyEx"));
    boundPlugin = plugin;
  }
  IOsmira::IAPyEx* python = create ? create() : nullptr;
  if (!python) return;
  InitialisePythonWithAbortHandler(python, pythonPath);

  const ACollectedStr moduleFile = moduleFile_->GetData()->GetFileName(0);
  // The plug-in imports a module once per process, so a file that could be
  // read once is not asked about again (a system call per call otherwise).
  // Calls mostly repeat the last module: known readable without a lookup.
  static std::unordered_set<ACollectedStr> readable;
  static const char* lastReadable = nullptr;  // pooled texts live as long as the process
  if (moduleFile.CStr() != lastReadable) {
    if (!readable.count(moduleFile) && access(moduleFile.CStr(), R_OK) == 0) readable.insert(moduleFile);
    if (!readable.count(moduleFile)) {
      AErrorInVynScriptExtension_PyExtentionModule_PyModuleWasNotFound(this, nullptr, moduleFile.CStr()).Report();
      return;
    }
    lastReadable = moduleFile.CStr();
  }

  // Names do not change once the model is loaded.
  if (completeName_.empty()) completeName_ = GetCompleteName(this);
  const std::string& completeName = completeName_;
  IOsmira::APyExRequest request{};
  request.moduleFile = moduleFile.CStr();
  request.functionName = GetName().CStr();
  request.completeName = completeName.c_str();
  if (const auto* scope = moduleFile_->GetDeclarationScope())
    if (const AToken* token = scope->GetAssignedExpressionToken()) {
      request.declarationFile = token->GetFileName().CStr();
      request.declarationLine = token->GetLine();
    }
  const AToken* callToken = call ? call->GetToken() : nullptr;
  request.callFile = callToken ? callToken->GetFileName().CStr() : "";

  // The usual handful of arguments fits on the stack: no allocation per call.
  std::array<IOsmira::IAData*, 16> local;
  std::vector<IOsmira::IAData*> large;
  IOsmira::IAData** list = local.data();
  if (arguments.size() > local.size()) {
    large.resize(arguments.size());
    list = large.data();
  }
  // The plug-in reads the arguments only; the interface has no const form.
  for (size_t i = 0; i < arguments.size(); ++i) list[i] = const_cast<AData*>(arguments[i]);

  StartBreakWatcher(plugin);
  IOsmira::IAPyExStatus* status = nullptr;
  {
    WatchedCall watched;
    status = python->Call(&request, result->GetData(), list, static_cast<int>(arguments.size()));
  }
  if (!status) {
    ASystemMessages::AError_UnknownError(std::string("no status answered"), "Python module", "").Raise();
  }
  ReportStatus(status->GetCode(), status->GetMessage(), moduleFile.CStr(), result);
}

void VynFunExMonoPy::ReportStatus(int code, const char* text, const char* moduleFile, VynValue* result) {
  switch (code) {
    case IOsmira::kPyExOk:
      return;
    case IOsmira::kPyExFailed:
      ASystemMessages::AError_UnknownError(std::string(), "Python module", "").Raise();
    case IOsmira::kPyExModuleNotFound:
      AErrorInVynScriptExtension_PyExtentionModule_PyModuleWasNotFound(this, text, moduleFile).Raise();
    case IOsmira::kPyExFunctionNotFound:
      AErrorInVynScriptExtension_PyExtentionModule_PyFunctionWasNotFound(this, nullptr, moduleFile).Raise();
    case IOsmira::kPyExException:
      AErrorInVynScriptExtension_PyExtentionModule_ExceptionInPyModule(this, text).Raise();
    case IOsmira::kPyExNoReturnConversion:
      AErrorInVynScriptExtension_PyExtentionModule_NoPyReturnTypeConversion(this, result).Raise();
    case IOsmira::kPyExArgumentNotSupported:
      AErrorInVynScriptExtension_VynFunEx_DeclaredArgumentTypeIsNotSupported(result).Raise();
    default:
      // A code this program does not know is no success: the Return data
      // may hold anything.
      ASystemMessages::AError_UnknownError("status code " + std::to_string(code), "Python module", "").Raise();
  }
}
