// The right-hand side and the mass-matrix blocks over all segments in one
// call, in the build that runs here: the base build in the sanitised tree,
// the one for the processor's vector unit in the Release tree. Each
// segment's wrench is KDL's Newton-Euler wrench of ref/make_segment_refs.py
// plus the gravity wrench, and equals that of the segment's own call to the
// bit, whether it went through a group of four or alone; so does each mass
// block: no build and no lane may round differently from another.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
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
    segkernel::ASegmentPack pack;
    pack.AddInertiaAndGravityWrenches(segs.data(), segs.size(), reference, all.data());
    // The four segments with an offset centre of mass make one group.
    EXPECT_EQ(pack.GroupedCount(), 4u);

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

// Segments made in code, of the three kinds whose wrenches take different
// branches: an offset centre of mass (O), a diagonal inertia (D), products
// of inertia without an offset (F). Mixed in study order, each kind fills
// groups of four and leaves one to three segments over.
constexpr char kKinds[] = "OODFODFDOFOFDODFOFODDFO";
constexpr size_t kGrouped = 16;  // O 9 = 2·4 + 1, D 7 = 4 + 3, F 7 = 4 + 3

void SetMember(VynFolder* folder, const char* name, std::initializer_list<double> values) {
  auto* member = static_cast<VynFloat*>(folder->FindMemberByName(ACollectedStr::Get(name)));
  std::copy(values.begin(), values.end(), member->GetData()->GetDoubleData());
}

void MakeKind(VynSeg* seg, char kind, int k) {
  SetMember(seg, "Mass", {1.0 + 0.1 * k});
  SetMember(seg, "Jii", {0.4 + 0.01 * k, 0.5, 0.6 - 0.01 * k});
  SetMember(seg, "Jij", {0.0, 0.0, 0.0});
  SetMember(seg, "sCoM", {0.0, 0.0, 0.0});
  if (kind == 'O') SetMember(seg, "sCoM", {0.12, -0.2 + 0.01 * k, 0.07});
  if (kind == 'F' || (kind == 'O' && k % 2 == 0)) SetMember(seg, "Jij", {0.05, -0.03 + 0.002 * k, 0.02});
}

bool SameBits(const double* a, const double* b) { return std::memcmp(a, b, 6 * sizeof(double)) == 0; }

std::string Row(const double* w) {
  std::string text;
  for (int i = 0; i < 6; ++i) text += " " + std::to_string(w[i]);
  return text;
}

class MechSegmentLanes : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    std::vector<VynConfigFolder*> segs;
    for (int k = 0; kKinds[k] != '\0'; ++k) {
      auto* seg = NewMember<VynSeg>(&root_, ACollectedStr::Get("Seg" + std::to_string(k)), Attributes());
      MakeKind(seg, kKinds[k], k);
      segs.push_back(seg);
    }
    for (VynConfigFolder* seg : segs) VynConfigFolder::Configure(seg);
    for (VynConfigFolder* seg : segs) seg->UpdateDesign();
    study_ = std::make_unique<mechtest::MechTestStudy>(&root_);
    study_->SetGravity(kGravity);
    study_->ResetToLoadTimePositions();
    std::mt19937 random(4949);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (size_t k = 0; k < segs.size(); ++k) {
      for (int i = 0; i < 7; ++i) q_.push_back(unit(random));
      for (int i = 0; i < 6; ++i) {
        qd_.push_back(unit(random));
        qdd_.push_back(unit(random));
      }
    }
    // Signed zeros in one lane of a group of each kind: the lanes beside
    // them must not notice, and they must keep their signs.
    for (size_t k : {1, 2, 3}) {
      std::fill(qd_.begin() + 6 * k, qd_.begin() + 6 * k + 6, -0.0);
      std::fill(qdd_.begin() + 6 * k, qdd_.begin() + 6 * k + 3, -0.0);
    }
    study_->SetAllPosCoords(q_.data());
    study_->SetAllVelCoords(qd_.data());
    study_->SetAllAccCoords(qdd_.data());
    frame_ = NewMember<mechtest::ATestMovingFrame>(&outside_, ACollectedStr::Get("Frame"), Attributes());
    mechtest::ATestMovingFrame::Pose pose{};
    pose.r = {0.1, 0.2, 0.3};
    pose.rDot = {1.0, -0.5, 0.25};
    pose.rDDot = {0.0, -1.0, 0.5};
    pose.omega = {0.3, -0.2, 1.1};
    pose.omegaDot = {0.05, 0.4, -0.3};
    // A turn of 0.4 about z.
    pose.axes = {std::cos(0.4), -std::sin(0.4), 0.0, std::sin(0.4), std::cos(0.4), 0.0, 0.0, 0.0, 1.0};
    pose.euler = {std::cos(0.2), 0.0, 0.0, std::sin(0.2)};
    frame_->SetPose(pose);
  }

  VynSeg* Seg(size_t k) const { return study_->GetSegs()[k]; }

  // The study's right-hand side against each segment's own call, negated.
  void ExpectRightHandSideOfOwnCalls(const char* when) {
    const std::vector<VynSeg*>& segs = study_->GetSegs();
    const VynSeg::AReferenceMotion reference = VynSeg::AReferenceMotion::Of(study_->GetReferenceFrame(), study_.get());
    std::vector<double> rhs(6 * segs.size());
    study_->GetGravityAndInertiaForces(rhs.data(), nullptr);
    for (size_t k = 0; k < segs.size(); ++k) {
      double own[6] = {};
      segs[k]->AddInertiaAndGravityWrench(own, reference);
      for (double& value : own) value = -value;
      EXPECT_TRUE(SameBits(rhs.data() + 6 * k, own))
          << when << ", segment " << k << ":" << Row(rhs.data() + 6 * k) << " against" << Row(own);
    }
  }

  // The study's mass-matrix blocks against each segment's own call, both
  // into a matrix of leading dimension ld filled with a value no block
  // holds: the two matrices must agree to the bit, every entry of a block
  // written and none outside.
  void ExpectMassBlocksOfOwnCalls(const char* when, size_t ld) {
    const std::vector<VynSeg*>& segs = study_->GetSegs();
    const size_t rows = 6 * segs.size();
    const double stale = -1234.5;
    std::vector<double> all(rows * ld, stale), own(rows * ld, stale);
    study_->GetMassMatrixBlocks(all.data(), static_cast<int>(ld));
    for (size_t k = 0; k < segs.size(); ++k)
      segs[k]->GetMassMatrix(own.data() + 6 * k * (ld + 1), static_cast<int>(ld));
    for (size_t r = 0; r < rows; ++r) {
      for (size_t c = 0; c < ld; ++c) {
        const double a = all[r * ld + c], b = own[r * ld + c];
        const bool inBlock = c < rows && r / 6 == c / 6;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
            << when << ", (" << r << ", " << c << "): " << a << " against " << b;
        EXPECT_EQ(a != stale, inBlock) << when << ", (" << r << ", " << c << ")";
      }
    }
  }

  VynFolder root_{nullptr, ACollectedStr::Get("Root"), Attributes()};
  VynFolder outside_{nullptr, ACollectedStr::Get("Outside"), Attributes()};
  std::unique_ptr<mechtest::MechTestStudy> study_;
  mechtest::ATestMovingFrame* frame_ = nullptr;
  std::vector<double> q_, qd_, qdd_;
};

TEST_F(MechSegmentLanes, EveryLaneAddsWhatTheSegmentsOwnCallAdds) {
  const std::vector<VynSeg*>& segs = study_->GetSegs();
  ASSERT_EQ(segs.size(), std::size(kKinds) - 1);
  for (const VynRefFrame* frame : {static_cast<const VynRefFrame*>(nullptr), static_cast<const VynRefFrame*>(frame_)}) {
    SCOPED_TRACE(frame ? "relative to a moving frame" : "absolute");
    const VynSeg::AReferenceMotion reference = VynSeg::AReferenceMotion::Of(frame, study_.get());
    // What the wrenches are added to: numbers of every size and zeros of
    // both signs, so that a lane's −0 shows.
    std::vector<double> start(6 * segs.size());
    for (size_t i = 0; i < start.size(); ++i) start[i] = i % 3 == 0 ? -0.0 : i % 3 == 1 ? 0.0 : 1e3 * (i % 7) - 2e3;
    std::vector<double> all = start;
    segkernel::ASegmentPack pack;
    pack.AddInertiaAndGravityWrenches(segs.data(), segs.size(), reference, all.data());
    EXPECT_EQ(pack.GroupedCount(), kGrouped);
    for (size_t k = 0; k < segs.size(); ++k) {
      double own[6];
      std::copy(start.begin() + 6 * k, start.begin() + 6 * k + 6, own);
      segs[k]->AddInertiaAndGravityWrench(own, reference);
      EXPECT_TRUE(SameBits(all.data() + 6 * k, own))
          << "segment " << k << " (" << kKinds[k] << "):" << Row(all.data() + 6 * k) << " against" << Row(own);
    }
  }
}

// The pack keeps copies of the inertia: a design change, also one that
// moves a segment to another kind, must reach the next right-hand side.
TEST_F(MechSegmentLanes, ADesignChangeReachesTheNextRightHandSide) {
  ExpectRightHandSideOfOwnCalls("before");
  std::vector<double> before(6 * study_->GetSegs().size());
  study_->GetGravityAndInertiaForces(before.data(), nullptr);

  MakeKind(Seg(0), 'D', 0);  // O to D
  MakeKind(Seg(2), 'O', 2);  // D to O
  SetMember(Seg(4), "Mass", {7.5});
  for (size_t k : {0, 2, 4}) Seg(k)->UpdateDesign();
  ExpectRightHandSideOfOwnCalls("after the change");
  std::vector<double> after(6 * study_->GetSegs().size());
  study_->GetGravityAndInertiaForces(after.data(), nullptr);
  for (size_t k : {0, 2, 4}) EXPECT_FALSE(SameBits(before.data() + 6 * k, after.data() + 6 * k)) << k;

  study_->SetReferenceFrame(frame_);
  ExpectRightHandSideOfOwnCalls("relative to a moving frame");
  study_->SetReferenceFrame(nullptr);
}

// Each block through the study against the segment's own call, for a matrix
// as wide as the blocks and a wider one. The start turns every segment to
// the identity, where the products with A's zeros give zeros of both signs,
// then to random turns; a segment without an offset whose A is NaN must
// still give a coupling block of +0, as its own call never reads A.
TEST_F(MechSegmentLanes, EveryMassBlockIsTheSegmentsOwnToTheBit) {
  const size_t rows = 6 * study_->GetSegs().size();
  std::vector<double> identity(q_.size(), 0.0);
  for (size_t k = 0; k < study_->GetSegs().size(); ++k) identity[7 * k + 3] = 1.0;
  std::vector<double> nanTurns = q_;
  for (size_t k : {2, 3})  // a D and an F
    std::fill(nanTurns.begin() + 7 * k + 3, nanTurns.begin() + 7 * k + 7, std::nan(""));
  const struct {
    const char* name;
    const std::vector<double>* q;
  } kStates[] = {{"identity", &identity}, {"random turns", &q_}, {"NaN turns without an offset", &nanTurns}};
  for (const auto& state : kStates) {
    study_->SetAllPosCoords(state.q->data());
    for (size_t ld : {rows, rows + 3}) ExpectMassBlocksOfOwnCalls(state.name, ld);
  }
  // The entries that are zero by their kind, +0 whatever A holds.
  std::vector<double> M(rows * rows, -1.0);
  study_->GetMassMatrixBlocks(M.data(), static_cast<int>(rows));
  for (size_t k = 0; kKinds[k] != '\0'; ++k) {
    const double* block = M.data() + 6 * k * (rows + 1);
    for (size_t r = 0; r < 6; ++r) {
      for (size_t c = 0; c < 6; ++c) {
        const bool massOffDiagonal = r < 3 && c < 3 && r != c;
        const bool coupling = (r < 3) != (c < 3);
        if (massOffDiagonal || (coupling && kKinds[k] != 'O')) {
          EXPECT_TRUE(block[r * rows + c] == 0.0 && !std::signbit(block[r * rows + c]))
              << "segment " << k << " (" << kKinds[k] << "), (" << r << ", " << c << "): " << block[r * rows + c];
        }
      }
    }
  }
}

// The pack keeps the mass too: a design change reaches the next blocks.
TEST_F(MechSegmentLanes, ADesignChangeReachesTheNextMassMatrix) {
  const size_t rows = 6 * study_->GetSegs().size();
  std::vector<double> before(rows * rows, 0.0), after(rows * rows, 0.0);
  study_->GetMassMatrixBlocks(before.data(), static_cast<int>(rows));
  MakeKind(Seg(0), 'D', 0);  // O to D
  MakeKind(Seg(2), 'O', 2);  // D to O
  SetMember(Seg(4), "Mass", {7.5});
  for (size_t k : {0, 2, 4}) Seg(k)->UpdateDesign();
  ExpectMassBlocksOfOwnCalls("after the change", rows);
  study_->GetMassMatrixBlocks(after.data(), static_cast<int>(rows));
  for (size_t k : {0, 2, 4}) {
    const size_t at = 6 * k * (rows + 1);
    EXPECT_NE(std::memcmp(before.data() + at, after.data() + at, 6 * sizeof(double)), 0) << k;
  }
}

}  // namespace
