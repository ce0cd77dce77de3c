#pragma once
/// A vector of plain values that holds its first few elements in itself. A
/// loaded model keeps short lists in hundreds of thousands of records (the
/// values a value reads, the mentions of a name), most of them one or two
/// long: a heap block for each cost more than the elements.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

template <typename T, uint32_t N>
class AInlineVector {
  static_assert(std::is_trivially_copyable_v<T> && N >= 1);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  AInlineVector() = default;
  AInlineVector(const AInlineVector&) = delete;
  AInlineVector& operator=(const AInlineVector&) = delete;
  ~AInlineVector() {
    if (OnHeap()) std::free(heap_);
  }

  T* data() { return OnHeap() ? heap_ : inline_; }
  const T* data() const { return OnHeap() ? heap_ : inline_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t index) { return data()[index]; }
  const T& operator[](size_t index) const { return data()[index]; }
  const T& at(size_t index) const {
    if (index >= size_) throw std::out_of_range("AInlineVector::at");
    return data()[index];
  }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

  void clear() { size_ = 0; }
  void push_back(const T& value) {
    // The value may live in this very vector.
    const T copy = value;
    if (size_ == capacity_) Grow();
    data()[size_++] = copy;
  }
  /// Inserts before position; answers the new element's place.
  T* insert(const T* position, const T& value) {
    const size_t index = static_cast<size_t>(position - data());
    const T copy = value;
    if (size_ == capacity_) Grow();
    T* elements = data();
    std::memmove(elements + index + 1, elements + index, (size_ - index) * sizeof(T));
    elements[index] = copy;
    ++size_;
    return elements + index;
  }
  T* erase(const T* position) {
    const size_t index = static_cast<size_t>(position - data());
    T* elements = data();
    std::memmove(elements + index, elements + index + 1, (size_ - index - 1) * sizeof(T));
    --size_;
    return elements + index;
  }

 private:
  bool OnHeap() const { return capacity_ > N; }
  void Grow() {
    if (capacity_ > UINT32_MAX / 2) throw std::bad_alloc();
    const uint32_t capacity = 2 * capacity_;
    auto* block = static_cast<T*>(std::malloc(static_cast<size_t>(capacity) * sizeof(T)));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, data(), size_ * sizeof(T));
    if (OnHeap()) std::free(heap_);
    heap_ = block;
    capacity_ = capacity;
  }

  union {
    T inline_[N];
    T* heap_;
  };
  uint32_t size_ = 0;
  uint32_t capacity_ = N;
};
