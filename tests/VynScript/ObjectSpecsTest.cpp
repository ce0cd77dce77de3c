#include <gtest/gtest.h>

#include "VynScript/ObjectSpecs.h"
#include "VynScript/PlaceholderClasses.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValue.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

using objtest::Attrs;
using objtest::Make;

class ObjectSpecs : public testing::Test {
 protected:
  void SetUp() override {
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
  }
  const VynRuntimeClass* folderClass = VynFolder::RuntimeClass();
  const VynRuntimeClass* valueClass = VynValue::RuntimeClass();
};

TEST_F(ObjectSpecs, AcceptedOwnersByClassOrDerived) {
  VynFolder plain(nullptr, ACollectedStr("Plain"), Attrs());
  VynDoc* doc = Make<VynDoc>(&plain, "Doc");
  VynValue* value = Make<VynValue>(doc, "v");
  value->ValidateObject();  // an empty list accepts any owner

  value->GetAcceptedOwners().Add(folderClass, false);
  EXPECT_THROW(value->ValidateObject(), AUsrIO::AStdUsrMsg);  // VynDoc is not exactly VynFolder
  value->GetAcceptedOwners().Clear();
  value->GetAcceptedOwners().Add(folderClass, true);
  value->ValidateObject();
  EXPECT_EQ(value->GetAcceptedOwners().GetExpectationText(0), "VynFolder or derived");

  // A clear flag clears a set one; a set flag leaves a clear one.
  value->GetAcceptedOwners().Add(folderClass, false);
  EXPECT_FALSE(value->GetAcceptedOwners().IsOrDerived(0));
  value->GetAcceptedOwners().Add(folderClass, true);
  EXPECT_FALSE(value->GetAcceptedOwners().IsOrDerived(0));
  value->GetAcceptedOwners().Remove(valueClass);  // not listed: nothing happens
  EXPECT_EQ(value->GetAcceptedOwners().GetCount(), 1u);
}

TEST_F(ObjectSpecs, ExpectedMembersCountWithTheirDepth) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  VynFolder* inner = Make<VynFolder>(&folder, "Inner");
  VynValue* deep = Make<VynValue>(inner, "deep");
  AExpectedMembers& expected = folder.GetExpectedMembers();
  expected.Add(valueClass, 1, 0, 0);
  EXPECT_THROW(folder.ValidateObject(), AUsrIO::AStdUsrMsg);  // the value lies one level down
  expected.Add(valueClass, 1, 0, 1);
  folder.ValidateObject();
  std::vector<VynObject*> found;
  EXPECT_EQ(expected.Collect(valueClass, found), 1u);
  EXPECT_EQ(found, std::vector<VynObject*>{deep});
  EXPECT_EQ(expected.Collect(VynRefObject::RuntimeClass(), found), 1u);  // not listed: the class count
}

TEST_F(ObjectSpecs, ReferencesCountAsTheirTargetsClass) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  VynFolder elsewhere(nullptr, ACollectedStr("E"), Attrs());
  VynDoc* doc = Make<VynDoc>(&elsewhere, "Doc");
  VynRefObject* ref = VynRefObject::CreateForClass(&folder, ACollectedStr("R"), Attrs(), folderClass);
  ref->SetTarget(doc);
  folder.GetExpectedMembers().Add(VynDoc::RuntimeClass(), 1, 1, 0);
  folder.ValidateTree();
}

TEST_F(ObjectSpecs, AddKeepsTheTighterLimits) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  AExpectedMembers& expected = folder.GetExpectedMembers();
  expected.Add(valueClass, 1, 5, 0);
  expected.Add(valueClass, 2, 0, 3);
  EXPECT_EQ(expected.GetMinimum(0), 2u);
  EXPECT_EQ(expected.GetMaximum(0), 5u);
  EXPECT_EQ(expected.GetDepth(0), 3);
  expected.Add(valueClass, 0, 3, 3);
  EXPECT_EQ(expected.GetMaximum(0), 3u);
  EXPECT_EQ(expected.GetCountRangeText(0), "2..3");
  expected.Add(folderClass, 2, 2, 0);
  expected.Add(VynDoc::RuntimeClass(), 0, 0, 0);
  EXPECT_EQ(expected.GetCountRangeText(1), "2");
  EXPECT_EQ(expected.GetCountRangeText(2), "0..Inf");
  expected.Remove(folderClass);
  EXPECT_EQ(expected.GetClasses(), (std::vector<const VynRuntimeClass*>{valueClass, VynDoc::RuntimeClass()}));
}

TEST_F(ObjectSpecs, TooManyMembersAreRefused) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  Make<VynValue>(&folder, "a");
  Make<VynValue>(&folder, "b");
  folder.GetExpectedMembers().Add(valueClass, 0, 1, 0);
  EXPECT_THROW(folder.ValidateTree(), AUsrIO::AStdUsrMsg);
}

}  // namespace
