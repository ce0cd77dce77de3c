#pragma once
/// Argument lists: the form in which requests, class operations and
/// extension calls receive their arguments. Each entry is a value handle
/// holding its own data (a clone, never the model's value), or null.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/CollectedStr.h"

class AData;

namespace IOsmira {

/// One argument: an owned data object, or none.
class ValueHandle {
 public:
  ValueHandle();
  explicit ValueHandle(std::unique_ptr<AData> data);
  ~ValueHandle();
  ValueHandle(const ValueHandle&) = delete;
  ValueHandle& operator=(const ValueHandle&) = delete;

  const AData* GetData() const { return data_.get(); }
  /// A handle holding a copy of this handle's data.
  std::unique_ptr<ValueHandle> Clone() const;

  /// Element readers: 0 on success, -4 without data, else the data's own
  /// code (-7 index outside the elements, -8 wrong type). GetString clears out first.
  int GetString(ACollectedStr& out, int index) const;
  int GetInt(int32_t& out, int index) const;
  int GetFloat(double& out, int index) const;
  /// The integer, or the code above thrown as an int.
  int32_t GetIntOrThrow(int index) const;

 private:
  std::unique_ptr<AData> data_;
};

/// A counted list of value handles; entries may be null.
class ArgumentList {
 public:
  ArgumentList() = default;
  ~ArgumentList();
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  /// Clones of the data, in order; a null entry stays null.
  static std::unique_ptr<ArgumentList> FromData(const std::vector<const AData*>& values);
  /// A one-entry list holding a scalar string.
  static std::unique_ptr<ArgumentList> OfString(const std::string& text);
  /// A one-entry list holding a scalar integer.
  static std::unique_ptr<ArgumentList> OfInt(int32_t value);

  int32_t GetCount() const { return static_cast<int32_t>(handles_.size()); }
  /// The handle at index; null when index is negative or not below the count.
  const ValueHandle* At(int32_t index) const;
  void Append(std::unique_ptr<ValueHandle> handle) { handles_.push_back(std::move(handle)); }
  /// A deep copy; the clone of a null list is null.
  static std::unique_ptr<ArgumentList> Clone(const ArgumentList* list);

 private:
  std::vector<std::unique_ptr<ValueHandle>> handles_;
};

}  // namespace IOsmira
