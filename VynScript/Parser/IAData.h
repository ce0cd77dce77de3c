#pragma once
/// The data interface that extension functions see. Its operations answer 0
/// or a negative code; the codes reach extensions unchanged, so their values
/// are part of the interface.

#include <cstdint>

class ACollectedStr;
class VynEnumState;
struct TFileData;
struct TObjectPtrData;

namespace IOsmira {

/// Error codes of element access.
enum : int {
  kDataOk = 0,
  /// The shape is undefined or open.
  kDataShapeNotDefined = -4,
  /// The number of indices differs from the dimension count.
  kDataWrongIndexCount = -6,
  /// An index is out of range.
  kDataIndexOutOfRange = -7,
  /// The accessor does not match the element type.
  kDataWrongType = -8,
};

/// Element type numbers of this interface (not the data type codes).
enum : int { kIADataDouble = 0, kIADataInt = 1, kIADataString = 2, kIADataOther = 3 };

/// A typed, shaped block of elements in row-major order. Index arguments are
/// zero-based.
class IAData {
 public:
  virtual int GetNumberOfDimensions() const = 0;
  virtual int GetNumberOfElements() const = 0;
  /// The extent of a dimension, for 0 to dimension count - 1.
  virtual int GetDimension(int dimension) const = 0;
  /// The linear index of an element, or a negative code.
  virtual int GetIndex(int i0, int i1, int i2, int i3) const = 0;
  virtual int GetIndex(int i0, int i1, int i2) const = 0;
  virtual int GetIndex(int i0, int i1) const = 0;
  virtual int GetIndex(int i0) const = 0;
  /// Hands out the pooled characters of a string element, valid until the
  /// process ends.
  virtual int GetString(const char*& text, int index) const = 0;
  virtual int GetInt(int& value, int index) const = 0;
  virtual int GetDouble(double& value, int index) const = 0;
  /// Interns the text.
  virtual int SetString(const char* text, int index) = 0;
  virtual int SetInt(int value, int index) = 0;
  virtual int SetDouble(double value, int index) = 0;
  /// kIADataDouble, kIADataInt, kIADataString or kIADataOther.
  virtual int GetType() const = 0;
  /// The element blocks, each null unless the data holds that element type.
  virtual VynEnumState** GetEnumData() = 0;
  virtual double* GetDoubleData() = 0;
  virtual const double* GetDoubleData() const = 0;
  virtual int32_t* GetIntData() = 0;
  virtual const int32_t* GetIntData() const = 0;
  virtual TFileData* GetFileData() = 0;
  virtual const TFileData* GetFileData() const = 0;
  virtual TObjectPtrData* GetObjectPtrData() = 0;
  virtual const TObjectPtrData* GetObjectPtrData() const = 0;
  virtual ACollectedStr* GetStringData() = 0;

 protected:
  ~IAData() = default;
};

/// The implementation side of the interface, between it and the data classes.
class ADataBaseImpl : public IAData {
 protected:
  ~ADataBaseImpl() = default;
};

}  // namespace IOsmira
