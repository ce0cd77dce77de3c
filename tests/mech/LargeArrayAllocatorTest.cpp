// Large mesh arrays reuse the blocks of freed ones, within a bound.
#include <gtest/gtest.h>

#include "mech/LargeArrayAllocator.h"

namespace {

using AMech::LargeVector;
using Cache = AMech::detail::LargeBlockCache;

constexpr size_t kMiB = size_t(1) << 20;

TEST(LargeArrayAllocator, AFreedBlockServesTheNextArrayOfAboutItsSize) {
  Cache::Release();
  const double* first = nullptr;
  {
    LargeVector<double> a(10 * kMiB / sizeof(double), 1.5);
    first = a.data();
  }
  EXPECT_EQ(Cache::KeptBytes(), 10 * kMiB);
  {
    // Slightly smaller, so rounded to the same huge pages: the same block,
    // and the values are the new ones.
    LargeVector<double> b(9 * kMiB / sizeof(double) + 7, -2.0);
    EXPECT_EQ(b.data(), first);
    EXPECT_EQ(Cache::KeptBytes(), 0u);
    EXPECT_EQ(b.front(), -2.0);
    EXPECT_EQ(b.back(), -2.0);
  }
  {
    // A block more than twice the need stays kept for a larger array.
    LargeVector<char> small;
    small.reserve(4 * kMiB);
    EXPECT_NE(static_cast<const void*>(small.data()), static_cast<const void*>(first));
    EXPECT_EQ(Cache::KeptBytes(), 10 * kMiB);
  }
  EXPECT_EQ(Cache::KeptBytes(), 14 * kMiB);
  Cache::Release();
}

// A mesh of a hundred thousand facets has arrays of about a megabyte.
TEST(LargeArrayAllocator, ArraysOfAMegabyteAreKeptButSmallOnesAreNot) {
  Cache::Release();
  const int32_t* first = nullptr;
  {
    LargeVector<int32_t> a(300000, 7);
    first = a.data();
  }
  EXPECT_EQ(Cache::KeptBytes(), 1216 * 1024u);  // whole 64 KiB
  {
    LargeVector<int32_t> b(299000, 3);
    EXPECT_EQ(b.data(), first);
    EXPECT_EQ(b[298999], 3);
  }
  Cache::Release();
  { LargeVector<int32_t> small(1000, 1); }
  EXPECT_EQ(Cache::KeptBytes(), 0u);
  EXPECT_EQ(Cache::KeptBytes(), 0u);
}

TEST(LargeArrayAllocator, KeptBlocksStayWithinTheBound) {
  Cache::Release();
  const size_t block = Cache::kLimit / 4;  // a multiple of the huge page
  {
    // Only reserved, so that no page is touched.
    std::vector<LargeVector<char>> arrays(5);
    for (auto& a : arrays) a.reserve(block);
  }
  // Five freed, four fit: the oldest was given back.
  EXPECT_EQ(Cache::KeptBytes(), 4 * block);
  {
    LargeVector<char> huge;
    huge.reserve(Cache::kLimit + 1);
  }
  EXPECT_EQ(Cache::KeptBytes(), 4 * block);
  Cache::Release();
}

}  // namespace
