// Calls of Python module functions through the process's Python plug-in.

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>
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

}  // namespace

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

  IOsmira::IAPyExStatus* status = python->Call(&request, result->GetData(), list, static_cast<int>(arguments.size()));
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
