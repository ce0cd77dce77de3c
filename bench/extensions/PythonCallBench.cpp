// One call of a Python extension function as an expression makes it
// (plug-in lookup, environment guard, request, conversions both ways; with
// and without the caller's copy of Return) against the same Python function called through
// the C API on a prepared ndarray in the same process, with and without the
// two copies every call through the program makes. Targets: on a
// 3-vector at most 4 us more than the direct call (median), on 10,000
// doubles at most 2 times it.

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "VynScript/FileValue.h"
#include "VynScript/FunctionMembers.h"
#include "VynScript/LibraryStartup.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynValueBasic.h"
#include "VynStd/StdStartup.h"
#include "VynStd/VynFunEx.h"
#include "VynStd/VynStdApp.h"
#include "bench/BenchPaths.h"
#include "bench/VynStd/BenchRoots.h"

namespace {

struct Started {
  Started() {
    static const bool once = [] {
      InstallStdStartup();
      StartLibraries();
      // An application configured with the Debian interpreter's folder, so
      // that every call runs under the environment guard.
      static auto* app = new VynStdApp;
      app->SetPythonHomes("/usr", "");
      return true;
    }();
    (void)once;
  }
};

/// A VynFunEx "BenchPyScale" with one Python signature "Scale":
/// (VynFloat a, VynFloat s), Return VynFloat of n elements.
struct ScaleFunction {
  explicit ScaleFunction(int32_t n) {
    VynFolder* global = roots.GetGlobalRoot();
    function = new VynFunEx(global, ACollectedStr::Get("BenchPyScale"), BuiltInFunctionAttributes());
    auto* signature = new VynFunExMonoPy(function, ACollectedStr::Get("Scale"), SignatureAttributes());
    signature->GetModuleFile()->GetData()->SetFileName(
        ACollectedStr::Get(osmira::bench::SourcePath("bench/extensions/bench_pyext.py").c_str()), 0);
    CreateFloatMember(signature->GetArgList(), ACollectedStr::Get("a"), ArgumentAttributes());
    CreateFloatMember(signature->GetArgList(), ACollectedStr::Get("s"), ArgumentAttributes());
    VynFloat* ret = CreateFloatMember(function, ACollectedStr::Get("Return"), ArgumentAttributes());
    const int32_t shape[] = {n, -2};
    ret->GetData()->SetDimensions(shape);
    a.SetDimensions(shape);
    for (int32_t i = 0; i < n; ++i) a.GetDoubleData()[i] = i;
    const int32_t scalar[] = {-2};
    s.SetDimensions(scalar);
    s.SetDouble(2.0, 0);
    result.SetDimensions(shape);
    arguments = {&a, &s};
  }
  Started started;
  fnbench::Roots roots;
  VynFunEx* function = nullptr;
  AFloatData a;
  AFloatData s;
  AFloatData result;  // the caller's copy
  std::vector<const AData*> arguments;
};

// The second argument says whether the caller's copy of Return is timed too:
// the target is for VynFunction::Evaluate alone (0); an expression's call
// adds the copy (1).
void BM_PythonCallThroughFunction(benchmark::State& state) {
  ScaleFunction f(static_cast<int32_t>(state.range(0)));
  const bool callerCopy = state.range(1) != 0;
  try {
    f.result.CopyFrom(*f.function->Evaluate(nullptr, f.arguments));  // starts the interpreter
  } catch (...) {
    state.SkipWithError("the Python call failed");
    return;
  }
  for (auto _ : state) {
    const AData* returned = f.function->Evaluate(nullptr, f.arguments);
    if (callerCopy) f.result.CopyFrom(*returned);
    benchmark::DoNotOptimize(returned);
  }
  f.result.CopyFrom(*f.function->Evaluate(nullptr, f.arguments));
  if (f.result.GetDoubleData()[1] != 2.0) state.SkipWithError("wrong result");
}
BENCHMARK(BM_PythonCallThroughFunction)->ArgsProduct({{3, 10000}, {0, 1}});

/// The same function on an ndarray made once, through the C API of the
/// interpreter the plug-in started (run after the call through the program).
/// With the second argument 1 the data also go into the array and the result
/// out into the caller's storage, one plain copy each way: the two copies any
/// call through the program makes, so this row is the floor under it.
void BM_PythonCallDirectly(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  ScaleFunction f(static_cast<int32_t>(n));
  f.function->Evaluate(nullptr, f.arguments);  // the interpreter is running from here on
  PyGILState_STATE gil = PyGILState_Ensure();
  PyObject* numpy = PyImport_ImportModule("numpy");
  PyObject* runpy = PyImport_ImportModule("runpy");
  PyObject* globals = runpy ? PyObject_CallMethod(runpy, "run_path", "s",
                                                  osmira::bench::SourcePath("bench/extensions/bench_pyext.py").c_str())
                            : nullptr;
  PyObject* scale = globals ? PyDict_GetItemString(globals, "Scale") : nullptr;
  PyObject* array = numpy ? PyObject_CallMethod(numpy, "arange", "d", static_cast<double>(state.range(0))) : nullptr;
  PyObject* args = array ? Py_BuildValue("(Od)", array, 2.0) : nullptr;
  if (!scale || !args) {
    PyErr_Clear();
    state.SkipWithError("the module does not run directly");
  } else {
    bool copies = state.range(1) != 0;
    Py_buffer in{};
    if (copies && PyObject_GetBuffer(array, &in, PyBUF_CONTIG) != 0) {
      PyErr_Clear();
      state.SkipWithError("no buffer");
      copies = false;
    }
    for (auto _ : state) {
      if (copies) std::memcpy(in.buf, f.a.GetDoubleData(), size_t(in.len));
      PyObject* out = PyObject_Call(scale, args, nullptr);
      if (copies && out) {
        Py_buffer view{};
        if (PyObject_GetBuffer(out, &view, PyBUF_CONTIG_RO) == 0) {
          std::memcpy(f.result.GetDoubleData(), view.buf, std::min(size_t(view.len), sizeof(double) * n));
          PyBuffer_Release(&view);
        }
      }
      benchmark::DoNotOptimize(out);
      Py_XDECREF(out);
    }
    if (copies) PyBuffer_Release(&in);
  }
  Py_XDECREF(args);
  Py_XDECREF(array);
  Py_XDECREF(globals);
  Py_XDECREF(runpy);
  Py_XDECREF(numpy);
  PyGILState_Release(gil);
}
BENCHMARK(BM_PythonCallDirectly)->ArgsProduct({{3, 10000}, {0, 1}});

}  // namespace
