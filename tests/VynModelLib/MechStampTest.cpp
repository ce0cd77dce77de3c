// The update stamps and walks of mechanical objects: each object once per
// counter value with its members first, the walk switch, resets, members
// added late, the moments that run levels, objects reachable from
// themselves and updates that throw.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/FolderChanges.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/support/MechTestObjects.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using mechtest::ACountingObject;
using mechtest::ATestMovingFrame;

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

class MechStamps : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
  }
  void TearDown() override { VynMechObject::DependencyWalkOn = true; }

  template <class T = ACountingObject>
  T* Make(VynFolder* owner, const char* name) {
    return NewMember<T>(owner, ACollectedStr::Get(name), Attributes());
  }
  // A member of owner that refers to target.
  void Refer(VynFolder* owner, const char* name, VynObject* target) {
    auto* reference = new VynRefObject(owner, ACollectedStr::Get(name), Attributes(), VynMechObject::RuntimeClass());
    reference->SetTarget(target);
  }
  static void Sweep(VynMechObject* object) {
    ++VynMechObject::EvaluationCounter;
    object->UpdatePos();
  }

  VynFolder root_{nullptr, ACollectedStr::Get("Root"), Attributes()};
};

TEST_F(MechStamps, SharedMemberUpdatesOncePerCounterValue) {
  ACountingObject* a = Make(&root_, "a");
  ACountingObject* b = Make(&root_, "b");
  ACountingObject* shared = Make(a, "shared");
  Refer(b, "toShared", shared);
  for (int sweep = 1; sweep <= 2; ++sweep) {
    ++VynMechObject::EvaluationCounter;
    a->UpdatePos();
    b->UpdatePos();
    EXPECT_EQ(shared->runs[0], sweep);
    EXPECT_EQ(shared->GetStamp(EMechLevel::Pos), VynMechObject::EvaluationCounter);
    EXPECT_EQ(b->GetStamp(EMechLevel::Pos), VynMechObject::EvaluationCounter);
  }
  // A direct call runs again whatever the stamp says; the other levels
  // were never walked.
  shared->UpdatePos();
  EXPECT_EQ(shared->runs[0], 3);
  EXPECT_EQ(shared->runs[1], 0);
  // The reference counts as its target among the mechanical members.
  ASSERT_EQ(b->GetDependencyList()->Size(), 1u);
  EXPECT_EQ(b->GetDependencyList()->GetAt(0), shared);
}

TEST_F(MechStamps, WalkSwitchOffUpdatesAndStampsNothing) {
  ACountingObject* a = Make(&root_, "a");
  ACountingObject* member = Make(a, "member");
  VynMechObject::DependencyWalkOn = false;
  ++VynMechObject::EvaluationCounter;
  a->UpdatePos();
  a->UpdateForce();
  EXPECT_EQ(member->runs, (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(a->GetStamp(EMechLevel::Pos), 0);
  EXPECT_EQ(a->GetStamp(EMechLevel::Force), 0);
}

TEST_F(MechStamps, ResetLeavesCounterAndEveryStampAtZero) {
  ACountingObject* a = Make(&root_, "a");
  ACountingObject* member = Make(a, "member");
  auto* frame = Make<VynFixedRefFrame>(&root_, "frame");
  mechtest::MechTestStudy study(&root_);
  EXPECT_EQ(study.GetAll().size(), 3u);
  EXPECT_EQ(study.GetFixedFrames().size(), 1u);
  EXPECT_EQ(member->GetOwningStudy(), &study);
  VynMechObject::EvaluationCounter = 41;
  for (VynMechObject* object : {static_cast<VynMechObject*>(a), static_cast<VynMechObject*>(frame)})
    for (EMechLevel level : {EMechLevel::Pos, EMechLevel::Vel, EMechLevel::Acc, EMechLevel::Force})
      object->UpdateLevel(level);
  study.ResetToLoadTimePositions(0.25);
  EXPECT_EQ(VynMechObject::EvaluationCounter, 0);
  for (VynMechObject* object : study.GetAll()) {
    for (EMechLevel level : {EMechLevel::Pos, EMechLevel::Vel, EMechLevel::Acc, EMechLevel::Force})
      EXPECT_EQ(object->GetStamp(level), 0) << object->GetName().Str();
    EXPECT_EQ(object->GetTimeVariable()->GetData()->GetDoubleData()[0], 0.25);
  }
  // Until the counter moves, walks find every member up to date.
  const int before = member->runs[0];
  a->UpdatePos();
  EXPECT_EQ(member->runs[0], before);
}

TEST_F(MechStamps, MemberAddedLaterJoinsTheNextWalk) {
  ACountingObject* a = Make(&root_, "a");
  Make(a, "early");
  Sweep(a);
  ACountingObject* late = Make(a, "late");
  Sweep(a);
  EXPECT_EQ(late->runs[0], 1);
  EXPECT_EQ(a->GetDependencyList()->Size(), 2u);
}

// A walk takes a member list as current while no folder changed since it
// last looked; once one did, each object asks its own folder again, also
// when another object's walk came first.
TEST_F(MechStamps, AMemberAddedAfterAnotherObjectsWalkJoinsTheNextWalk) {
  ACountingObject* a = Make(&root_, "a");
  ACountingObject* b = Make(&root_, "b");
  Make(a, "early");
  Make(b, "other");
  Sweep(a);
  Sweep(b);
  ACountingObject* late = Make(a, "late");
  Sweep(b);
  Sweep(a);
  EXPECT_EQ(late->runs[0], 1);
  // And removed again: the walk no longer reaches it.
  delete late;
  Sweep(b);
  Sweep(a);
  EXPECT_EQ(a->GetDependencyList()->Size(), 1u);
}

// The count of every folder's changes stops at its top rather than come
// round to a value an object kept: there the shortcut is off and a member
// added later still joins the next walk.
TEST_F(MechStamps, MembersAddedAtTheTopOfTheChangeCountJoinTheNextWalk) {
  const uint32_t saved = folderchanges::detail::anyFolderChanges;
  folderchanges::detail::anyFolderChanges = folderchanges::kTop - 1;
  ACountingObject* a = Make(&root_, "a");
  Make(a, "early");
  Sweep(a);
  ACountingObject* late = Make(a, "late");
  Sweep(a);
  ASSERT_EQ(folderchanges::Count(), folderchanges::kTop);
  Sweep(a);
  ACountingObject* later = Make(a, "later");
  Sweep(a);
  EXPECT_EQ(late->runs[0], 3);
  EXPECT_EQ(later->runs[0], 1);
  EXPECT_EQ(folderchanges::Count(), folderchanges::kTop);
  folderchanges::detail::anyFolderChanges = saved;
}

// The walks keep a short member list inside the object and a longer one
// beside it; either way each member updates once per sweep, and a member
// added later joins the next one.
TEST_F(MechStamps, ShortAndLongMemberListsWalkEachMemberOnce) {
  for (int count : {3, 4, 5, 9}) {
    SCOPED_TRACE(count);
    VynFolder root{nullptr, ACollectedStr::Get("Root"), Attributes()};
    ACountingObject* owner = Make(&root, "owner");
    std::vector<ACountingObject*> members;
    for (int i = 0; i < count; ++i) members.push_back(Make(owner, ("m" + std::to_string(i)).c_str()));
    Sweep(owner);
    Sweep(owner);
    members.push_back(Make(owner, "late"));
    Sweep(owner);
    for (size_t i = 0; i < members.size(); ++i) EXPECT_EQ(members[i]->runs[0], i < members.size() - 1 ? 3 : 1);
  }
}

namespace {

// Adds a sibling to its owner at its first position update.
class AGrowingObject : public ACountingObject {
 public:
  using ACountingObject::ACountingObject;
  void UpdatePos() override {
    if (!grown) {
      grown = true;
      added =
          NewMember<ACountingObject>(static_cast<VynFolder*>(GetOwner()), ACollectedStr::Get("added"), Attributes());
    }
    ACountingObject::UpdatePos();
  }
  bool grown = false;
  ACountingObject* added = nullptr;
};

}  // namespace

// The walk takes its member count once: a member added by an update during
// the walk is walked from the next sweep on, the members after the adding
// one still in this sweep.
TEST_F(MechStamps, AMemberAddedDuringTheWalkJoinsTheNextSweep) {
  ACountingObject* owner = Make(&root_, "owner");
  ACountingObject* first = Make(owner, "first");
  auto* grower = Make<AGrowingObject>(owner, "grower");
  ACountingObject* last = Make(owner, "last");
  Sweep(owner);
  ASSERT_NE(grower->added, nullptr);
  EXPECT_EQ(first->runs[0], 1);
  EXPECT_EQ(last->runs[0], 1);
  EXPECT_EQ(grower->added->runs[0], 0);
  Sweep(owner);
  EXPECT_EQ(grower->added->runs[0], 1);
  EXPECT_EQ(last->runs[0], 2);
}

TEST_F(MechStamps, OnlyMomentsSixToNineRunLevels) {
  // moment, level it runs (-1: none)
  const struct {
    TEvaluationMoment moment;
    int level;
  } cases[] = {
      {AMemberAttributes::Const, -1},   {AMemberAttributes::DesignVar, -1}, {AMemberAttributes::TimeVar, -1},
      {AMemberAttributes::PosVar, 0},   {AMemberAttributes::VelVar, 1},     {AMemberAttributes::AccVar, 2},
      {AMemberAttributes::ForceVar, 3}, {AMemberAttributes::OutputVar, -1}, {AMemberAttributes::RuntimeVar, -1}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.moment);
    ACountingObject* object = Make(&root_, "object");
    EXPECT_EQ(object->OnEvaluationMoment(test.moment), test.level >= 0);
    for (int level = 0; level < 4; ++level) EXPECT_EQ(object->runs[level], level == test.level ? 1 : 0);
    // Only the start of PosVar resets the stamps.
    Sweep(object);
    EXPECT_EQ(object->OnEvaluationMomentStart(test.moment), test.moment == AMemberAttributes::PosVar);
    EXPECT_EQ(object->GetStamp(EMechLevel::Pos) == 0, test.moment == AMemberAttributes::PosVar);
    delete object;
  }
}

TEST_F(MechStamps, ObjectReachableFromItselfUpdatesWithoutRecursion) {
  auto* frame = Make<VynFixedRefFrame>(&root_, "frame");
  ACountingObject* inner = Make(frame, "inner");
  Refer(inner, "backToFrame", frame);
  Sweep(frame);
  EXPECT_EQ(inner->runs[0], 1);
  EXPECT_EQ(frame->GetStamp(EMechLevel::Pos), VynMechObject::EvaluationCounter);
  // From the inner end: the frame is walked, and does not enter inner again.
  Sweep(inner);
  EXPECT_EQ(inner->runs[0], 2);
  EXPECT_EQ(frame->GetStamp(EMechLevel::Pos), VynMechObject::EvaluationCounter);
  EXPECT_FALSE(frame->IsWalking(EMechLevel::Pos));
}

TEST_F(MechStamps, AThrowingUpdateLeavesSwitchAndWalkMarksRestored) {
  // A configured frame recomputes itself with the walks off when reset.
  auto* frame = Make<ATestMovingFrame>(&root_, "frame");
  VynConfigFolder::Configure(frame);
  ASSERT_EQ(frame->GetConfigurationState(), 1);
  frame->throwing = true;
  EXPECT_THROW(frame->ResetUpdateStamps(), std::runtime_error);
  EXPECT_TRUE(VynMechObject::DependencyWalkOn);

  ACountingObject* a = Make(&root_, "a");
  ACountingObject* failing = Make(a, "failing");
  failing->throwing = true;
  EXPECT_THROW(Sweep(a), std::runtime_error);
  EXPECT_FALSE(a->IsWalking(EMechLevel::Pos));
  failing->throwing = false;
  Sweep(a);
  EXPECT_EQ(failing->runs[0], 2);
  EXPECT_EQ(a->GetStamp(EMechLevel::Pos), VynMechObject::EvaluationCounter);
}

// A force sweep reads only the members that have a force level at or
// below them: frames and measures without one keep their old force stamp
// until something reads them at that level, and an object that gains or
// loses such a member is walked accordingly from the next sweep on.
TEST_F(MechStamps, AForceSweepReadsOnlyMembersWithAForceLevelBelowThem) {
  ACountingObject* a = Make(&root_, "a");
  auto* frame = Make<VynFixedRefFrame>(&root_, "frame");
  auto* node = Make<VynFixedRefFrame>(frame, "node");
  Refer(a, "toFrame", frame);
  const auto forceSweep = [a] {
    ++VynMechObject::EvaluationCounter;
    a->UpdateForce();
    return VynMechObject::EvaluationCounter;
  };
  int32_t sweep = forceSweep();
  EXPECT_EQ(a->GetStamp(EMechLevel::Force), sweep);
  EXPECT_EQ(frame->GetStamp(EMechLevel::Force), 0);
  EXPECT_EQ(node->GetStamp(EMechLevel::Force), 0);
  // Read at force level, a frame is fresh.
  frame->UpdateForce();
  EXPECT_EQ(frame->GetStamp(EMechLevel::Force), sweep);

  // Made inside the node, an object with a force level is reached.
  ACountingObject* inner = Make(node, "inner");
  sweep = forceSweep();
  EXPECT_EQ(inner->runs[3], 1);
  EXPECT_EQ(inner->GetStamp(EMechLevel::Force), sweep);
  EXPECT_EQ(node->GetStamp(EMechLevel::Force), sweep);
  EXPECT_EQ(frame->GetStamp(EMechLevel::Force), sweep);
  sweep = forceSweep();
  EXPECT_EQ(inner->runs[3], 2);

  // Gone again, the frame is passed over.
  delete inner;
  const int32_t before = frame->GetStamp(EMechLevel::Force);
  sweep = forceSweep();
  EXPECT_EQ(a->GetStamp(EMechLevel::Force), sweep);
  EXPECT_EQ(frame->GetStamp(EMechLevel::Force), before);

  // Referred to from the node, a counting object made elsewhere is reached
  // once the node's members have been read again, here by a position walk.
  ACountingObject* elsewhere = Make(&root_, "elsewhere");
  sweep = forceSweep();
  Refer(node, "toElsewhere", elsewhere);
  Sweep(a);
  sweep = forceSweep();
  EXPECT_EQ(elsewhere->runs[3], 1);
  EXPECT_EQ(node->GetStamp(EMechLevel::Force), sweep);
  // A member list changed with no walk since is read again after a reset.
  ACountingObject* b = Make(&root_, "b");
  auto* other = Make<VynFixedRefFrame>(&root_, "other");
  Refer(b, "toOther", other);
  Sweep(b);
  ++VynMechObject::EvaluationCounter;
  b->UpdateForce();
  Refer(other, "toElsewhere", elsewhere);
  const int runs = elsewhere->runs[3];
  b->ResetUpdateStamps();
  ++VynMechObject::EvaluationCounter;
  b->UpdateForce();
  EXPECT_EQ(other->GetStamp(EMechLevel::Force), VynMechObject::EvaluationCounter);
  EXPECT_EQ(elsewhere->runs[3], runs + 1);
}

TEST_F(MechStamps, BaseAnswersWithoutAFrame) {
  ACountingObject* a = Make(&root_, "a");
  EXPECT_EQ(a->GetPosition(), nullptr);
  EXPECT_EQ(a->GetAxes(), nullptr);
  EXPECT_EQ(a->GetEulerParameters(), nullptr);
  EXPECT_EQ(a->GetEkin() + a->GetEpot() + a->GetPmech(), 0.0);
  EXPECT_EQ(VynMechObject::AsRefFrameOrNull(a), nullptr);
  EXPECT_EQ(VynMechObject::AsRefFrameOrNull(nullptr), nullptr);
  int32_t count = -1;
  a->UpdateConfig();
  a->GetUpdConfig()->GetData()->GetInt(count, 0);
  EXPECT_EQ(count, 1);
}

}  // namespace
