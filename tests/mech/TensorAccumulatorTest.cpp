#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "mech/SparseTensor.h"
#include "mech/TensorAccumulator.h"

namespace {

using AMech::CSparseTensor;
using T2 = CSparseTensor<2, double>;
using T1 = CSparseTensor<1, double>;
using Entries1 = std::vector<std::pair<T1::Index, double>>;

struct Op {
  int r, c;
  double x;
  bool set = false;
};
using Assembly = std::vector<Op>;

T2 Direct(const Assembly& ops) {
  T2 t;
  for (const Op& op : ops) op.set ? (void)t.SetValue({op.r, op.c}, op.x) : t.AddValue({op.r, op.c}, op.x);
  return t;
}

std::vector<std::pair<T2::Index, double>> Entries(const T2& t) { return {t.begin(), t.end()}; }

// One accumulator runs the assemblies in turn: repeats are replayed, and
// every kind of departure from the last assembly must still give what
// filling the tensor directly gives, entry for entry and bit for bit.
TEST(TensorAccumulator, EachAssemblyMatchesDirectFillingWhateverTheLastOneWas) {
  const Assembly a{{2, 1, 0.5}, {0, 0, 1.25}, {2, 1, 0.1}, {-1, 3, 2.0}, {0, 0, 1e-17}, {5, 5, 3.0, true}};
  Assembly diverges = a;  // same start, another key in the middle
  diverges[3] = {4, 4, 7.0};
  const Assembly shorter(a.begin(), a.begin() + 3);
  Assembly longer = a;
  longer.push_back({7, -2, 0.75});
  longer.push_back({2, 1, 0.3});
  const Assembly reordered(a.rbegin(), a.rend());
  Assembly newValues = a;
  for (Op& op : newValues) op.x *= -3.0;
  // A product that is zero in one assembly and not in the next: the entry
  // (-1, 3) is left out, then made again.
  Assembly leavesOut = a;
  leavesOut.erase(leavesOut.begin() + 3);
  // Keys far from a's, so that a's are kept no longer.
  Assembly elsewhere;
  for (int k = 0; k < 20; ++k) elsewhere.push_back({30 + k, -k, 0.5 * k});
  // A row of products left out in the middle, one of its keys made by
  // nothing else; the first and last additions left out; a left-out run
  // followed by a key the last assembly never made; a key that comes back
  // later than recorded.
  Assembly rows;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) rows.push_back({r % 3, c, 0.25 * r - 0.5 * c});
  rows.push_back({7, 7, 1.5});
  Assembly rowLeftOut = rows;
  rowLeftOut.erase(rowLeftOut.begin() + 12, rowLeftOut.begin() + 18);
  rowLeftOut.erase(rowLeftOut.end() - 1);
  const Assembly firstLeftOut(rows.begin() + 1, rows.end());
  const Assembly lastLeftOut(rows.begin(), rows.end() - 1);
  Assembly leftOutThenNew = rowLeftOut;
  leftOutThenNew.insert(leftOutThenNew.begin() + 12, {9, -9, 2.0});
  Assembly comesBackLate = rowLeftOut;
  comesBackLate.push_back({7, 7, -1.5});
  // Products the last assembly did not make, alone and five in a row, among
  // its own.
  Assembly extras = rows;
  extras.insert(extras.begin() + 20, {8, -8, 0.7});
  extras.insert(extras.begin() + 5, {2, 3, 0.1});
  Assembly extraRun = rows;
  for (int k = 0; k < 5; ++k) extraRun.insert(extraRun.begin() + 9, {11 + k, 0, 0.5 + k});
  // More new products in one assembly than a replay takes in, some of them
  // at keys the recording already holds.
  Assembly manyExtras = rows;
  for (int k = 0; k < 24; ++k) manyExtras.insert(manyExtras.begin() + 15, {20 + k % 12, k % 3, 0.125 * k});
  // The extreme keys, (INT_MAX, INT_MAX) among them, twice each.
  constexpr int kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  const Assembly extremes{{kMax, kMax, 1.0}, {kMin, kMin, 2.0},  {kMax, kMin, 3.0}, {kMin, kMax, 4.0},
                          {kMax, kMax, 0.5}, {kMin, kMin, 0.25}, {0, kMax, 5.0},    {kMax, kMax, 0.125}};
  const std::vector<std::pair<const char*, Assembly>> cases{{"extremes", extremes},
                                                            {"extremes again", extremes},
                                                            {"first", a},
                                                            {"repeat", a},
                                                            {"new values", newValues},
                                                            {"diverges", diverges},
                                                            {"back", a},
                                                            {"shorter", shorter},
                                                            {"back again", a},
                                                            {"longer", longer},
                                                            {"reordered", reordered},
                                                            {"empty", {}},
                                                            {"after empty", a},
                                                            {"leaves out", leavesOut},
                                                            {"makes it again", a},
                                                            {"leaves out again", leavesOut},
                                                            {"elsewhere", elsewhere},
                                                            {"elsewhere again", elsewhere},
                                                            {"after elsewhere", a},
                                                            {"rows", rows},
                                                            {"row left out", rowLeftOut},
                                                            {"row left out again", rowLeftOut},
                                                            {"rows back", rows},
                                                            {"first left out", firstLeftOut},
                                                            {"last left out", lastLeftOut},
                                                            {"left out then new", leftOutThenNew},
                                                            {"rows after new", rows},
                                                            {"comes back late", comesBackLate},
                                                            {"rows at last", rows},
                                                            {"extras", extras},
                                                            {"extras again", extras},
                                                            {"rows without extras", rows},
                                                            {"extra run", extraRun},
                                                            {"rows after extra run", rows},
                                                            {"extra run again", extraRun},
                                                            {"many extras", manyExtras},
                                                            {"many extras again", manyExtras},
                                                            {"rows after many extras", rows},
                                                            {"extras after many", extras},
                                                            {"a after rows", a},
                                                            {"repeat at end", a}};
  // The additions and stores one by one, or through a batch.
  for (const bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "batched" : "one by one");
    AMech::detail::CTensor2Accumulator acc;
    for (const auto& [name, ops] : cases) {
      SCOPED_TRACE(name);
      acc.Begin();
      std::optional<AMech::detail::CTensor2Accumulator::Batch> batch;
      if (batched) batch.emplace(acc);
      for (const Op& op : ops) {
        if (batched)
          op.set ? batch->Set(op.r, op.c, op.x) : batch->Add(op.r, op.c, op.x);
        else
          op.set ? acc.Set(op.r, op.c, op.x) : acc.Add(op.r, op.c, op.x);
      }
      batch.reset();
      T2 out;
      out.SetValue({9, 9}, 1.0);  // a flush replaces what the tensor held
      acc.Flush(out);
      EXPECT_EQ(Entries(out), Entries(Direct(ops)));
    }
  }
}

TEST(TensorAccumulator, AnAssemblyLeftUnflushedDoesNotLeakIntoTheNext) {
  AMech::detail::CTensor2Accumulator acc;
  const Assembly a{{0, 1, 1.0}, {1, 0, 2.0}, {0, 1, 4.0}};
  for (int round = 0; round < 2; ++round) {
    acc.Begin();
    for (const Op& op : a) acc.Add(op.r, op.c, op.x);
    T2 out;
    acc.Flush(out);
  }
  acc.Begin();
  acc.Add(0, 1, 1.0);  // stops short, then a new assembly starts
  acc.Begin();
  acc.Add(3, 3, 5.0);
  T2 out;
  acc.Flush(out);
  EXPECT_EQ(Entries(out), Entries(Direct({{3, 3, 5.0}})));
}

TEST(TensorAccumulator, OrderOneFlushTakesTheColumns) {
  AMech::detail::CTensor2Accumulator acc;
  const Assembly a{{0, 4, 1.5}, {0, -1, 2.0}, {0, 4, 0.25}};
  for (int round = 0; round < 2; ++round) {
    acc.Begin();
    for (const Op& op : a) acc.Add(op.r, op.c, op.x);
    T1 out;
    acc.Flush(out);
    EXPECT_EQ(Entries1(out.begin(), out.end()), (Entries1{{{-1}, 2.0}, {{4}, 1.75}}));
  }
}

// The dense sums over 0 .. n-1 give the hash accumulator's entries, bit for
// bit (zeros of either sign, an entry made only by zeros, repeated keys, the
// first and last index), forget the last assembly's entries, and refuse an
// index outside the range instead of writing it.
TEST(TensorAccumulator, DenseOrderOneSumsAreTheHashAccumulatorsToTheBit) {
  constexpr size_t n = 6;
  struct Case {
    const char* name;
    std::vector<std::pair<int, double>> additions;
    bool inRange;
  };
  const Case cases[] = {
      {"repeats", {{4, 1.5}, {0, 1e-17}, {4, 0.25}, {0, 1.0}, {5, -2.0}, {4, -1.75}}, true},
      {"zeros", {{2, -0.0}, {3, 0.0}, {3, -0.0}, {1, 0.1}, {1, -0.1}}, true},
      {"another set of keys", {{1, 3.0}, {5, 0.5}}, true},
      {"nothing", {}, true},
      {"one past the end", {{1, 3.0}, {6, 1.0}}, false},
      {"negative", {{-1, 2.0}, {0, 1.0}}, false},
  };
  AMech::detail::CDenseTensor1Accumulator dense;
  AMech::detail::CTensor2Accumulator hash;
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      dense.Begin(n);
      hash.Begin();
      for (const auto& [k, x] : c.additions) {
        dense.Add(k, x);
        hash.Add(0, k, x);
      }
      ASSERT_EQ(dense.InRange(), c.inRange);
      if (!c.inRange) continue;
      T1 fromDense, fromHash;
      fromDense.SetValue({3}, 9.0);  // a flush replaces what the tensor held
      dense.Flush(fromDense);
      hash.Flush(fromHash);
      const Entries1 d(fromDense.begin(), fromDense.end()), h(fromHash.begin(), fromHash.end());
      ASSERT_EQ(d.size(), h.size());
      for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].first, h[i].first) << i;
        EXPECT_EQ(std::bit_cast<uint64_t>(d[i].second), std::bit_cast<uint64_t>(h[i].second)) << i;
      }
    }
}

}  // namespace
