// Rotational measures of kin_rotational.vyn driven through the test study:
// values against SciPy's Rotation (rotational_references.py) with Eigen's
// AngleAxis rebuilding R from the angles, rates against central
// differences in time, frame Jacobians against central differences under
// small global rotations, gimbal lock, angle continuation and load errors.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynKinRotational.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynModelLib/support/SegmentMotion.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using mechtest::MeasureValues;
using mechtest::Quat;
using mechtest::QuatMul;
using mechtest::QuatOf;
using mechtest::Vec;
constexpr double kPi = 3.141592653589793;

// Reference values for one pose. Row k of euler belongs to kSequences[k], and matrix is stored row
// by row; a change to either order breaks the comparisons.
struct AResult {
  double euler[12][3];
  double rotvec[3];
  double quat[4];  // scalar last
  double matrix[9];
};

// One reference pose. p and q are the Euler parameters handed to Place for the first and second
// segment, scalar first, unlike quat in AResult. one is compared with the measures whose names
// carry a 1, two with those that carry a 2.
struct ASample {
  double p[4], q[4];
  AResult one, two;
};

// The included text supplies the initialisers by position, so it must follow the field order of
// ASample and AResult.
const ASample kSamples[] = {
#include "tests/VynModelLib/RotationalReferences.inc"
};

// The index is shared with AResult::euler and the names are pasted into measure names such as
// A1_XYZ. The first six use three different axes; the last six repeat the first axis as the third,
// which changes where the lock lies and what the second solution is.
const char* const kSequences[12] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX", "XYX", "XZX", "YXY", "YZY", "ZXZ", "ZYZ"};

// A tolerance of 0.0 asks for equality, and a NaN in actual fails at any tolerance.
void ExpectNear(const double* actual, const double* expected, int n, double tol, const std::string& what) {
  for (int i = 0; i < n; ++i) EXPECT_NEAR(actual[i], expected[i], tol) << what << " element " << i;
}

bool AllNear(const double* a, const double* b, int n, double tol) {
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(a[i] - b[i]) <= tol)) return false;
  return true;
}

// True for an empty vector, so it says nothing about the number of values.
bool AllFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Eigen's four-number constructor takes the scalar first, as Quat stores it. Nothing is normalised
// here, so e has to be of unit length for the result to be a rotation.
Eigen::Matrix3d MatrixOf(const Quat& e) { return Eigen::Quaterniond(e[0], e[1], e[2], e[3]).toRotationMatrix(); }

// Eigen's rebuild of R from the angles of the sequence.
Eigen::Matrix3d FromAngles(const char* seq, const double* angles) {
  Eigen::Matrix3d R = Eigen::Matrix3d::Identity();
  // Each turn is multiplied on the right, so it is about the axes already turned: "ZYX" gives
  // Rz·Ry·Rx. The letter minus 'X' is the axis index, X 0, Y 1, Z 2, which needs upper-case
  // letters.
  for (int k = 0; k < 3; ++k) R = R * Eigen::AngleAxisd(angles[k], Eigen::Vector3d::Unit(seq[k] - 'X')).matrix();
  return R;
}

// The angle by whole turns nearest to 0.
double NearZero(double a) { return a - 2.0 * kPi * std::round(a / (2.0 * kPi)); }

// The other angle triple of the same rotation, each angle nearest to 0.
std::array<double, 3> Alternative(const char* seq, const double* a) {
  // With a repeated axis the middle angle changes sign; with three different axes it is mirrored
  // at pi/2. For ZYX (0.3, 0.2, 0.1) becomes (-2.8416, 2.9416, -3.0416), after the outer angles
  // gain pi and lose a whole turn.
  const double beta = seq[0] == seq[2] ? -a[1] : kPi - a[1];
  return {NearZero(a[0] + kPi), NearZero(beta), NearZero(a[2] + kPi)};
}

int CountWarnings(const std::string& output) {
  int count = 0;
  // The search resumes one character after the last hit, so repeated warnings on one line are
  // counted separately.
  for (size_t at = output.find("Close to singular position"); at != std::string::npos;
       at = output.find("Close to singular position", at + 1))
    ++count;
  return count;
}

// Loads the model anew for each test and drives its measures by setting segment coordinates
// through the study. A test first places the segments, then updates a measure, then reads its
// values.
class KinRotational : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    // The counter and the switch below are static, so values left by an earlier test in the same
    // process would otherwise carry over.
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    // A failed assertion here leaves SetUp, and the test body is then not run, so no test works on
    // a half-loaded model. The study needs the loaded Main().
    ASSERT_EQ(Load("kin_rotational.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    // Place writes coordinate arrays sized for exactly two segments: 2 × 7 positions and 2 × 6
    // velocities.
    ASSERT_EQ(study_->GetSegs().size(), 2u);
    study_->ResetToLoadTimePositions();
  }

  // The class is checked before the cast, so an unknown name and an object of another class both
  // come back as null.
  VynKinRotational* Measure(const std::string& name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name.c_str()));
    if (object == nullptr || !object->IsKindOf(VynKinRotational::RuntimeClass())) return nullptr;
    return static_cast<VynKinRotational*>(object);
  }

  // Both segments at the given Euler parameters, spinning (in their own
  // axes) at w0 and w1, without angular accelerations.
  void Place(const Quat& e0, const Quat& e1, const Vec& w0 = {}, const Vec& w1 = {}) {
    // Seven numbers per segment: three for the position, then four Euler parameters, scalar first.
    // The positions are non-zero so that a measure wrongly depending on translation would show it.
    double q[14] = {0.1, 0.2, 0.3, e0[0], e0[1], e0[2], e0[3], -0.2, 0.4, 0.1, e1[0], e1[1], e1[2], e1[3]};
    double qd[12] = {}, qdd[12] = {};
    for (int i = 0; i < 3; ++i) {
      // Velocities take six numbers per segment, translation before rotation, so the angular parts
      // start at 3 and at 6 + 3 = 9. The translational ones stay zero.
      qd[3 + i] = w0[i];
      qd[9 + i] = w1[i];
    }
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
    study_->SetAllAccCoords(qdd);
  }

  void MoveTo(double t) { mechtest::MoveSegments(*study_, mechtest::kTumbling, t); }

  // Brings the three levels up to date in order of differentiation; afterwards MeasureValues can
  // be read at levels 0, 1 and 2.
  static void Update(VynKinMeasureBase* m) {
    m->UpdatePos();
    m->UpdateVel();
    m->UpdateAcc();
  }

  // Refers to the loaded model; as a member of the derived fixture it is destroyed before the base
  // fixture's members.
  std::unique_ptr<mechtest::MechTestStudy> study_;
};

TEST_F(KinRotational, AgreesWithSciPyForOneAndTwoFrames) {
  const double tol = 1e-10;
  for (size_t s = 0; s < std::size(kSamples); ++s) {
    const ASample& sample = kSamples[s];
    // Angles are continued from the approximate position. Without the reset, a sample could come
    // out whole turns away from its reference because of the sample before it.
    study_->ResetToLoadTimePositions();
    Place({sample.p[0], sample.p[1], sample.p[2], sample.p[3]}, {sample.q[0], sample.q[1], sample.q[2], sample.q[3]});
    for (int frames = 1; frames <= 2; ++frames) {
      const AResult& ref = frames == 1 ? sample.one : sample.two;
      const std::string tag = "sample " + std::to_string(s) + " frames " + std::to_string(frames);
      const std::string n = std::to_string(frames);
      // Eigen stores matrices by columns unless told otherwise; without RowMajor this would be the
      // transposed, that is the inverse, rotation.
      const Eigen::Matrix<double, 3, 3, Eigen::RowMajor> R(ref.matrix);
      for (int k = 0; k < 12; ++k) {
        VynKinRotational* m = Measure("A" + n + "_" + kSequences[k]);
        ASSERT_NE(m, nullptr);
        m->UpdatePos();
        const auto pos = MeasureValues(m, 0);
        // Two angle triples describe the same rotation and the measure may return either, so both
        // are accepted. The rebuild of R below checks the result independently of that choice.
        const auto alt = Alternative(kSequences[k], ref.euler[k]);
        EXPECT_TRUE(AllNear(pos.data(), ref.euler[k], 3, tol) || AllNear(pos.data(), alt.data(), 3, tol))
            << tag << " " << kSequences[k] << ": " << pos[0] << " " << pos[1] << " " << pos[2];
        EXPECT_LT((FromAngles(kSequences[k], pos.data()) - R).cwiseAbs().maxCoeff(), tol) << tag << kSequences[k];
      }
      VynKinRotational* rv = Measure("RV" + n);
      rv->UpdatePos();
      ExpectNear(MeasureValues(rv, 0).data(), ref.rotvec, 3, tol, tag + " RotVector");
      VynKinRotational* ep = Measure("EP" + n);
      ep->UpdatePos();
      const auto e = MeasureValues(ep, 0);
      // A quaternion and its negative are the same rotation. The sign of the dot product picks the
      // one on the measure's side; the indices are shifted because the reference has its scalar
      // last and e has it first.
      const double sign =
          e[0] * ref.quat[3] + e[1] * ref.quat[0] + e[2] * ref.quat[1] + e[3] * ref.quat[2] < 0 ? -1 : 1;
      const double quat[4] = {sign * ref.quat[3], sign * ref.quat[0], sign * ref.quat[1], sign * ref.quat[2]};
      ExpectNear(e.data(), quat, 4, tol, tag + " EulerParam");
      VynKinRotational* dc = Measure("DC" + n);
      dc->UpdatePos();
      ASSERT_EQ(dc->GetDim(), 9);
      ExpectNear(MeasureValues(dc, 0).data(), ref.matrix, 9, tol, tag + " DirCosines");
      VynKinRotational* pick = Measure("DCPick" + n);
      pick->UpdatePos();
      // The entries are picked out of order: row-major index 6 is R(2,0), 1 is R(0,1) and 4 is
      // R(1,1). This shows up a measure that sorts its chosen components.
      const double picked[3] = {ref.matrix[6], ref.matrix[1], ref.matrix[4]};
      ExpectNear(MeasureValues(pick, 0).data(), picked, 3, tol, tag + " chosen DirCosines");
      for (int axis = 0; axis < 3; ++axis) {
        VynKinRotational* pl = Measure(std::string("PL") + "xyz"[axis] + n);
        pl->UpdatePos();
        // The two remaining axes in ascending order: 1 and 2 for x, 0 and 2 for y, 0 and 1 for z.
        const int o1 = axis == 0 ? 1 : 0, o2 = axis == 2 ? 1 : 2;
        // quat is scalar first by now, so the component of an axis is at axis + 1. Flipping its
        // sign would shift atan2 by pi and the doubled angle by a whole turn, which NearZero
        // removes. The other two entries do depend on the sign, which was matched to the
        // EulerParam measure above.
        const double planar[3] = {NearZero(2.0 * std::atan2(quat[axis + 1], quat[0])), quat[o1 + 1], quat[o2 + 1]};
        ExpectNear(MeasureValues(pl, 0).data(), planar, 3, tol, tag + " PlanarAngles " + "xyz"[axis]);
      }
    }
  }
}

TEST_F(KinRotational, DefaultSequenceGivesTheAnglesOfRzRyRx) {
  // Three different angles, so that a wrong axis order or a reversed result cannot pass.
  const Eigen::Quaterniond e(Eigen::AngleAxisd(0.3, Eigen::Vector3d::UnitZ()) *
                             Eigen::AngleAxisd(0.2, Eigen::Vector3d::UnitY()) *
                             Eigen::AngleAxisd(0.1, Eigen::Vector3d::UnitX()));
  Place({1, 0, 0, 0}, {e.w(), e.x(), e.y(), e.z()});
  VynKinRotational* m = Measure("Default1");
  m->UpdatePos();
  const double expected[3] = {0.3, 0.2, 0.1};
  ExpectNear(MeasureValues(m, 0).data(), expected, 3, 1e-14, "z-y-x");
}

// With AngVelOnOff off every type's rates are the time derivatives of its
// values; with it on, Vel is the relative angular velocity and Acc its rate.
TEST_F(KinRotational, RatesEqualCentralDifferencesInTime) {
  const char* names[] = {"A2_XYZ", "A2_ZXZ", "A2_YZY",  "A1_ZYX", "RV1",    "RV2",         "EP1",
                         "EP2",    "DC2",    "DCPick1", "PLx2",   "PLz1",   "NodeAngles",  "NodeEuler",
                         "NodeRV", "NodeEP", "NodePL",  "NodeDC", "AngVel", "AngVelGlobal"};
  // At this step the truncation error of a central difference is of order 1e-10 and rounding about
  // 1e-11, both well below the tolerance of 1e-8.
  const double t = 0.3, h = 1e-5;
  for (const char* name : names) {
    VynKinRotational* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    // True for names that begin with AngVel, so for AngVelGlobal as well.
    const bool angVel = std::string(name).rfind("AngVel", 0) == 0;
    MoveTo(t + h);
    Update(m);
    const auto posUp = MeasureValues(m, 0), velUp = MeasureValues(m, 1);
    MoveTo(t - h);
    Update(m);
    const auto posDown = MeasureValues(m, 0), velDown = MeasureValues(m, 1);
    // The middle time comes last: the rates read below and the frames' angular velocities must
    // belong to t, not to t - h.
    MoveTo(t);
    Update(m);
    const int n = m->GetDim();
    std::vector<double> dPos(n), dVel(n);
    for (int k = 0; k < n; ++k) {
      dPos[k] = (posUp[k] - posDown[k]) / (2 * h);
      dVel[k] = (velUp[k] - velDown[k]) / (2 * h);
    }
    if (angVel) {
      const auto& frames = m->GetDependentFrames();
      const double *w0 = frames[0]->GetOmega(), *w1 = frames[1]->GetOmega(), *A0 = frames[0]->GetAxes();
      double w[3], local[3];
      for (int i = 0; i < 3; ++i) w[i] = w1[i] - w0[i];
      // The axes are stored by rows with the frame's axes as columns, so stepping by 3 multiplies
      // by the transpose and turns the global vector into the first frame's axes.
      for (int i = 0; i < 3; ++i) local[i] = A0[i] * w[0] + A0[3 + i] * w[1] + A0[6 + i] * w[2];
      ExpectNear(MeasureValues(m, 1).data(), std::string(name) == "AngVelGlobal" ? w : local, 3, 1e-14, name);
    } else {
      ExpectNear(MeasureValues(m, 1).data(), dPos.data(), n, 1e-8, std::string(name) + " Vel");
    }
    // This holds for both kinds of Vel: Acc is the derivative of whatever Vel gives, even where
    // Vel is not the derivative of Pos.
    ExpectNear(MeasureValues(m, 2).data(), dVel.data(), n, 1e-8, std::string(name) + " Acc");
  }
}

// Global rotation by angle about axis c applied to a frame's axes and Euler
// parameters.
void TurnFrame(double* A, double* e, int c, double angle) {
  Vec w = {0, 0, 0};
  w[c] = angle;
  // The small turn is multiplied on the left and therefore acts about a global axis; on the right
  // it would act about the frame's own.
  const Quat turned = QuatMul(QuatOf(w), {e[0], e[1], e[2], e[3]});
  std::copy(turned.begin(), turned.end(), e);
  const Eigen::Matrix3d R = MatrixOf(turned);
  // Axes and Euler parameters are both rewritten from the same quaternion, so a measure sees the
  // same pose whichever of the two it reads.
  for (int i = 0; i < 9; ++i) A[i] = R(i / 3, i % 3);
}

TEST_F(KinRotational, FrameJacobiansEqualDifferencesUnderGlobalRotations) {
  MoveTo(0.3);
  const double h = 1e-6;
  for (const char* name : {"A2_XYZ", "A2_ZXZ", "A1_ZYX", "RV2", "EP2", "DC2", "PLx2", "NodeAngles", "NodeEuler",
                           "NodeRV", "NodePL", "AngVel", "AngVelGlobal"}) {
    VynKinRotational* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    m->EvaluatePos();
    m->EvaluateFrameJacobians();
    const int n = m->GetDim();
    const bool angVel = std::string(name).rfind("AngVel", 0) == 0;
    const auto& frames = m->GetDependentFrames();
    for (size_t f = 0; f < frames.size(); ++f) {
      // The test writes straight into the frame's own data, past the study, so the originals are
      // saved here and put back after each side of the difference.
      auto* A = const_cast<double*>(frames[f]->GetAxes());
      auto* e = const_cast<double*>(frames[f]->GetEulerParameters());
      std::array<double, 9> savedA;
      std::array<double, 4> savedE;
      std::copy(A, A + 9, savedA.begin());
      std::copy(e, e + 4, savedE.begin());
      // Rows are grouped by frame, n rows of six columns each: with n = 3 the second frame starts
      // at 18.
      const double* J = m->GetFrameJacobians() + 6 * n * f;
      for (int c = 0; c < 3; ++c) {
        std::vector<double> side[2];
        for (int sgn = 0; sgn < 2; ++sgn) {
          TurnFrame(A, e, c, sgn == 0 ? h : -h);
          m->EvaluatePos();
          side[sgn] = MeasureValues(m, 0);
          // Restored from the copies, not by turning back, so no rounding error builds up over the
          // columns.
          std::copy(savedA.begin(), savedA.end(), A);
          std::copy(savedE.begin(), savedE.end(), e);
        }
        for (int k = 0; k < n; ++k) {
          // Columns 0 to 2 are translations and must be exactly zero; the rotations follow in
          // columns 3 to 5.
          EXPECT_EQ(J[6 * k + c], 0.0) << name << " translational row " << k;
          // The angular velocity has no position to differentiate.
          if (angVel) continue;
          EXPECT_NEAR(J[6 * k + 3 + c], (side[0][k] - side[1][k]) / (2 * h), 1e-7)
              << name << " frame " << f << " row " << k << " column " << c;
        }
      }
      // Evaluates once more at the restored pose, since the measure still holds the values of the
      // last displaced one.
      m->EvaluatePos();
    }
  }
}

// The rows from the velocity's map of Omega are those of the measure
// base's unit steps on every frame velocity.
TEST_F(KinRotational, FrameRowsEqualThoseOfUnitSteps) {
  MoveTo(0.3);
  for (const char* name : {"A2_XYZ", "A1_ZYX", "RV1", "RV2", "EP1", "EP2", "DC2", "DCPick1", "PLx2", "PLy1",
                           "NodeAngles", "NodeRV", "NodeDC", "AngVel", "AngVelGlobal"}) {
    VynKinRotational* m = Measure(name);
    Update(m);
    const size_t n = 6 * m->GetDim() * m->GetFrameCount();
    // The qualified name bypasses the override and runs the base class's own computation.
    m->VynKinMeasureReal::EvaluateFrameJacobians();
    // A copy is needed because the next evaluation writes its rows where GetFrameJacobians points.
    const std::vector<double> steps(m->GetFrameJacobians(), m->GetFrameJacobians() + n);
    // Read between the two evaluations, so the last check tells whether the override leaves Vel
    // exactly as it was.
    const auto vel = MeasureValues(m, 1);
    m->EvaluateFrameJacobians();
    ExpectNear(m->GetFrameJacobians(), steps.data(), static_cast<int>(n), 1e-14, name);
    ExpectNear(MeasureValues(m, 1).data(), vel.data(), m->GetDim(), 0.0, std::string(name) + " Vel kept");
  }
}

// Each segment's rows equal the central difference of Pos under the
// segment's own steps about its own axes; its translations change nothing.
TEST_F(KinRotational, SegmentJacobiansEqualDifferencesUnderSegmentSteps) {
  MoveTo(0.3);
  const double h = 1e-6;
  for (const char* name : {"NodeAngles", "NodeEuler", "NodeRV", "NodeEP", "NodePL", "NodeDC", "A1_XZY"}) {
    VynKinRotational* m = Measure(name);
    Update(m);
    // Frame rows are evaluated before the segment rows, after all levels are up to date at this
    // pose.
    m->EvaluateFrameJacobians();
    m->EvaluateSegmentJacobians();
    const int n = m->GetDim();
    for (int s = 0; s < 2; ++s) {
      std::vector<double> actual(6 * n);
      m->GetSegmentJacobian(study_->GetSegs()[s], actual.data(), 6);
      // For a segment the measure does not depend on the differences vanish, so its rows are
      // expected to be zero.
      const std::vector<double> expected = mechtest::SegmentRowsByDifferences(*study_, m, s, h);
      for (int c = 0; c < 6; ++c)
        for (int k = 0; k < n; ++k)
          EXPECT_NEAR(actual[6 * k + c], expected[6 * k + c], 1e-7)
              << name << " segment " << s << " row " << k << " column " << c;
    }
  }
}

// seq must name the sequence of the measure, because R is rebuilt from the measure's angles with
// it.
struct ALockCase {
  const char* measure;
  const char* seq;
  Quat e;  // of Seg2; Seg1 stays unturned
};

// Rz(a)·Ry(b)·Rx(c), scalar first. With b at plus or minus pi/2 the first and third turns share
// one axis, which is the lock of z-y-x.
Quat Cardan(double a, double b, double c) {
  const Eigen::Quaterniond q(Eigen::AngleAxisd(a, Eigen::Vector3d::UnitZ()) *
                             Eigen::AngleAxisd(b, Eigen::Vector3d::UnitY()) *
                             Eigen::AngleAxisd(c, Eigen::Vector3d::UnitX()));
  return {q.w(), q.x(), q.y(), q.z()};
}

TEST_F(KinRotational, GimbalLockGivesFiniteAnglesThatRebuildRAndOneWarningPerReset) {
  // The lock lies at beta 0 for z-x-z, at pi for x-y-x and at plus or minus pi/2 for z-y-x. Only a
  // combination of alpha and gamma is fixed there, so one of them is free.
  const ALockCase cases[] = {{"A1_ZXZ", "ZXZ", {1, 0, 0, 0}},
                             {"A2_ZXZ", "ZXZ", {1, 0, 0, 0}},
                             {"A1_ZYX", "ZYX", Cardan(0.3, kPi / 2, 0.1)},
                             {"A2_ZYX", "ZYX", Cardan(-0.7, -kPi / 2, 0.4)},
                             {"A1_XYX", "XYX", QuatOf({0.0, kPi, 0.0})}};
  for (const ALockCase& c : cases) {
    VynKinRotational* m = Measure(c.measure);
    for (double approxAlpha : {0.0, 0.4}) {
      const std::string tag = std::string(c.measure) + " alpha " + std::to_string(approxAlpha);
      study_->ResetToLoadTimePositions();
      const std::string out = loadtest::CaptureOutput([&] {
        // Three locked steps after one reset must warn once; the reset for the next alpha allows
        // the warning again.
        for (int step = 0; step < 3; ++step) {
          m->SetApproxPos(approxAlpha, 0);
          Place({1, 0, 0, 0}, c.e, {0.2, -0.1, 0.3}, {0.1, 0.3, 0.4});
          Update(m);
        }
        m->EvaluateFrameJacobians();
      });
      EXPECT_EQ(CountWarnings(out), 1) << tag;
      const auto pos = MeasureValues(m, 0);
      ASSERT_TRUE(AllFinite(pos) && AllFinite(MeasureValues(m, 1)) && AllFinite(MeasureValues(m, 2))) << tag;
      // The free angle has to stay at the approximate alpha while gamma takes up the rest. For
      // A1_ZXZ at the identity, alpha 0.4 needs gamma -0.4, up to whole turns, for the rebuild
      // below to hold.
      EXPECT_NEAR(pos[0], approxAlpha, 1e-15) << tag;
      EXPECT_LT((FromAngles(c.seq, pos.data()) - MatrixOf(c.e)).cwiseAbs().maxCoeff(), 1e-12) << tag;
      const double* J = m->GetFrameJacobians();
      EXPECT_TRUE(AllFinite(std::vector<double>(J, J + 6 * 3 * m->GetFrameCount()))) << tag;
    }
  }
}

// Through beta = pi/2 of z-y-x the alternative solution takes over where
// it is nearer to the last step: the angles run on continuously, and the
// lock is reported once.
TEST_F(KinRotational, AnglesRunThroughTheCardanLockContinuously) {
  VynKinRotational* m = Measure("A1_ZYX");
  const std::string out = loadtest::CaptureOutput([&] {
    for (int i = 0; i <= 70; ++i) {
      // Runs from 1.2 to 1.9 and passes pi/2 between 1.57 and 1.58. At 1.58 the solution with beta
      // below pi/2 would be 1.5616, with alpha and gamma off by pi, so failing to switch is
      // plainly visible.
      const double beta = 1.2 + 0.01 * i;
      Place({1, 0, 0, 0}, Cardan(0.3, beta, 0.1));
      m->UpdatePos();
      const double expected[3] = {0.3, beta, 0.1};
      ExpectNear(MeasureValues(m, 0).data(), expected, 3, 1e-9, "beta " + std::to_string(beta));
      m->UpdateOutput();
    }
  });
  EXPECT_EQ(CountWarnings(out), 1);
}

// z-x-z at the identity, one frame spinning at (0.1, 0.3, 0.4): the turn
// about z splits equally between alpha and gamma, and betaDot is the
// component along the line of nodes Rot(z, alpha)·x.
TEST_F(KinRotational, LockedRatesAreTheMinimumNormSplit) {
  VynKinRotational* m = Measure("A1_ZXZ");
  for (double alpha : {0.0, 0.4}) {
    // The returned text is dropped; capturing only keeps the lock warning out of the test's
    // output.
    loadtest::CaptureOutput([&] {
      m->SetApproxPos(alpha, 0);
      Place({1, 0, 0, 0}, {1, 0, 0, 0}, {}, {0.1, 0.3, 0.4});
      Update(m);
    });
    // The 0.4 about z gives 0.2 + 0.2. betaDot is 0.1 for alpha 0 and about 0.2089 for alpha 0.4.
    // The part of the spin across the line of nodes cannot be expressed by angle rates in the lock
    // and appears nowhere.
    const double expected[3] = {0.2, 0.1 * std::cos(alpha) + 0.3 * std::sin(alpha), 0.2};
    ExpectNear(MeasureValues(m, 1).data(), expected, 3, 1e-15, "alpha " + std::to_string(alpha));
  }
}

TEST_F(KinRotational, AnglesContinuePastPiFromTheApproximatePosition) {
  VynKinRotational* m = Measure("Default1");
  Place({1, 0, 0, 0}, QuatOf({0.0, 0.0, -(kPi - 0.1)}));
  // The pose alone gives -(pi - 0.1), about -3.04. Adding a whole turn gives pi + 0.1, only 0.2
  // from this approximate position, so that is the expected value.
  m->SetApproxPos(kPi - 0.1, 0);
  m->UpdatePos();
  const double expected[3] = {kPi + 0.1, 0.0, 0.0};
  ExpectNear(MeasureValues(m, 0).data(), expected, 3, 1e-12, "continued");
  // After a reset the approximate position is 0 again.
  study_->ResetToLoadTimePositions();
  // The reset also moved the segments back, so the pose has to be set again.
  Place({1, 0, 0, 0}, QuatOf({0.0, 0.0, -(kPi - 0.1)}));
  m->UpdatePos();
  EXPECT_NEAR(MeasureValues(m, 0)[0], -(kPi - 0.1), 1e-12);
}

TEST_F(KinRotational, RotationVectorGrowsPastTwoPiAndIsZeroAtRestWithoutPrinting) {
  VynKinRotational* m = Measure("RV1");
  const std::string out = loadtest::CaptureOutput([&] {
    // At the identity the rotation axis is undefined; the result must still be exactly zero, not
    // NaN, and nothing may be printed.
    Place({1, 0, 0, 0}, {1, 0, 0, 0});
    m->UpdatePos();
  });
  EXPECT_EQ(out, "");
  const double zero[3] = {0.0, 0.0, 0.0};
  ExpectNear(MeasureValues(m, 0).data(), zero, 3, 0.0, "identity");
  for (int i = 1; i <= 100; ++i) {
    // Runs up to 10, more than one and a half turns. At 6.3 the pose is only 0.0168 away from the
    // identity, yet the vector must keep its full length.
    const double theta = 0.1 * i;
    Place({1, 0, 0, 0}, QuatOf({0.0, 0.0, theta}));
    m->UpdatePos();
    const double expected[3] = {0.0, 0.0, theta};
    ExpectNear(MeasureValues(m, 0).data(), expected, 3, 1e-12, "theta " + std::to_string(theta));
    m->UpdateOutput();
  }
}

// Has no SetUp of its own, since here loading the model is itself what is tested.
class KinRotationalLoad : public modellibtest::ModelLibModelTest {};

TEST_F(KinRotationalLoad, BadSettingsStopTheLoadWithTheirMessage) {
  const struct {
    const char* model;
    const char* text;
  } cases[] = {
      {"kin_rot_axis12.vyn", "Axis1 and Axis2 must not be the same"},
      {"kin_rot_axis23.vyn", "Axis2 and Axis3 must not be the same"},
      {"kin_rot_angvel_EulerParam.vyn", "AngVelOnOff cannot be 'On' when Type is set to 'EulerParam'"},
      {"kin_rot_angvel_DirCosines.vyn", "AngVelOnOff cannot be 'On' when Type is set to 'DirCosines'"},
  };
  for (const auto& c : cases) {
    const std::string header = Load(c.model);
    // Load returns the error text, empty on success. Only a part of it is compared, so the wording
    // around the message may change.
    EXPECT_NE(header.find(c.text), std::string::npos) << c.model << ": " << header;
  }
}

TEST_F(KinRotationalLoad, AngVelGlobalAloneWarnsAndLeavesTheAngleRates) {
  // The load must succeed here: the setting is reported as a warning in the output, not as an
  // error.
  ASSERT_EQ(Load("kin_rot_global_only.vyn"), "");
  EXPECT_NE(output_.find("'AngVelGlobal' has no effect when 'AngVelOnOff' is not 'On'"), std::string::npos) << output_;
  EXPECT_NE(output_.find("WARNING"), std::string::npos) << output_;
  auto* m = static_cast<VynKinRotational*>(Main().FindMemberByName(ACollectedStr("Angles")));
  mechtest::MechTestStudy study(&Main());
  study.ResetToLoadTimePositions();
  const double q[7] = {0, 0, 0, 1, 0, 0, 0}, qd[6] = {0, 0, 0, 0.1, 0.2, 0.3}, qdd[6] = {};
  study.SetAllPosCoords(q);
  study.SetAllVelCoords(qd);
  study.SetAllAccCoords(qdd);
  m->UpdatePos();
  m->UpdateVel();
  double vel[3];
  m->GetVel(vel);
  // At the identity the z-y-x rates are the angular velocity in reverse order. An angular velocity
  // would read (0.1, 0.2, 0.3), so the order shows that the angle rates were kept.
  const double rates[3] = {0.3, 0.2, 0.1};
  ExpectNear(vel, rates, 3, 1e-15, "z-y-x rates");
}

}  // namespace
