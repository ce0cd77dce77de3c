// Segments of a loaded model (one per inertia case) driven through the test
// study: coordinates and their edge cases, inertia against KDL's
// RigidBodyInertia and numpy's eigh, energies, and the dynamic terms against
// KDL's Newton-Euler wrench, all written by ref/make_segment_refs.py.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/support/MechTestObjects.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynModelLib/support/SegmentReferenceRows.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using namespace segrefs;
constexpr int kCases = static_cast<int>(std::size(kInertia));

using Vec = std::array<double, 3>;

double Norm(const double* v, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += v[i] * v[i];
  return std::sqrt(sum);
}

// Element by element within tol times the size of the expected vector.
void ExpectClose(const double* actual, const double* expected, int n, double tol = 1e-12) {
  const double scale = std::max(1.0, Norm(expected, n));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(actual[i], expected[i], tol * scale) << "element " << i;
}

Vec Cross(const double* a, const double* b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

class MechSegments : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("mech_segments.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    study_->SetGravity(kGravity);
    ASSERT_EQ(study_->GetSegs().size(), static_cast<size_t>(kCases + 1));
    const size_t n = study_->GetSegs().size();
    q_.assign(7 * n, 0.0);
    for (size_t k = 0; k < n; ++k) q_[7 * k + 3] = 1.0;
    qd_.assign(6 * n, 0.0);
    qdd_.assign(6 * n, 0.0);
  }

  VynSeg* Seg(int k) { return study_->GetSegs()[k]; }
  int Size() const { return static_cast<int>(6 * study_->GetSegs().size()); }

  // Segment k takes the state through the harness; the others stay at rest.
  void Apply(int k, const double* q, const double* qd, const double* qdd) {
    std::copy(q, q + 7, q_.begin() + 7 * k);
    std::copy(qd, qd + 6, qd_.begin() + 6 * k);
    std::copy(qdd, qdd + 6, qdd_.begin() + 6 * k);
    study_->SetAllPosCoords(q_.data());
    study_->SetAllVelCoords(qd_.data());
    study_->SetAllAccCoords(qdd_.data());
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
  std::vector<double> q_, qd_, qdd_;
  VynFolder root_{nullptr, ACollectedStr::Get("Root"), Attributes()};
};

TEST_F(MechSegments, CoordinateEdgeCases) {
  VynSeg* seg = Seg(0);
  // Non-unit Euler parameters are stored as given and used normalised;
  // the potential energy waits for the next output update.
  const double raised[7] = {0, 1, 0, 1, 0, 0, 0};
  seg->SetPosCoords(raised);
  seg->UpdateOutput();
  EXPECT_NE(seg->GetEpot(), 0.0);
  const double q[7] = {1, 2, 3, 2, 0, 0, 0};
  seg->SetPosCoords(q);
  EXPECT_EQ(seg->GetEpot(), 0.0);
  double back[7];
  seg->GetPosCoords(back);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(back[i], q[i]);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, unit[4] = {1, 0, 0, 0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(seg->GetPosition()[i], q[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seg->GetEulerParameters()[i], unit[i]);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(seg->GetAxes()[i], identity[i]);
  // Its constraint row measures the stored length.
  double value = 0.0, row[7] = {9, 9, 9, 0, 0, 0, 0};
  seg->GetConstraintValues(&value);
  seg->GetConstraintJacobian(row);
  EXPECT_EQ(value, 3.0);
  const double expectedRow[7] = {9, 9, 9, 4, 0, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(row[i], expectedRow[i]);

  // Zeros given for Jij and sCoM count as absent; given values as set.
  EXPECT_FALSE(Seg(1)->IsJijSet());
  EXPECT_EQ(Seg(1)->GetCoM(), nullptr);
  EXPECT_TRUE(Seg(2)->IsJijSet());
  EXPECT_NE(Seg(2)->GetCoM(), nullptr);
}

TEST_F(MechSegments, InitialConditionsAreRestoredByAResetExceptAccelerations) {
  VynSeg* start = Seg(kCases);
  // The load computed the outputs of the initial state, without a study:
  // ½·m·|rDot0|² + ½·|ω'|² with unit mass and inertia, and no gravity.
  const auto output = [&](const char* name) {
    return static_cast<VynFloat*>(start->FindMemberByName(ACollectedStr::Get(name)))->GetData()->GetDoubleData()[0];
  };
  EXPECT_NEAR(output("Ekin"), 0.5 * (0.01 + 0.04 + 0.09) + 0.5, 1e-15);
  EXPECT_EQ(output("Epot"), 0.0);
  const struct {
    const char* when;
    bool moveFirst;
  } cases[] = {{"after load", false}, {"after a reset", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    const double acc[6] = {0.5, -0.25, 1.5, 2.0, -3.0, 0.75};
    if (c.moveFirst) {
      const double q[7] = {4, 5, 6, 0.5, 0.5, 0.5, 0.5}, qd[6] = {1, 1, 1, 1, 1, 1};
      start->SetPosCoords(q);
      start->SetVelCoords(qd);
      start->SetAccCoords(acc);
      study_->ResetToLoadTimePositions();
      double kept[6];
      start->GetAccCoords(kept);
      for (int i = 0; i < 6; ++i) EXPECT_EQ(kept[i], acc[i]);
    }
    // A quarter turn about z with omega0 (1, 0, 0): ω' = (0, −1, 0).
    double q[7], qd[6];
    start->GetPosCoords(q);
    start->GetVelCoords(qd);
    const double half = std::sqrt(0.5);
    const double expectedQ[7] = {1, 2, 3, half, 0, 0, half}, expectedQd[6] = {0.1, 0.2, 0.3, 0, -1, 0};
    ExpectClose(q, expectedQ, 7, 1e-15);
    ExpectClose(qd, expectedQd, 6, 1e-15);
    const double omega[3] = {1, 0, 0};
    ExpectClose(start->GetOmega(), omega, 3, 1e-15);
  }
}

TEST_F(MechSegments, PosCoordDerivsAreCentralDifferencesOfTheEulerParameters) {
  // e(t) = e ⊗ (cos(|ω'|t/2), sin(|ω'|t/2)·ω'/|ω'|) turns at ω' in segment axes.
  const struct {
    double e[4];
    double w[3];
  } cases[] = {
      {{1, 0, 0, 0}, {0.3, -0.2, 0.9}},
      {{0.5, 0.5, -0.5, 0.5}, {-1.5, 0.4, 0.1}},
      {{1.4, -0.2, 0.6, 0.8}, {0.05, 2.0, -0.7}},  // not of unit length
  };
  VynSeg* seg = Seg(2);
  for (const auto& c : cases) {
    const double length = Norm(c.e, 4), rate = Norm(c.w, 3);
    const auto at = [&](double t) {
      const double h = 0.5 * rate * t, s = std::sin(h) / rate;
      const double p[4] = {c.e[0] / length, c.e[1] / length, c.e[2] / length, c.e[3] / length};
      const double r[4] = {std::cos(h), s * c.w[0], s * c.w[1], s * c.w[2]};
      return std::array<double, 4>{
          p[0] * r[0] - p[1] * r[1] - p[2] * r[2] - p[3] * r[3], p[0] * r[1] + p[1] * r[0] + p[2] * r[3] - p[3] * r[2],
          p[0] * r[2] + p[2] * r[0] + p[3] * r[1] - p[1] * r[3], p[0] * r[3] + p[3] * r[0] + p[1] * r[2] - p[2] * r[1]};
    };
    const double q[7] = {0.1, 0.2, 0.3, c.e[0], c.e[1], c.e[2], c.e[3]};
    const double qd[6] = {-1, 2, 0.5, c.w[0], c.w[1], c.w[2]};
    seg->SetPosCoords(q);
    seg->SetVelCoords(qd);
    double derivs[7];
    seg->GetPosCoordDerivs(derivs);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(derivs[i], qd[i]);
    const double h = 1e-5;
    const auto plus = at(h), minus = at(-h);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(derivs[3 + i], (plus[i] - minus[i]) / (2 * h), 1e-9) << i;
  }
}

TEST_F(MechSegments, InertiaMatchesKdlAndEigh) {
  for (int k = 0; k < kCases; ++k) {
    const AInertiaRef& ref = kInertia[k];
    SCOPED_TRACE(ref.name);
    VynSeg* seg = Seg(k);
    ExpectClose(seg->GetJmatrix(), ref.jmatrix, 9);
    const auto* member = static_cast<VynFloat*>(seg->FindMemberByName(ACollectedStr::Get("Jmatrix")));
    EXPECT_EQ(member->GetData()->GetDoubleData(), seg->GetJmatrix());
    ExpectClose(seg->GetInertiaAboutCoM(), ref.jcom, 9);
    ExpectClose(seg->GetPrincipalMoments(), ref.moments, 3);
    // Each principal axis is an eigenvector; together a right-handed frame.
    const double* J = seg->GetInertiaAboutCoM();
    const double* V = seg->GetPrincipalAxes();
    const double size = Norm(J, 9);
    for (int c = 0; c < 3; ++c) {
      const double v[3] = {V[c], V[3 + c], V[6 + c]};
      double residual[3];
      for (int i = 0; i < 3; ++i)
        residual[i] =
            J[3 * i] * v[0] + J[3 * i + 1] * v[1] + J[3 * i + 2] * v[2] - seg->GetPrincipalMoments()[c] * v[i];
      EXPECT_LE(Norm(residual, 3), 1e-12 * size) << "axis " << c;
    }
    const double det =
        V[0] * (V[4] * V[8] - V[5] * V[7]) - V[1] * (V[3] * V[8] - V[5] * V[6]) + V[2] * (V[3] * V[7] - V[4] * V[6]);
    EXPECT_NEAR(det, 1.0, 1e-12);
  }
}

TEST_F(MechSegments, EnergiesMatchKdlAndTheMassMatrix) {
  const int n = Size();
  for (const AStateRef& ref : kStates) {
    SCOPED_TRACE(std::string(kInertia[ref.c].name) + " at scale " + std::to_string(Norm(ref.q + 3, 4)));
    Apply(ref.c, ref.q, ref.qd, ref.qdd);
    VynSeg* seg = Seg(ref.c);
    seg->UpdateOutput();
    EXPECT_NEAR(seg->GetEkin(), ref.ekin, 1e-12 * std::max(1.0, ref.ekin));
    EXPECT_NEAR(seg->GetEpot(), ref.epot, 1e-12 * std::max(1.0, std::fabs(ref.epot)));
    // ½·q̇ᵀ·M·q̇ with the block the harness assembles.
    std::vector<double> M(static_cast<size_t>(n) * n, 0.0);
    study_->GetMassMatrixBlocks(M.data(), n);
    const int o = 6 * ref.c;
    double quadratic = 0.0;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) quadratic += ref.qd[i] * M[(o + i) * n + o + j] * ref.qd[j];
    EXPECT_NEAR(0.5 * quadratic, ref.ekin, 1e-12 * std::max(1.0, ref.ekin));
  }
  // Without an owning study there is no gravity.
  VynSeg* seg = Seg(2);
  const double q[7] = {1, 2, 3, 1, 0, 0, 0};
  seg->SetPosCoords(q);
  seg->UpdateOutput();
  EXPECT_NE(seg->GetEpot(), 0.0);
  study_.reset();
  seg->UpdateOutput();
  EXPECT_EQ(seg->GetEpot(), 0.0);
}

TEST_F(MechSegments, InertiaWrenchMatchesNewtonEuler) {
  for (const AStateRef& ref : kStates) {
    SCOPED_TRACE(kInertia[ref.c].name);
    Apply(ref.c, ref.q, ref.qd, ref.qdd);
    double wrench[6] = {};
    Seg(ref.c)->AddInertiaWrench(wrench);
    ExpectClose(wrench, ref.wrench, 6);
    // The same through the study's right-hand side, which adds gravity and
    // changes the sign (the model has no applied forces).
    std::vector<double> rhs(Size());
    study_->GetGravityAndInertiaForces(rhs.data(), nullptr);
    double gravity[6] = {};
    Seg(ref.c)->AddGravityWrench(gravity, study_.get());
    for (int i = 0; i < 6; ++i) wrench[i] = -(wrench[i] + gravity[i]);
    ExpectClose(rhs.data() + 6 * ref.c, wrench, 6, 1e-15);
  }
}

TEST_F(MechSegments, MassMatrixTimesAccelerationIsTheInertiaWrenchAtRest) {
  const int n = Size();
  for (const AStateRef& ref : kStates) {
    SCOPED_TRACE(kInertia[ref.c].name);
    const double rest[6] = {};
    Apply(ref.c, ref.q, rest, ref.qdd);
    std::vector<double> M(static_cast<size_t>(n) * n, 0.0);
    study_->GetMassMatrixBlocks(M.data(), n);
    const int o = 6 * ref.c;
    double expected[6] = {};
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) expected[i] -= M[(o + i) * n + o + j] * ref.qdd[j];
    double wrench[6] = {};
    Seg(ref.c)->AddInertiaWrench(wrench);
    ExpectClose(wrench, expected, 6);
    // Symmetric, and nothing written outside the diagonal blocks.
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        EXPECT_EQ(M[i * n + j], M[j * n + i]);
        if (i / 6 != j / 6) {
          EXPECT_EQ(M[i * n + j], 0.0);
        }
      }
    }
  }
}

TEST_F(MechSegments, RelativeInertiaWrenchIsThatOfTheMotionSeenFromTheFrame) {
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
    double wrench[6] = {};
    Seg(ref.c)->AddInertiaWrenchRelative(wrench, frame);
    ExpectClose(wrench, ref.wrench, 6);
    // The study's right-hand side reads the frame and the gravity (turned
    // into the frame's axes) once for all segments: the same to rounding.
    study_->SetReferenceFrame(frame);
    std::vector<double> moving(Size());
    study_->GetGravityAndInertiaForces(moving.data(), nullptr);
    double expected[6] = {};
    Seg(ref.c)->AddGravityWrench(expected, study_.get());
    for (int i = 0; i < 6; ++i) expected[i] = -(expected[i] + wrench[i]);
    ExpectClose(moving.data() + 6 * ref.c, expected, 6, 1e-14);
    study_->SetReferenceFrame(nullptr);

    // A frame at rest, wherever it stands, sees the absolute motion.
    pose.rDot = pose.rDDot = pose.omega = pose.omegaDot = Vec{};
    frame->SetPose(pose);
    double atRest[6] = {}, absolute[6] = {};
    Seg(ref.c)->AddInertiaWrenchRelative(atRest, frame);
    Seg(ref.c)->AddInertiaWrench(absolute);
    ExpectClose(atRest, absolute, 6, 1e-14);
    study_->SetReferenceFrame(frame);
    std::vector<double> rhs(Size());
    study_->GetGravityAndInertiaForces(rhs.data(), nullptr);
    double gravity[6] = {};
    Seg(ref.c)->AddGravityWrench(gravity, study_.get());
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(rhs[6 * ref.c + i], -(absolute[i] + gravity[i]), 1e-12);
    study_->SetReferenceFrame(nullptr);
  }
}

TEST_F(MechSegments, DynamicTermsFollowEachNewDesign) {
  // One segment redesigned in turn, about its origin; the later designs
  // drop the offset centre of mass and the products of inertia again, so
  // that terms kept from an earlier design show. Each is checked against
  // the closed form [[m·I, −m·A·s̃], [m·s̃·Aᵀ, J]] built here: the inertia
  // wrench at rest is −M·qdd, the gravity wrench (m·g, s × Aᵀ·m·g).
  const struct {
    const char* name;
    double mass, jii[3], jij[3], s[3];
  } designs[] = {
      {"full", 4.0, {1.0, 2.0, 3.0}, {0.01, 0.02, -0.03}, {0.2, -0.1, 0.3}},
      {"diagonal", 4.0, {1.0, 2.0, 3.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {"offset only", 0.5, {0.3, 0.2, 0.1}, {0.0, 0.0, 0.0}, {0.0, 0.4, 0.0}},
      {"products only", 7.0, {0.3, 0.2, 0.1}, {-0.05, 0.0, 0.02}, {0.0, 0.0, 0.0}},
  };
  const int k = 0;
  const AStateRef& state = kStates[0];
  ASSERT_EQ(state.c, k);
  const auto set = [this](const char* name, const double* values, int n) {
    auto* member = static_cast<VynFloat*>(Seg(k)->FindMemberByName(ACollectedStr::Get(name)));
    std::copy(values, values + n, member->GetData()->GetDoubleData());
  };
  const int n = Size();
  for (const auto& d : designs) {
    SCOPED_TRACE(d.name);
    set("Mass", &d.mass, 1);
    set("Jii", d.jii, 3);
    set("Jij", d.jij, 3);
    set("sCoM", d.s, 3);
    Seg(k)->UpdateDesign();
    const double rest[6] = {};
    Apply(k, state.q, rest, state.qdd);
    const double* A = Seg(k)->GetAxes();
    const double m = d.mass;
    double M[6][6] = {};
    for (int i = 0; i < 3; ++i) M[i][i] = m;
    const double J[9] = {d.jii[0], d.jij[0], d.jij[2], d.jij[0], d.jii[1], d.jij[1], d.jij[2], d.jij[1], d.jii[2]};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) M[3 + i][3 + j] = J[3 * i + j];
    // Column j of the lower left block is m·(s × row j of A).
    for (int j = 0; j < 3; ++j) {
      const Vec c = Cross(d.s, A + 3 * j);
      for (int i = 0; i < 3; ++i) M[3 + i][j] = M[j][3 + i] = m * c[i];
    }
    std::vector<double> blocks(static_cast<size_t>(n) * n, 0.0);
    study_->GetMassMatrixBlocks(blocks.data(), n);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) EXPECT_NEAR(blocks[i * n + j], M[i][j], 1e-14) << i << ", " << j;

    double expected[6] = {};
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) expected[i] -= M[i][j] * state.qdd[j];
    double wrench[6] = {};
    Seg(k)->AddInertiaWrench(wrench);
    ExpectClose(wrench, expected, 6);

    const double mg[3] = {m * kGravity[0], m * kGravity[1], m * kGravity[2]};
    double local[3];
    for (int i = 0; i < 3; ++i) local[i] = A[i] * mg[0] + A[3 + i] * mg[1] + A[6 + i] * mg[2];
    const Vec moment = Cross(d.s, local);
    const double gravity[6] = {mg[0], mg[1], mg[2], moment[0], moment[1], moment[2]};
    double actual[6] = {};
    Seg(k)->AddGravityWrench(actual, study_.get());
    ExpectClose(actual, gravity, 6);
    // The study's right-hand side reads the same design.
    std::vector<double> rhs(n);
    study_->GetGravityAndInertiaForces(rhs.data(), nullptr);
    for (int i = 0; i < 6; ++i) expected[i] = -(expected[i] + gravity[i]);
    ExpectClose(rhs.data(), expected, 6);
  }
}

TEST_F(MechSegments, GravityWrenchActsAtTheCentreOfMass) {
  for (const AStateRef& ref : kStates) {
    SCOPED_TRACE(kInertia[ref.c].name);
    Apply(ref.c, ref.q, ref.qd, ref.qdd);
    VynSeg* seg = Seg(ref.c);
    const double m = kInertia[ref.c].mass;
    const double* A = seg->GetAxes();
    const double mg[3] = {m * kGravity[0], m * kGravity[1], m * kGravity[2]};
    double local[3];
    for (int i = 0; i < 3; ++i) local[i] = A[i] * mg[0] + A[3 + i] * mg[1] + A[6 + i] * mg[2];
    const Vec moment = Cross(kInertia[ref.c].s, local);
    const double expected[6] = {mg[0], mg[1], mg[2], moment[0], moment[1], moment[2]};
    double wrench[6] = {};
    seg->AddGravityWrench(wrench, study_.get());
    ExpectClose(wrench, expected, 6);
    double none[6] = {};
    seg->AddGravityWrench(none, nullptr);
    for (double x : none) EXPECT_EQ(x, 0.0);
  }
}

TEST_F(MechSegments, FrameJacobianRowTimesVelocityIsTheProjectedPointVelocity) {
  for (const AStateRef& ref : kStates) {
    SCOPED_TRACE(kInertia[ref.c].name);
    Apply(ref.c, ref.q, ref.qd, ref.qdd);
    VynSeg* seg = Seg(ref.c);
    const double* A = seg->GetAxes();
    double p[3];
    for (int i = 0; i < 3; ++i)
      p[i] =
          seg->GetPosition()[i] + A[3 * i] * ref.point[0] + A[3 * i + 1] * ref.point[1] + A[3 * i + 2] * ref.point[2];
    double row[6] = {};
    seg->AddFrameJacobianRow(row, p, ref.u, ref.b);
    double product = 0.0;
    for (int i = 0; i < 6; ++i) product += row[i] * ref.qd[i];
    EXPECT_NEAR(product, ref.projected, 1e-12 * std::max(1.0, std::fabs(ref.projected)));
  }
}

// The sums of a frame row, element by element in the order they are
// written: [l; Aᵀ·(lever × l)] added first, then Aᵀ·a to the angular half.
void PlainFrameRow(double row[6], const double* A, const double* origin, const double p[3], const double* l,
                   const double* a) {
  if (l) {
    const double d[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
    const double m[3] = {d[1] * l[2] - d[2] * l[1], d[2] * l[0] - d[0] * l[2], d[0] * l[1] - d[1] * l[0]};
    for (int i = 0; i < 3; ++i) row[i] += l[i];
    for (int i = 0; i < 3; ++i) row[3 + i] += A[i] * m[0] + A[3 + i] * m[1] + A[6 + i] * m[2];
  }
  if (a)
    for (int i = 0; i < 3; ++i) row[3 + i] += A[i] * a[0] + A[3 + i] * a[1] + A[6 + i] * a[2];
}

// Both row forms round as the plain sums, to the bit, at every pose: a
// form that added the parts in another order, mixed up two components or
// fused a multiply with its add lands a few units of the last place away.
// A part that is missing adds nothing: a −0 the row holds stays −0.
TEST_F(MechSegments, FrameJacobianRowsAreThePlainSumsToTheBit) {
  // Three frame rows of mixed magnitudes, so that the order of each sum
  // shows in its rounding.
  const double frameRows[18] = {0.7310582, -1.3e-3, 2.25e2, -0.1234567, 3.3e-5, 9.87654, -5.5e3, 1.0 / 3, 0.0,
                                7.0e-4,    -2.6e1,  1.1,    -2.0 / 7.0, 4.4e-2, 1.9e3,   0.0,    -1.7e-6, 0.5};
  const double start[18] = {-0.0, 1.0 / 7, -2.5e-3, -0.0, 3.25, -1.0e3, 0.1, 0.2,  -0.3,
                            4.0,  -0.0,    5.5e-7,  -9.0, 0.0,  1.0e2,  0.7, -0.0, 2.0e-4};
  for (const AStateRef& ref : kStates) {
    SCOPED_TRACE(kInertia[ref.c].name);
    Apply(ref.c, ref.q, ref.qd, ref.qdd);
    const VynSeg* seg = Seg(ref.c);
    const double p[3] = {seg->GetPosition()[0] + 0.31, seg->GetPosition()[1] - 1.7e-2, seg->GetPosition()[2] + 2.9};
    std::array<double, 18> expected, actual;
    for (int part = 0; part < 4; ++part) {
      const double* l = part & 1 ? frameRows : nullptr;
      const double* a = part & 2 ? frameRows + 3 : nullptr;
      std::copy(start, start + 6, expected.begin());
      std::copy(start, start + 6, actual.begin());
      PlainFrameRow(expected.data(), seg->GetAxes(), seg->GetPosition(), p, l, a);
      seg->AddFrameJacobianRow(actual.data(), p, l, a);
      EXPECT_EQ(std::memcmp(actual.data(), expected.data(), 6 * sizeof(double)), 0) << "parts " << part;
    }
    std::copy(start, start + 18, expected.begin());
    std::copy(start, start + 18, actual.begin());
    for (int k = 0; k < 3; ++k)
      PlainFrameRow(expected.data() + 6 * k, seg->GetAxes(), seg->GetPosition(), p, frameRows + 6 * k,
                    frameRows + 6 * k + 3);
    seg->AddFrameJacobianRows(actual.data(), p, frameRows, 3);
    EXPECT_EQ(std::memcmp(actual.data(), expected.data(), sizeof expected), 0) << "three rows";
  }
}

// The first frame on a segment writes the segment's rows without reading
// them: the bits of the sums onto cleared rows, whatever the rows held, and
// a −0 in the frame row or in its turned moment (a frame at the segment's
// origin) comes out +0, as it does added to +0.
TEST_F(MechSegments, FrameJacobianRowsWrittenOntoZerosAreTheSumsOntoClearedRows) {
  const double frameRows[12] = {-0.0,      -2.5,    1.0 / 3, -0.0,       0.0,    -7.5e-3,
                                0.7310582, -1.3e-3, 2.25e2,  -0.1234567, 3.3e-5, 9.87654};
  for (const AStateRef& ref : kStates) {
    SCOPED_TRACE(kInertia[ref.c].name);
    Apply(ref.c, ref.q, ref.qd, ref.qdd);
    const VynSeg* seg = Seg(ref.c);
    const double* origin = seg->GetPosition();
    const double points[2][3] = {{origin[0], origin[1], origin[2]},
                                 {origin[0] + 0.31, origin[1] - 1.7e-2, origin[2] + 2.9}};
    for (const auto& p : points) {
      std::array<double, 12> expected{}, actual;
      actual.fill(std::numeric_limits<double>::quiet_NaN());
      seg->AddFrameJacobianRows(expected.data(), p, frameRows, 2);
      seg->SetFrameJacobianRows(actual.data(), p, frameRows, 2);
      EXPECT_EQ(std::memcmp(actual.data(), expected.data(), sizeof expected), 0) << "lever " << p[0] - origin[0];
    }
  }
}

TEST_F(MechSegments, HarnessAppendsOneEulerParameterRowPerSegment) {
  const int segments = static_cast<int>(study_->GetSegs().size()), columns = 7 * segments;
  q_[7 * 1 + 3] = 2.0;  // segment 1 stored at twice unit length
  q_[7 * 2 + 3] = 0.6;
  q_[7 * 2 + 6] = 0.8;
  study_->SetAllPosCoords(q_.data());
  std::vector<double> values(segments), jacobian(static_cast<size_t>(segments) * columns, 0.0);
  study_->GetSegmentConstraintRows(values.data(), jacobian.data(), columns);
  for (int k = 0; k < segments; ++k) {
    EXPECT_NEAR(values[k], k == 1 ? 3.0 : 0.0, 1e-15) << k;
    for (int j = 0; j < columns; ++j) {
      const int local = j - 7 * k;
      const double expected = local >= 3 && local < 7 ? 2.0 * q_[j] : 0.0;
      EXPECT_EQ(jacobian[k * columns + j], expected) << k << ", " << j;
    }
  }
}

TEST_F(MechSegments, FrameDrawingScaleFollowsTheInertiaEllipsoid) {
  // A solid ellipsoid with semi-axes (0.1, 0.2, 0.3) has the moments
  // m/5·(b² + c², a² + c², a² + b²); the frame drawing takes 1.25 times the
  // largest semi-axis. A point mass takes a tenth of the model's drawing
  // size; without mass the scale is 1 and the drawing size the model's.
  Vyn3DObject::SetModelDrawSize(0.7);
  const struct {
    const char* name;
    double mass;
    double jii[3];
    double scale, drawSize;
  } cases[] = {
      {"ellipsoid", 2.0, {0.4 * 0.13, 0.4 * 0.10, 0.4 * 0.05}, 1.25 * 0.3, 2.0 * std::sqrt(0.026)},
      {"point mass", 2.0, {0, 0, 0}, 0.07, 0.0},
      {"no mass", 0.0, {0.1, 0.1, 0.1}, 1.0, 0.7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* seg = NewMember<VynSeg>(&root_, ACollectedStr::Get(c.name), Attributes());
    static_cast<VynFloat*>(seg->FindMemberByName(ACollectedStr::Get("Mass")))->SetAllElements(c.mass);
    auto* jii = static_cast<VynFloat*>(seg->FindMemberByName(ACollectedStr::Get("Jii")));
    std::copy(std::begin(c.jii), std::end(c.jii), jii->GetData()->GetDoubleData());
    seg->UpdateDesign();
    EXPECT_NEAR(seg->GetFrameDrawScale(), c.scale, 1e-15);
    EXPECT_NEAR(seg->GetDrawSize(), c.drawSize, 1e-15);
  }
  Vyn3DObject::SetModelDrawSize(0.0);
}

TEST_F(MechSegments, NonOrthogonalAxes0IsRepairedForThePoseButNotForOmega0) {
  // A quarter turn about z whose first element is off by 1e-3.
  const double given[9] = {1e-3, -1, 0, 1, 0, 0, 0, 0, 1};
  auto* seg = NewMember<VynSeg>(&root_, ACollectedStr::Get("Skewed"), Attributes());
  auto* axes0 = static_cast<VynFloat*>(seg->FindMemberByName(ACollectedStr::Get("Axes0")));
  std::copy(std::begin(given), std::end(given), axes0->GetData()->GetDoubleData());
  const double omega0[3] = {1, 0, 0};
  auto* omega = static_cast<VynFloat*>(seg->FindMemberByName(ACollectedStr::Get("omega0")));
  std::copy(std::begin(omega0), std::end(omega0), omega->GetData()->GetDoubleData());
  seg->UpdateDesign();
  seg->ResetUpdateStamps();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(axes0->GetData()->GetDoubleData()[i], given[i]);
  double q[7], qd[6];
  seg->GetPosCoords(q);
  seg->GetVelCoords(qd);
  EXPECT_NEAR(Norm(q + 3, 4), 1.0, 1e-15);
  const double* A = seg->GetAxes();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double dot = A[i] * A[j] + A[3 + i] * A[3 + j] + A[6 + i] * A[6 + j];
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-9);
    }
    // ω' = Axes0ᵀ·omega0 from the given elements: the first row of Axes0.
    EXPECT_EQ(qd[3 + i], given[i]);
  }
}

}  // namespace
