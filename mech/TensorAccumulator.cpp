/*
 * Collects additions made in scattered order and hands the sums to a sparse tensor in key order.
 * The hash accumulator runs as Begin, additions, Flush: Begin starts a replay of the last
 * recording, additions off the replay go through SkipSlot or TableSlot, and Flush ends the replay,
 * sorts and emits. Entry numbers index keys_, values_ and touched_ alike and are stored in the
 * table and the recording, so code that renumbers entries must update them all. The dense
 * accumulator needs no hashing.
 */
#include "mech/TensorAccumulator.h"

#include <algorithm>
#include <numeric>

namespace AMech::detail {

void CTensor2Accumulator::Begin() {
  // Must run before the stamp changes: Finish may compact, which tells the entries to keep by the
  // current stamp.
  Finish();
  std::fill(values_.begin(), values_.end(), 0.0);
  // A new stamp unmarks all entries without a pass over them. When the counter wraps to 0, old
  // marks could match again, and 0 is also the mark of a new entry, so the marks are cleared and
  // counting restarts at 1.
  if (++stamp_ == 0) {
    std::fill(touched_.begin(), touched_.end(), 0u);
    stamp_ = 1;
  }
  touchedCount_ = 0;
  cursor_ = 0;
  misses_ = 0;
  replaying_ = true;
  replayEnd_ = traceKeys_.size();
}

void CTensor2Accumulator::Finish() {
  // An assembly that recorded afresh sets the measure of later growth.
  if (!replaying_ && inserted_ == 0) recordedLength_ = traceKeys_.size();
  replaying_ = false;
  replayEnd_ = 0;
  // Entries of earlier assemblies cost a zeroing and a place in the sort
  // until they are let go.
  if (keys_.size() > 2 * touchedCount_ + 64) Compact();
}

// Entries move down in place and in order, so kept never passes e. With entry 1 of three
// untouched, renumbered becomes 0, -1, 1; recorded additions to entry 1 are dropped and the others
// renumbered.
void CTensor2Accumulator::Compact() {
  std::vector<int> renumbered(keys_.size(), -1);
  size_t kept = 0;
  for (size_t e = 0; e < keys_.size(); ++e)
    if (touched_[e] == stamp_) {
      renumbered[e] = static_cast<int>(kept);
      keys_[kept] = keys_[e];
      values_[kept] = values_[e];
      ++kept;
    }
  keys_.resize(kept);
  values_.resize(kept);
  touched_.assign(kept, stamp_);
  size_t t = 0;
  for (size_t i = 0; i < traceKeys_.size(); ++i)
    if (renumbered[traceEntries_[i]] >= 0) {
      traceKeys_[t] = traceKeys_[i];
      traceEntries_[t] = renumbered[traceEntries_[i]];
      ++t;
    }
  traceKeys_.resize(t);
  traceEntries_.resize(t);
  cursor_ = 0;
  sortedValid_ = false;
  Rehash();
}

int CTensor2Accumulator::SkipSlot(uint64_t key) {
  // A left-out product of a sparse row skips its row's additions; further
  // than this, a search would cost more than the table.
  constexpr size_t kLookAhead = 256;
  const size_t end = std::min(traceKeys_.size(), cursor_ + kLookAhead);
  // Slot has already compared the key at the cursor. With A B C D recorded, the cursor at B and
  // key D, the cursor moves past D while B and C stay recorded.
  for (size_t i = cursor_ + 1; i < end; ++i)
    if (traceKeys_[i] == key) {
      cursor_ = i + 1;
      return Touch(traceEntries_[i]);
    }
  return TableSlot(key);
}

void CTensor2Accumulator::StopReplay() {
  replaying_ = false;
  replayEnd_ = 0;
  traceKeys_.resize(cursor_);
  traceEntries_.resize(cursor_);
  inserted_ = 0;
}

void CTensor2Accumulator::Rehash() {
  for (size_t slot : used_) tableEntry_[slot] = -1;
  used_.clear();
  const size_t mask = table_.size() - 1;
  for (size_t e = 0; e < keys_.size(); ++e) {
    size_t slot = Home(keys_[e]);
    while (tableEntry_[slot] >= 0) slot = (slot + 1) & mask;
    table_[slot] = keys_[e];
    tableEntry_[slot] = static_cast<int>(e);
    used_.push_back(slot);
  }
}

void CTensor2Accumulator::Grow() {
  const size_t capacity = std::max<size_t>(64, 2 * table_.size());
  table_.assign(capacity, 0);
  tableEntry_.assign(capacity, -1);
  shift_ = 64;
  // The capacity stays a power of two, as the probe mask needs. For 64 slots, six halvings make
  // shift_ 58, so Home keeps the top 6 bits, 0 .. 63.
  for (size_t c = capacity; c > 1; c >>= 1) --shift_;
  // Every slot is free now; the old slots Rehash frees lie inside the new
  // table, which is larger.
  Rehash();
}

int CTensor2Accumulator::Find(uint64_t key) const {
  if (table_.empty()) return -1;
  const size_t mask = table_.size() - 1;
  for (size_t slot = Home(key);; slot = (slot + 1) & mask) {
    if (tableEntry_[slot] < 0) return -1;
    if (table_[slot] == key) return tableEntry_[slot];
  }
}

int CTensor2Accumulator::TableSlot(uint64_t key) {
  // A few products the recording lacks are added to it; many, or a
  // recording that keeps growing, mean another order: record afresh.
  constexpr size_t kMissesPerAssembly = 16;
  // In the first assembly the recording is empty, so the second test holds as 0 >= 0 and the first
  // addition starts a recording.
  if (replaying_ && (++misses_ > kMissesPerAssembly || inserted_ >= recordedLength_)) StopReplay();
  // At least half the slots stay free, so every probe ends: 64 slots take 32 keys, and the 33rd
  // doubles the table.
  if (2 * (keys_.size() + 1) > table_.size()) Grow();
  const size_t mask = table_.size() - 1;
  size_t slot = Home(key);
  for (; tableEntry_[slot] >= 0; slot = (slot + 1) & mask)
    if (table_[slot] == key) break;
  if (tableEntry_[slot] < 0) {
    table_[slot] = key;
    tableEntry_[slot] = static_cast<int>(keys_.size());
    used_.push_back(slot);
    keys_.push_back(key);
    values_.push_back(0.0);
    touched_.push_back(0u);
    sortedValid_ = false;
  }
  const int entry = tableEntry_[slot];
  if (replaying_) {
    // The new addition goes in before the recorded one it differed from; once the cursor has
    // stepped over it, the replay resumes there.
    traceKeys_.insert(traceKeys_.begin() + static_cast<std::ptrdiff_t>(cursor_), key);
    traceEntries_.insert(traceEntries_.begin() + static_cast<std::ptrdiff_t>(cursor_), entry);
    ++inserted_;
    replayEnd_ = traceKeys_.size();
  } else {
    traceKeys_.push_back(key);
    traceEntries_.push_back(entry);
  }
  ++cursor_;
  return Touch(entry);
}

void CTensor2Accumulator::SortKeys() {
  Finish();
  if (sortedValid_) return;
  sortedValid_ = true;
  bool same = sorted_.size() == keys_.size();
  // Keys are distinct, so equal counts with every old key found mean the same set: the order still
  // holds and only the entry places are refreshed.
  for (size_t i = 0; same && i < sorted_.size(); ++i) same = (sortedEntry_[i] = Find(sorted_[i])) >= 0;
  if (!same) {
    sorted_ = keys_;
    std::sort(sorted_.begin(), sorted_.end());
    sortedEntry_.resize(sorted_.size());
    sortedIndex_.resize(sorted_.size());
    for (size_t i = 0; i < sorted_.size(); ++i) {
      sortedEntry_[i] = Find(sorted_[i]);
      sortedIndex_[i] = {int32_t(uint32_t(sorted_[i] >> 32) ^ 0x80000000u),
                         int32_t(uint32_t(sorted_[i]) ^ 0x80000000u)};
    }
  }
}

size_t CTensor2Accumulator::ListEmitted() {
  SortKeys();
  // emitted_ is not filled in this case; both Flush overloads recognise it by the count and index
  // sorted_ directly.
  if (touchedCount_ == sorted_.size()) return sorted_.size();
  emitted_.clear();
  for (size_t i = 0; i < sorted_.size(); ++i)
    if (touched_[sortedEntry_[i]] == stamp_) emitted_.push_back(i);
  return emitted_.size();
}

void CTensor2Accumulator::Flush(CSparseTensor<2, double>& out) {
  const size_t count = ListEmitted();
  if (count == sorted_.size())
    out.AssignInKeyOrder(
        count, [this](size_t i) { return sortedIndex_[i]; }, [this](size_t i) { return values_[sortedEntry_[i]]; });
  else
    out.AssignInKeyOrder(
        count, [this](size_t i) { return sortedIndex_[emitted_[i]]; },
        [this](size_t i) { return values_[sortedEntry_[emitted_[i]]]; });
}

void CTensor2Accumulator::Flush(CSparseTensor<1, double>& out) {
  const size_t count = ListEmitted();
  const bool all = count == sorted_.size();
  out.AssignInKeyOrder(
      count,
      [this, all](size_t i) {
        return CSparseTensor<1, double>::Index{int32_t(uint32_t(sorted_[all ? i : emitted_[i]]) ^ 0x80000000u)};
      },
      [this, all](size_t i) { return values_[sortedEntry_[all ? i : emitted_[i]]]; });
}

void CDenseTensor1Accumulator::Begin(size_t n) {
  values_.assign(n, 0.0);
  made_.assign(n, 0);
  inRange_ = true;
}

void CDenseTensor1Accumulator::Flush(CSparseTensor<1, double>& out) {
  listed_.clear();
  // made_ decides, not the value, so an entry whose additions cancel to 0 is still emitted.
  // Ascending k gives the key order.
  for (size_t k = 0; k < made_.size(); ++k)
    if (made_[k]) listed_.push_back(static_cast<int32_t>(k));
  out.AssignInKeyOrder(
      listed_.size(), [this](size_t i) { return CSparseTensor<1, double>::Index{listed_[i]}; },
      [this](size_t i) { return values_[static_cast<size_t>(listed_[i])]; });
}

}  // namespace AMech::detail
