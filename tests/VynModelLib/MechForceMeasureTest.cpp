// Force measures of force_measure.vyn: the resultant on a frame and the
// nodes below it, on segments with a cut plane and with their weight, the
// sum against the forces' own point records, and the member-expectation
// errors.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynForceMeasure.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

using Vec = std::array<double, 3>;

// Each test loads the model, brings it to a pose, runs StepForces and then reads the resultants
// through Measure. The order is fixed, since the measures sum what the forces computed in the
// step.
class ForceMeasure : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    // Both are static and outlive a single test, so they are set before the load rather than taken
    // as an earlier test left them.
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("force_measure.vyn"), "");
    // The study is built on Main() and so has to come after the load. Its gravity is what the
    // Weight case measures.
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    study_->SetGravity({0.0, -9.81, 0.0});
    study_->ResetToLoadTimePositions();
  }

  template <class T>
  T* Find(const char* name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name));
    return object != nullptr && object->IsKindOf(T::RuntimeClass()) ? static_cast<T*>(object) : nullptr;
  }

  // A study step up to the forces' frame rows.
  void StepForces() {
    // Each stage uses the one before. Positions and velocities come first, then all forces refresh
    // their VelVar values before the study updates the forces. Only after that are the frame rows
    // built, the source's before the force's own, and force and moment computed from them. A force
    // not named in both lists is not stepped here.
    study_->UpdatePositions();
    study_->UpdateVelocities();
    for (const char* name : {"Down", "Side", "Mid", "Away"}) {
      VynForceBase* force = Find<VynForceBase>(name);
      force->OnEvaluationMomentStart(AMemberAttributes::VelVar);
      force->ValidateValuesOfMoment(AMemberAttributes::VelVar);
    }
    study_->UpdateForces();
    for (const char* name : {"Down", "Side", "Mid", "Away"}) {
      VynForceBase* force = Find<VynForceBase>(name);
      force->UpdateOutput();
      force->GetSource(0)->EvaluateFrameJacobians();
      force->EvaluateFrameJacobians();
      force->ComputeForceAndMoment();
    }
  }

  // Updates the measure and copies its force and moment, so a result stays valid after later
  // updates. ASSERT cannot be used in a function that returns a value; a missing measure is
  // therefore recorded as a failure and gives zeros.
  std::pair<Vec, Vec> Measure(const char* name) {
    auto* measure = Find<VynForceMomentMeasure>(name);
    EXPECT_NE(measure, nullptr) << name;
    if (measure == nullptr) return {};
    measure->UpdateOutput();
    return {Vec{measure->GetF()[0], measure->GetF()[1], measure->GetF()[2]},
            Vec{measure->GetM()[0], measure->GetM()[1], measure->GetM()[2]}};
  }

  // Belongs to the derived fixture, so it is destroyed before the members of the base fixture.
  std::unique_ptr<mechtest::MechTestStudy> study_;
};

TEST_F(ForceMeasure, ResultantsCountOnlyTheFramesTheyCover) {
  StepForces();
  // The moments follow from arm x force. Down's -10 along z with an arm of 1 along x gives (0, 10,
  // 0); Side's 3 along y at x = -0.1 adds -0.1 * 3 = -0.3 about z. The weight 19.62 is 2 * 9.81, a
  // mass of 2 counted once.
  const struct {
    const char* name;
    Vec F, M;
  } cases[] = {
      {"AboutSeg", {0, 0, -10}, {0, 10, 0}},
      // Down named twice counts once; Away on the other segment is left out.
      {"AboutSegAll", {0, 3, -10}, {0, 10, -0.3}},
      // About a node: the force on the segment's other node is not below it.
      {"AboutTip", {0, 0, -10}, {0, 0, 0}},
      {"OnSeg", {0, 3, -10}, {0, 10, -0.3}},
      // Cut along x: Side at x = -0.1 is left out, Mid at x = 0 is counted.
      {"Cut", {1, 0, 0}, {0, 0, -0.5}},
      // The segment's weight once, though it is named twice.
      {"Weight", {0, -19.62, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto [F, M] = Measure(c.name);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(F[i], c.F[i], 1e-12) << c.name << " F" << i;
      EXPECT_NEAR(M[i], c.M[i], 1e-12) << c.name << " M" << i;
    }
  }
}

TEST_F(ForceMeasure, CutSystemLeavesOutGravityAndInertiaWithANoticeAtEachUpdate) {
  StepForces();
  // A second update shows that the notices are not limited to the first one.
  for (int update = 1; update <= 2; ++update) {
    std::pair<Vec, Vec> result;
    // The result is declared outside the lambda so that it survives the capture of the printed
    // text.
    const std::string printed = loadtest::CaptureOutput([&] { result = Measure("CutWeight"); });
    const auto& [F, M] = result;
    // Compared exactly: neither the weight nor the inertia may leave even a small remainder.
    EXPECT_EQ(F, (Vec{0, 0, 0}));
    EXPECT_EQ(M, (Vec{0, 0, 0}));
    EXPECT_NE(printed.find("'CutWeight.IncludeInertiaForces'  :  Inertia forces cannot be included for a cut system "
                           "(CutSystem=On). IncludeInertiaForces "
                           "is ignored."),
              std::string::npos)
        << update << ": " << printed;
    EXPECT_NE(printed.find("'CutWeight.IncludeGravity'  :  Gravitational forces cannot be included for a cut system "
                           "(CutSystem=On). IncludeGravity "
                           "is ignored."),
              std::string::npos)
        << update << ": " << printed;
  }
}

// On a turned and moved segment, the measure over the segment equals the
// forces' own point records summed about R.
TEST_F(ForceMeasure, SegmentResultantEqualsTheForcesPointRecords) {
  // Seven coordinates for each of two segments. They are set before StepForces so that the whole
  // step is computed in this pose.
  const double q[14] = {0.3, -0.2, 0.5, 0.9, 0.1, 0.3, 0.2, 0.0, 2.0, 0.0, 1.0, 0.0, 0.0, 0.0};
  study_->SetAllPosCoords(q);
  StepForces();
  VynSeg* seg = Find<VynSeg>("Seg");
  ASSERT_NE(seg, nullptr);
  Vec F{}, M{};
  // The moments are summed about the segment's position, the point that the arms below start from.
  const double* r0 = seg->GetPosition();
  // Mid is not in the sum because OnSeg does not count it either: Mid pulls along x, and the force
  // expected of OnSeg has no x part.
  for (const char* name : {"Down", "Side", "Away"}) {
    // A fresh vector for each force, which owns the records handed out, so that no record is
    // summed twice.
    std::vector<std::unique_ptr<AForceAtPointMeasure>> records;
    Find<VynForceBase>(name)->CollectForceAtPoint(records, seg);
    for (const auto& record : records)
      for (int32_t k = 0; k < record->componentCount; ++k) {
        // Forces and moments are packed three numbers to a component, so component 1 starts at
        // element 3. All components of a record share its one point.
        const double* f = record->force.data() + 3 * k;
        double arm[3], turn[3];
        for (int c = 0; c < 3; ++c) arm[c] = record->point[c] - r0[c];
        // The arm comes first in the product; swapping the two would flip the sign of the moment.
        vec3::Cross(arm, f, turn);
        for (int c = 0; c < 3; ++c) {
          F[c] += f[c];
          // The component's own moment is added to the one its force makes about r0.
          M[c] += record->moment[3 * k + c] + turn[c];
        }
      }
  }
  const auto [mf, mm] = Measure("OnSeg");
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(mf[c], F[c], 1e-12) << c;
    EXPECT_NEAR(mm[c], M[c], 1e-12) << c;
  }
  EXPECT_GT(std::abs(mm[0]) + std::abs(mm[1]) + std::abs(mm[2]), 1.0);  // a real turn, not zeros
}

// Uses the plain base fixture, as these models are refused while loading and no study can be built
// on them.
class ForceMeasureLoad : public modellibtest::ModelLibModelTest {};

TEST_F(ForceMeasureLoad, MemberExpectationTextsMatch) {
  // The texts are matched to the letter, with their double spaces and line breaks.
  const struct {
    const char* model;
    const char* text;
  } cases[] = {
      {"force_measure_conflict.vyn",
       "'Both'  :  Member expectations are not satisfied :  \n'IncludeForces' VynObjectPtr defined by script while "
       "'VynForceBase' also found in 'VynForceMomentMeasure' Please use only one of these options"},
      {"force_measure_missing.vyn",
       "'Bare'  :  Member expectations are not satisfied :  \nEither the 'IncludeForces' VynObjectPtr needs to be "
       "defined in the script, or 'VynForceMomentMeasure' needs to contain 'VynForceBase' objects"},
      {"force_measure_two_frames.vyn",
       "'Two'  :  Member expectations are not satisfied :  \n  Too many members of class 'VynRefFrame' or derived "
       "have been declared in 'VynForceMomentMeasure', or have been specified in the 'RefPoint' member. :  2 found, "
       "1 expected."},
      {"force_measure_no_segments.vyn",
       "'Empty'  :  Member expectations are not satisfied :  \nEither the 'IncludeSegments' VynObjectPtr needs to be "
       "defined in the script, or 'VynForceMomentMeasure2' needs to contain 'VynSeg' objects"},
  };
  for (const auto& c : cases) {
    const std::string header = Load(c.model);
    // Only the thrown header is searched, so a text that was merely printed would not pass.
    EXPECT_NE(header.find(c.text), std::string::npos) << c.model << ": " << header;
  }
}

}  // namespace
