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
/// entry, without a hash look-up. Additions the recording holds and the
/// assembly leaves out (a product that is exactly zero this time) are
/// skipped, and the longer recording is kept; an addition the recording
/// does not hold ahead goes through the table and into the recording at
/// its place, and the replay goes on, so that assemblies that differ in a
/// few products come to share one recording. Past a few such additions in
/// one assembly, or once the recording has grown by as much as it held
/// when it was last made, the rest of the assembly is recorded afresh.
/// Only the entries an assembly touched reach the tensor.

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

  /// The additions of one loop, with the replay's state held in locals so
  /// that a replayed addition reads and writes no member; anything else goes
  /// through the accumulator's own Add. The same entries, values and
  /// recording as Add. Nothing else may use the accumulator while a batch
  /// lives.
  class Batch {
   public:
    explicit Batch(CTensor2Accumulator& acc) : acc_(acc) { Load(); }
    ~Batch() { Store(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    [[gnu::always_inline]] void Add(int32_t r, int32_t c, double x) {
      const int entry = Entry(r, c);  // before values_ is read: it may move
      values_[entry] += x;
    }
    [[gnu::always_inline]] void Set(int32_t r, int32_t c, double x) {
      const int entry = Entry(r, c);
      values_[entry] = x;
    }

   private:
    [[gnu::always_inline]] int Entry(int32_t r, int32_t c) {
      const uint64_t key = Key(r, c);
      if (cursor_ < replayEnd_ && traceKeys_[cursor_] == key) {
        const int entry = traceEntries_[cursor_++];
        if (touched_[entry] != stamp_) {
          touched_[entry] = stamp_;
          ++newlyTouched_;
        }
        return entry;
      }
      Store();
      const int entry = acc_.OtherSlot(r, c);
      Load();
      return entry;
    }
    void Load() {
      cursor_ = acc_.cursor_;
      replayEnd_ = acc_.replayEnd_;
      traceKeys_ = acc_.traceKeys_.data();
      traceEntries_ = acc_.traceEntries_.data();
      touched_ = acc_.touched_.data();
      values_ = acc_.values_.data();
      stamp_ = acc_.stamp_;
      newlyTouched_ = 0;
    }
    void Store() {
      acc_.cursor_ = cursor_;
      acc_.touchedCount_ += newlyTouched_;
      newlyTouched_ = 0;
    }

    CTensor2Accumulator& acc_;
    size_t cursor_, replayEnd_, newlyTouched_;
    const uint64_t* traceKeys_;
    const int* traceEntries_;
    uint32_t* touched_;
    double* values_;
    uint32_t stamp_;
  };

 private:
  /// Slot out of line, for a batch's additions off the replay.
  [[gnu::noinline]] int OtherSlot(int32_t r, int32_t c) { return Slot(r, c); }
  static uint64_t Key(int32_t r, int32_t c) {
    // Flipping the sign bits makes unsigned order the signed tuple order.
    return (uint64_t(uint32_t(r) ^ 0x80000000u) << 32) | (uint32_t(c) ^ 0x80000000u);
  }
  /// The entry's place in values_, made when missing.
  [[gnu::always_inline]] int Slot(int32_t r, int32_t c) {
    const uint64_t key = Key(r, c);
    if (cursor_ < replayEnd_ && traceKeys_[cursor_] == key) return Touch(traceEntries_[cursor_++]);
    return replaying_ ? SkipSlot(key) : TableSlot(key);
  }
  /// Marks the entry as touched by this assembly.
  int Touch(int entry) {
    if (touched_[entry] != stamp_) {
      touched_[entry] = stamp_;
      ++touchedCount_;
    }
    return entry;
  }
  /// Slot of a replay whose recorded addition differs: the key a little
  /// further on in the recording (the additions between are left out this
  /// time), else through the table.
  int SkipSlot(uint64_t key);
  /// Slot through the hash table, recording the addition at the cursor.
  int TableSlot(uint64_t key);
  /// Ends a replay that went astray: the recording keeps what was replayed
  /// (with what was skipped) and takes the assembly's further additions.
  void StopReplay();
  /// Ends the assembly's replay, if any, and lets go of the entries no
  /// longer made once they are most of the table.
  void Finish();
  /// Keeps only the entries the assembly touched.
  void Compact();
  /// Empties the table and enters keys_ again.
  void Rehash();
  /// The entry's place, or -1.
  int Find(uint64_t key) const;
  void Grow();
  /// Brings sorted_ and sortedEntry_ up to the current keys.
  void SortKeys();
  /// Sorts and lists the touched entries' places in emitted_ unless every
  /// entry was touched; returns their count.
  size_t ListEmitted();
  size_t Home(uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> shift_; }

  // Every 64-bit word is some pair's key ((INT_MAX, INT_MAX) is all ones),
  // so a free slot is told by its entry, not by its key.
  std::vector<uint64_t> table_;  // keys
  std::vector<int> tableEntry_;  // place in values_ of each slot's key, -1 for a free slot
  std::vector<size_t> used_;     // occupied slots, in insertion order
  std::vector<uint64_t> keys_;   // keys in insertion order
  std::vector<double> values_;
  std::vector<uint64_t> sorted_;  // keys of the last flush, in key order
  std::vector<int> sortedEntry_;
  std::vector<CSparseTensor<2, double>::Index> sortedIndex_;  // sorted_ as tensor keys
  bool sortedValid_ = false;                                  // sortedEntry_ holds for the current entries
  // Every addition of the last assembly: its key and entry.
  std::vector<uint64_t> traceKeys_;
  std::vector<int> traceEntries_;
  size_t cursor_ = 0;  // place in the recording
  // Additions put into the recording during replays: in this assembly, and
  // since the recording was last made, against its length then.
  size_t misses_ = 0;
  size_t inserted_ = 0;
  size_t recordedLength_ = 0;
  // Stamp of each entry's last assembly, and entries touched by this one.
  std::vector<uint32_t> touched_;
  uint32_t stamp_ = 0;
  size_t touchedCount_ = 0;
  std::vector<size_t> emitted_;  // places in sorted_ of a flush's entries
  bool replaying_ = false;
  // The recording's length while replaying, else 0: one test for both.
  size_t replayEnd_ = 0;
  int shift_ = 64;
};

/// Sums an order-1 tensor over the indices 0 .. n-1 in a dense array: the
/// entries made and each entry's order of additions are those of the hash
/// accumulator, so the values are the same to the bit, without a look-up
/// per addition. An index outside the range is not taken: `InRange` then
/// turns false and the caller assembles through the hash accumulator.
class CDenseTensor1Accumulator {
 public:
  /// Forgets the entries of the last assembly; indices 0 .. n-1.
  void Begin(size_t n);
  void Add(int32_t k, double x) {
    if (static_cast<uint32_t>(k) >= values_.size()) {
      inRange_ = false;
      return;
    }
    values_[static_cast<size_t>(k)] += x;
    made_[static_cast<size_t>(k)] = 1;
  }
  bool InRange() const { return inRange_; }
  /// Empties the tensor and fills it with the entries made, in key order.
  void Flush(CSparseTensor<1, double>& out);

 private:
  std::vector<double> values_;
  std::vector<uint32_t> made_;  // not a character type: stores to it alias nothing else
  std::vector<int32_t> listed_;
  bool inRange_ = true;
};

}  // namespace AMech::detail
