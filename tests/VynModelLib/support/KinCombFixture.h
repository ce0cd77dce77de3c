/*
 * Drives the measures of a loaded model along a prescribed motion of two segments and compares
 * their rates and Jacobians with central differences, and their force records with the frame rows.
 * LoadAndMove has to run first, because it creates the study that MoveTo and the checks work on.
 * MoveTo updates the measures in the study's object list one level at a time, while the two tree
 * helpers evaluate a single measure together with its sources.
 */
#pragma once
// The fixture of the organiser and combination tests: the fixture model is
// loaded, driven along two smooth segment motions by the test study, and
// checked by central differences in time and of Pos.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynKinMeasure.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValue.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynModelLib/support/SegmentMotion.h"

namespace kincombtest {

using Vec = std::array<double, 3>;

using mechtest::ExpectMatrixNear;
using mechtest::MeasureValues;

// The measure's own level after its sub-measures', walks off.
inline void EvaluatePosTree(VynKinMeasureBase* m) {
  // The recursion ends at a measure without sources. A source reached by two routes is evaluated
  // once for each.
  for (int32_t i = 0; i < m->GetSourceCount(); ++i) EvaluatePosTree(m->GetSource(i));
  m->EvaluatePos();
}

// Fills frame rows only: Pos is taken as it stands, and the segment rows need their own call to
// EvaluateSegmentJacobians afterwards.
inline void EvaluateJacobianTree(VynKinMeasureBase* m) {
  for (int32_t i = 0; i < m->GetSourceCount(); ++i) EvaluateJacobianTree(m->GetSource(i));
  m->EvaluateFrameJacobians();
}

class KinCombFixture : public modellibtest::ModelLibModelTest {
 protected:
  void LoadAndMove(const char* model) {
    // Both settings are shared by all mechanical objects and outlive a test, so they are set
    // before each load, whatever an earlier test left in them.
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    // A failed assertion leaves this function only, not the calling test; after a failed first
    // load study_ is still null.
    ASSERT_EQ(Load(model), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    // The segment check further down indexes segments 0 and 1 without asking for their number.
    ASSERT_EQ(study_->GetSegs().size(), 2u);
    study_->ResetToLoadTimePositions();
    MoveTo(0.3);
  }

  // Gives null both for an unknown name and for a member that is no measure, so the callers'
  // ASSERT_NE catches either. The class test is what makes the static_cast valid.
  VynKinMeasureBase* Measure(const char* name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name));
    if (object == nullptr || !object->IsKindOf(VynKinMeasureBase::RuntimeClass())) return nullptr;
    return static_cast<VynKinMeasureBase*>(object);
  }

  void MoveTo(double t) {
    mechtest::MoveSegments(*study_, mechtest::kTumbling, t);
    // Pos is finished for all measures before Vel starts, and Vel before Acc. The counter rises
    // once per level, not per object, so one move adds 3 and the measures updated in one pass see
    // the same count.
    for (int level = 0; level < 3; ++level) {
      ++VynMechObject::EvaluationCounter;
      for (VynMechObject* object : study_->GetAll()) {
        if (!object->IsKindOf(VynKinMeasureBase::RuntimeClass())) continue;
        level == 0 ? object->UpdatePos() : level == 1 ? object->UpdateVel() : object->UpdateAcc();
      }
    }
  }

  // Vel and Acc against central differences in time of Pos and Vel.
  void ExpectRatesEqualDifferences(const char* name, double t) {
    VynKinMeasureBase* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    // For values and derivatives near 1 the truncation error is about h squared, 1e-10, and
    // rounding adds about 1e-16 / 1e-5 = 1e-11; both stay well below the tolerance of 1e-7.
    const double h = 1e-5;
    MoveTo(t + h);
    const auto posUp = MeasureValues(m, 0), velUp = MeasureValues(m, 1);
    MoveTo(t - h);
    const auto posDown = MeasureValues(m, 0), velDown = MeasureValues(m, 1);
    // Returns to t before the measure's own Vel and Acc are read; without this they would belong
    // to t - h.
    MoveTo(t);
    const int n = m->GetDim();
    std::vector<double> dPos(n), dVel(n);
    for (int k = 0; k < n; ++k) {
      dPos[k] = (posUp[k] - posDown[k]) / (2 * h);
      dVel[k] = (velUp[k] - velDown[k]) / (2 * h);
    }
    ExpectMatrixNear(MeasureValues(m, 1).data(), dPos.data(), n, 1e-7, std::string(name) + " Vel");
    ExpectMatrixNear(MeasureValues(m, 2).data(), dVel.data(), n, 1e-7, std::string(name) + " Acc");
  }

  // Each frame row against the central difference of Pos when the frame
  // alone is displaced along a global axis or turned about one.
  void ExpectFrameJacobiansEqualDifferences(const char* name) {
    VynKinMeasureBase* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    EvaluateJacobianTree(m);
    const double h = 1e-6;
    const int n = m->GetDim();
    const size_t frames = m->GetDependentFrames().size();
    for (size_t f = 0; f < frames; ++f) {
      const std::vector<double> expected = mechtest::FrameRowsByDifferences(m, f, h, [&] { EvaluatePosTree(m); });
      // The frames' blocks follow one another, each of n rows with 6 entries: for n = 3 the block
      // of frame 2 starts at entry 36.
      ExpectMatrixNear(m->GetFrameJacobians() + 6 * n * f, expected.data(), 6 * n, 1e-7,
                       std::string(name) + " frame " + std::to_string(f));
    }
  }

  // Each segment row against the central difference of Pos under the
  // segment's own steps: along the global axes and about its own axes.
  void ExpectSegmentJacobiansEqualDifferences(const char* name) {
    VynKinMeasureBase* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    EvaluateJacobianTree(m);
    m->EvaluateSegmentJacobians();
    const double h = 1e-6;
    const int n = m->GetDim();
    for (int s = 0; s < 2; ++s) {
      std::vector<double> actual(6 * n);
      m->GetSegmentJacobian(study_->GetSegs()[s], actual.data(), 6);
      const std::vector<double> expected = mechtest::SegmentRowsByDifferences(*study_, m, s, h);
      ExpectMatrixNear(actual.data(), expected.data(), 6 * n, 1e-7,
                       std::string(name) + " segment " + std::to_string(s));
    }
  }

  // The records at the frame's segment: one per frame, rows the transposed
  // frame rows; no measure's velocity changes.
  void ExpectForcesAreTransposedRows(const char* name, const char* framePath) {
    VynKinMeasureBase* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    EvaluateJacobianTree(m);
    // Keeps the Vel of each measure in the study, not just of the one under test, so that a side
    // effect on another measure shows up too.
    std::vector<std::vector<double>> before;
    for (VynMechObject* object : study_->GetAll())
      if (object->IsKindOf(VynKinMeasureBase::RuntimeClass()))
        before.push_back(MeasureValues(static_cast<VynKinMeasureBase*>(object), 1));
    const VynRefFrame* frame = static_cast<VynRefFrame*>(Main().FindObject(framePath));
    std::vector<std::unique_ptr<AForceAtPointMeasure>> records;
    m->CollectForceAtPoint(records, frame->GetBaseFrame());
    const auto& frames = m->GetDependentFrames();
    const int n = m->GetDim();
    for (const auto& record : records) {
      EXPECT_EQ(std::count_if(records.begin(), records.end(), [&](const auto& r) { return r->frame == record->frame; }),
                1)
          << name;
      // A frame that is not among the dependent ones gives f equal to frames.size(), which the
      // assertion stops before f is used as an index.
      const size_t f = std::find(frames.begin(), frames.end(), record->frame) - frames.begin();
      ASSERT_LT(f, frames.size());
      for (int k = 0; k < n; ++k) {
        // Row k of frame f starts at (f * n + k) * 6, so n = 3, f = 1, k = 2 gives entry 30. Its
        // first three entries must equal the record's force for component k, the last three its
        // moment.
        const double* row = m->GetFrameJacobians() + (f * n + k) * 6;
        ExpectMatrixNear(record->force.data() + 3 * k, row, 3, 1e-12, std::string(name) + " force");
        ExpectMatrixNear(record->moment.data() + 3 * k, row + 3, 3, 1e-12, std::string(name) + " moment");
      }
    }
    // The loop above checks nothing when no record was collected; this line makes that case fail.
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const auto& r) { return r->frame == frame; })) << name;
    std::vector<std::vector<double>> after;
    for (VynMechObject* object : study_->GetAll())
      if (object->IsKindOf(VynKinMeasureBase::RuntimeClass()))
        after.push_back(MeasureValues(static_cast<VynKinMeasureBase*>(object), 1));
    // Compared without a tolerance, since collecting must leave the velocities untouched, not
    // merely close.
    EXPECT_EQ(after, before) << name;
  }

  // Null when the path leads to no value, so test the result before reading from it.
  const double* DataOf(const std::string& path) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    return value != nullptr ? value->GetData()->GetDoubleData() : nullptr;
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

}  // namespace kincombtest
