#include "extensions/python/PyConvert.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

// Only the array object's layout and flags: the inline accessors read its
// fields, and no function of numpy's C API table is called.
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/ndarraytypes.h>

namespace pyplugin {

namespace {

using IOsmira::IAData;

/// numpy's functions used per call, looked up once when the first array
/// crosses; null (with the Python error set) when numpy cannot be imported.
/// Arrays are made through Python calls and read through the buffer
/// protocol or, for a plain ndarray, the fields of its object, whose layout
/// every numpy since 1.7 keeps: the plug-in runs with whatever numpy the
/// Python folder holds.
struct NumpyFunctions {
  PyObject* empty = nullptr;
  PyObject* ascontiguousarray = nullptr;
  PyObject* float64 = nullptr;
  PyObject* int32 = nullptr;
  PyObject* ndarray = nullptr;
  /// numpy's dtype objects of float64 and int32.
  PyObject* float64Type = nullptr;
  PyObject* int32Type = nullptr;
  /// The array object holds the fields BlockOf reads, where numpy's own
  /// inline accessors find them.
  bool fieldsReadable = false;
};

NumpyFunctions gNumpy;

/// Takes numpy's functions from the module; false (with the Python error
/// set) when one is missing.
bool TakeFunctions(PyObject* numpy) {
  NumpyFunctions found;
  found.empty = PyObject_GetAttrString(numpy, "empty");
  found.ascontiguousarray = PyObject_GetAttrString(numpy, "ascontiguousarray");
  found.float64 = PyObject_GetAttrString(numpy, "float64");
  found.int32 = PyObject_GetAttrString(numpy, "int32");
  found.ndarray = PyObject_GetAttrString(numpy, "ndarray");
  PyObject* dtype = PyObject_GetAttrString(numpy, "dtype");
  if (dtype && found.float64 && found.int32) {
    found.float64Type = PyObject_CallOneArg(dtype, found.float64);
    found.int32Type = PyObject_CallOneArg(dtype, found.int32);
  }
  Py_XDECREF(dtype);
  PyObject* const all[] = {found.empty,   found.ascontiguousarray, found.float64,  found.int32,
                           found.ndarray, found.float64Type,       found.int32Type};
  for (PyObject* one : all)
    if (!one) {
      for (PyObject* taken : all) Py_XDECREF(taken);
      if (!PyErr_Occurred()) PyErr_SetString(PyExc_ImportError, "numpy lacks a function the plug-in uses");
      return false;
    }
  // An array object too small to hold the fields read here is read through
  // buffer requests with their format only.
  found.fieldsReadable =
      PyType_Check(found.ndarray) && reinterpret_cast<PyTypeObject*>(found.ndarray)->tp_basicsize >=
                                         static_cast<Py_ssize_t>(offsetof(PyArrayObject_fields, weakreflist));
  gNumpy = found;  // kept for the life of the process, like the module
  return true;
}

const NumpyFunctions* Numpy() {
  if (gNumpy.empty) return &gNumpy;
  PyObject* numpy = PyImport_ImportModule("numpy");
  if (!numpy) return nullptr;
  const bool taken = TakeFunctions(numpy);
  Py_DECREF(numpy);
  return taken ? &gNumpy : nullptr;
}

/// numpy's functions once some module has imported numpy; null before (a
/// result that is no array imports nothing). Leaves no Python error set.
const NumpyFunctions* NumpyIfImported() {
  if (gNumpy.empty) return &gNumpy;
  PyObject* name = PyUnicode_FromString("numpy");
  PyObject* numpy = name ? PyImport_GetModule(name) : nullptr;
  Py_XDECREF(name);
  const bool taken = numpy && TakeFunctions(numpy);
  Py_XDECREF(numpy);
  PyErr_Clear();
  return taken ? &gNumpy : nullptr;
}

PyArrayObject* AsArray(PyObject* object) { return reinterpret_cast<PyArrayObject*>(object); }

/// True when the object is a plain ndarray of float64 (or int32) in native
/// order: its dtype is numpy's own object for that type. Its buffer then
/// needs no format text, which numpy composes anew at every request.
bool IsArrayOf(const NumpyFunctions& numpy, PyObject* object, bool integer) {
  return numpy.fieldsReadable && Py_TYPE(object) == reinterpret_cast<PyTypeObject*>(numpy.ndarray) &&
         reinterpret_cast<PyObject*>(PyArray_DESCR(AsArray(object))) == (integer ? numpy.int32Type : numpy.float64Type);
}

using Shape = std::span<const Py_ssize_t>;
static_assert(std::is_same_v<npy_intp, Py_ssize_t>, "numpy's extents are read as a Shape");

/// The elements of a plain ndarray of float64 (int32) in row-major order,
/// as a buffer request would give them: the array's own fields hold the
/// same address, extents and contiguity, without the buffer information
/// numpy composes and checks at every request.
struct Block {
  void* data = nullptr;
  Shape shape;
  size_t bytes = 0;
};

/// The block of the array when IsArrayOf holds and numpy marks it
/// C-contiguous; writable asks besides for data the array owns and may
/// write (a view can carry marks that only a buffer request deals with).
/// False otherwise: a buffer request then decides.
bool BlockOf(const NumpyFunctions& numpy, PyObject* object, bool integer, bool writable, Block* block) {
  if (!IsArrayOf(numpy, object, integer)) return false;
  PyArrayObject* array = AsArray(object);
  const int need = NPY_ARRAY_C_CONTIGUOUS | (writable ? NPY_ARRAY_WRITEABLE | NPY_ARRAY_OWNDATA : 0);
  if ((PyArray_FLAGS(array) & need) != need) return false;
  const int ndim = PyArray_NDIM(array);
  block->shape = Shape(PyArray_DIMS(array), static_cast<size_t>(ndim > 0 ? ndim : 0));
  size_t count = 1;
  for (Py_ssize_t extent : block->shape) count *= static_cast<size_t>(extent);
  block->data = PyArray_DATA(array);
  block->bytes = count * (integer ? sizeof(int32_t) : sizeof(double));
  return true;
}

bool SameShape(Shape a, Shape b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

/// True when the buffer format names the element type ('d' or 'i') in
/// native order.
bool IsFormat(const char* format, char type) {
  if (!format) return false;
  if (*format == '@' || *format == '=' || *format == '<') ++format;
  return format[0] == type && format[1] == '\0';
}

/// The extents of a data object, held without allocation up to eight
/// dimensions: every call takes those of its arguments and of Return.
class Extents {
 public:
  explicit Extents(const IAData* data) {
    const int n = data->GetNDims();
    size_ = n > 0 ? static_cast<size_t>(n) : 0;
    if (size_ > local_.size()) more_.resize(size_);
    Py_ssize_t* at = more_.empty() ? local_.data() : more_.data();
    for (size_t d = 0; d < size_; ++d) at[d] = data->GetDim(static_cast<int>(d));
  }
  Extents(const Extents&) = delete;
  Extents& operator=(const Extents&) = delete;

  Shape Get() const { return {more_.empty() ? local_.data() : more_.data(), size_}; }

 private:
  std::array<Py_ssize_t, 8> local_;
  std::vector<Py_ssize_t> more_;
  size_t size_ = 0;
};

/// Copies a block of elements between an array and the program's data
/// (never overlapping), 64 bytes a step through plain vector loads and
/// stores. The C library copies blocks this large with the string-move
/// instruction, which the processors this runs on may take ten to twenty
/// times longer over when the destination lies a few bytes past the source
/// modulo 4 KiB; blocks from numpy's allocator and the program's meet that
/// by chance, and the loop runs at the same speed at every distance.
void CopyElements(void* to, const void* from, size_t bytes) {
  auto* out = static_cast<unsigned char*>(to);
  const auto* in = static_cast<const unsigned char*>(from);
  size_t done = 0;
  for (; done + 64 <= bytes; done += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 48), d);
  }
  // Fewer than 64 bytes, which the C library copies without the string move.
  if (done < bytes) std::memcpy(out + done, in + done, bytes - done);
}

PyObject* Tuple(Shape shape) {
  PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(shape.size()));
  if (!tuple) return nullptr;
  for (size_t d = 0; d < shape.size(); ++d) PyTuple_SET_ITEM(tuple, d, PyLong_FromSsize_t(shape[d]));
  return tuple;
}

/// A writable C-contiguous view of the array when it holds elements of the
/// shape and type; false (nothing held) otherwise. typeKnown: the array is
/// one of that element type (IsArrayOf), which its format need not show.
bool ViewOf(PyObject* array, Shape shape, bool integer, bool typeKnown, Py_buffer* view) {
  const int flags = PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS | (typeKnown ? 0 : PyBUF_FORMAT);
  if (PyObject_GetBuffer(array, view, flags) != 0) {
    PyErr_Clear();
    return false;
  }
  bool fits = view->ndim == static_cast<int>(shape.size()) &&
              (typeKnown || IsFormat(view->format, integer ? 'i' : 'd')) && view->itemsize == (integer ? 4 : 8);
  for (size_t d = 0; fits && d < shape.size(); ++d) fits = view->shape[d] == shape[d];
  if (!fits) PyBuffer_Release(view);
  return fits;
}

/// The data's bytes into an array's block of held bytes; false, with the
/// Python error set, when the two differ.
bool CopyInto(void* block, size_t held, const void* elements, size_t bytes) {
  if (held != bytes) {
    PyErr_SetString(PyExc_RuntimeError, "array size does not match the data");
    return false;
  }
  CopyElements(block, elements, bytes);
  return true;
}

/// A numpy array of the shape and type filled from the elements. The spare
/// array is filled again when no one but the spare slot holds it and the
/// function it was given to changed neither its shape nor its type nor its
/// flags; else a new one is made, which becomes the spare.
PyObject* NumpyCopy(Shape shape, bool integer, const void* elements, size_t bytes, PyObject** spare) {
  const NumpyFunctions* numpy = Numpy();
  if (!numpy) return nullptr;
  PyObject* array = *spare;
  const bool reusable = array && Py_REFCNT(array) == 1;
  Block block;
  if (reusable && BlockOf(*numpy, array, integer, true, &block) && SameShape(block.shape, shape)) {
    if (!CopyInto(block.data, block.bytes, elements, bytes)) return nullptr;
    Py_INCREF(array);
    return array;
  }
  Py_buffer view;
  if (reusable && Py_TYPE(array) == reinterpret_cast<PyTypeObject*>(numpy->ndarray) &&
      ViewOf(array, shape, integer, IsArrayOf(*numpy, array, integer), &view)) {
    Py_INCREF(array);
  } else {
    PyObject* tuple = Tuple(shape);
    if (!tuple) return nullptr;
    array = PyObject_CallFunctionObjArgs(numpy->empty, tuple, integer ? numpy->int32 : numpy->float64, nullptr);
    Py_DECREF(tuple);
    if (!array) return nullptr;
    if (!ViewOf(array, shape, integer, false, &view)) {
      Py_DECREF(array);
      PyErr_SetString(PyExc_RuntimeError, "numpy made no array of the data's shape");
      return nullptr;
    }
    Py_XDECREF(*spare);
    Py_INCREF(array);
    *spare = array;
  }
  const bool copied = CopyInto(view.buf, static_cast<size_t>(view.len), elements, bytes);
  PyBuffer_Release(&view);
  if (!copied) {
    Py_DECREF(array);
    return nullptr;
  }
  return array;
}

PyObject* Str(const char* text) {
  // Texts that are not valid UTF-8 still cross, byte for byte.
  return PyUnicode_DecodeUTF8(text ? text : "", static_cast<Py_ssize_t>(text ? std::strlen(text) : 0),
                              "surrogateescape");
}

/// Nested lists of str for dimension d onwards, starting at element *next.
PyObject* StringLists(const IAData* data, Shape shape, size_t d, int* next) {
  PyObject* list = PyList_New(shape[d]);
  if (!list) return nullptr;
  for (Py_ssize_t i = 0; i < shape[d]; ++i) {
    PyObject* item = nullptr;
    if (d + 1 < shape.size()) {
      item = StringLists(data, shape, d + 1, next);
    } else {
      const char* text = nullptr;
      data->GetString(&text, (*next)++);
      item = Str(text);
    }
    if (!item) {
      Py_DECREF(list);
      return nullptr;
    }
    PyList_SET_ITEM(list, i, item);
  }
  return list;
}

/// True when the object is a float of exactly that value, bit for bit
/// (the sign of a zero, a NaN's payload): a float cannot change, so the
/// same object serves whoever else holds it.
bool SameFloat(PyObject* object, double value) {
  if (!object || !PyFloat_CheckExact(object)) return false;
  const double held = PyFloat_AS_DOUBLE(object);
  return std::memcmp(&held, &value, sizeof value) == 0;
}

/// The new value, kept besides in the spare slot (null passes through).
PyObject* KeptAsSpare(PyObject* value, PyObject** spare) {
  if (value) Py_XSETREF(*spare, Py_NewRef(value));
  return value;
}

}  // namespace

PyObject* ToPython(const IAData* data, int* code, std::string* error, PyObject** spare) {
  const int type = data->GetType();
  const Extents extents(data);
  const Shape shape = extents.Get();
  const int count = data->GetNElements();
  PyObject* value = nullptr;
  if (count < 0 || type == IOsmira::kIADataOther) {
    *code = IOsmira::kPyExArgumentNotSupported;
    return nullptr;
  }
  if (type == IOsmira::kIADataString) {
    if (shape.empty()) {
      const char* text = nullptr;
      data->GetString(&text, 0);
      value = Str(text);
    } else {
      int next = 0;
      value = StringLists(data, shape, 0, &next);
    }
  } else if (shape.empty() && type == IOsmira::kIADataDouble) {
    double number = 0.0;
    data->GetFloat(&number, 0);
    value = SameFloat(*spare, number) ? Py_NewRef(*spare) : KeptAsSpare(PyFloat_FromDouble(number), spare);
  } else if (shape.empty()) {
    int integer = 0;
    data->GetInt(&integer, 0);
    value = PyLong_FromLong(integer);
  } else {
    auto* source = const_cast<IAData*>(data);
    value = type == IOsmira::kIADataDouble
                ? NumpyCopy(shape, false, source->GetFloatElements(), sizeof(double) * count, spare)
                : NumpyCopy(shape, true, source->GetIntElements(), sizeof(int32_t) * count, spare);
  }
  if (!value) {
    *code = IOsmira::kPyExException;
    *error = TakeException();
  }
  return value;
}

namespace {

template <typename T>
T Loaded(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

/// One element of a C-contiguous buffer as a double or an int64, by its
/// struct format and item size; false for formats that hold no number.
/// Elements in the other byte order (numpy's ">f8" of data read from a
/// big-endian file) are turned round first.
bool ReadNumber(const Py_buffer& view, Py_ssize_t i, bool wantInteger, double* real, int64_t* integer) {
  const char* format = view.format ? view.format : "B";
  bool swapped = false;
  if (*format == '<' || *format == '>' || *format == '!') {
    swapped = (*format == '<') != (std::endian::native == std::endian::little);
    ++format;
  } else if (*format == '@' || *format == '=') {
    ++format;
  }
  if (format[0] == '\0' || format[1] != '\0') return false;
  const auto size = static_cast<size_t>(view.itemsize);
  unsigned char bytes[8];
  if (size == 0 || size > sizeof bytes) return false;
  std::memcpy(bytes, static_cast<const char*>(view.buf) + i * view.itemsize, size);
  if (swapped) std::reverse(bytes, bytes + size);
  const char type = format[0];
  bool isInteger = true;
  if (type == 'f' || type == 'd') {
    if (size == sizeof(float))
      *real = Loaded<float>(bytes);
    else if (size == sizeof(double))
      *real = Loaded<double>(bytes);
    else
      return false;
    isInteger = false;
  } else if (std::strchr("bhilq", type)) {
    // Standard-size formats ("<l" is four bytes) and native ones alike: the
    // width is the item size.
    switch (size) {
      case 1:
        *integer = Loaded<int8_t>(bytes);
        break;
      case 2:
        *integer = Loaded<int16_t>(bytes);
        break;
      case 4:
        *integer = Loaded<int32_t>(bytes);
        break;
      case 8:
        *integer = Loaded<int64_t>(bytes);
        break;
      default:
        return false;
    }
  } else if (std::strchr("?BHILQ", type)) {
    uint64_t u = 0;
    switch (size) {
      case 1:
        u = Loaded<uint8_t>(bytes);
        break;
      case 2:
        u = Loaded<uint16_t>(bytes);
        break;
      case 4:
        u = Loaded<uint32_t>(bytes);
        break;
      case 8:
        u = Loaded<uint64_t>(bytes);
        break;
      default:
        return false;
    }
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    *integer = static_cast<int64_t>(u);
  } else {
    return false;
  }
  // An Int Return takes integers only: a float would be cut silently.
  if (wantInteger) return isInteger;
  if (isInteger) *real = static_cast<double>(*integer);
  return true;
}

bool InInt32(int64_t v) { return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max(); }

/// A Python float or int into a single Float or Int element.
int FromScalar(PyObject* result, IAData* out, bool wantInteger) {
  if (wantInteger) {
    if (!PyLong_Check(result)) return IOsmira::kPyExNoReturnConversion;
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(result, &overflow);
    if (overflow != 0 || (v == -1 && PyErr_Occurred()) || !InInt32(v)) {
      PyErr_Clear();
      return IOsmira::kPyExNoReturnConversion;
    }
    out->SetInt(static_cast<int>(v), 0);
    return IOsmira::kPyExOk;
  }
  const double v = PyFloat_AsDouble(result);
  if (v == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    return IOsmira::kPyExNoReturnConversion;
  }
  out->SetFloat(v, 0);
  return IOsmira::kPyExOk;
}

/// True when an array of that shape can fill the Return: the element
/// count, and from two dimensions up the shape itself.
bool ShapeFits(Shape found, Shape shape, int count) {
  Py_ssize_t elements = 1;
  for (Py_ssize_t extent : found) elements *= extent;
  if (elements != count) return false;
  return shape.size() < 2 || SameShape(found, shape);
}

bool ShapeFits(const Py_buffer& view, Shape shape, int count) {
  return ShapeFits(Shape(view.shape, static_cast<size_t>(view.ndim > 0 ? view.ndim : 0)), shape, count);
}

/// A result that exports a C-contiguous buffer of exactly the Return's
/// element type (a float64 or int32 array in row-major order) needs no
/// conversion: one copy of its block. False for every other result.
bool CopiedWhole(PyObject* result, IAData* out, Shape shape, int count, bool wantInteger) {
  const NumpyFunctions* numpy = NumpyIfImported();
  void* elements =
      wantInteger ? static_cast<void*>(out->GetIntElements()) : static_cast<void*>(out->GetFloatElements());
  const size_t size = wantInteger ? sizeof(int32_t) : sizeof(double);
  Block block;
  if (numpy && BlockOf(*numpy, result, wantInteger, false, &block)) {
    const bool fits = elements && ShapeFits(block.shape, shape, count);
    if (fits && count > 0) CopyElements(elements, block.data, size * static_cast<size_t>(count));
    return fits;
  }
  const bool typeKnown = numpy && IsArrayOf(*numpy, result, wantInteger);
  Py_buffer view;
  if (PyObject_GetBuffer(result, &view, PyBUF_C_CONTIGUOUS | (typeKnown ? 0 : PyBUF_FORMAT)) != 0) {
    PyErr_Clear();
    return false;
  }
  const bool fits = elements && (typeKnown || IsFormat(view.format, wantInteger ? 'i' : 'd')) &&
                    view.itemsize == static_cast<Py_ssize_t>(size) && ShapeFits(view, shape, count);
  if (fits && count > 0) CopyElements(elements, view.buf, size * static_cast<size_t>(count));
  PyBuffer_Release(&view);
  return fits;
}

/// Any number, sequence or array of numbers, through a contiguous numpy array.
int FromArray(PyObject* result, IAData* out, Shape shape, int count, bool wantInteger) {
  if (CopiedWhole(result, out, shape, count, wantInteger)) return IOsmira::kPyExOk;
  const NumpyFunctions* numpy = Numpy();
  PyObject* array = numpy ? PyObject_CallOneArg(numpy->ascontiguousarray, result) : nullptr;
  Py_buffer view;
  if (!array || PyObject_GetBuffer(array, &view, PyBUF_FORMAT | PyBUF_C_CONTIGUOUS) != 0) {
    Py_XDECREF(array);
    PyErr_Clear();
    return IOsmira::kPyExNoReturnConversion;
  }
  int code = ShapeFits(view, shape, count) ? IOsmira::kPyExOk : IOsmira::kPyExNoReturnConversion;
  double* doubles = wantInteger ? nullptr : out->GetFloatElements();
  if (code == IOsmira::kPyExOk && doubles && IsFormat(view.format, 'd') && view.itemsize == sizeof(double)) {
    CopyElements(doubles, view.buf, sizeof(double) * static_cast<size_t>(count));
  } else {
    // Every element is checked before the first is written: a refused
    // result leaves the Return data as it was.
    double real = 0.0;
    int64_t integer = 0;
    for (Py_ssize_t i = 0; code == IOsmira::kPyExOk && i < count; ++i)
      if (!ReadNumber(view, i, wantInteger, &real, &integer) || (wantInteger && !InInt32(integer)))
        code = IOsmira::kPyExNoReturnConversion;
    for (Py_ssize_t i = 0; code == IOsmira::kPyExOk && i < count; ++i) {
      ReadNumber(view, i, wantInteger, &real, &integer);
      if (wantInteger)
        out->SetInt(static_cast<int>(integer), static_cast<int>(i));
      else
        out->SetFloat(real, static_cast<int>(i));
    }
  }
  PyBuffer_Release(&view);
  Py_DECREF(array);
  return code;
}

/// The str items of nested sequences in row-major order, checking the
/// extents of dimension d onwards (a flat sequence of the count below two
/// dimensions).
bool CollectStrings(PyObject* item, Shape extents, size_t d, std::vector<PyObject*>& out) {
  if (d == extents.size()) {
    if (!PyUnicode_Check(item)) return false;
    // A sequence that is not a list or tuple gives its items through a
    // temporary list: each is held until it is written.
    Py_INCREF(item);
    out.push_back(item);
    return true;
  }
  if (PyUnicode_Check(item) || PyBytes_Check(item) || !PySequence_Check(item)) return false;
  PyObject* fast = PySequence_Fast(item, "");
  if (!fast) {
    PyErr_Clear();
    return false;
  }
  bool fits = PySequence_Fast_GET_SIZE(fast) == extents[d];
  for (Py_ssize_t i = 0; fits && i < extents[d]; ++i)
    fits = CollectStrings(PySequence_Fast_GET_ITEM(fast, i), extents, d + 1, out);
  Py_DECREF(fast);
  return fits;
}

int FromStrings(PyObject* result, IAData* out, Shape shape, int count) {
  std::vector<PyObject*> items;
  const Py_ssize_t flat = count;
  const Shape extents = shape.size() < 2 ? Shape(&flat, 1) : shape;
  bool fits = true;
  if (count == 1 && PyUnicode_Check(result)) {
    Py_INCREF(result);
    items.push_back(result);
  } else {
    fits = CollectStrings(result, extents, 0, items);
  }
  // Lone surrogates have no UTF-8 form; all are checked before any is written.
  std::vector<const char*> texts;
  for (size_t i = 0; fits && i < items.size(); ++i) {
    texts.push_back(PyUnicode_AsUTF8(items[i]));
    fits = texts.back() != nullptr;
  }
  PyErr_Clear();
  for (size_t i = 0; fits && i < texts.size(); ++i) out->SetString(texts[i], static_cast<int>(i));
  for (PyObject* item : items) Py_DECREF(item);
  return fits ? IOsmira::kPyExOk : IOsmira::kPyExNoReturnConversion;
}

}  // namespace

int FromPython(PyObject* result, IAData* returnData) {
  const int type = returnData->GetType();
  const int count = returnData->GetNElements();
  if (type == IOsmira::kIADataOther) return IOsmira::kPyExArgumentNotSupported;
  if (count < 0) return IOsmira::kPyExNoReturnConversion;
  const Extents extents(returnData);
  const Shape shape = extents.Get();
  if (type == IOsmira::kIADataString) return FromStrings(result, returnData, shape, count);
  // A text is a sequence too, and numpy would read "1.5" as a number.
  if (PyUnicode_Check(result) || PyBytes_Check(result)) return IOsmira::kPyExNoReturnConversion;
  const bool wantInteger = type == IOsmira::kIADataInt;
  if (count == 1 && (PyFloat_Check(result) || PyLong_Check(result))) return FromScalar(result, returnData, wantInteger);
  return FromArray(result, returnData, shape, count, wantInteger);
}

}  // namespace pyplugin
