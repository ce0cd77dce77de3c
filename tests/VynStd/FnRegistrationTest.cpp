// The start-up sequence of the built-in functions and global constants.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/EnumValue.h"
#include "VynScript/VynFunction.h"
#include "VynStd/FnAssert.h"
#include "VynStd/FnCompare.h"
#include "VynStd/FnRegistration.h"
#include "tests/VynStd/FnModel.h"

namespace {

// Looks at the direct members only and compares names as text, so a second object under the same
// name is counted too.
int32_t CountNamed(const VynFolder& folder, const char* name) {
  int32_t n = 0;
  for (const VynObject* member : folder.GetMembers()) n += member->GetName().Str() == name ? 1 : 0;
  return n;
}

// Gives the index of the first match, or -1. In the order test below, a missing name after the
// first entry therefore fails, because no position is less than -1.
int32_t PositionOf(const VynFolder& folder, const char* name) {
  const auto& members = folder.GetMembers();
  for (size_t i = 0; i < members.size(); ++i)
    if (members[i]->GetName().Str() == name) return static_cast<int32_t>(i);
  return -1;
}

// A new model already holds the built-in functions, as the order test below finds them without
// registering anything. Registering again, singly or all together, must therefore answer the
// existing object and add no second one under its name.
TEST(FnRegistration, ARegistrationFunctionCreatesOneObject) {
  fntest::FnModel model;
  VynFunction* first = RegisterVynFunAssert();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RegisterVynFunAssert(), first);
  RegisterBuiltInFunctions();
  EXPECT_EQ(CountNamed(*model.GetGlobalRoot(), "assert"), 1);
  EXPECT_EQ(CountNamed(*model.GetGlobalRoot(), "eqfun"), 1);
  EXPECT_EQ(CountNamed(*model.GetGlobalRoot(), "CompactNumber"), 1);
  EXPECT_EQ(first->GetRuntimeClass(), VynFunAssert::RuntimeClass());
  EXPECT_EQ(first->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Optional);
  EXPECT_EQ(first->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::Const);
}

// A registered object goes with its global root; the next root gets its own.
TEST(FnRegistration, ANewGlobalRootGetsNewObjects) {
  // The inner block ends the first model and its global root, so old points to a destroyed object
  // afterwards. It is checked only inside the block and not compared with now, since a new object
  // may get the same address.
  VynFunction* old = nullptr;
  {
    fntest::FnModel model;
    old = RegisterVynFunNameOf();
    ASSERT_NE(old, nullptr);
  }
  fntest::FnModel model;
  VynFunction* now = RegisterVynFunNameOf();
  ASSERT_NE(now, nullptr);
  // The owner shows that the new object belongs to the live root and is not a leftover of the
  // earlier one.
  EXPECT_EQ(now->GetOwner(), model.GetGlobalRoot());
}

TEST(FnRegistration, GroupsFollowEachOtherInTableOrder) {
  fntest::FnModel model;
  const VynFolder& global = *model.GetGlobalRoot();
  // Only neighbours are compared, which is enough to fix the whole sequence. Other members may
  // stand between two names, so adding a function does not break the test unless it moves one of
  // these.
  const std::vector<const char*> order = {"NumElemOf",
                                          "DimOf",
                                          "SizesOf",
                                          "NameOf",
                                          "CompleteNameOf",
                                          "ClassNameOf",
                                          "iffun",
                                          "bool",
                                          "not",
                                          "assert",
                                          "expect",
                                          "warn",
                                          "notice",
                                          "DecimalNumber",
                                          "ScientificNumber",
                                          "CompactNumber",
                                          "CartesianChart3D",
                                          "eqfun",
                                          "neqfun",
                                          "ltfun",
                                          "lteqfun",
                                          "gtfun",
                                          "gteqfun",
                                          "andfun",
                                          "orfun"};
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LT(PositionOf(global, order[i - 1]), PositionOf(global, order[i])) << order[i - 1] << " " << order[i];
}

TEST(FnRegistration, EnumerationConstantsHaveTheirValues) {
  fntest::FnModel model;
  struct Expect {
    const char* name;
    int32_t value;
  };
  // The numbers count within each enumeration, so constants of different ones can share a value,
  // as the two with 5 do. All of them are direct members of the global root.
  for (const Expect& e : {Expect{"DecimalNumber", 0}, Expect{"ScientificNumber", 1}, Expect{"CompactNumber", 2},
                          Expect{"PointStyleCross2", 5}, Expect{"Line3DCapStyleArrow", 5}, Expect{"MSG_ErrorFatal", 3},
                          Expect{"CartesianChart3D", 1}}) {
    auto* state = dynamic_cast<VynEnumState*>(model.GetGlobalRoot()->FindMemberByName(ACollectedStr::Get(e.name)));
    ASSERT_NE(state, nullptr) << e.name;
    EXPECT_EQ(state->GetValue(), e.value) << e.name;
  }
}

TEST(FnRegistration, StartUpFunctionsAreStampedWithTheirClass) {
  fntest::FnModel model;
  VynObject* eq = model.GetGlobalRoot()->FindMemberByName(ACollectedStr::Get("eqfun"));
  ASSERT_NE(eq, nullptr);
  // The runtime class is data stamped on the object, separate from its C++ type, which the
  // dynamic_cast below tests.
  EXPECT_EQ(eq->GetRuntimeClass(), VynFunEq::RuntimeClass());
  auto* function = dynamic_cast<VynFunction*>(eq);
  ASSERT_NE(function, nullptr);
  // The count is asserted before the first signature is read, so a shorter list stops the test
  // instead of being indexed out of range. A signature carries its own class stamp, different from
  // that of the function holding it.
  ASSERT_EQ(function->GetSignatures().size(), 7u);
  EXPECT_EQ(function->GetSignatures()[0]->GetRuntimeClass(), VynMonoFunction::RuntimeClass());
}

}  // namespace
