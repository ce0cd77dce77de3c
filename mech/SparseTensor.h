#pragma once
/// Sparse derivative tensors of order 1 to 4: values keyed by tuples of
/// signed 32-bit indices, only written entries stored.
///
/// Entries are kept in one vector sorted lexicographically (first index most
/// significant, each compared signed), so iteration visits them in key order
/// and the entries of one first index are consecutive. Clear keeps the
/// vector's capacity: refilling a pattern of the same size allocates nothing,
/// and entries written in ascending order append at the end.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "math/ErrVal.h"
#include "math/opt/SolverErrVal.h"
#include "mech/MechObject.h"

namespace AMech {

namespace detail {
/// The "Requested tensor data is zero" value of each order.
template <int N>
const t_ErrVal& TensorZero() {
  static_assert(N >= 1 && N <= 4, "tensor orders 1 to 4");
  if constexpr (N == 1) return AMath::SolverErr::TensorZero1();
  if constexpr (N == 2) return AMath::SolverErr::TensorZero2();
  if constexpr (N == 3) return AMath::SolverErr::TensorZero3();
  if constexpr (N == 4) return AMath::SolverErr::TensorZero4();
}
}  // namespace detail

/// A sparse tensor of order N with elements of type T.
template <int N, typename T>
class CSparseTensor : public CMechObject {
 public:
  using Index = std::array<int32_t, N>;
  using Entry = std::pair<Index, T>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  CSparseTensor() { dimensions_.fill(0); }
  ~CSparseTensor() override = default;

  virtual int GetOrder() const { return N; }
  /// The extent of each index position, set by the owner; never used to
  /// check an index.
  virtual Index& GetDimensions() { return dimensions_; }
  /// Stores the value at the tuple, creating the entry when missing. Always
  /// succeeds.
  virtual t_ErrVal SetValue(const Index& index, T value) {
    // Most fills come in key order: those append without a search.
    if (entries_.empty() || KeyLess(entries_.back().first, index))
      entries_.emplace_back(index, value);
    else
      Find(index)->second = value;
    return t_ErrVal();
  }
  /// The stored value; a missing entry gives 0 and "Requested tensor data is
  /// zero".
  virtual t_ErrVal GetValue(const Index& index, T& value) const {
    const auto it = LowerBound(index);
    if (it == entries_.end() || it->first != index) {
      value = T(0);
      return detail::TensorZero<N>();
    }
    value = it->second;
    return t_ErrVal();
  }

  /// Removes every entry; the dimensions and the storage stay.
  void Clear() { entries_.clear(); }
  size_t GetNumberOfEntries() const { return entries_.size(); }
  /// Adds x to the entry, created at 0 when missing.
  void AddValue(const Index& index, T x) {
    const T old = Find(index)->second;
    SetValue(index, old + x);
  }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  /// Reserves storage for a known number of entries.
  void Reserve(size_t count) { entries_.reserve(count); }
  /// Replaces the entries by `count` entries with keys key(i), strictly
  /// ascending in key order, and values value(i): the tensor SetValue in
  /// that order gives after Clear, without a search for each entry.
  template <typename KeyOf, typename ValueOf>
  void AssignInKeyOrder(size_t count, KeyOf key, ValueOf value) {
    entries_.resize(count);
    Entry* out = entries_.data();
    for (size_t i = 0; i < count; ++i) out[i] = Entry(key(i), value(i));
  }

 private:
  /// a < b in key order; the same as the array's own comparison, which
  /// takes a three-way comparison of each pair of indices.
  static bool KeyLess(const Index& a, const Index& b) {
    for (int k = 0; k + 1 < N; ++k)
      if (a[k] != b[k]) return a[k] < b[k];
    return a[N - 1] < b[N - 1];
  }
  const_iterator LowerBound(const Index& index) const {
    if (!entries_.empty() && KeyLess(entries_.back().first, index)) return entries_.end();
    return std::lower_bound(entries_.begin(), entries_.end(), index,
                            [](const Entry& e, const Index& key) { return KeyLess(e.first, key); });
  }
  /// The entry at the tuple, inserted at 0 when missing.
  typename std::vector<Entry>::iterator Find(const Index& index) {
    const auto pos = entries_.begin() + (LowerBound(index) - entries_.cbegin());
    if (pos != entries_.end() && pos->first == index) return pos;
    return entries_.insert(pos, Entry(index, T(0)));
  }

  Index dimensions_;
  std::vector<Entry> entries_;
};

}  // namespace AMech
