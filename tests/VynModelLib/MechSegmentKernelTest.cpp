// The right-hand side over all segments in one call, in the build that runs
// here: the base build in the sanitised tree, the one for the processor's
// vector unit in the Release tree. Each segment's wrench is KDL's
// Newton-Euler wrench of ref/make_segment_refs.py plus the gravity wrench,
// and equals that of the segment's own call to the bit: no build may round
// differently from another.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "VynModelLib/VynSeg.h"
#include "VynModelLib/VynSegKernels.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/support/MechTestObjects.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynModelLib/support/SegmentReferenceRows.h"

namespace {

using namespace segrefs;

class MechSegmentKernel : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("mech_segments.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    study_->SetGravity(kGravity);
    const size_t n = study_->GetSegs().size();
    ASSERT_EQ(n, std::size(kInertia) + 1);
    // Every segment moves, so that each of them has a wrench of its own.
    q_.assign(7 * n, 0.0);
    qd_.assign(6 * n, 0.0);
    qdd_.assign(6 * n, 0.0);
    for (size_t k = 0; k < n; ++k) {
      const AStateRef& s = kStates[k % std::size(kStates)];
      std::copy(std::begin(s.q), std::end(s.q), q_.begin() + 7 * k);
      std::copy(std::begin(s.qd), std::end(s.qd), qd_.begin() + 6 * k);
      std::copy(std::begin(s.qdd), std::end(s.qdd), qdd_.begin() + 6 * k);
    }
  }

  // Segment k takes the state q, qd, qdd.
  void Apply(int k, const double* q, const double* qd, const double* qdd) {
    std::copy(q, q + 7, q_.begin() + 7 * k);
    std::copy(qd, qd + 6, qd_.begin() + 6 * k);
    std::copy(qdd, qdd + 6, qdd_.begin() + 6 * k);
    study_->SetAllPosCoords(q_.data());
    study_->SetAllVelCoords(qd_.data());
    study_->SetAllAccCoords(qdd_.data());
  }

  // The kernel over all segments; checks segment c against the inertia
  // wrench expected plus its gravity wrench, and every segment against its
  // own call to the bit.
  void Check(int c, const double* inertia, const VynRefFrame* frame) {
    const std::vector<VynSeg*>& segs = study_->GetSegs();
    const VynSeg::AReferenceMotion reference = VynSeg::AReferenceMotion::Of(frame, study_.get());
    std::vector<double> all(6 * segs.size(), 0.0);
    segkernel::AddInertiaAndGravityWrenches(segs.data(), segs.size(), reference, all.data());

    double expected[6] = {};
    segs[c]->AddGravityWrench(expected, study_.get());
    for (int i = 0; i < 6; ++i) expected[i] += inertia[i];
    double scale = 1.0;
    for (double e : expected) scale = std::max(scale, std::abs(e));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(all[6 * c + i], expected[i], 1e-12 * scale) << "element " << i;

    for (size_t k = 0; k < segs.size(); ++k) {
      double own[6] = {};
      segs[k]->AddInertiaAndGravityWrench(own, reference);
      for (int i = 0; i < 6; ++i) EXPECT_EQ(all[6 * k + i], own[i]) << "segment " << k << ", element " << i;
    }
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
  std::vector<double> q_, qd_, qdd_;
  VynFolder root_{nullptr, ACollectedStr::Get("Root"), Attributes()};
};

TEST_F(MechSegmentKernel, AbsoluteWrenchesAreNewtonEulerPlusGravity) {
  for (const AStateRef& ref : kStates) {
    SCOPED_TRACE(kInertia[ref.c].name);
    Apply(ref.c, ref.q, ref.qd, ref.qdd);
    Check(ref.c, ref.wrench, nullptr);
  }
}

TEST_F(MechSegmentKernel, WrenchesRelativeToAMovingFrameAreNewtonEulerPlusGravity) {
  auto* frame = NewMember<mechtest::ATestMovingFrame>(&root_, ACollectedStr::Get("Frame"), Attributes());
  for (const ARelativeRef& ref : kRelative) {
    SCOPED_TRACE(kInertia[ref.c].name);
    Apply(ref.c, ref.q, ref.qd, ref.qdd);
    const AFrameMotion& f = ref.frame;
    mechtest::ATestMovingFrame::Pose pose{};
    for (int i = 0; i < 3; ++i) {
      pose.r[i] = f.r[i];
      pose.rDot[i] = f.v[i];
      pose.rDDot[i] = f.a[i];
      pose.omega[i] = f.w[i];
      pose.omegaDot[i] = f.wd[i];
    }
    std::copy(std::begin(f.axes), std::end(f.axes), pose.axes.begin());
    std::copy(std::begin(f.euler), std::end(f.euler), pose.euler.begin());
    frame->SetPose(pose);
    study_->SetReferenceFrame(frame);
    Check(ref.c, ref.wrench, frame);
    study_->SetReferenceFrame(nullptr);
  }
}

}  // namespace
