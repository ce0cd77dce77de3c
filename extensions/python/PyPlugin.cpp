// The exports of the Python plug-in and its interface object: one
// interpreter per process, started on the first Initialise and never
// finalised, modules imported once per absolute path, the GIL taken per call.

#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "extensions/python/PyConvert.h"

namespace {

using IOsmira::IAData;

/// The Python thread id of the thread whose call runs a Python function;
/// 0 between calls. Written and read under the GIL.
std::atomic<unsigned long> gCallingThread{0};

class Status final : public IOsmira::IAPyExStatus {
 public:
  int GetCode() const override { return code_; }
  const char* GetMessage() const override { return code_ == IOsmira::kPyExOk ? nullptr : text_.c_str(); }

  Status* Set(int code, std::string text = std::string()) {
    code_ = code;
    text_ = std::move(text);
    return this;
  }

 private:
  int code_ = IOsmira::kPyExOk;
  std::string text_;
};

/// Extension modules such as numpy's are built without a link to
/// libpython and find its symbols in the global scope; the program loads
/// this plug-in, and with it libpython, locally.
void PromoteLibPython() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&Py_InitializeFromConfig), &info) && info.dli_fname)
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL | RTLD_NODELETE);
}

std::string StartFailure(const PyStatus& status) {
  std::string text = "Python interpreter failed to start";
  if (PyStatus_IsExit(status)) return text + ": exit code " + std::to_string(status.exitcode);
  if (status.func) text += std::string(": ") + status.func;
  if (status.err_msg) text += std::string(": ") + status.err_msg;
  return text;
}

/// The module of the file, imported on first use; a failed import is tried
/// again at the next call. Null with the status set on failure.
PyObject* ModuleOf(const char* file, Status& status) {
  static auto* modules = new std::unordered_map<std::string, PyObject*>;
  // An absolute name seen before needs no resolution: the file system is
  // asked once per name, not once per call.
  static auto* named = new std::unordered_map<std::string, PyObject*>;
  // Calls mostly repeat the last module: found without a key to build.
  static std::string lastName;
  static PyObject* lastModule = nullptr;
  const bool absolute = file && file[0] == '/';
  // One pass over the text: no length is taken before the compare.
  if (absolute && lastModule && std::strcmp(lastName.c_str(), file) == 0) return lastModule;
  if (absolute)
    if (auto it = named->find(file); it != named->end()) {
      lastName = file;
      lastModule = it->second;
      return it->second;
    }
  char resolved[PATH_MAX];
  if (!file || !realpath(file, resolved)) {
    status.Set(IOsmira::kPyExModuleNotFound, std::string("No such file: ") + (file ? file : ""));
    return nullptr;
  }
  const std::string key = resolved;
  if (auto it = modules->find(key); it != modules->end()) {
    if (absolute) named->emplace(file, it->second);
    return it->second;
  }

  std::string name = key.substr(key.rfind('/') + 1);
  name = name.substr(0, name.find('.'));
  // Any file name may hold Python source, whatever its ending.
  PyObject* module = nullptr;
  PyObject* machinery = PyImport_ImportModule("importlib.machinery");
  PyObject* util = machinery ? PyImport_ImportModule("importlib.util") : nullptr;
  if (util) {
    PyObject* loader = PyObject_CallMethod(machinery, "SourceFileLoader", "ss", name.c_str(), resolved);
    PyObject* moduleSpec = loader ? PyObject_CallMethod(util, "spec_from_loader", "sO", name.c_str(), loader) : nullptr;
    if (moduleSpec) module = PyObject_CallMethod(util, "module_from_spec", "O", moduleSpec);
    if (module) {
      PyObject* done = PyObject_CallMethod(loader, "exec_module", "O", module);
      if (!done) Py_CLEAR(module);
      Py_XDECREF(done);
    }
    Py_XDECREF(moduleSpec);
    Py_XDECREF(loader);
  }
  Py_XDECREF(util);
  Py_XDECREF(machinery);
  if (!module) {
    const bool missing = pyplugin::ExceptionIs(PyExc_ImportError) || pyplugin::ExceptionIs(PyExc_FileNotFoundError);
    status.Set(missing ? IOsmira::kPyExModuleNotFound : IOsmira::kPyExException, pyplugin::TakeException());
    return nullptr;
  }
  modules->emplace(key, module);
  if (absolute) named->emplace(file, module);
  return module;
}

/// The interned str of a function name, made once per name and kept for
/// the life of the process like the modules.
PyObject* NameObject(const char* name) {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  static auto* names = new std::unordered_map<std::string, PyObject*, Hash, std::equal_to<>>;
  // Calls mostly repeat the last name: found without hashing it.
  static std::string lastName;
  static PyObject* lastObject = nullptr;
  if (lastObject && std::strcmp(lastName.c_str(), name) == 0) return lastObject;
  PyObject* found = nullptr;
  if (auto it = names->find(std::string_view(name)); it != names->end()) {
    found = it->second;
  } else {
    found = PyUnicode_InternFromString(name);
    if (found) names->emplace(name, found);
  }
  if (found) {
    lastName = name;
    lastObject = found;
  }
  return found;
}

/// A new reference to the module's attribute of that name, null with the
/// Python error set when there is none. Looked up at every call, so that a
/// function the module has since rebound (or defined anew by running its
/// source again) is the one called; a plain module's namespace is asked
/// directly, without building a name or walking the module type.
PyObject* FunctionOf(PyObject* module, const char* name) {
  PyObject* key = NameObject(name);
  if (!key) return nullptr;
  // The last function found in a namespace, with the version its dict had:
  // CPython 3.11 draws a dict's version from one counter for all dicts at
  // every change, so an unchanged version means the same entry, without
  // hashing the name again. Read before the lookup, which may run a key's
  // __eq__: a change that makes is seen at the next call. Held with the GIL.
  static PyObject* lastDict = nullptr;
  static PyObject* lastKey = nullptr;
  static uint64_t lastVersion = 0;
  static PyObject* lastFunction = nullptr;
  // Double-underscore names may be the module type's own descriptors,
  // which come before the namespace: those take the general route.
  if (PyModule_CheckExact(module) && std::strncmp(name, "__", 2) != 0) {
    PyObject* dict = PyModule_GetDict(module);
    const uint64_t version = reinterpret_cast<PyDictObject*>(dict)->ma_version_tag;
    if (dict == lastDict && key == lastKey && version == lastVersion) {
      Py_INCREF(lastFunction);
      return lastFunction;
    }
    if (PyObject* found = PyDict_GetItemWithError(dict, key)) {
      Py_INCREF(found);
      Py_XSETREF(lastFunction, found);
      Py_INCREF(found);
      lastDict = dict;
      lastKey = key;
      lastVersion = version;
      return found;
    }
    if (PyErr_Occurred()) return nullptr;
  }
  // Absent from the namespace: the module's __getattr__ may still answer.
  return PyObject_GetAttr(module, key);
}

class PythonBridge final : public IOsmira::IAPyEx {
 public:
  bool Initialise(const wchar_t* pythonPath) override;
  IOsmira::IAPyExStatus* Call(const IOsmira::APyExRequest* request, IAData* returnData, IAData** arguments,
                              int count) override;

 private:
  Status* CallHeld(const IOsmira::APyExRequest& request, IAData* returnData, IAData** arguments, int count);

  bool attempted_ = false;
  bool started_ = false;
  /// The thread that started the interpreter and its thread state, kept
  /// without the GIL between calls: that thread takes the GIL straight
  /// through it, without the per-thread lookup of PyGILState_Ensure.
  pthread_t starter_{};
  PyThreadState* starterState_ = nullptr;
  std::string failure_;
  Status status_;
  /// The array copies of the arguments, one per position, filled again by
  /// the next call when the function kept none of them.
  std::vector<PyObject*> spares_;
};

bool PythonBridge::Initialise(const wchar_t* pythonPath) {
  if (attempted_) return started_;
  attempted_ = true;
  PromoteLibPython();
  PyConfig config;
  PyConfig_InitPythonConfig(&config);
  // Ctrl+C and the other signals stay the program's.
  config.install_signal_handlers = 0;
  config.parse_argv = 0;
  PyStatus status = PyStatus_Ok();
  if (pythonPath && *pythonPath) status = PyConfig_SetString(&config, &config.pythonpath_env, pythonPath);
  if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
  PyConfig_Clear(&config);
  if (PyStatus_Exception(status)) {
    failure_ = StartFailure(status);
    return false;
  }
  // Each call takes the GIL for itself, on whichever thread it comes.
  starterState_ = PyEval_SaveThread();
  starter_ = pthread_self();
  started_ = true;
  return true;
}

IOsmira::IAPyExStatus* PythonBridge::Call(const IOsmira::APyExRequest* request, IAData* returnData, IAData** arguments,
                                          int count) {
  if (!started_)
    return status_.Set(IOsmira::kPyExException,
                       attempted_ ? failure_ : std::string("Python interpreter failed to start: not initialised"));
  if (!request || !returnData || count < 0 || (count > 0 && !arguments)) return status_.Set(IOsmira::kPyExFailed);
  // A thread that holds the GIL already (a nested call, or a caller of
  // its own) must not take it again: PyGILState_Ensure knows that case.
  if (pthread_equal(pthread_self(), starter_) && !PyGILState_Check()) {
    PyEval_RestoreThread(starterState_);
    Status* status = CallHeld(*request, returnData, arguments, count);
    PyEval_SaveThread();
    return status;
  }
  PyGILState_STATE gil = PyGILState_Ensure();
  Status* status = CallHeld(*request, returnData, arguments, count);
  PyGILState_Release(gil);
  return status;
}

Status* PythonBridge::CallHeld(const IOsmira::APyExRequest& request, IAData* returnData, IAData** arguments,
                               int count) {
  PyObject* module = ModuleOf(request.moduleFile, status_);
  if (!module) return &status_;
  PyObject* function = FunctionOf(module, request.functionName ? request.functionName : "");
  if (!function || !PyCallable_Check(function)) {
    Py_XDECREF(function);
    PyErr_Clear();
    return status_.Set(IOsmira::kPyExFunctionNotFound);
  }
  int code = IOsmira::kPyExOk;
  std::string error;
  const auto size = static_cast<size_t>(count);
  if (spares_.size() < size) spares_.resize(size, nullptr);
  // The usual handful of arguments fits on the stack: no allocation per call.
  std::array<PyObject*, 16> local;
  std::vector<PyObject*> large(size > local.size() ? size : 0, nullptr);
  PyObject** values = large.empty() ? local.data() : large.data();
  size_t made = 0;
  for (; code == IOsmira::kPyExOk && made < size; ++made)
    values[made] = pyplugin::ToPython(arguments[made], &code, &error, &spares_[made]);
  PyObject* result = nullptr;
  if (code == IOsmira::kPyExOk) {
    // The arguments go as they are: no tuple is made for a Python function.
    const unsigned long thread = PyThread_get_thread_ident();
    const unsigned long outer = gCallingThread.exchange(thread);
    result = PyObject_Vectorcall(function, values, size, nullptr);
    gCallingThread.store(outer);
    // An interrupt that came as the function returned is not left for
    // whatever Python runs next on this thread.
    if (outer == 0) PyThreadState_SetAsyncExc(thread, nullptr);
    if (!result) {
      code = IOsmira::kPyExException;
      error = pyplugin::TakeException();
    }
  }
  if (result) code = pyplugin::FromPython(result, returnData);
  if (code == IOsmira::kPyExException && error.empty()) error = pyplugin::TakeException();
  Py_XDECREF(result);
  for (size_t i = 0; i < made; ++i) Py_XDECREF(values[i]);
  Py_DECREF(function);
  return status_.Set(code, std::move(error));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int IOsmira_GetIAPyExVersion() { return 1; }

/// Raises KeyboardInterrupt in the function a call runs, at its next
/// bytecode; nothing between calls. Called from a thread other than the
/// caller's: it waits for the GIL, which the running function gives up at
/// the interpreter's switch interval.
extern "C" __attribute__((visibility("default"))) void IOsmira_InterruptAPyEx() {
  if (!Py_IsInitialized()) return;
  PyGILState_STATE gil = PyGILState_Ensure();
  if (const unsigned long thread = gCallingThread.load()) PyThreadState_SetAsyncExc(thread, PyExc_KeyboardInterrupt);
  PyGILState_Release(gil);
}

extern "C" __attribute__((visibility("default"))) IOsmira::IAPyEx* IOsmira_CreateAPyEx() {
  static auto* bridge = new PythonBridge;
  return bridge;
}
