/* The binary interface between Osmira and extension libraries, for C and
 * C++ authors alike.
 *
 * An extension function is exported from a shared library under the name of
 * its signature object, with C linkage:
 *
 *   bool Name(IAData* returnData, IAData** arguments);
 *
 * returnData is the data of the function's Return value, to be filled in the
 * shape that value declares; arguments holds the argument data in argument
 * order followed by one null pointer. Both belong to the program and are only
 * valid during the call. Return false to report failure; never let an
 * exception leave the function.
 *
 * Element access answers 0 or a negative IAError code. Elements are stored in
 * row-major order, the last index varying fastest.
 *
 * In C, an IAData is a struct whose only field points to the table of its
 * operations: call them as data->vtbl->GetNDims(data). The table has the slot
 * order of the C++ class below, which the C++ ABI lays out as declared. */
#ifndef OSMIRA_IOSMIRA_H
#define OSMIRA_IOSMIRA_H

#ifdef __cplusplus

#include <cstdint>

/* The program's own element records, opaque to extensions. */
class ACollectedStr;
class VynEnumState;
struct TFileData;
struct TObjectPtrData;

namespace IOsmira {

/// Answers of the data operations and of the two exported functions.
enum IAError : int {
  kDataOk = 0,
  /// IOsmira_CreateEmptyIAData: the arguments are refused or the creation failed.
  kDataCreationFailed = -1,
  /// IOsmira_CreateEmptyIAData: the type code is unknown.
  kDataUnknownType = -2,
  /// No data object, or its shape is not defined.
  kDataShapeNotDefined = -4,
  /// IOsmira_CreateEmptyIAData: the output already holds a data object.
  kDataOutputNotEmpty = -5,
  /// The number of indices or dimensions is wrong.
  kDataWrongIndexCount = -6,
  /// An index or dimension is outside its range.
  kDataIndexOutOfRange = -7,
  /// The operation does not fit the element type of the data.
  kDataWrongType = -8,
};

/// Element types as GetType answers them, and as IOsmira_CreateEmptyIAData takes them.
enum IADataType : int { kIADataDouble = 0, kIADataInt = 1, kIADataString = 2, kIADataOther = 3 };

/// A typed, shaped block of elements. Index arguments are zero-based. The
/// interface has no destructor: data made by IOsmira_CreateEmptyIAData is
/// released with IOsmira_ReleaseIAData, all other data belongs to the program.
class IAData {
 public:
  virtual int GetNDims() const = 0;
  virtual int GetNElements() const = 0;
  /// The extent of dimension d, 0 to GetNDims() - 1; kDataIndexOutOfRange otherwise.
  virtual int GetDim(int d) const = 0;
  /// The linear index of an element of a shape of as many dimensions, or a code.
  virtual int GetIndex(int i, int j, int k, int l) const = 0;
  virtual int GetIndex(int i, int j, int k) const = 0;
  virtual int GetIndex(int i, int j) const = 0;
  virtual int GetIndex(int i) const = 0;
  /// The text of a string element, valid until the process ends.
  virtual int GetString(const char** out, int index) const = 0;
  virtual int GetInt(int* out, int index) const = 0;
  virtual int GetFloat(double* out, int index) const = 0;
  /// Copies the text.
  virtual int SetString(const char* value, int index) = 0;
  virtual int SetInt(int value, int index) = 0;
  virtual int SetFloat(double value, int index) = 0;
  /// An IADataType.
  virtual int GetType() const = 0;
  /// The element storage, null unless the data holds elements of that kind.
  virtual VynEnumState** GetEnumElements() = 0;
  virtual const double* GetFloatElements() const = 0;
  virtual double* GetFloatElements() = 0;
  virtual const int32_t* GetIntElements() const = 0;
  virtual int32_t* GetIntElements() = 0;
  virtual const TFileData* GetFileElements() const = 0;
  virtual TFileData* GetFileElements() = 0;
  virtual const TObjectPtrData* GetObjectPtrElements() const = 0;
  virtual TObjectPtrData* GetObjectPtrElements() = 0;
  virtual ACollectedStr* GetStringElements() = 0;

 protected:
  ~IAData() = default;
};

}  // namespace IOsmira

extern "C" {
/// Creates data of type 0 (double), 1 (int) or 2 (string) with nDims (0 to 2)
/// extents, every element 0.0, 0 or "", and stores it in *out, which must be
/// null. Answers 0, or a negative IAError and creates nothing.
int IOsmira_CreateEmptyIAData(IOsmira::IAData** out, int type, const int* extents, int nDims);
/// Releases data made by IOsmira_CreateEmptyIAData; other pointers are refused.
void IOsmira_ReleaseIAData(IOsmira::IAData* data);
}

/// An extension function.
typedef bool (*IOsmira_ExtensionFunction)(IOsmira::IAData* returnData, IOsmira::IAData** arguments);

#include <cstddef>

namespace IOsmira {

/// What the program hands a Python plug-in with each call. Texts are UTF-8
/// and zero-terminated; they and the record live for the call.
struct APyExRequest {
  const char* moduleFile;
  /// The Python function to call: the signature object's name.
  const char* functionName;
  /// The signature's names from the model root down, joined with ".".
  const char* completeName;
  /// Where the module file was given: null and 0 when unknown.
  const char* declarationFile;
  int32_t declarationLine;
  /// The file of the calling expression; "" when it has none.
  const char* callFile;
};
static_assert(offsetof(APyExRequest, moduleFile) == 0 && offsetof(APyExRequest, functionName) == 8 &&
                  offsetof(APyExRequest, completeName) == 16 && offsetof(APyExRequest, declarationFile) == 24 &&
                  offsetof(APyExRequest, declarationLine) == 32 && offsetof(APyExRequest, callFile) == 40 &&
                  sizeof(APyExRequest) == 48,
              "plug-ins built apart rely on this layout");

/// Codes of IAPyExStatus::GetCode.
enum APyExStatusCode : int {
  kPyExOk = 0,
  kPyExFailed = 1,
  kPyExModuleNotFound = 2,
  kPyExFunctionNotFound = 3,
  kPyExException = 4,
  kPyExNoReturnConversion = 5,
  kPyExArgumentNotSupported = 6,
};

/// The outcome of a call; owned by the plug-in, valid until its next call.
class IAPyExStatus {
 public:
  virtual int GetCode() const = 0;
  /// The Python error text, or null.
  virtual const char* GetMessage() const = 0;

 protected:
  ~IAPyExStatus() = default;
};

/// A Python plug-in's interface object; owned by the plug-in.
class IAPyEx {
 public:
  /// Starts the interpreter once per process with the search-path list
  /// (":"-separated; empty: the interpreter's own). Later calls answer
  /// what the first start gave.
  virtual bool Initialise(const wchar_t* pythonPath) = 0;
  /// Calls the request's function with the argument data (count entries)
  /// and writes its result into returnData.
  virtual IAPyExStatus* Call(const APyExRequest* request, IAData* returnData, IAData** arguments, int count) = 0;

 protected:
  ~IAPyEx() = default;
};

}  // namespace IOsmira

/// The exports of a Python plug-in: the interface version (1) and its object.
typedef int (*IOsmira_GetIAPyExVersionFunction)();
typedef IOsmira::IAPyEx* (*IOsmira_CreateAPyExFunction)();

#else /* C */

#include <stdbool.h>
#include <stdint.h>

enum IOsmira_IAError {
  IOsmira_kDataOk = 0,
  IOsmira_kDataCreationFailed = -1,
  IOsmira_kDataUnknownType = -2,
  IOsmira_kDataShapeNotDefined = -4,
  IOsmira_kDataOutputNotEmpty = -5,
  IOsmira_kDataWrongIndexCount = -6,
  IOsmira_kDataIndexOutOfRange = -7,
  IOsmira_kDataWrongType = -8
};

enum IOsmira_IADataType {
  IOsmira_kIADataDouble = 0,
  IOsmira_kIADataInt = 1,
  IOsmira_kIADataString = 2,
  IOsmira_kIADataOther = 3
};

typedef struct IAData IAData;

/* The operations in slot order; each takes the data object first. */
typedef struct IADataVtbl {
  int (*GetNDims)(const IAData* self);
  int (*GetNElements)(const IAData* self);
  int (*GetDim)(const IAData* self, int d);
  int (*GetIndex4)(const IAData* self, int i, int j, int k, int l);
  int (*GetIndex3)(const IAData* self, int i, int j, int k);
  int (*GetIndex2)(const IAData* self, int i, int j);
  int (*GetIndex1)(const IAData* self, int i);
  int (*GetString)(const IAData* self, const char** out, int index);
  int (*GetInt)(const IAData* self, int* out, int index);
  int (*GetFloat)(const IAData* self, double* out, int index);
  int (*SetString)(IAData* self, const char* value, int index);
  int (*SetInt)(IAData* self, int value, int index);
  int (*SetFloat)(IAData* self, double value, int index);
  int (*GetType)(const IAData* self);
  void* (*GetEnumElements)(IAData* self);
  const double* (*GetFloatElementsConst)(const IAData* self);
  double* (*GetFloatElements)(IAData* self);
  const int32_t* (*GetIntElementsConst)(const IAData* self);
  int32_t* (*GetIntElements)(IAData* self);
  const void* (*GetFileElementsConst)(const IAData* self);
  void* (*GetFileElements)(IAData* self);
  const void* (*GetObjectPtrElementsConst)(const IAData* self);
  void* (*GetObjectPtrElements)(IAData* self);
  void* (*GetStringElements)(IAData* self);
} IADataVtbl;

struct IAData {
  const IADataVtbl* vtbl;
};

int IOsmira_CreateEmptyIAData(IAData** out, int type, const int* extents, int nDims);
void IOsmira_ReleaseIAData(IAData* data);

typedef bool (*IOsmira_ExtensionFunction)(IAData* returnData, IAData** arguments);

#endif /* __cplusplus */

#endif /* OSMIRA_IOSMIRA_H */
