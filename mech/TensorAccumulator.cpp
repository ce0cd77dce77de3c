#include "mech/TensorAccumulator.h"

#include <algorithm>
#include <numeric>

namespace AMech::detail {

void CTensor2Accumulator::Begin() {
  Finish();
  std::fill(values_.begin(), values_.end(), 0.0);
  cursor_ = 0;
  reached_ = 0;
  replaying_ = true;
}

void CTensor2Accumulator::Finish() {
  if (replaying_ && cursor_ < traceKeys_.size()) StopReplay();
  replaying_ = false;
}

void CTensor2Accumulator::StopReplay() {
  replaying_ = false;
  traceKeys_.resize(cursor_);
  traceEntries_.resize(cursor_);
  keys_.resize(reached_);
  values_.resize(reached_);
  sortedValid_ = false;
  Rehash();
}

void CTensor2Accumulator::Rehash() {
  for (size_t slot : used_) table_[slot] = kEmpty;
  used_.clear();
  const size_t mask = table_.size() - 1;
  for (size_t e = 0; e < keys_.size(); ++e) {
    size_t slot = Home(keys_[e]);
    while (table_[slot] != kEmpty) slot = (slot + 1) & mask;
    table_[slot] = keys_[e];
    tableEntry_[slot] = static_cast<int>(e);
    used_.push_back(slot);
  }
}

void CTensor2Accumulator::Grow() {
  const size_t capacity = std::max<size_t>(64, 2 * table_.size());
  table_.assign(capacity, kEmpty);
  tableEntry_.assign(capacity, -1);
  shift_ = 64;
  for (size_t c = capacity; c > 1; c >>= 1) --shift_;
  used_.clear();
  for (size_t e = 0; e < keys_.size(); ++e) {
    size_t slot = Home(keys_[e]);
    while (table_[slot] != kEmpty) slot = (slot + 1) & (capacity - 1);
    table_[slot] = keys_[e];
    tableEntry_[slot] = static_cast<int>(e);
    used_.push_back(slot);
  }
}

int CTensor2Accumulator::Find(uint64_t key) const {
  if (table_.empty()) return -1;
  const size_t mask = table_.size() - 1;
  for (size_t slot = Home(key);; slot = (slot + 1) & mask) {
    if (table_[slot] == key) return tableEntry_[slot];
    if (table_[slot] == kEmpty) return -1;
  }
}

int CTensor2Accumulator::TableSlot(uint64_t key) {
  if (replaying_) StopReplay();
  if (2 * (keys_.size() + 1) > table_.size()) Grow();
  const size_t mask = table_.size() - 1;
  size_t slot = Home(key);
  for (; table_[slot] != kEmpty; slot = (slot + 1) & mask)
    if (table_[slot] == key) break;
  if (table_[slot] == kEmpty) {
    table_[slot] = key;
    tableEntry_[slot] = static_cast<int>(keys_.size());
    used_.push_back(slot);
    keys_.push_back(key);
    values_.push_back(0.0);
    sortedValid_ = false;
  }
  traceKeys_.push_back(key);
  traceEntries_.push_back(tableEntry_[slot]);
  ++cursor_;
  return tableEntry_[slot];
}

void CTensor2Accumulator::SortKeys() {
  Finish();
  if (sortedValid_) return;
  sortedValid_ = true;
  bool same = sorted_.size() == keys_.size();
  for (size_t i = 0; same && i < sorted_.size(); ++i) same = (sortedEntry_[i] = Find(sorted_[i])) >= 0;
  if (!same) {
    sorted_ = keys_;
    std::sort(sorted_.begin(), sorted_.end());
    sortedEntry_.resize(sorted_.size());
    for (size_t i = 0; i < sorted_.size(); ++i) sortedEntry_[i] = Find(sorted_[i]);
  }
}

void CTensor2Accumulator::Flush(CSparseTensor<2, double>& out) {
  SortKeys();
  out.AssignInKeyOrder(
      sorted_.size(),
      [this](size_t i) {
        const uint64_t key = sorted_[i];
        return CSparseTensor<2, double>::Index{int32_t(uint32_t(key >> 32) ^ 0x80000000u),
                                               int32_t(uint32_t(key) ^ 0x80000000u)};
      },
      [this](size_t i) { return values_[sortedEntry_[i]]; });
}

void CTensor2Accumulator::Flush(CSparseTensor<1, double>& out) {
  SortKeys();
  out.AssignInKeyOrder(
      sorted_.size(),
      [this](size_t i) { return CSparseTensor<1, double>::Index{int32_t(uint32_t(sorted_[i]) ^ 0x80000000u)}; },
      [this](size_t i) { return values_[sortedEntry_[i]]; });
}

}  // namespace AMech::detail
