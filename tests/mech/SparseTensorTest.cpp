/*
 * Checks that a sparse tensor behaves like an ordered map from index tuples to values. The tests
 * go through single writes, sums, lookups of absent entries, clearing and bulk assignment, and
 * read the contents back by iteration, whose order is part of what is checked. A randomised
 * comparison with std::map then repeats the check for tensors of order one to four.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <vector>

#include "math/opt/SolverErrVal.h"
#include "mech/SparseTensor.h"

namespace {

using AMech::CSparseTensor;
using T2 = CSparseTensor<2, double>;

// Collects the keys in iteration order without sorting them, so comparing the result also tests
// the order.
std::vector<T2::Index> Keys(const T2& t) {
  std::vector<T2::Index> keys;
  for (const auto& [key, value] : t) keys.push_back(key);
  return keys;
}

TEST(SparseTensor, IteratesInSignedLexicographicOrder) {
  T2 t;
  // The keys are written out of order. Compared as unsigned numbers, the negative indices would
  // come after the positive ones.
  for (const T2::Index& key : std::vector<T2::Index>{{1, 0}, {0, 5}, {0, 0}, {-1, 3}, {0, -2}, {-1, -7}})
    EXPECT_TRUE(t.SetValue(key, 1.0).IsEmpty());
  const std::vector<T2::Index> expected{{-1, -7}, {-1, 3}, {0, -2}, {0, 0}, {0, 5}, {1, 0}};
  EXPECT_EQ(Keys(t), expected);
}

TEST(SparseTensor, OneEntryPerTupleAndZeroEntriesStay) {
  T2 t;
  t.SetValue({2, 3}, 4.0);
  // Writing zero replaces the value but keeps the entry, so the lookup below succeeds with 0
  // instead of reporting a missing one.
  t.SetValue({2, 3}, 0.0);
  EXPECT_EQ(t.GetNumberOfEntries(), 1u);
  double value = -1.0;
  EXPECT_TRUE(t.GetValue({2, 3}, value).IsEmpty());
  EXPECT_EQ(value, 0.0);
}

TEST(SparseTensor, MissingEntryGivesZeroAndTheOrdersStatus) {
  double value = -1.0;
  const CSparseTensor<1, double> t1;
  EXPECT_TRUE(t1.GetValue({4}, value).IsSameAs(AMath::SolverErr::TensorZero1()));
  EXPECT_EQ(value, 0.0);
  const CSparseTensor<3, double> t3;
  EXPECT_TRUE(t3.GetValue({0, 0, 0}, value).IsSameAs(AMath::SolverErr::TensorZero3()));
  CSparseTensor<4, double> t4;
  // The stored key differs from the requested one in its last index only, so a comparison that
  // stops early would wrongly find it.
  t4.SetValue({1, 2, 3, 4}, 9.0);
  value = -1.0;
  const t_ErrVal status = t4.GetValue({1, 2, 3, 5}, value);
  EXPECT_TRUE(status.IsSameAs(AMath::SolverErr::TensorZero4()));
  EXPECT_STREQ(status.what(), "Requested tensor data is zero");
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(t4.GetOrder(), 4);
}

TEST(SparseTensor, AddValueCreatesOrAccumulates) {
  T2 t;
  t.AddValue({0, 1}, 2.5);
  t.AddValue({0, 1}, -1.0);
  t.AddValue({-3, 1}, 4.0);
  double value = 0.0;
  EXPECT_TRUE(t.GetValue({0, 1}, value).IsEmpty());
  EXPECT_EQ(value, 1.5);
  EXPECT_TRUE(t.GetValue({-3, 1}, value).IsEmpty());
  EXPECT_EQ(value, 4.0);
  EXPECT_EQ(t.GetNumberOfEntries(), 2u);
}

TEST(SparseTensor, ClearKeepsDimensionsAndRefillReusesStorage) {
  T2 t;
  EXPECT_EQ(t.GetDimensions(), (T2::Index{0, 0}));
  t.GetDimensions() = {7, 9};
  for (int i = 0; i < 50; ++i) t.SetValue({i, i}, 1.0);
  // The address of the first value identifies the storage block. The refill writes the same 50
  // keys, so it needs no more room than before.
  const double* storage = &t.begin()->second;
  t.Clear();
  EXPECT_EQ(t.GetNumberOfEntries(), 0u);
  EXPECT_EQ(t.GetDimensions(), (T2::Index{7, 9}));
  double value = 1.0;
  EXPECT_FALSE(t.GetValue({0, 0}, value).IsEmpty());
  for (int i = 0; i < 50; ++i) t.SetValue({i, i}, 2.0);
  EXPECT_EQ(&t.begin()->second, storage);  // the same block: nothing allocated
}

TEST(SparseTensor, EntriesAssignedInKeyOrderReplaceTheOldOnesAndBehaveAsSetOnes) {
  T2 t;
  t.SetValue({5, 5}, 9.0);
  t.SetValue({-2, 0}, 8.0);
  const std::vector<T2::Index> keys{{-1, 4}, {0, -3}, {0, 2}, {3, 1}};
  // Takes a count and two functions giving the key and the value at each position. The keys must
  // already ascend; position 2 gets 0.5 * 2 = 1.0 for key (0, 2).
  t.AssignInKeyOrder(
      keys.size(), [&](size_t i) { return keys[i]; }, [](size_t i) { return 0.5 * double(i); });
  EXPECT_EQ(Keys(t), keys);
  double value = -1.0;
  EXPECT_FALSE(t.GetValue({5, 5}, value).IsEmpty());
  EXPECT_TRUE(t.GetValue({0, 2}, value).IsEmpty());
  EXPECT_EQ(value, 1.0);
  // Later writes find the assigned entries and keep the order.
  t.AddValue({0, 2}, 0.25);
  t.SetValue({0, 0}, 7.0);
  EXPECT_TRUE(t.GetValue({0, 2}, value).IsEmpty());
  EXPECT_EQ(value, 1.25);
  const std::vector<T2::Index> after{{-1, 4}, {0, -3}, {0, 0}, {0, 2}, {3, 1}};
  EXPECT_EQ(Keys(t), after);
}

/// SetValue against an ordered map of the same writes: runs of ascending
/// keys (which append), repeats of the last key and keys anywhere, with
/// indices at both ends of their range.
template <int N>
void ExpectTheWritesOfAnOrderedMap(uint32_t seed) {
  using Index = typename CSparseTensor<N, double>::Index;
  // With both ends of the range among the indices, a comparison by subtraction would overflow.
  const int32_t picks[] = {INT_MIN, INT_MIN + 1, -2, -1, 0, 1, 2, INT_MAX - 1, INT_MAX};
  std::mt19937 generator(seed);
  CSparseTensor<N, double> t;
  std::map<Index, double> expected;
  Index key{};
  for (int write = 0; write < 600; ++write) {
    // One write in four picks a random key. Another raises the last index, giving the ascending
    // runs, unless it is already INT_MAX, where the increment would overflow. The rest repeat the
    // last key and must overwrite it.
    const uint32_t kind = generator() % 4;
    if (kind == 0) {
      for (int32_t& k : key) k = picks[generator() % 9];
    } else if (kind == 1 && key[N - 1] < INT_MAX) {
      ++key[N - 1];
    }  // else the last key again
    // The value grows with each write, so an entry left over from an earlier write to the same key
    // is recognised.
    const double value = 0.25 * write;
    t.SetValue(key, value);
    expected[key] = value;
  }
  // This has to stop the test on a mismatch, since the loop below advances the map's iterator once
  // per tensor entry and could run past its end.
  ASSERT_EQ(t.GetNumberOfEntries(), expected.size());
  auto it = expected.begin();
  for (const auto& [k, v] : t) {
    EXPECT_EQ(k, it->first);
    EXPECT_EQ(v, it->second);
    ++it;
  }
}

TEST(SparseTensor, EveryOrderKeepsTheEntriesOfAnOrderedMap) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    // Adds the seed to any failure message, which is enough to repeat the same sequence of writes.
    SCOPED_TRACE(seed);
    ExpectTheWritesOfAnOrderedMap<1>(seed);
    ExpectTheWritesOfAnOrderedMap<2>(seed);
    ExpectTheWritesOfAnOrderedMap<3>(seed);
    ExpectTheWritesOfAnOrderedMap<4>(seed);
  }
}

}  // namespace
