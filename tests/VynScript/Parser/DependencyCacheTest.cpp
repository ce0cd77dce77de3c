/*
 * Checks the cache that tells whether the inputs of a value have changed since the last snapshot.
 * Each test links the watched value to one or more inputs, takes a snapshot, alters something and
 * asks again. Asking does not renew the snapshot, so the answer refers to the last TakeSnapshot
 * and not to the last question. Numbers are compared by their bits, strings by their text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "VynScript/Parser/DependencyCache.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueBasic.h"

namespace {

constexpr int32_t kThree[] = {3, -2};
constexpr int32_t kFour[] = {4, -2};

AMemberAttributes Attrs() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal);
}

class DependencyCache : public testing::Test {
 protected:
  void SetUp() override {
    VynFolder::RuntimeClass();
    VynFloat::RuntimeClass();
    VynString::RuntimeClass();
  }
  // The folder is declared first because the values below take its address as their parent when
  // they are constructed.
  VynFolder main{nullptr, ACollectedStr("Main"), Attrs()};
  VynFloat* watched = new VynFloat(&main, ACollectedStr("w"), Attrs(), kThree);
  VynFloat* input = new VynFloat(&main, ACollectedStr("in"), Attrs(), kThree);
  VynString* text = new VynString(&main, ACollectedStr("s"), Attrs(), kThree);
};

TEST_F(DependencyCache, ValueWithoutDependenciesIsUnchangedFromTheStart) {
  // With no inputs there is nothing to compare, so no snapshot is needed. Once a dependency
  // exists, as in the next test, the answer is false until the first one is taken.
  AValueDependencyCache cache(watched);
  EXPECT_TRUE(cache.IsUnchanged());
}

TEST_F(DependencyCache, TellsChangedInputsFromUnchangedOnes) {
  watched->AddDependency(input);
  AValueDependencyCache cache(watched);
  EXPECT_FALSE(cache.IsUnchanged());
  cache.TakeSnapshot();
  EXPECT_TRUE(cache.IsUnchanged());
  input->GetData()->SetDouble(1.5, 1);
  EXPECT_FALSE(cache.IsUnchanged());
  input->GetData()->SetDouble(0.0, 1);  // changed back before asking
  EXPECT_TRUE(cache.IsUnchanged());
  // -0.0 == 0.0 holds in arithmetic, so a plain comparison of doubles would miss this change.
  input->GetData()->SetDouble(-0.0, 1);  // another bit pattern
  EXPECT_FALSE(cache.IsUnchanged());
  cache.TakeSnapshot();
  EXPECT_TRUE(cache.IsUnchanged());
}

TEST_F(DependencyCache, NaNEqualsTheSameNaN) {
  watched->AddDependency(input);
  // NaN is unequal to itself under ==, which would report a change forever; the same bits count as
  // unchanged.
  input->GetData()->SetDouble(std::numeric_limits<double>::quiet_NaN(), 0);
  AValueDependencyCache cache(watched);
  cache.TakeSnapshot();
  EXPECT_TRUE(cache.IsUnchanged());
}

TEST_F(DependencyCache, GrownShapeAndAddedDependencyAreChanges) {
  watched->AddDependency(input);
  AValueDependencyCache cache(watched);
  cache.TakeSnapshot();
  input->GetData()->SetDimensions(kFour);
  EXPECT_FALSE(cache.IsUnchanged());
  cache.TakeSnapshot();
  EXPECT_TRUE(cache.IsUnchanged());
  // No input has altered its contents here; the longer list of dependencies is a change by itself.
  watched->AddDependency(text);
  EXPECT_FALSE(cache.IsUnchanged());
  cache.TakeSnapshot();
  EXPECT_TRUE(cache.IsUnchanged());
}

// String handles carry bytes of their own; equal texts are no change.
TEST_F(DependencyCache, StringsCompareByText) {
  watched->AddDependency(text);
  text->GetData()->SetString("femur", 0);
  AValueDependencyCache cache(watched);
  cache.TakeSnapshot();
  // The text is put together at run time, so it reaches the value from other storage than the
  // literal did and only its characters agree.
  text->GetData()->SetString(std::string("fe").append("mur").c_str(), 0);
  EXPECT_TRUE(cache.IsUnchanged());
  text->GetData()->SetString("tibia", 0);
  EXPECT_FALSE(cache.IsUnchanged());
}

}  // namespace
