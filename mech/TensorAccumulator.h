#pragma once
/// Assembles an order-2 tensor from additions in any order: the entries go
/// to a hash table first and into the tensor, in key order, at the end.
/// Filling a tensor directly in scattered order moves its sorted storage on
/// every new entry; here each addition is a hash look-up. The entries made
/// and the order of the additions per entry are those of the direct
/// filling, so the values are the same to the bit. While the set of keys
/// stays the same from one assembly to the next, their order is reused, and
/// an assembly allocates nothing. An assembly that makes the additions of
/// the last one at the same keys in the same order replays it: each addition
/// then checks its key against the recorded one and takes the recorded
/// entry, without a hash look-up; the first difference falls back to the
/// table. The table keeps the keys of earlier assemblies too, each marked
/// with the last assembly that reached it, and a flush takes only the
/// entries this assembly reached: an assembly that leaves out an addition
/// the last one made (a product that happens to be zero) finds every other
/// key where it was.

#include <cstdint>
#include <vector>

#include "mech/SparseTensor.h"

namespace AMech::detail {

class CTensor2Accumulator {
 public:
  /// Forgets the entries of the last assembly.
  void Begin();
  /// Adds x at (r, c), creating the entry at 0 when missing.
  void Add(int32_t r, int32_t c, double x) { values_[Slot(r, c)] += x; }
  /// Stores x at (r, c).
  void Set(int32_t r, int32_t c, double x) { values_[Slot(r, c)] = x; }
  /// Empties the tensor and fills it with the entries in key order.
  void Flush(CSparseTensor<2, double>& out);
  /// The same for an order-1 tensor whose entries were made at (0, k).
  void Flush(CSparseTensor<1, double>& out);

 private:
  static uint64_t Key(int32_t r, int32_t c) {
    // Flipping the sign bits makes unsigned order the signed tuple order.
    return (uint64_t(uint32_t(r) ^ 0x80000000u) << 32) | (uint32_t(c) ^ 0x80000000u);
  }
  /// The entry's place in values_, made when missing.
  int Slot(int32_t r, int32_t c) {
    const uint64_t key = Key(r, c);
    if (replaying_ && cursor_ < traceKeys_.size() && traceKeys_[cursor_] == key) {
      const int entry = traceEntries_[cursor_++];
      Reach(entry);
      return entry;
    }
    return TableSlot(key);
  }
  void Reach(int entry) {
    if (stamp_[entry] != assembly_) {
      stamp_[entry] = assembly_;
      ++reached_;
    }
  }
  /// Slot through the hash table, recording the addition.
  int TableSlot(uint64_t key);
  /// Ends the assembly's replay, if any: the record keeps the additions
  /// made so far.
  void Finish();
  /// Drops the keys the last assembly did not reach, when they are the
  /// greater part, so that keys of patterns long gone do not pile up.
  void Compact();
  /// Empties the table and enters keys_ again.
  void Rehash();
  /// The entry's place, or -1.
  int Find(uint64_t key) const;
  void Grow();
  /// Brings sorted_ and sortedEntry_ up to the current keys.
  void SortKeys();
  /// Sorts the keys and, unless this assembly reached them all, lists the
  /// places in sorted_ of those it reached.
  void SelectReached();
  size_t Home(uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> shift_; }

  static constexpr uint64_t kEmpty = ~uint64_t(0);
  std::vector<uint64_t> table_;  // keys, kEmpty for a free slot
  std::vector<int> tableEntry_;  // place in values_ of each slot's key
  std::vector<size_t> used_;     // occupied slots, in insertion order
  std::vector<uint64_t> keys_;   // keys in insertion order
  std::vector<double> values_;
  std::vector<uint32_t> stamp_;   // the last assembly that reached each entry
  std::vector<uint64_t> sorted_;  // every kept key, in key order
  std::vector<int> sortedEntry_;
  std::vector<int> reachedSorted_;
  bool sortedValid_ = false;  // sortedEntry_ holds for the current entries
  // Every addition of the last assembly: its key and entry.
  std::vector<uint64_t> traceKeys_;
  std::vector<int> traceEntries_;
  size_t cursor_ = 0;      // additions made in this assembly
  size_t reached_ = 0;     // entries this assembly reached
  uint32_t assembly_ = 0;  // number of the assembly
  bool replaying_ = false;
  int shift_ = 64;
};

}  // namespace AMech::detail
