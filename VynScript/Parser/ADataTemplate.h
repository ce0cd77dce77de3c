#pragma once
/// The element storage of value data: one template per element type and type
/// code, with exactly one data class below each instance.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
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

/// Elements of a plain type of at most a word: a model holds a great many
/// scalars (every literal, every operator result, most values), so one
/// element lives in the record itself instead of in a heap block of its own,
/// and the record is two words instead of three. Larger counts use a heap
/// block that grows as std::vector's does; a failed growth leaves the
/// elements as they were.
template <typename T>
class AInlineElements {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(void*) && alignof(T) <= alignof(void*));

 public:
  AInlineElements() = default;
  AInlineElements(const AInlineElements&) = delete;
  AInlineElements& operator=(const AInlineElements&) = delete;
  ~AInlineElements() {
    if (OwnsHeap()) std::free(heap_);
  }

  /// Null before any element was made, as std::vector's.
  T* data() { return capacity_ > 1 ? heap_ : capacity_ ? &one_ : nullptr; }
  const T* data() const { return capacity_ > 1 ? heap_ : capacity_ ? &one_ : nullptr; }
  size_t size() const { return size_; }
  T& operator[](size_t index) { return data()[index]; }
  const T& operator[](size_t index) const { return data()[index]; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

  /// From now on keeps the elements in block, which the caller owns, holds
  /// size() elements and outlives this record: an owner that reads and
  /// writes them on every step keeps them beside its other state instead
  /// of in a heap block of their own. The current elements are copied in
  /// and the own block is freed. Growth beyond size() moves the elements
  /// back into storage of their own; block is never freed here.
  void UseGivenStorage(T* block) {
    if (block == data()) return;
    if (size_) std::memcpy(block, data(), size_ * sizeof(T));
    if (OwnsHeap()) std::free(heap_);
    heap_ = block;
    capacity_ = size_ | kGiven;
  }
  /// True while the elements live in a block given by UseGivenStorage.
  bool IsGivenStorage() const { return (capacity_ & kGiven) != 0; }

  /// New elements are T{}, as std::vector's resize makes them.
  void resize(size_t count) {
    if (count > static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    const auto wanted = static_cast<uint32_t>(count);
    if (wanted > Capacity()) {
      if (wanted == 1)
        capacity_ = 1;
      else
        Grow(std::max(wanted, std::min<uint32_t>(2 * size_, INT32_MAX)));
    }
    T* elements = data();
    for (uint32_t i = size_; i < wanted; ++i) elements[i] = T{};
    size_ = wanted;
  }

 private:
  void Grow(uint32_t capacity) {
    auto* block = static_cast<T*>(std::malloc(static_cast<size_t>(capacity) * sizeof(T)));
    if (!block) throw std::bad_alloc();
    if (size_) std::memcpy(block, data(), size_ * sizeof(T));
    if (OwnsHeap()) std::free(heap_);
    heap_ = block;
    capacity_ = capacity;
  }
  // Counts stay below 2^31 (resize refuses more), which leaves the top bit
  // of capacity_ to mark a given block; its capacity is then its size.
  static constexpr uint32_t kGiven = 1u << 31;
  uint32_t Capacity() const { return capacity_ & ~kGiven; }
  bool OwnsHeap() const { return capacity_ > 1 && (capacity_ & kGiven) == 0; }

  union {
    T one_{};
    T* heap_;
  };
  uint32_t size_ = 0;
  /// 0 before the first element, 1 while the element lives in one_; with
  /// kGiven set the elements live in a block given by the caller, also a
  /// single one.
  uint32_t capacity_ = 0;
};

/// The storage of elements of type T: inline for plain word-sized types.
template <typename T>
using TElementStorage =
    std::conditional_t<std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(void*) && alignof(T) <= alignof(void*),
                       AInlineElements<T>, std::vector<T>>;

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
    std::copy_n(static_cast<const T*>(source) + sourceIndex, count, elements_.data() + destinationIndex);
  }

  /// Element index without index check; callers pass a valid index.
  const T& At(int index) const { return elements_[index]; }

  /// The elements from now on in the caller's block of at least the
  /// current count, which outlives this data (AInlineElements).
  void UseGivenStorage(T* block) requires std::is_same_v<TElementStorage<T>, AInlineElements<T>> {
    elements_.UseGivenStorage(block);
  }
  bool IsGivenStorage() const requires std::is_same_v<TElementStorage<T>, AInlineElements<T>> {
    return elements_.IsGivenStorage();
  }

 protected:
  TElementStorage<T> elements_;
};
