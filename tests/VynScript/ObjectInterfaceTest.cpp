// The object interface hosts see, on a model loaded by the load pipeline.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VynScript/ObjectInterface.h"
#include "VynScript/Parser/TypedData.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

/// Answers the critical-section requests as told and counts them.
class FakeCriticalSection : public ACriticalSectionHost {
 public:
  // The object installs itself and its destructor removes it, so a failed assertion that leaves
  // the test early still takes the host away. The destructor sets null, not a former host, so two
  // of these must not overlap.
  FakeCriticalSection() { SetCriticalSectionHost(this); }
  ~FakeCriticalSection() override { SetCriticalSectionHost(nullptr); }
  bool EnterCriticalSection() override {
    // Counted before the answer is given: a refused request counts as well.
    ++enters;
    return allowEnter;
  }
  bool CanLeaveCriticalSection() override { return allowLeave; }
  bool LeaveCriticalSection() override {
    ++leaves;
    return true;
  }
  bool allowEnter = true;
  bool allowLeave = true;
  int enters = 0;
  int leaves = 0;
};

class ObjectInterface : public loadtest::ModelTest {
 protected:
  // Load returns an empty text on success. A fatal failure here makes gtest skip the test body, so
  // the tests can use the model without checking it.
  void SetUp() override { ASSERT_EQ(Load("object_interface.vyn"), "") << output_; }
  IOsmira::I2VynObject* Root() { return Main().GetInterface(); }
  IOsmira::I2VynObject* At(const char* path) { return Root()->FindMember(path); }
};

TEST_F(ObjectInterface, EachObjectHasTheWrapperOfItsKind) {
  EXPECT_NE(dynamic_cast<IIVynFolder*>(Root()), nullptr);
  EXPECT_NE(dynamic_cast<IIVynFolder*>(At("F")), nullptr);
  EXPECT_NE(dynamic_cast<IIVynValue*>(At("F.X")), nullptr);
  EXPECT_NE(dynamic_cast<IIVynValue*>(At("N")), nullptr);
  EXPECT_EQ(dynamic_cast<IIVynFolder*>(At("N")), nullptr);
  EXPECT_NE(dynamic_cast<IIVynRefObject*>(Root()->GetMember(1)), nullptr);
}

TEST_F(ObjectInterface, NamesClassesAndMembers) {
  IOsmira::I2VynObject* x = At("F.X");
  ASSERT_NE(x, nullptr);
  EXPECT_STREQ(x->GetName(), "X");
  EXPECT_STREQ(x->GetCompleteName(), "Main.F.X");
  // Interned: the same text every time.
  EXPECT_EQ(x->GetCompleteName(), x->GetCompleteName());
  EXPECT_STREQ(x->GetClassName(), "VynVar");
  EXPECT_TRUE(x->IsKindOf("VynValue"));
  EXPECT_FALSE(x->IsKindOf("VynFolder"));

  // Valid positions are 0 to 3; -1 and 4 are the nearest ones outside and give null instead of
  // failing.
  EXPECT_EQ(Root()->GetMemberCount(), 4);
  EXPECT_EQ(Root()->GetMember(-1), nullptr);
  EXPECT_EQ(Root()->GetMember(4), nullptr);
  // Pointers are compared: an object has one wrapper, whether it is reached by position or by
  // path.
  EXPECT_EQ(Root()->GetMember(0), At("F"));
  // A value cannot have members, which -1 tells apart from a folder that has none.
  EXPECT_EQ(x->GetMemberCount(), -1);
  EXPECT_EQ(x->GetMember(0), nullptr);
  EXPECT_EQ(Root()->FindMember("F.Nothing"), nullptr);

  EXPECT_EQ(Root()->GetMember(1)->GetTarget(), At("F"));
  EXPECT_EQ(At("F")->GetTarget(), nullptr);
}

TEST_F(ObjectInterface, GetDataReplacesTheCallersCopyOnValuesOnly) {
  auto previous = std::make_unique<AIntData>();
  AData* data = previous.get();
  EXPECT_EQ(At("F")->GetData(&data), -8);
  EXPECT_EQ(data, previous.get());
  // On success GetData deletes the data passed in and stores a copy that the caller owns. The
  // check is fatal because `previous` may give up its pointer only after that deletion; keeping it
  // would delete the data twice.
  ASSERT_EQ(At("F.X")->GetData(&data), 0);
  previous.release();  // deleted by GetData
  std::unique_ptr<AData> copy(data);
  double x = 0;
  EXPECT_EQ(copy->GetDouble(x, 0), 0);
  EXPECT_EQ(x, 1.5);
}

TEST_F(ObjectInterface, SetDataRefusesAnOpenShapeAndSetsADefinedOne) {
  AFloatData open;
  // -1 leaves a dimension open and -2 ends the list. SetData refuses such a shape and D keeps its
  // 3.0.
  const int32_t openShape[] = {-1, -2};
  open.SetDimensions(openShape);
  EXPECT_EQ(At("D")->SetData(&open), -4);
  EXPECT_EQ(DataAt("D"), "VynFloat 3.0");

  AFloatData value;
  const int32_t scalar[] = {-2};
  value.SetDimensions(scalar);
  value.SetDouble(4.0, 0);
  EXPECT_EQ(At("D")->SetData(&value), 0);
  EXPECT_EQ(DataAt("D"), "VynFloat 4.0");
  EXPECT_EQ(At("F")->SetData(&value), -8);
  // A value the load computed from constants refuses, as "Set Value" does.
  EXPECT_EQ(At("N")->SetData(&value), -9);
  EXPECT_EQ(DataAt("N"), "VynFloat 3.0");
}

TEST_F(ObjectInterface, AnOutsideEditIsBracketedByTheCriticalSection) {
  FakeCriticalSection section;
  AData* data = At("D")->LockAndGetData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(section.enters, 1);
  data->SetDouble(5.0, 0);
  // The pointer goes in by address because the call takes the data back: it sets the value, frees
  // the data and clears the caller's pointer.
  EXPECT_TRUE(At("D")->SetDataAndUnlock(&data));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(section.leaves, 1);
  EXPECT_EQ(DataAt("D"), "VynFloat 5.0");

  // Not a value: nothing asked.
  EXPECT_EQ(At("F")->LockAndGetData(), nullptr);
  EXPECT_EQ(section.enters, 1);

  section.allowEnter = false;
  EXPECT_EQ(At("D")->LockAndGetData(), nullptr);
}

TEST_F(ObjectInterface, LeavingRefusedSetsNothingButStillFreesAndLeaves) {
  FakeCriticalSection section;
  AData* data = At("D")->LockAndGetData();
  ASSERT_NE(data, nullptr);
  data->SetDouble(6.0, 0);
  // Refused only after the edit: the 6.0 is dropped and D keeps the loaded 3.0, yet the data is
  // freed and the section left.
  section.allowLeave = false;
  EXPECT_FALSE(At("D")->SetDataAndUnlock(&data));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(section.leaves, 1);
  EXPECT_EQ(DataAt("D"), "VynFloat 3.0");
}

}  // namespace
