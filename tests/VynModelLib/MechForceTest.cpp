// Forces along measures of force_usr.vyn driven through the test study:
// where their components come from, the values they copy, the frame forces
// Jᵀ·Fout against the sources' own frame rows, the power balance, and the
// load errors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynForce3D.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynReacForce.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

// Fixture for forces whose components are taken from kinematic measures. The model is loaded first
// and the study is then built on it, so that a test can set a pose with Pose and look up measures
// and forces by path with Find.
class ForceUsr : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    // Both switches are static and shared by every test in the process, so they are set before the
    // load rather than left as an earlier test had them.
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("force_usr.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    // Pose fills arrays for exactly two segments (14 position and 12 velocity numbers), so another
    // count has to stop the test here.
    ASSERT_EQ(study_->GetSegs().size(), 2u);
    study_->ResetToLoadTimePositions();
  }

  // Walks a dotted path from Main one member at a time. It gives null when a name is missing or
  // the object found is not of class T, so the cast is made only after the kind check.
  template <class T>
  T* Find(const char* path) {
    VynObject* object = &Main();
    std::string rest = path;
    while (object != nullptr && !rest.empty()) {
      const size_t dot = rest.find('.');
      object = object->FindMemberByName(ACollectedStr(rest.substr(0, dot).c_str()));
      // The last name needs its own case: npos + 1 wraps to 0, and substr(0) would return the same
      // name again. "Lin.Inside" leaves "Inside", then "", which ends the loop.
      rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
    }
    return object != nullptr && object->IsKindOf(T::RuntimeClass()) ? static_cast<T*>(object) : nullptr;
  }

  // A pose and velocity of both segments from a seed: positions and rates
  // of order 1, unit Euler parameters.
  void Pose(int seed) {
    // Each segment takes 7 position numbers (three for position, then four Euler parameters with
    // the scalar one first) but only 6 rates (three linear, three angular). Hence the strides 7
    // and 6 below.
    double q[14], qd[12];
    for (int k = 0; k < 2; ++k) {
      // The offset gives the two segments different poses: seed 1 yields s = 1 and s = 1.37.
      const double s = seed + 0.37 * k;
      const std::array<double, 3> axis = {std::sin(1.3 * s), std::cos(0.7 * s), std::sin(0.4 * s + 1.0)};
      const double norm = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
      // Euler parameters use half the rotation angle. For s = 1 the angle is 1.5 rad and half is
      // 0.75; with the axis divided by its norm, the squares of the four numbers sum to 1.
      const double half = 0.5 * (0.6 + 0.9 * s);
      q[7 * k + 3] = std::cos(half);
      for (int i = 0; i < 3; ++i) {
        q[7 * k + i] = std::sin(2.1 * s + i) * 0.8;
        q[7 * k + 4 + i] = std::sin(half) * axis[i] / norm;
        qd[6 * k + i] = std::cos(1.7 * s + 2 * i);
        qd[6 * k + 3 + i] = std::sin(0.9 * s - i);
      }
    }
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
    // The measures are brought up to the new coordinates here, positions before velocities, so a
    // test can read them straight after Pose.
    for (VynMechObject* object : study_->GetAll()) {
      if (!object->IsKindOf(VynKinMeasureBase::RuntimeClass())) continue;
      object->UpdatePos();
      object->UpdateVel();
    }
  }

  // As a member of the derived fixture, the study is destroyed before the members of the base
  // fixture.
  std::unique_ptr<mechtest::MechTestStudy> study_;
};

// Checks how a force lines up its components. The entries follow the order of the measures, each
// bringing all its components: "Around" has 1 from Line and 3 from Lin, so dimension 4. "Twice"
// has 6 entries but a single source, because a repeated measure adds entries and no second source.
TEST_F(ForceUsr, SourcesAndEntriesFollowOwnerMembersOrOwnEntries) {
  VynKinMeasureBase* lin = Find<VynKinMeasureBase>("Lin");
  VynKinMeasureBase* line = Find<VynKinMeasureBase>("Line");
  ASSERT_TRUE(lin && line);
  const struct {
    const char* force;
    std::vector<VynKinMeasureBase*> sources;
    std::vector<std::pair<VynKinMeasureBase*, int32_t>> entries;
  } cases[] = {
      {"Lin.Inside", {lin}, {{lin, 0}, {lin, 1}, {lin, 2}}},
      {"Around", {line, lin}, {{line, 0}, {lin, 0}, {lin, 1}, {lin, 2}}},
      {"Twice", {lin}, {{lin, 0}, {lin, 1}, {lin, 2}, {lin, 0}, {lin, 1}, {lin, 2}}},
  };
  for (const auto& c : cases) {
    auto* force = Find<VynForce>(c.force);
    ASSERT_NE(force, nullptr) << c.force;
    EXPECT_EQ(force->GetDim(), static_cast<int32_t>(c.entries.size())) << c.force;
    // A wrong count ends the test before the loop below asks for a source index that does not
    // exist.
    ASSERT_EQ(force->GetSourceCount(), static_cast<int32_t>(c.sources.size())) << c.force;
    for (size_t i = 0; i < c.sources.size(); ++i) EXPECT_EQ(force->GetSource(i), c.sources[i]) << c.force;
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(force->GetEntryMeasure(i), c.entries[i].first) << c.force << " entry " << i;
      EXPECT_EQ(force->GetEntryComponent(i), c.entries[i].second) << c.force << " entry " << i;
    }
  }
  // The measure named twice brings its frames once.
  EXPECT_EQ(Find<VynForce>("Twice")->GetDependentFrames(), lin->GetDependentFrames());
}

TEST_F(ForceUsr, OwnerSourcedForceUpdatesItsOwnerFirst) {
  Pose(1);
  auto* lin = Find<VynKinMeasureBase>("Lin");
  auto* inside = Find<VynForce>("Lin.Inside");
  std::array<double, 3> before{}, after{}, copied{};
  lin->GetPos(before.data());
  Pose(2);  // every measure moves on, the force last
  lin->GetPos(after.data());
  inside->CopyPos(copied.data());
  // Without a real change between the two poses, a force still holding the old values would pass
  // the comparison below.
  EXPECT_NE(before, after);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(copied[i], after[i]);
  // Reached through the force alone: the owner is brought up to date too.
  study_->UpdatePositions();
  inside->UpdatePos();
  lin->GetPos(after.data());
  inside->CopyPos(copied.data());
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(copied[i], after[i]);
}

// Row (frame j, entry i) of each force against the frame row of its
// source's own Jacobians, then the frame forces Jᵀ·Fout and the power.
TEST_F(ForceUsr, FrameForcesAreJacobianTransposeTimesFoutAndBalancePower) {
  for (int seed : {3, 5, 8}) {
    Pose(seed);
    // The expected sums below read these Jacobians straight from the sources, so they have to be
    // evaluated for the current pose first.
    for (const char* name : {"Line", "Lin"}) Find<VynKinMeasureBase>(name)->EvaluateFrameJacobians();
    for (const char* name : {"Lin.Inside", "Around", "Twice"}) {
      auto* force = Find<VynForce>(name);
      force->EvaluateFrameJacobians();
      const int32_t n = force->GetDim();
      std::vector<double> fout(n), vel(n);
      // Fout is written directly, so the check does not depend on what the model gives for the
      // force. The same numbers are kept in fout for the expected sums.
      for (int32_t i = 0; i < n; ++i) fout[i] = force->GetFout()[i] = std::sin(seed + 1.9 * i) * 3.0;
      // Runs after both the Jacobians and Fout are in place, since the frame forces are the
      // product of the two.
      force->ComputeForceAndMoment();
      force->GetVel(vel.data());
      const double* F = force->GetFrameForces()->GetData()->GetDoubleData();
      const double* M = force->GetFrameMoments()->GetData()->GetDoubleData();
      const std::vector<VynRefFrame*>& frames = force->GetDependentFrames();
      double framePower = 0.0;
      for (size_t j = 0; j < frames.size(); ++j) {
        std::array<double, 6> expected{};
        for (int32_t i = 0; i < n; ++i) {
          const VynKinMeasureBase* source = force->GetEntryMeasure(i);
          const auto& own = source->GetDependentFrames();
          // A source may not depend on every frame of the force. The search then ends at
          // own.size() and the entry adds nothing to this frame.
          const size_t f = std::find(own.begin(), own.end(), frames[j]) - own.begin();
          if (f == own.size()) continue;
          // The Jacobian is stored frame by frame, then component by component, with 6 columns per
          // row. Frame 1, component 2 of a measure with 3 components starts at (1 * 3 + 2) * 6 =
          // 30.
          const double* row = source->GetFrameJacobians() + (f * source->GetDim() + force->GetEntryComponent(i)) * 6;
          // Adding up matters for "Twice": its entries 0 and 3 both use component 0 of Lin, so
          // both forces act through the same row.
          for (int c = 0; c < 6; ++c) expected[c] += fout[i] * row[c];
        }
        // The first three columns belong to the frame's velocity and give the force; the last
        // three belong to its angular velocity and give the moment.
        for (int c = 0; c < 3; ++c) {
          EXPECT_NEAR(F[3 * j + c], expected[c], 1e-12) << name << " frame " << j;
          EXPECT_NEAR(M[3 * j + c], expected[3 + c], 1e-12) << name << " frame " << j;
          framePower += F[3 * j + c] * frames[j]->GetVelocity()[c] + M[3 * j + c] * frames[j]->GetOmega()[c];
        }
      }
      double power = 0.0;
      for (int32_t i = 0; i < n; ++i) power += fout[i] * vel[i];
      // The power of the frame forces over the frame motions must equal Fout times the rates of
      // the measures. The tolerance grows with the power but does not fall below 1e-9, so a power
      // near zero can still be compared.
      EXPECT_NEAR(framePower, power, 1e-9 * (1.0 + std::fabs(power))) << name << " seed " << seed;
      EXPECT_NEAR(force->GetPmech(), power, 1e-12) << name;
    }
  }
}

// Loads nothing in advance, because each test loads a model that is meant to fail and looks at the
// text that comes back.
class ForceUsrLoad : public modellibtest::ModelLibModelTest {};

TEST_F(ForceUsrLoad, ErrorsStopTheLoadWithTheirTexts) {
  const struct {
    const char* model;
    const char* text;
  } cases[] = {
      {"force_no_source.vyn",
       "Either the owner or one or more of the members must be kinematic measures for proper definition of this "
       "object."},
  };
  for (const auto& c : cases) {
    const std::string header = Load(c.model);
    // The text may stand in the returned header or in the printed output, so both are searched
    // together.
    EXPECT_NE((header + output_).find(c.text), std::string::npos) << c.model << ": " << header << output_;
  }
}

TEST_F(ForceUsrLoad, SizeOfFIsRefusedAfterItsInfoLine) {
  const std::string header = Load("force_size.vyn");
  EXPECT_NE(header.find("'Short.F'  :  Size of F does not match the number of force components in this VynForce "
                        "objects"),
            std::string::npos)
      << header;
  // The info line is looked for in the printed output, whereas the refusal itself is in the
  // header.
  EXPECT_NE(output_.find("2   3\n"), std::string::npos) << output_;
}

}  // namespace

namespace {

// Fixture for forces given as a vector of three components. It builds no study; Step runs the
// evaluation of one force by hand.
class Force3D : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("force3d.vyn"), "");
  }
  VynForceBase* Force(const char* name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name));
    return object != nullptr && object->IsKindOf(VynForceBase::RuntimeClass()) ? static_cast<VynForceBase*>(object)
                                                                               : nullptr;
  }
  // The VelVar defaults and checks, the force level and the output level,
  // as a study step runs them.
  static void Step(VynForceBase* force) {
    force->OnEvaluationMomentStart(AMemberAttributes::VelVar);
    force->ValidateValuesOfMoment(AMemberAttributes::VelVar);
    // The counter moves on so that the updates below count as a new evaluation.
    ++VynMechObject::EvaluationCounter;
    force->UpdatePos();
    force->UpdateVel();
    force->UpdateForce();
    force->UpdateOutput();
    // The Jacobians of the source come before those of the force, and both before the frame forces
    // that are computed from them.
    force->GetSource(0)->EvaluateFrameJacobians();
    force->EvaluateFrameJacobians();
    force->ComputeForceAndMoment();
  }
};

// Whether the vector is given in local or global axes, Fin and Fout must hold it in global axes.
// It must then reach the one frame as a pure force or a pure moment, with the other three numbers
// zero.
TEST_F(Force3D, VectorReachesItsFrameGlobally) {
  const struct {
    const char* name;
    std::array<double, 3> fin;
    bool moment;
  } cases[] = {
      {"Local", {0.0, 1.0, 0.0}, false},  // (1, 0, 0) in axes turned a quarter about z
      {"Global", {1.0, 2.0, 3.0}, false},
      {"Twist", {0.0, 0.0, 5.0}, true},
      {"TwistLocal", {0.0, 1.0, 0.0}, true},
  };
  for (const auto& c : cases) {
    VynForceBase* force = Force(c.name);
    ASSERT_NE(force, nullptr) << c.name;
    Step(force);
    ASSERT_EQ(force->GetDim(), 3);
    ASSERT_EQ(force->GetFrameCount(), 1);
    const double* F = force->GetFrameForces()->GetData()->GetDoubleData();
    const double* M = force->GetFrameMoments()->GetData()->GetDoubleData();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(force->GetFin()[i], c.fin[i], 1e-15) << c.name;
      EXPECT_NEAR(force->GetFout()[i], c.fin[i], 1e-15) << c.name;
      EXPECT_NEAR(F[i], c.moment ? 0.0 : c.fin[i], 1e-12) << c.name;
      EXPECT_NEAR(M[i], c.moment ? c.fin[i] : 0.0, 1e-12) << c.name;
    }
  }
}

class Force3DLoad : public modellibtest::ModelLibModelTest {};

TEST_F(Force3DLoad, BothOrNeitherVectorOrAMeasureOfItsOwnStopsTheLoad) {
  const struct {
    const char* model;
    const char* text;
  } cases[] = {
      {"force3d_both.vyn", "'Both'  :  Local (Flocal) and global (F) force cannot be defined simultaneously"},
      {"force3d_neither.vyn",
       "'Neither'  :  Either local (Flocal) or global (F) components of the force must be defined"},
      {"moment3d_neither.vyn",
       "'Neither'  :  Either local (Mlocal) or global (M) components of the moment must be defined"},
      {"force3d_extra.vyn",
       "'Extra'  :  Wrong kinematic measures; measures should not be added to this type of object"},
  };
  for (const auto& c : cases) {
    const std::string header = Load(c.model);
    // The expected texts begin with the object's name, so the check also shows that the right
    // object was refused.
    EXPECT_NE(header.find(c.text), std::string::npos) << c.model << ": " << header;
  }
}

}  // namespace

namespace {

class ReacForce : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    ASSERT_EQ(Load("reac.vyn"), "");
  }
  // Reactions are looked up as members of Lin, not of Main. The result is null if Lin or the name
  // is missing, or if the object is of another class.
  VynReacForce* Reaction(const char* name) {
    VynObject* lin = Main().FindMemberByName(ACollectedStr("Lin"));
    VynObject* object = lin != nullptr ? lin->FindMemberByName(ACollectedStr(name)) : nullptr;
    return object != nullptr && object->IsKindOf(VynReacForce::RuntimeClass()) ? static_cast<VynReacForce*>(object)
                                                                               : nullptr;
  }
};

TEST_F(ReacForce, TypeDefaultsToOnOrKeepsTheModelsStates) {
  const struct {
    const char* name;
    std::array<int32_t, 3> types;
  } cases[] = {
      {"Plain", {VynReacForce::On, VynReacForce::On, VynReacForce::On}},
      {"Typed", {VynReacForce::On, VynReacForce::Off, VynReacForce::NonNegative}},
  };
  for (const auto& c : cases) {
    VynReacForce* reaction = Reaction(c.name);
    ASSERT_NE(reaction, nullptr) << c.name;
    ASSERT_EQ(reaction->GetDim(), 3) << c.name;
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(reaction->GetType(i), c.types[i]) << c.name << " " << i;
  }
}

TEST_F(ReacForce, OwnerThatSetsOffGetsOffThroughout) {
  VynReacForce* reaction = Reaction("Plain");
  ASSERT_NE(reaction, nullptr);
  // The default state takes effect when AfterLoad runs, so it is called again after the change.
  // "Plain" serves here because it otherwise gets On throughout.
  reaction->SetDefaultState(VynReacForce::Off);
  reaction->AfterLoad();
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(reaction->GetType(i), VynReacForce::Off) << i;
}

// Solved values are tied to the evaluation count at which they were written. An output moment at
// the same count, 7, keeps them; at count 8 the same call clears them to zero.
TEST_F(ReacForce, SolvedValuesOutliveTheOutputMomentOfTheirStep) {
  VynReacForce* reaction = Reaction("Typed");
  ASSERT_NE(reaction, nullptr);
  VynMechObject::EvaluationCounter = 7;
  const double solved[] = {4.0, 5.0, 6.0};
  reaction->WriteSolved(solved);
  reaction->OnEvaluationMomentStart(AMemberAttributes::OutputVar);
  const std::array<double, 3> kept = {reaction->GetFout()[0], reaction->GetFout()[1], reaction->GetFout()[2]};
  EXPECT_EQ(kept, (std::array<double, 3>{4.0, 0.0, 6.0}));  // the Off component reads 0
  // The next step's output moment starts from zero again.
  ++VynMechObject::EvaluationCounter;
  reaction->OnEvaluationMomentStart(AMemberAttributes::OutputVar);
  for (double f : reaction->GetFout()) EXPECT_EQ(f, 0.0);
}

// "Typed" holds On, Off and NonNegative, so flagging component 1 is accepted while flagging 0 or 2
// is refused: NonNegative is no more allowed than On.
TEST_F(ReacForce, ForceDependentCoordinateMustBeOff) {
  VynReacForce* reaction = Reaction("Typed");
  ASSERT_NE(reaction, nullptr);
  const struct {
    int32_t flagged;
    bool refused;
  } cases[] = {{1, false}, {0, true}, {2, true}};
  for (const auto& c : cases) {
    reaction->SetOwningConstraint(reaction);
    // Clears the flag of the previous case, so that just one of the three components is flagged
    // each time.
    reaction->ResetForceDependent(3);
    reaction->SetForceDependent(c.flagged);
    const std::string header = loadtest::ThrownHeader([&] { reaction->AfterLoad(); });
    // Comparing the search result with the refused flag covers both outcomes: the text must be
    // there when refused and absent when accepted.
    EXPECT_EQ(header.find("Reactions associated with kinematic constraints set to 'ForceDep' must be 'Off'") !=
                  std::string::npos,
              c.refused)
        << c.flagged << ": " << header;
  }
}

class ReacForceLoad : public modellibtest::ModelLibModelTest {};

TEST_F(ReacForceLoad, TypeOfAnotherLengthStopsTheLoad) {
  const std::string header = Load("reac_size.vyn");
  EXPECT_NE(
      header.find("'Short.Type'  :  Number of elements in type specification must match number of elements in force "
                  "vector (num. elem = 3)"),
      std::string::npos)
      << header;
}

}  // namespace

namespace {

class ForceView : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override { ASSERT_EQ(Load("force_view.vyn"), ""); }
  // The switches hang under the global root and not in the loaded model, so they are turned off
  // again to keep them from affecting later tests.
  void TearDown() override {
    for (const char* name : {"AllOnOff", "VynForceOnOff"}) SetDefaultVisibility(name, false);
  }
  static void SetDefaultVisibility(const char* name, bool on) {
    const std::string path = std::string("System.Drawing.DefaultVisibility.") + name;
    VynObject* value = GetGlobalRoot() != nullptr ? GetGlobalRoot()->FindObject(path.c_str()) : nullptr;
    ASSERT_NE(value, nullptr) << path;
    fnparam::SetEnumValue(static_cast<VynValue*>(value), on ? 1 : 0);
  }
  // Gives the state of the Visible switch after AfterLoad has run again. The casts are unchecked,
  // so the name must belong to a force whose drawing has a Visible member.
  bool VisibleAfterLoad(const char* name) {
    auto* force = static_cast<VynForceBase*>(Main().FindMemberByName(ACollectedStr(name)));
    auto* visible = static_cast<VynSwitchVar*>(
        static_cast<VynFolder*>(force->GetDrawing())->FindMemberByName(ACollectedStr("Visible")));
    // Visible is turned off first, so that finding it on afterwards can only be the work of
    // AfterLoad.
    fnparam::SetEnumValue(visible, 0);
    force->AfterLoad();
    return visible->IsOn();
  }
};

// viewForce is shown only when either switch is on and the force holds no
// drawing of its own.
TEST_F(ForceView, DefaultDrawingFollowsTheVisibilitySwitches) {
  const struct {
    const char* force;
    const char* switchOn;
    bool visible;
  } cases[] = {
      {"Plain", nullptr, false},    {"Plain", "VynForceOnOff", true},  {"Plain", "AllOnOff", true},
      {"Drawn", "AllOnOff", false}, {"Drawn", "VynForceOnOff", false},
  };
  for (const auto& c : cases) {
    // Both switches start off in each case, so only the one named in the table can act; a null
    // entry leaves both off.
    for (const char* name : {"AllOnOff", "VynForceOnOff"}) SetDefaultVisibility(name, false);
    if (c.switchOn != nullptr) SetDefaultVisibility(c.switchOn, true);
    EXPECT_EQ(VisibleAfterLoad(c.force), c.visible) << c.force << " " << (c.switchOn ? c.switchOn : "none");
  }
}

}  // namespace
