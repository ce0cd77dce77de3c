#pragma once
/// The element storage of value data: one template per element type and type
/// code, with exactly one data class below each instance.

#include <algorithm>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "base/Check.h"
#include "base/CollectedStr.h"

/// Element equality of each element type: doubles numerically (a NaN equals
/// nothing), strings by interned identity, states by identity; the record
/// types define theirs beside their data class.
inline bool DataElementEquals(double a, double b) { return a == b; }
inline bool DataElementEquals(int32_t a, int32_t b) { return a == b; }
inline bool DataElementEquals(const ACollectedStr& a, const ACollectedStr& b) { return a == b; }
inline bool DataElementEquals(const VynEnumState* a, const VynEnumState* b) { return a == b; }
bool DataElementEquals(const TFileData& a, const TFileData& b);
bool DataElementEquals(const TObjectPtrData& a, const TObjectPtrData& b);

/// Data with a vector of elements of type T, one per element of the shape, in
/// row-major order. T{} is the default element unless the data class says
/// otherwise.
template <typename T, TDataTypeCode Code>
class ADataTemplate : public AData {
 public:
  using Element = T;
  using AData::AData;

  /// Typed element access: kDataOk, or kDataIndexOutOfRange with nothing
  /// changed.
  virtual int GetAt(T& element, int index) const {
    if (!IsElementIndex(index)) return IOsmira::kDataIndexOutOfRange;
    element = elements_[index];
    return IOsmira::kDataOk;
  }
  virtual int SetAt(const T& element, int index) {
    if (!IsElementIndex(index)) return IOsmira::kDataIndexOutOfRange;
    elements_[index] = element;
    return IOsmira::kDataOk;
  }

  void SetDefaultElements(int first, int end) override {
    for (int i = first; i < end; ++i) elements_[i] = T{};
  }
  bool IsEqual(const AData& other) const override {
    if (other.GetTypeCode() != Code) return false;
    if (other.GetDimensions() != GetDimensions() && !GetDimensions()->Equals(other.GetDimensions()->GetExtents())) {
      return false;
    }
    const T* theirs = static_cast<const T*>(other.GetElements());
    for (size_t i = 0; i < elements_.size(); ++i) {
      if (!DataElementEquals(elements_[i], theirs[i])) return false;
    }
    return true;
  }
  bool IsNotEqual(const AData& other) const override { return !IsEqual(other); }
  const char* GetTypeName() const override { return TypeNameOf(Code); }
  TDataTypeCode GetTypeCode() const override { return Code; }
  int GetElementSize() const override { return static_cast<int>(sizeof(T)); }
  void* GetElements() override { return elements_.data(); }
  const void* GetElements() const override { return elements_.data(); }
  void ResizeElements(int oldCount, int newCount) override {
    OSMIRA_DEMAND(static_cast<int>(elements_.size()) == oldCount, "element storage out of step with its shape");
    if (oldCount == newCount) return;
    elements_.resize(std::max(newCount, 0));
    if (newCount > oldCount) SetDefaultElements(oldCount, newCount);
  }
  void CopyElements(const void* source, int destinationIndex, int sourceIndex, int count) override {
    if (count <= 0) return;
    OSMIRA_DEMAND(destinationIndex >= 0 && destinationIndex + count <= static_cast<int>(elements_.size()),
                  "element copy out of range");
    std::copy_n(static_cast<const T*>(source) + sourceIndex, count, elements_.begin() + destinationIndex);
  }

  /// Element index without index check; callers pass a valid index.
  const T& At(int index) const { return elements_[index]; }

 protected:
  std::vector<T> elements_;
};
