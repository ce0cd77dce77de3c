#pragma once
// Inside the Python plug-in: values between the program's data objects and
// Python, and the text of a raised exception. Every function here runs with
// the GIL held.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>

#include "extensions/include/osmira/IOsmira.h"

namespace pyplugin {

/// A new reference to the Python value of the data: a float or an int for
/// a single Float or Int, a numpy copy (float64, int32) in the data's shape
/// for arrays, a str or nested lists of str for String data. Null with
/// kPyExArgumentNotSupported in *code for other kinds, with kPyExException
/// and the text in *error when Python raised (numpy missing, no memory).
///
/// *spare keeps the array copy of one argument position from call to call
/// (a reference of its own, or null): it is filled again when nothing else
/// holds it and it still has the data's shape, type and flags, so that a
/// large argument costs one copy and no allocation. A function that kept
/// its argument keeps its own copy; the next call gets a new one. A single
/// Float's float is kept there too and passed again while the value is the
/// same to the bit.
PyObject* ToPython(const IOsmira::IAData* data, int* code, std::string* error, PyObject** spare);

/// Writes the Python result into the Return data: a number, sequence or
/// array of its element count, and of its shape from two dimensions up.
/// Answers kPyExOk, kPyExNoReturnConversion, or kPyExArgumentNotSupported
/// for a Return of another kind; leaves no Python error set.
int FromPython(PyObject* result, IOsmira::IAData* returnData);

/// Type, text and last frame of the raised exception ("ValueError: bad
/// input (at /m/f.py, line 3, in f)"), which it clears. Never prints: the
/// interpreter's own printing exits the process on SystemExit.
std::string TakeException();

/// True when the raised exception is one of the given class (or derived).
bool ExceptionIs(PyObject* type);

}  // namespace pyplugin
