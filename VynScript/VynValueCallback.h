#pragma once
/// Callback records: an object and one of its member operations that takes
/// no argument and returns nothing. Values hold one as update function and
/// one as check callback; the update engine keeps an ordered list of them.

#include <cstring>
#include <memory>
#include <vector>

/// One object and one of its member operations, stored without the class in
/// the type so that records of different classes share one list.
class ACallbackRecord {
 public:
  /// A null operation makes an empty record, which calls nothing.
  template <class T>
  ACallbackRecord(T* object, void (T::*operation)())
      : object_(object), invoke_(operation == nullptr ? nullptr : &Invoke<T>) {
    static_assert(sizeof operation <= sizeof operation_, "member operation larger than the record's store");
    std::memcpy(operation_, &operation, sizeof operation);
  }

  /// Calls the operation on the object; nothing for an empty record.
  void Call() const {
    if (invoke_ != nullptr) invoke_(object_, operation_);
  }
  /// Same object and same operation; two empty operations count as the same.
  bool IsSame(const ACallbackRecord& other) const {
    if (object_ != other.object_ || invoke_ != other.invoke_) return false;
    return invoke_ == nullptr || std::memcmp(operation_, other.operation_, sizeof operation_) == 0;
  }
  const void* GetObject() const { return object_; }

 private:
  template <class T>
  static void Invoke(void* object, const unsigned char* stored) {
    void (T::*operation)();
    std::memcpy(&operation, stored, sizeof operation);
    (static_cast<T*>(object)->*operation)();
  }

  void* object_;
  // None for an empty record.
  void (*invoke_)(void*, const unsigned char*);
  // A member pointer is at most two words; the store is zeroed so that equal
  // operations compare equal byte for byte.
  alignas(void*) unsigned char operation_[2 * sizeof(void*)] = {};
};

/// An ordered list of update operations without duplicates, run together at
/// a study's update steps.
class AVynUpdateEngine {
 public:
  AVynUpdateEngine() = default;
  AVynUpdateEngine(const AVynUpdateEngine&) = delete;
  AVynUpdateEngine& operator=(const AVynUpdateEngine&) = delete;
  virtual ~AVynUpdateEngine() = default;

  /// Appends the operation unless the same object and operation are already
  /// registered.
  template <class T>
  void Register(T* object, void (T::*operation)()) {
    Register(ACallbackRecord(object, operation));
  }
  virtual void Register(const ACallbackRecord& record);
  /// Calls every registered operation in registration order.
  virtual void CallAll();

  size_t GetCount() const { return records_.size(); }

 private:
  // The records themselves, not pointers to them: a pass reads them in
  // order, two to a cache line, instead of a pointer and then a block of
  // its own per record.
  std::vector<ACallbackRecord> records_;
};
