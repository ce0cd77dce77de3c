/*
 * Checks a pool of shared names, reached through ACollectedStr::Get, in which equal texts lead to
 * one master entry. The tests compare addresses as well as texts, since a pool that stored a
 * second copy would still pass a text comparison. The pool outlives each test, so names and tags
 * made in one are still there for the next.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/CollectedStr.h"

namespace {

TEST(CollectedStr, NullEmptyAndGetEmptyAreOneName) {
  const ACollectedStr a(ACollectedStr::Get(static_cast<const char*>(nullptr)));
  const ACollectedStr b(ACollectedStr::Get(""));
  EXPECT_EQ(a, b);
  EXPECT_EQ(b, ACollectedStr::GetEmpty());
  EXPECT_EQ(ACollectedStr(), b);
  EXPECT_STREQ(a.CStr(), "");
}

// The second text is built at run time, so its characters lie at another address than the
// literal's; only a lookup by content can return the same master.
TEST(CollectedStr, EqualTextsShareTheMaster) {
  ACollectedStr& m1 = ACollectedStr::Get("Segment");
  ACollectedStr& m2 = ACollectedStr::Get(std::string("Seg") + "ment");
  EXPECT_EQ(&m1, &m2);
  EXPECT_EQ(&m1.Master(), &m1);
  EXPECT_NE(ACollectedStr("segment"), ACollectedStr("Segment"));
}

// The text pointer is taken before 20000 further names go in, so growth that moved stored texts
// would change the address or leave it dangling.
TEST(CollectedStr, HandlesSurviveGrowthOfThePool) {
  const ACollectedStr early("EarlyName");
  const char* text = early.CStr();
  for (int i = 0; i < 20000; ++i) ACollectedStr::Get(("grow" + std::to_string(i)).c_str());
  EXPECT_EQ(early.CStr(), text);
  EXPECT_STREQ(early.CStr(), "EarlyName");
  EXPECT_EQ(early, ACollectedStr("EarlyName"));
}

// Past some 33,000 names the slot table, and from the start the text blocks, are
// large-page memory; every name must still be found as the one first made.
TEST(CollectedStr, ManyNamesAndLongTextsAreFoundAgain) {
  constexpr int kNames = 70000;
  std::vector<const char*> first(kNames);
  for (int i = 0; i < kNames; ++i) first[i] = ACollectedStr::Get("many" + std::to_string(i)).CStr();
  const std::string longText(3u << 20, 'x');
  const char* longFirst = ACollectedStr::Get(longText).CStr();
  // The step of 997 samples 71 names, from 0 to 69790, across the whole range.
  for (int i = 0; i < kNames; i += 997) {
    EXPECT_EQ(ACollectedStr::Get("many" + std::to_string(i)).CStr(), first[i]);
    EXPECT_EQ(first[i], "many" + std::to_string(i));
  }
  EXPECT_EQ(ACollectedStr::Get(longText).CStr(), longFirst);
  EXPECT_EQ(ACollectedStr::Get(longText).Length(), longText.size());
}

// A handle keeps the tag it was copied with: before stays at 0 while the master already holds 17.
// Equality ignores the tag, and Master() leads to the current one.
TEST(CollectedStr, CopiesTakeTheTagOfTheMomentOfCopying) {
  ACollectedStr& master = ACollectedStr::Get("TaggedName");
  const ACollectedStr before(master);
  master.SetTagIndex(kCollectedStrTagGlobalRootMember, 17);
  const ACollectedStr after(master);
  EXPECT_EQ(before.Tag(), 0);
  EXPECT_EQ(before.Index(), 0);
  EXPECT_EQ(after.Tag(), kCollectedStrTagGlobalRootMember);
  EXPECT_EQ(after.Index(), 17);
  EXPECT_EQ(before, after);
  EXPECT_EQ(before.Master().Index(), 17);
}

TEST(CollectedStr, Concat) {
  const ACollectedStr name("Knee");
  EXPECT_EQ(ACollectedStr::Concat(name, ACollectedStr::GetEmpty()), name);
  EXPECT_EQ(ACollectedStr::Concat(name, ACollectedStr("Joint")), ACollectedStr("KneeJoint"));
}

TEST(CollectedStr, ThreadsInterningTheSameNamesGetTheSameTexts) {
  constexpr int kThreads = 8;
  constexpr int kNames = 2000;
  // Sized before the threads start and not resized later, so each thread appends to its own inner
  // vector without a lock.
  std::vector<std::vector<const char*>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &seen] {
      // Thread 1 steps by 3 and visits 0, 3, 6; thread 2 steps by 5 and so meets just 400 of the
      // names, five times each.
      for (int i = 0; i < kNames; ++i) {
        // Each thread walks the names in its own order.
        const int k = (i * (2 * t + 1)) % kNames;
        seen[t].push_back(ACollectedStr::Get(("thread-name-" + std::to_string(k)).c_str()).CStr());
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kNames; ++i) {
      const int k = (i * (2 * t + 1)) % kNames;
      EXPECT_EQ(seen[t][i], ACollectedStr::Get(("thread-name-" + std::to_string(k)).c_str()).CStr());
    }
  }
}

TEST(CollectedStr, HashesByIdentity) {
  std::set<std::string> texts;
  std::hash<ACollectedStr> h;
  EXPECT_EQ(h(ACollectedStr("Hip")), h(ACollectedStr(std::string("Hip").c_str())));
}

}  // namespace
