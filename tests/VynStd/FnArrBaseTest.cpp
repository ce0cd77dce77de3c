// The array-function base: registration of the thirteen functions, the
// creation of generated signatures and the typed member helpers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/VynFunction.h"
#include "VynStd/FnArrBase.h"
#include "VynStd/FnArrCat.h"
#include "VynStd/FnArrDesignVar.h"
#include "VynStd/FnRegistration.h"
#include "tests/VynStd/FnModel.h"

namespace {

// The order is part of the test: the functions must appear in the global root in just this
// sequence.
const char* const kArrayFunctions[] = {"iarr",     "farr",         "zeros",      "ones",   "eye",
                                       "linspace", "smootherstep", "smoothramp", "repmat", "arrcat",
                                       "flatten",  "reshape",      "DesignVar"};

TEST(FnArrRegistration, FunctionsStandInTheGlobalRootInTheirOrder) {
  fntest::FnModel model;
  std::vector<std::string> seen;
  // Keeps the names of interest in the order they are met and passes over the others, so further
  // functions may be registered without breaking the test. set_union is included to show that it
  // follows the thirteen.
  for (const VynObject* member : model.GetGlobalRoot()->GetMembers()) {
    const std::string name(member->GetName().Str());
    for (const char* function : kArrayFunctions)
      if (name == function) seen.push_back(name);
    if (name == "set_union") seen.push_back(name);
  }
  std::vector<std::string> expected(std::begin(kArrayFunctions), std::end(kArrayFunctions));
  expected.push_back("set_union");
  EXPECT_EQ(seen, expected);
  for (const char* name : kArrayFunctions) {
    const VynObject* function = model.GetGlobalRoot()->FindMemberByName(ACollectedStr::Get(name));
    ASSERT_NE(function, nullptr) << name;
    const AMemberAttributes& attributes = function->GetMemberAttributes();
    EXPECT_EQ(attributes.GetInitialisation(), AMemberAttributes::Optional) << name;
    EXPECT_EQ(attributes.GetEvalMoment(), AMemberAttributes::Const) << name;
    EXPECT_TRUE(function->IsKindOf(VynFunInit::RuntimeClass())) << name;
    // IsKindOf would also accept a plain VynFunInit, so this second check demands a class of the
    // function's own.
    EXPECT_NE(function->GetRuntimeClass(), VynFunInit::RuntimeClass()) << name;
  }
}

TEST(FnArrRegistration, ASecondCallReturnsTheSameObject) {
  fntest::FnModel model;
  VynFunction* first = RegisterVynFunArrayCat();
  ASSERT_NE(first, nullptr);
  // Counted after the first call, so an equal number later proves that the second call added
  // nothing, and the pointer comparison shows that it handed back the existing object.
  const size_t members = model.GetGlobalRoot()->GetMembers().size();
  EXPECT_EQ(RegisterVynFunArrayCat(), first);
  EXPECT_EQ(model.GetGlobalRoot()->GetMembers().size(), members);
  EXPECT_EQ(first->GetRuntimeClass(), VynFunArrayCat::RuntimeClass());
  EXPECT_EQ(RegisterVynFunDesignVar()->GetRuntimeClass(), VynFunDesignVar::RuntimeClass());
}

/// A signature class without a record of its own.
class TestSignature final : public VynMonoFunction {
 public:
  using VynMonoFunction::VynMonoFunction;
};

TEST(FnArrMembers, CreateMemberStampsAndAppendsInOrder) {
  fntest::FnModel model;
  VynFolder* owner = model.GetModelRoot();
  auto* plain =
      CreateMember<TestSignature>(MemberSpec(owner, "Plain", AMemberAttributes::Denied, AMemberAttributes::NotDefined));
  auto* shown = CreateMember<TestSignature>(
      MemberSpec(owner, "Shown", AMemberAttributes::Denied, AMemberAttributes::NotDefined, AMemberAttributes::Hidden));
  // TestSignature has no runtime class of its own, so the created object is known by that of its
  // base.
  EXPECT_TRUE(plain->IsKindOf(VynMonoFunction::RuntimeClass()));
  // The first spec names no appearance, and Normal is what it gets.
  EXPECT_EQ(plain->GetMemberAttributes().GetAppearance(), AMemberAttributes::Normal);
  EXPECT_EQ(shown->GetMemberAttributes().GetAppearance(), AMemberAttributes::Hidden);
  EXPECT_EQ(plain->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::NotDefined);
  // The model root may already hold members, so the order is checked from the end: the last made
  // stands last, the one before it next to last.
  EXPECT_EQ(owner->GetMembers().back(), shown);
  EXPECT_EQ(owner->GetMembers()[owner->GetMembers().size() - 2], plain);
}

TEST(FnArrMembers, HelpersDeclareTheirShapes) {
  fntest::FnModel model;
  VynFolder* owner = model.GetModelRoot();
  const AMemberAttributes attributes = DeniedAttributes(AMemberAttributes::Const);
  std::string shapes;
  for (VynValue* value : std::vector<VynValue*>{CreateIntArrayMember(owner, ACollectedStr::Get("A"), attributes),
                                                CreateFloatVarMember(owner, ACollectedStr::Get("F"), attributes),
                                                CreateIntVarMember(owner, ACollectedStr::Get("I"), attributes)}) {
    // Builds one text of class name, colon and dimensions per value. An array whose length is
    // still open adds "[ ]" and a single variable adds nothing, so its colon is followed directly
    // by the blank.
    shapes += std::string(value->GetRuntimeClass()->ClassName) + ":";
    value->GetData()->GetDimensions()->ToString(shapes);
    shapes += " ";
  }
  EXPECT_EQ(shapes, "VynIntArray:[ ] VynFloatVar: VynIntVar: ");
}

// Size arithmetic in 64 bits: strides and element counts within 2^31 - 1.
TEST(FnArrMembers, FitsElementRangeChecksEveryStride) {
  using arrfn::FitsElementRange;
  // An empty list, a single variable's shape, fits. Next come the limit itself, one past it, and a
  // negative extent, which is refused.
  EXPECT_TRUE(FitsElementRange({}));
  EXPECT_TRUE(FitsElementRange({2147483647}));
  EXPECT_FALSE(FitsElementRange({2147483648LL}));
  EXPECT_FALSE(FitsElementRange({-1}));
  // 65536 * 32767 is 2147418112 and fits; with 32768 the product is 2147483648, one more than the
  // limit.
  EXPECT_TRUE(FitsElementRange({65536, 32767}));
  EXPECT_FALSE(FitsElementRange({65536, 32768}));
  EXPECT_TRUE(FitsElementRange({65536, 65536, 0}));
  EXPECT_FALSE(FitsElementRange({0, 65536, 65536}));
}

}  // namespace
