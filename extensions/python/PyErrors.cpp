#include "extensions/python/PyConvert.h"

namespace pyplugin {

namespace {

/// str(object) as UTF-8, or the fallback when it cannot be had.
std::string Text(PyObject* object, const char* fallback) {
  std::string text = fallback;
  if (!object) return text;
  if (PyObject* str = PyObject_Str(object)) {
    if (const char* utf8 = PyUnicode_AsUTF8(str)) text = utf8;
    Py_DECREF(str);
  }
  PyErr_Clear();
  return text;
}

/// " (at <file>, line <n>, in <function>)" for one traceback entry; empty
/// for the import machinery's own frozen frames, which say nothing about
/// the module.
std::string FrameText(PyObject* tb) {
  std::string where;
  PyObject* line = PyObject_GetAttrString(tb, "tb_lineno");
  PyObject* frame = PyObject_GetAttrString(tb, "tb_frame");
  PyObject* code = frame ? PyObject_GetAttrString(frame, "f_code") : nullptr;
  PyObject* file = code ? PyObject_GetAttrString(code, "co_filename") : nullptr;
  PyObject* name = code ? PyObject_GetAttrString(code, "co_name") : nullptr;
  if (line && file && name) {
    const std::string fileText = Text(file, "?");
    if (fileText.rfind("<frozen", 0) != 0)
      where = " (at " + fileText + ", line " + Text(line, "?") + ", in " + Text(name, "?") + ")";
  }
  Py_XDECREF(line);
  Py_XDECREF(frame);
  Py_XDECREF(code);
  Py_XDECREF(file);
  Py_XDECREF(name);
  PyErr_Clear();
  return where;
}

/// The innermost frame of the traceback that lies in a file.
std::string LastFrame(PyObject* traceback) {
  std::string where;
  PyObject* tb = traceback;
  Py_XINCREF(tb);
  while (tb && tb != Py_None) {
    if (std::string text = FrameText(tb); !text.empty()) where = std::move(text);
    PyObject* next = PyObject_GetAttrString(tb, "tb_next");
    Py_DECREF(tb);
    tb = next;
  }
  Py_XDECREF(tb);
  PyErr_Clear();
  return where;
}

}  // namespace

std::string TakeException() {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (!type) return "unknown Python error";
  PyErr_NormalizeException(&type, &value, &traceback);
  std::string text = PyType_Check(type) ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "exception";
  const std::string message = Text(value, "");
  if (!message.empty()) text += ": " + message;
  text += LastFrame(traceback);
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  return text;
}

bool ExceptionIs(PyObject* type) { return PyErr_ExceptionMatches(type) != 0; }

}  // namespace pyplugin
