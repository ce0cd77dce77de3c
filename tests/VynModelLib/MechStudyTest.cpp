// The mechanical study on small fixture models: the time array, collection
// by class and exclusion, system sizes, reaction kinds and the model
// warnings, update levels, the load-time state and the energies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinEqDriver.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationBase.h"
#include "base/LogStream.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"

namespace {

using mechstudytest::MechStudyTest;
using mechstudytest::Names;

// numpy.linspace(0, 1, 101), written once by study_references.py.
const double kLinspace[] = {
#include "StudyTimeReferences.inc"
};

// The sizes fit together as 101 times with 100 intervals, so a study that sets no times steps by
// 0.01 and includes both ends. Growth is checked pair by pair in the loop, and the two ends are
// compared exactly after it, because the loop's tolerance would also let a neighbouring double of
// 1.0 through.
TEST_F(MechStudyTest, DefaultTimesAreTheLinspaceOfZeroToOneEndingExactlyAtOne) {
  ASSERT_EQ(Load("study/free.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  ASSERT_EQ(study->GetTimeStepCount(), 101);
  const double* t = study->GetTimes();
  for (int i = 0; i < 101; ++i) {
    // Within one unit in the last place: the times are i/100 scaled, the
    // reference i times the step 1/100.
    EXPECT_LE(std::fabs(t[i] - kLinspace[i]), std::nextafter(kLinspace[i], 2.0) - kLinspace[i]) << i;
    if (i > 0) EXPECT_LT(t[i - 1], t[i]);
  }
  EXPECT_EQ(t[0], 0.0);
  EXPECT_EQ(t[100], 1.0);
  EXPECT_EQ(study->GetFirstTime(), 0.0);
  EXPECT_EQ(study->GetLastTime(), 1.0);
}

// One row of the table below. Whether times is empty decides which half of the loop runs, so a row
// that should load must list at least one time; the first and last entries are also used as the
// expected first and last time.
struct TimeCase {
  const char* name;
  const char* members;
  std::vector<double> times;  // empty: the load stops with message
  const char* message;        // "" for none; else a text the output or header holds
};

// nStep counts times, not intervals: with nStep = 3 from -1.0 to 1.0 the spacing is 2.0 / (3 - 1)
// = 1.0, which gives -1, 0, 1. Equal ends therefore fail with three steps, since the times would
// repeat, but load with one step, where tStart is the whole array. The counts 0 and -1 also end up
// as that single time.
TEST_F(MechStudyTest, TimeArrayTable) {
  const TimeCase cases[] = {
      {"one", "nStep = 1; tStart = 0.25; tEnd = 2.0;", {0.25}, ""},
      {"zero", "nStep = 0; tStart = 0.5;", {0.5}, "Less than 1 analysis step is not allowed."},
      {"negative", "nStep = -1; tStart = 0.5;", {0.5}, "The study will be initialized with a single step."},
      {"three", "nStep = 3; tStart = -1.0; tEnd = 1.0;", {-1.0, 0.0, 1.0}, ""},
      {"given", "tArray = {0.0, 0.5, 2.0};", {0.0, 0.5, 2.0}, ""},
      {"given with nStep",
       "nStep = 4; tArray = {0.1, 0.2};",
       {0.1, 0.2},
       "When tArray is initialized, tStart, tEnd and nStep is ignored."},
      {"repeated", "tArray = {0.0, 0.5, 0.5, 1.0};", {}, "tArray must contain growning numbers."},
      {"reversed", "tStart = 2.0; tEnd = 1.0;", {}, "tEnd is smaller than tStart."},
      {"equal ends", "nStep = 3; tStart = 1.0; tEnd = 1.0;", {}, "tArray must contain growning numbers."},
      {"equal ends, one step", "nStep = 1; tStart = 1.0; tEnd = 1.0;", {1.0}, ""},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string header = LoadText(std::string("Main = { VynMechStudyBase Study = { ") + c.members + " }; };");
    // A refused load may put its text in the returned header or in the captured output, so both
    // are joined for the search. The header must also be non-empty, or a mere warning would pass
    // for a stopped load.
    if (c.times.empty()) {
      EXPECT_NE(header, "");
      EXPECT_NE((header + output_).find(c.message), std::string::npos) << header << output_;
      continue;
    }
    ASSERT_EQ(header, "") << output_;
    VynMechStudyBase* study = Study();
    // The count is asserted before the loop because GetTimes hands out a bare pointer: with fewer
    // times than expected, the loop would read past the array.
    ASSERT_EQ(study->GetTimeStepCount(), static_cast<int32_t>(c.times.size()));
    for (size_t i = 0; i < c.times.size(); ++i) EXPECT_EQ(study->GetTimes()[i], c.times[i]) << i;
    EXPECT_EQ(study->GetFirstTime(), c.times.front());
    EXPECT_EQ(study->GetLastTime(), c.times.back());
    // The load-time state is that of the first time.
    study->ResetToLoadTimePositions();
    EXPECT_EQ(Number("Study.t"), c.times.front());
    // A row without a message asks for silence about tArray. The row "given" thus shows that a
    // plain tArray load does not print the note about ignored tStart, tEnd and nStep, which "given
    // with nStep" must print.
    if (*c.message != '\0') {
      EXPECT_NE(output_.find(c.message), std::string::npos) << output_;
    } else {
      EXPECT_EQ(output_.find("tArray"), std::string::npos) << output_;
    }
  }
}

TEST_F(MechStudyTest, CollectsByClassAndLeavesOutWhatItIsToldTo) {
  ASSERT_EQ(Load("study/collect.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  EXPECT_EQ(Names(study->GetSegments()), "Seg1");
  // Seg2 is absent from the collection, as checked further down, yet it is neither listed as
  // forgotten here nor named missing by the warning. An exclusion that was asked for has to stay
  // quiet.
  EXPECT_EQ(Names(study->GetForgottenSegments()), "");
  EXPECT_EQ(Names(study->GetFixedFrames()), "Ground");
  // A driver is a constraint too; a joint is not, its member Constraints is.
  EXPECT_EQ(Names(study->GetKinConstraints()), "Eq Drv Constraints");
  EXPECT_EQ(Names(study->GetDrivers()), "Drv");
  EXPECT_EQ(Names(study->GetJoints()), "Jnt");
  EXPECT_EQ(Names(study->GetAppliedForces()), "");
  // Three reactions for three constraints: Eq, Drv and the joint's Constraints each bring one, as
  // the order of the measure list below shows.
  EXPECT_EQ(Names(study->GetReactions()), "Reaction Reaction Reaction");
  const std::string all = Names(study->GetAllObjects());
  // The list and the searched name are both padded with spaces so that whole names are matched;
  // otherwise a longer name that contains "Push" or "Inner" would count as a hit.
  for (const char* absent : {"Seg2", "Lin2", "Push", "Inner"})
    EXPECT_EQ((" " + all + " ").find(std::string(" ") + absent + " "), std::string::npos) << absent << ": " << all;
  EXPECT_EQ(output_.find("A segment appears to be missing"), std::string::npos);
  // Every listed measure is also in the measure list.
  EXPECT_EQ(Names(study->GetKinMeasures()), "Lin Eq Reaction Drv Reaction Jnt Constraints Reaction Linear Orientation");

  // The markers are clear after the load; claiming sets them.
  for (VynMechObject* object : study->GetAllObjects()) EXPECT_EQ(object->GetOwningStudy(), nullptr);
  // Collecting an object does not make the study its owner; this call does. The energy test
  // depends on that difference, since the segments look up gravity through their owner.
  study->ClaimObjects();
  for (VynMechObject* object : study->GetAllObjects()) EXPECT_EQ(object->GetOwningStudy(), study);
}

// With no constraints, the one position row is the segment's Euler parameter condition, which is
// hard and has no velocity counterpart: nPos is 1 and nVel is 0. maxRows does not drop to 1 but
// stays at 7, the number of position coordinates of one segment.
TEST_F(MechStudyTest, OneFreeSegmentIsTooFewConstraints) {
  ASSERT_EQ(Load("study/free.vyn"), "") << output_;
  const AMechSystemSizes& s = Study()->GetSizes();
  EXPECT_EQ(s.nSeg, 1u);
  EXPECT_EQ(s.nPos, 1u);
  EXPECT_EQ(s.nVel, 0u);
  EXPECT_EQ(s.maxRows, 7u);
  EXPECT_EQ(s.nHardPos, 1);
  EXPECT_EQ(s.nHardVel, 0);
  EXPECT_EQ(s.nReac, 0u);
  EXPECT_TRUE(Study()->IsSystemSetUp());
  EXPECT_NE(output_.find("Model Warning: Study 'Main.Study' contains too few kinematic constraints to be "
                         "kinematically determinate.\n"),
            std::string::npos)
      << output_;
  EXPECT_EQ(output_.find("statically indeterminate"), std::string::npos);
}

// In each case nPos exceeds nVel by nSeg, one Euler row per segment: the four-bar has 4 * 5 = 20
// constraint rows and 20 + 3 = 23 position rows. Hard and soft rows add up to nPos, as in 5 + 1 =
// 6 for the pendulum. Its 4 hard velocity rows fall short of the segment's 6 velocity coordinates,
// so it warns; the joint model reaches 6 and the four-bar has 20 against 18.
TEST_F(MechStudyTest, SizesOfThePendulumAndTheFourBar) {
  struct Case {
    const char* model;
    uint64_t nSeg, nKinEq, nPos, nVel, maxRows;
    int32_t nHardPos, nHardVel, nSoftPos;
    bool tooFew;
  };
  const Case cases[] = {
      // 3 + 2 constraint rows and the Euler row; maxRows stays 7.
      {"study/pendulum.vyn", 1, 2, 6, 5, 7, 5, 4, 1, true},
      // Four hinges of five rows over three segments: more rows than 7.
      {"study/fourbar.vyn", 3, 4, 23, 20, 23, 23, 20, 0, false},
      // The joint's five rows, the driver's one and the Euler row: 7 and 6.
      {"study/pendulum_joint.vyn", 1, 2, 7, 6, 7, 7, 6, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(Load(c.model), "") << output_;
    const AMechSystemSizes& s = Study()->GetSizes();
    EXPECT_EQ(s.nSeg, c.nSeg);
    EXPECT_EQ(s.nKinEq, c.nKinEq);
    EXPECT_EQ(s.nPos, c.nPos);
    EXPECT_EQ(s.nVel, c.nVel);
    EXPECT_EQ(s.maxRows, c.maxRows);
    EXPECT_EQ(s.nHardPos, c.nHardPos);
    EXPECT_EQ(s.nHardVel, c.nHardVel);
    EXPECT_EQ(s.nSoftPos, c.nSoftPos);
    // The soft count is the same on both levels, because the rows that exist for positions alone
    // are the Euler rows, and those are hard.
    EXPECT_EQ(s.nSoftVel, c.nSoftPos);
    // Both sides are booleans, so the row fails if the warning is missing where it is due and also
    // if it appears where it is not.
    EXPECT_EQ(output_.find("too few kinematic constraints") != std::string::npos, c.tooFew) << output_;
  }
}

TEST_F(MechStudyTest, SevenActiveReactionsOnOneSegmentAreStaticallyIndeterminate) {
  ASSERT_EQ(Load("study/reactions.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  const AMechSystemSizes& s = study->GetSizes();
  // An assertion, because the loop below indexes two fixed arrays of nine entries.
  ASSERT_EQ(s.nReac, 9u);
  // Pos: On On On; Turn: On NonNegative On; Extra: NonPositive On On.
  const int32_t kinds[] = {1, 1, 1, 1, 3, 1, 4, 1, 1};
  // The index counts earlier components of the same kind. Component 4 is the first of kind 3 and
  // gets 0, so component 5 continues kind 1 at 4; component 6 starts kind 4 at 0, and components 7
  // and 8 bring kind 1 to 5 and 6.
  const int32_t indices[] = {0, 1, 2, 3, 0, 4, 0, 5, 6};
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(study->GetReactionKind(i), kinds[i]) << i;
    EXPECT_EQ(study->GetReactionIndexInKind(i), indices[i]) << i;
  }
  EXPECT_EQ(s.kindCount[0], 0);
  EXPECT_EQ(s.kindCount[1], 7);
  EXPECT_EQ(s.kindCount[3], 1);
  EXPECT_EQ(s.kindCount[4], 1);
  // Components are numbered through all reactions, three to each: the third reaction starts after
  // 2 * 3 = 6.
  EXPECT_EQ(study->GetFirstReactionComponent(study->GetReactions()[2]), 6);
  // The warning compares the 7 components of kind 1 with the 6 degrees of freedom of one segment.
  // The NonNegative and NonPositive components are not part of that number, although nReac is 9.
  EXPECT_NE(output_.find("Model Warning: Study 'Main.Study' contains more reaction forces than rigid-body degrees of "
                         "freedom of the segments. The model may be statically indeterminate. There are 7 reactions "
                         "and only 6 rigid body degrees of freedom. \n"),
            std::string::npos)
      << output_;
}

// Bounding Extra's reaction by a force constraint takes its two On
// components out of the active ones: they are kind 2, and the five left do
// not exceed the segment's six degrees of freedom.
TEST_F(MechStudyTest, AReactionAForceConstraintListsIsKindTwo) {
  ASSERT_EQ(Load("study/reactions_bound.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  const AMechSystemSizes& s = study->GetSizes();
  EXPECT_EQ(Names(study->GetForceConstraints()), "Bound");
  ASSERT_EQ(s.nReac, 9u);
  // Compared with the unbound model, just the last two entries change from 1 to 2. Extra's first
  // component is NonPositive and keeps kind 4 although the force constraint lists the same
  // reaction.
  const int32_t kinds[] = {1, 1, 1, 1, 3, 1, 4, 2, 2};
  // Kind 2 has its own numbering, so the last two components go from 5 and 6 to 0 and 1.
  const int32_t indices[] = {0, 1, 2, 3, 0, 4, 0, 0, 1};
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(study->GetReactionKind(i), kinds[i]) << i;
    EXPECT_EQ(study->GetReactionIndexInKind(i), indices[i]) << i;
  }
  EXPECT_EQ(s.kindCount[1], 5);
  EXPECT_EQ(s.kindCount[2], 2);
  EXPECT_EQ(output_.find("statically indeterminate"), std::string::npos) << output_;
}

// The middle component is force-dependent while Reaction.Type is left at its default, which is
// enough to stop the load. The next test sets Off for such components and loads.
TEST_F(MechStudyTest, AForceDependentComponentWithItsReactionOnStopsTheLoad) {
  const std::string header = LoadText(
      "Main = { VynFolder Model = {"
      "  VynSeg Seg = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };"
      "  VynKinLinear Lin = { VynRefFrame &F = Main.Model.Seg; };"
      "  VynKinEq Eq = { VynKinLinear &L = Main.Model.Lin; CType = {Hard, ForceDep, Hard}; };"
      "}; VynMechStudyBase Study = { VynFolder &Model = Main.Model; }; };");
  EXPECT_NE((header + output_).find("Reactions associated with kinematic constraints set to 'ForceDep' must be 'Off'"),
            std::string::npos)
      << header << output_;
}

TEST_F(MechStudyTest, ForceDependentRowsAndComponents) {
  ASSERT_EQ(LoadText("Main = { VynFolder Model = {"
                     "  VynSeg Seg = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };"
                     "  VynKinLinear Lin = { VynRefFrame &F = Main.Model.Seg; };"
                     "  VynKinEq A = { VynKinLinear &L = Main.Model.Lin; MeasureOrganizer = {0, 1}; };"
                     "  VynKinEq B = { VynKinLinear &L = Main.Model.Lin; CType = {Soft, ForceDep, ForceDep};"
                     "                 Reaction.Type = {On, Off, Off}; };"
                     "}; VynMechStudyBase Study = { VynFolder &Model = Main.Model; }; };"),
            "")
      << output_;
  // MeasureOrganizer = {0, 1} gives A two of the three linear measures, so A holds rows 0 and 1
  // and B holds rows 2, 3 and 4. B's soft first component keeps its reaction on and is kind 1; the
  // two ForceDep ones are rows 3 and 4 and are kind 5.
  VynMechStudyBase* study = Study();
  EXPECT_EQ(study->GetForceDependentRows(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(study->GetOtherRows(), (std::vector<int32_t>{0, 1, 2}));
  // This must hold before the calls below, which pass arrays of two doubles without a length.
  ASSERT_EQ(study->GetForceDependentReactionCount(), 2);
  EXPECT_EQ(study->GetSizes().kindCount[5], 2);
  EXPECT_EQ(study->GetReactionKind(2), 1);
  EXPECT_EQ(study->GetReactionKind(3), 5);
  EXPECT_EQ(study->GetReactionIndexInKind(4), 1);
  // Offsets go to components 1 and 2 of B and come back in that order.
  const double offsets[] = {0.25, -0.5};
  study->SetForceDependentOffsets(offsets);
  double back[2] = {0.0, 0.0};
  study->GetForceDependentOffsets(back);
  EXPECT_EQ(back[0], 0.25);
  EXPECT_EQ(back[1], -0.5);
  study->ResetToLoadTimePositions();
  // The array still holds 0.25 and -0.5 here, so the zeros must come from this call: the reset
  // clears the offsets along with the pose.
  study->GetForceDependentOffsets(back);
  EXPECT_EQ(back[0], 0.0);
  EXPECT_EQ(back[1], 0.0);
}

TEST_F(MechStudyTest, EachUpdateLevelAdvancesTheCounterOnce) {
  ASSERT_EQ(Load("study/pendulum.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  // The counter is static and may have any value after the load. The reset brings it to 0, so the
  // steps below can be checked as 1 to 4.
  study->ResetToLoadTimePositions();
  EXPECT_EQ(VynMechObject::EvaluationCounter, 0);
  int32_t expected = 0;
  // The levels run in dependency order, from positions up to forces, because each one builds on
  // the results of those before it.
  for (auto level : {&VynMechStudyBase::UpdatePositions, &VynMechStudyBase::UpdateVelocities,
                     &VynMechStudyBase::UpdateAccelerations, &VynMechStudyBase::UpdateForces}) {
    (study->*level)();
    EXPECT_EQ(VynMechObject::EvaluationCounter, ++expected);
  }
  // A stamp records the counter value at which an object was last evaluated. The force update was
  // the fourth, so the constraints and the applied force must carry 4 at that level.
  for (VynKinEq* constraint : study->GetKinConstraints())
    EXPECT_EQ(constraint->GetStamp(EMechLevel::Force), expected) << constraint->GetName().CStr();
  EXPECT_EQ(study->GetAppliedForces()[0]->GetStamp(EMechLevel::Force), expected);
}

TEST_F(MechStudyTest, ResetRestoresTheLoadTimeCoordinates) {
  ASSERT_EQ(Load("study/pendulum.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  double q[7], qd[6];
  study->GetAllPosCoords(q);
  const std::vector<double> loaded(q, q + 7);
  EXPECT_EQ(loaded, (std::vector<double>{0.5, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0}));
  // The four Euler parameters have squares adding up to 4 * 0.25 = 1, so this is a proper pose
  // that differs from the loaded one in all seven coordinates.
  const double moved[7] = {0.1, 0.2, 0.3, 0.5, 0.5, 0.5, 0.5};
  const double moving[6] = {1.0, 2.0, 3.0, 0.1, 0.2, 0.3};
  study->SetAllPosCoords(moved);
  study->SetAllVelCoords(moving);
  // Cleared first, so that finding the flag set afterwards proves that the reset set it.
  study->ClearFreshStart();
  study->ResetToLoadTimePositions();
  EXPECT_EQ(VynMechObject::EvaluationCounter, 0);
  EXPECT_TRUE(study->IsFreshStart());
  study->GetAllPosCoords(q);
  EXPECT_EQ(std::vector<double>(q, q + 7), loaded);
  study->GetAllVelCoords(qd);
  for (double v : qd) EXPECT_EQ(v, 0.0);
  // The constraint values follow the restored pose.
  std::vector<double> values(study->GetSizes().nPos);
  study->GetConstraintPosValues(values.data());
  for (double v : values) EXPECT_NEAR(v, 0.0, 1e-14);
}

// At the load time tStart = 0.5 the hinge's driver asks for 0.3 + 4π·0.5,
// a turn more than the arm's pose shows: the reset starts the hinge from
// that value, so it reads the angle of the arm's pose one turn up.
TEST_F(MechStudyTest, ResetStartsEachDrivenCoordinateFromItsDriverAtTheLoadTime) {
  // The model file is edited as text and loaded from memory, which keeps the driven pendulum in
  // one place for this test and for the size table.
  std::ifstream in(loadtest::ModelPath("study/pendulum_joint.vyn"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"DriverVel = {0.0};", "DriverVel = {12.566370614359172};"},
        {"VynMechStudyBase Study = { ", "VynMechStudyBase Study = { tStart = 0.5; tEnd = 1.0; "}}) {
    const size_t at = text.find(from);
    // Stops the test if the model file could not be read or no longer contains the phrase; replace
    // would throw on npos.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  ASSERT_EQ(LoadText(text), "") << output_;
  VynMechStudyBase* study = Study();
  study->ResetToLoadTimePositions();
  EXPECT_EQ(Number("Study.t"), 0.5);
  // The cast is unchecked and relies on the first driver of this model being a VynKinEqDriver.
  const double d = static_cast<VynKinEqDriver*>(study->GetDrivers()[0])->GetDriverPos()[0];
  EXPECT_NEAR(d, 0.3 + 2.0 * M_PI, 1e-14);
  // The hinge does not take over the driver's 0.3 + 2π. The arm's pose gives angle 0 up to whole
  // turns, and of 0, 2π and 4π the value nearest to the driver's is 2π.
  EXPECT_NEAR(Number("Model.Hinge.Pos"), 2.0 * M_PI, 1e-12);
}

TEST_F(MechStudyTest, MechanicalEnergyIsKineticPlusPotential) {
  ASSERT_EQ(Load("study/free.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  // The segments read gravity from the study that claims them, as in a run.
  study->ClaimObjects();
  const double q[7] = {0.0, 0.0, 2.0, 1.0, 0.0, 0.0, 0.0};
  // The first three entries are the linear velocity with |v|² = 1 + 4 = 5, the last three the
  // angular velocity with ωz = 3. The kinetic energy is then 5 + 1.35 = 6.35.
  const double qd[6] = {1.0, 0.0, 2.0, 0.0, 0.0, 3.0};
  study->SetAllPosCoords(q);
  study->SetAllVelCoords(qd);
  study->UpdateOutputVariables();
  const double ekin = Number("Study.Ekin");
  const double epot = Number("Study.Epot");
  // ½·m·|v|² + ½·Jzz·ωz² and m·g·h with m = 2, Jzz = 0.3, h = 2.
  EXPECT_NEAR(ekin, 0.5 * 2.0 * 5.0 + 0.5 * 0.3 * 9.0, 1e-12);
  EXPECT_NEAR(epot, 2.0 * 9.81 * 2.0, 1e-12);
  // Exact equality is right here, because the sum is formed from the same two doubles that were
  // read back.
  EXPECT_EQ(Number("Study.Emech"), ekin + epot);
}

TEST_F(MechStudyTest, ConstraintViolationReportsHardRowsOnly) {
  ASSERT_EQ(Load("study/pendulum.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  // Top 0.1 off in y, turned about x (row 3, hard) and y (row 4, soft),
  // Euler parameters of length² 1.02.
  const double q[7] = {0.5, 0.1, 1.0, 1.0, 0.1, 0.1, 0.0};
  study->SetAllPosCoords(q);
  // "Constraint #" counts rows through the whole study, "constr. #" within one constraint: Pin has
  // rows 0 to 2, Hinge 3 and 4, and the arm's Euler condition is row 5. Its error is 1 + 0.01 +
  // 0.01 - 1 = 0.02.
  const std::string text = CaptureLog([&] { study->ReportConstraintViolation(1e-3); });
  EXPECT_NE(text.find("Constraint violations for study 'Main.Study' : \n"), std::string::npos) << text;
  EXPECT_NE(text.find("Constraint #1 is above tolerance 0.001, error = "), std::string::npos) << text;
  EXPECT_NE(text.find("constr. #1 in 'Main.Model.Pin'.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Constraint #3 is above tolerance 0.001, error = "), std::string::npos) << text;
  EXPECT_NE(text.find("constr. #0 in 'Main.Model.Hinge'.\n"), std::string::npos) << text;
  // The pose is turned as far about y as about x, so row 4 is not left out for being small; it is
  // missing because it is soft.
  EXPECT_EQ(text.find("constr. #1 in 'Main.Model.Hinge'"), std::string::npos) << text;
  EXPECT_NE(text.find("Constraint #5 is above tolerance 0.001, error = 0.020000, segment constr. 'Main.Model.Arm'.\n"),
            std::string::npos)
      << text;
}

// The free segment still has its own hard Euler row, but without a VynKinEq the report gives the
// notice and no segment line.
TEST_F(MechStudyTest, NoConstraintsToReport) {
  ASSERT_EQ(Load("study/free.vyn"), "") << output_;
  const std::string text = CaptureLog([&] { Study()->ReportConstraintViolation(1e-3); });
  EXPECT_NE(text.find("No kinematic constraints (VynKinEq objects) found in the study.\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("segment constr."), std::string::npos) << text;
}

}  // namespace
