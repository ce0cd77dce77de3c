/*
 * Checks the two rule lists an object can carry: which classes may own it, and how many members of
 * which class it must hold down to which depth. Each test builds a small tree, adds rules and lets
 * ValidateObject or ValidateTree throw or pass. Adding a class that is already listed merges with
 * its entry instead of making a second one, so the order of Add, Remove and Clear matters
 * throughout. The last test also compares an object's rules with the static description of its
 * class.
 */
#include <gtest/gtest.h>

#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectSpecs.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValue.h"
#include "VynStd/StdPlaceholders.h"
#include "base/TextObject.h"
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
  // The root folder lives on the stack without an owner, and what Make hangs below it is never
  // deleted by the tests.
  VynFolder plain(nullptr, ACollectedStr("Plain"), Attrs());
  VynDoc* doc = Make<VynDoc>(&plain, "Doc");
  // A folder: its ValidateObject checks the owner (a value's runs its check callback).
  VynFolder* value = Make<VynFolder>(doc, "v");
  value->ValidateObject();  // an empty list accepts any owner

  value->GetAcceptedOwners().Add(folderClass, false);
  EXPECT_THROW(value->ValidateObject(), AUsrIO::AStdUsrMsg);  // VynDoc is not exactly VynFolder
  // The list must be emptied first: adding the class again with a set flag would leave the clear
  // flag of the listed entry as it is, and the derived VynDoc would still be refused.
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
  // All the additions of VynFolder have ended up in a single entry.
  EXPECT_EQ(value->GetAcceptedOwners().GetCount(), 1u);
}

TEST_F(ObjectSpecs, ExpectedMembersCountWithTheirDepth) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  VynFolder* inner = Make<VynFolder>(&folder, "Inner");
  VynValue* deep = Make<VynValue>(inner, "deep");
  AExpectedMembers& expected = folder.GetExpectedMembers();
  // The numbers are minimum, maximum and depth. A maximum of 0 means no limit, and depth 0 looks
  // only at direct members, so the value inside Inner is not counted and the minimum of 1 is
  // missed.
  expected.Add(valueClass, 1, 0, 0);
  EXPECT_THROW(folder.ValidateObject(), AUsrIO::AStdUsrMsg);  // the value lies one level down
  // Merges with the first entry and raises its depth to 1, which brings the value inside Inner
  // into the count.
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
  // Exactly one VynDoc is demanded, and the folder's only member is the reference. Validation
  // passes because the reference is counted by the class of its target, neither as a VynRefObject
  // nor as the VynFolder it was created for.
  folder.GetExpectedMembers().Add(VynDoc::RuntimeClass(), 1, 1, 0);
  folder.ValidateTree();
}

TEST_F(ObjectSpecs, AddKeepsTheTighterLimits) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  AExpectedMembers& expected = folder.GetExpectedMembers();
  expected.Add(valueClass, 1, 5, 0);
  // Merging (1, 5, 0) with (2, 0, 3) takes the larger minimum, 2, and the larger depth, 3. The
  // maximum stays 5 because 0 stands for no limit and cannot tighten anything.
  expected.Add(valueClass, 2, 0, 3);
  EXPECT_EQ(expected.GetMinimum(0), 2u);
  EXPECT_EQ(expected.GetMaximum(0), 5u);
  EXPECT_EQ(expected.GetDepth(0), 3);
  // The minimum of 0 does not lower the 2 already there, while the maximum drops from 5 to 3,
  // which gives the range 2..3.
  expected.Add(valueClass, 0, 3, 3);
  EXPECT_EQ(expected.GetMaximum(0), 3u);
  EXPECT_EQ(expected.GetCountRangeText(0), "2..3");
  expected.Add(folderClass, 2, 2, 0);
  expected.Add(VynDoc::RuntimeClass(), 0, 0, 0);
  // Equal limits are written as one number, and a missing maximum as Inf.
  EXPECT_EQ(expected.GetCountRangeText(1), "2");
  EXPECT_EQ(expected.GetCountRangeText(2), "0..Inf");
  expected.Remove(folderClass);
  EXPECT_EQ(expected.GetClasses(), (std::vector<const VynRuntimeClass*>{valueClass, VynDoc::RuntimeClass()}));
}

TEST_F(ObjectSpecs, TooManyMembersAreRefused) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  Make<VynValue>(&folder, "a");
  Make<VynValue>(&folder, "b");
  // At most one direct value is allowed, and the folder has two.
  folder.GetExpectedMembers().Add(valueClass, 0, 1, 0);
  EXPECT_THROW(folder.ValidateTree(), AUsrIO::AStdUsrMsg);
}

// Lends a class record a static description for one test.
class ClassDescription {
 public:
  // Only the pointer is stored, so the description has to outlive this object. The old pointer is
  // saved before the body overwrites it.
  ClassDescription(const VynRuntimeClass* record, const ARuntimeClassEx* description)
      : record_(const_cast<VynRuntimeClass*>(record)), saved_(record->ClassEx) {
    record_->ClassEx = description;
  }
  // The class record is shared by all objects of the class, so without this step later tests would
  // meet a pointer to a description that no longer exists.
  ~ClassDescription() { record_->ClassEx = saved_; }

 private:
  VynRuntimeClass* record_;
  const ARuntimeClassEx* saved_;
};

TEST_F(ObjectSpecs, SpecificationsMustMatchTheClassDescription) {
  ARuntimeClassEx description;
  // Minimum 0, maximum 2, depth 0; the 1 in the owner entry below is the "or derived" flag. The
  // object's own lists must agree with these numbers.
  description.expectedMembers.push_back({valueClass, 0, 2, 0});
  description.acceptedOwners.push_back({folderClass, 1});
  // A folder class without members of its own, whose description the test
  // can lend for a while.
  using PlainFolder = VynSystemFolder;
  // Declared after the description, so it is destroyed first and the record never points to a dead
  // object.
  ClassDescription lent(PlainFolder::RuntimeClass(), &description);

  VynFolder root(nullptr, ACollectedStr("R"), Attrs());
  PlainFolder* doc = Make<PlainFolder>(&root, "Doc");
  std::vector<VynObject*> found;
  doc->GetExpectedMembers().Add(valueClass, 0, 2, 0);
  doc->GetAcceptedOwners().Add(folderClass, true);
  doc->ValidateObject();
  EXPECT_EQ(doc->GetExpectedMembers().Collect(valueClass, found), 0u);

  // Answers the short text of the message, or "no message" if validation passes. An exception of
  // another class is not caught and fails the test.
  const auto headline = [&] {
    try {
      doc->ValidateObject();
    } catch (const VynErrorInObject_IncompleteCppCodedError& m) {
      return ATex::ToString(m.GetShortText(), ATex::kModePlain);
    }
    return std::string("no message");
  };
  doc->GetExpectedMembers().Add(valueClass, 1, 2, 0);  // minimum 1 where the class says 0
  EXPECT_NE(headline().find("ARuntimeClassEx validation faled."), std::string::npos);
  EXPECT_THROW(doc->GetExpectedMembers().Collect(valueClass, found), VynErrorInObject_IncompleteCppCodedError);
  // Adding (0, 2, 0) alone would keep the higher minimum of 1, so the entry is removed first.
  // After this the members agree with the description again, and the next failure can come only
  // from the owners.
  doc->GetExpectedMembers().Remove(valueClass);
  doc->GetExpectedMembers().Add(valueClass, 0, 2, 0);
  // A clear flag overrides the set one, so the entry no longer matches the described "or derived".
  doc->GetAcceptedOwners().Add(folderClass, false);  // the class says "or derived"
  EXPECT_NE(headline().find("ARuntimeClassEx validation faled."), std::string::npos);
}

}  // namespace
