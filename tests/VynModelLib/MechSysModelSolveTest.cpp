// The study model under the kinematic solvers and the running operation:
// the four-bar through the determinate solver against its closed form
// (sysmodel_references.py), the position rates against the solved motion,
// the soft-marker fit through the over-determinate solver against the SVD
// fit, and the progress and step hooks with a recording operation host.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "VynModelLib/MechSysModel.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/OperationHost.h"
#include "VynStd/OpGeneral.h"
#include "VynStd/OperationBase.h"
#include "mech/KinOptProblemWeighted.h"
#include "mech/KinSolverNewtonRaphson.h"
#include "mech/KinSolverOptNewtonRaphson.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"

namespace {

#include "tests/VynModelLib/SysModelReferences.inc"

using AMechStudy::CVynMechStudyModel;
using mechstudytest::MechStudyTest;
using Vec = std::vector<double>;

using MechSysModelSolve = MechStudyTest;

// Turned by angle about z: Euler parameters (cos ½angle, 0, 0, sin ½angle).
void Planar(double* q, double x, double y, double angle) {
  // Seven numbers per segment: x, y, z, then the scalar Euler parameter and its three vector
  // parts. A turn of zero gives (1, 0, 0, 0), a half turn (0, 0, 0, 1). The copy writes all seven,
  // so q must have room for them.
  const double pose[7] = {x, y, 0.0, std::cos(0.5 * angle), 0.0, 0.0, std::sin(0.5 * angle)};
  std::copy(pose, pose + 7, q);
}

// Crank, coupler and rocker from one reference row: positions, velocities
// and accelerations in the model's layout.
struct FourBarState {
  // Three segments: seven coordinates each make 21, but six velocities each make 18, since four
  // Euler parameters describe three turning rates.
  Vec q = Vec(21), v = Vec(18, 0.0), a = Vec(18, 0.0);
};

// A row holds the time, the three angles, then the rates of coupler and rocker and their angular
// accelerations. The crank has no column for its rate: it turns at the constant w.
FourBarState Expected(const double* row) {
  const double a = kFourBarLengths[0], d = kFourBarLengths[3], w = 1.2;
  const double th = row[1], phi = row[2], psi = row[3];
  FourBarState s;
  Planar(&s.q[0], 0.0, 0.0, th);
  // The coupler's origin rides on the crank tip, so it alone has a moving position; crank and
  // rocker turn about fixed points.
  Planar(&s.q[7], a * std::cos(th), a * std::sin(th), phi);
  Planar(&s.q[14], d, 0.0, psi);
  // Per segment three linear, then three angular components. The coupler's linear part is the time
  // derivative of the crank tip: at th = 0 it is (0, a·w).
  const double v[18] = {0, 0, 0, 0, 0, w,     -a * w * std::sin(th), a * w * std::cos(th), 0, 0, 0, row[4],
                        0, 0, 0, 0, 0, row[5]};
  // Differentiated once more with w constant, the crank tip keeps only the centripetal term,
  // (-a·w², 0) at th = 0, and the crank's own angular acceleration is zero.
  const double acc[18] = {0, 0, 0, 0, 0, 0,     -a * w * w * std::cos(th), -a * w * w * std::sin(th), 0, 0, 0, row[6],
                          0, 0, 0, 0, 0, row[7]};
  s.v.assign(v, v + 18);
  s.a.assign(acc, acc + 18);
  return s;
}

// Euler parameters compared up to their common sign.
void ExpectPose(const Vec& q, const Vec& expected, double tolerance) {
  for (size_t k = 0; k < q.size() / 7; ++k) {
    // p and -p are the same turn, so the scalar parts decide the sign: -0.8 against 0.8 flips all
    // four parameters before the comparison. Positions are never flipped.
    const double sign = q[7 * k + 3] * expected[7 * k + 3] < 0.0 ? -1.0 : 1.0;
    for (size_t i = 0; i < 7; ++i)
      EXPECT_NEAR((i < 3 ? 1.0 : sign) * q[7 * k + i], expected[7 * k + i], tolerance) << "segment " << k << " " << i;
  }
}

TEST_F(MechSysModelSolve, FourBarFollowsTheClosedForm) {
  ASSERT_EQ(Load("sysmodel/fourbar.vyn"), "") << output_;
  CVynMechStudyModel model(*Study());
  AMech::CKinSolver_NewtonRaphson solver(model);
  // Tighter than the tolerances of the comparisons below, so that what the iteration leaves over
  // does not decide them.
  solver.tolerance = 1e-12;
  for (const auto& row : kFourBar) {
    SCOPED_TRACE(row[0]);
    const FourBarState expected = Expected(row);
    // Moved within the plane: the joints' out-of-plane rows are redundant
    // there, and only there consistent.
    Vec start = expected.q, q(21), v(18), a(18);
    // Of each seven, indices 0 and 1 are x and y, 3 and 6 the Euler parameters a planar turn uses;
    // 2, 4 and 5 stay zero. The shift is at most 0.03 and breaks the unit length, which the solver
    // has to restore.
    for (size_t i = 0; i < start.size(); ++i)
      if (i % 7 < 2 || i % 7 == 3 || i % 7 == 6) start[i] += 0.03 * std::sin(1.7 * static_cast<double>(i) + 0.2);
    solver.SetTime(row[0]);
    solver.SetPositions(start.data());
    std::string status;
    // The results are gathered in a string and asserted outside, because an ASSERT inside the
    // lambda would leave only the lambda and not the test.
    CaptureLog([&] {
      // The order matters: the velocity equations are set up at the solved positions, the
      // acceleration equations at the solved positions and velocities.
      const t_ErrVal pos = solver.DoPositionAnalysis();
      const t_ErrVal vel = solver.DoVelocityAnalysis();
      const t_ErrVal acc = solver.DoAccelerationAnalysis();
      status = std::string(pos.IsEmpty() ? "" : pos.what()) + (vel.IsEmpty() ? "" : vel.what()) +
               (acc.IsEmpty() ? "" : acc.what());
    });
    ASSERT_EQ(status, "");
    solver.GetPositions(q.data());
    solver.GetVelocities(v.data());
    solver.GetAccelerations(a.data());
    // The tolerances widen from 1e-10 to 1e-8 because each analysis inherits the errors of those
    // before it.
    ExpectPose(q, expected.q, 1e-10);
    for (size_t i = 0; i < 18; ++i) {
      EXPECT_NEAR(v[i], expected.v[i], 1e-9) << "velocity " << i;
      EXPECT_NEAR(a[i], expected.a[i], 1e-8) << "acceleration " << i;
    }
  }
}

// Along the solved motion the position rates are the time derivative of
// the solved positions.
TEST_F(MechSysModelSolve, PositionRatesAreTheDerivativeOfTheSolvedMotion) {
  ASSERT_EQ(Load("sysmodel/fourbar.vyn"), "") << output_;
  CVynMechStudyModel model(*Study());
  AMech::CKinSolver_NewtonRaphson solver(model);
  // The quotient below divides by 2h = 2e-5, so position errors of 1e-13 grow to about 1e-8, still
  // under the 1e-7 allowed.
  solver.tolerance = 1e-13;
  const FourBarState guess = Expected(kFourBar[1]);
  const double t = kFourBar[1][0], h = 1e-5;
  // Every call restarts from the same guess, which keeps the three solutions on one assembly of
  // the linkage and one sign of the Euler parameters; a flipped sign would ruin the quotient.
  auto solve = [&](double time, bool rates) {
    Vec q(21);
    CaptureLog([&] {
      solver.SetTime(time);
      solver.SetPositions(guess.q.data());
      EXPECT_TRUE(solver.DoPositionAnalysis().IsEmpty());
      if (rates) EXPECT_TRUE(solver.DoVelocityAnalysis().IsEmpty());
    });
    // The rates are read from the model, not the solver, so they also depend on the solver having
    // left its positions and velocities there.
    if (rates)
      model.GetPositionRates(q.data());
    else
      solver.GetPositions(q.data());
    return q;
  };
  const Vec plus = solve(t + h, false), minus = solve(t - h, false), rates = solve(t, true);
  for (size_t i = 0; i < 21; ++i) EXPECT_NEAR(rates[i], (plus[i] - minus[i]) / (2 * h), 1e-7) << i;
}

TEST_F(MechSysModelSolve, SoftMarkersReachTheRigidFit) {
  ASSERT_EQ(Load("sysmodel/markers.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  // Must come before the positions are read below, since these are the start of the iteration.
  study->ResetToLoadTimePositions();
  CVynMechStudyModel model(*study);
  ASSERT_EQ(model.GetNumSoftConstraints(), 12);
  // The single segment's unit-length condition on its Euler parameters; everything else in this
  // model is soft.
  ASSERT_EQ(model.GetNumHardConstraints(), 1);
  AMech::CKinOptProbConstrainedDiagWeightedLeastSquare problem(model);
  AMech::CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  Vec q(7), zeros(2, 0.0);
  model.GetPositions(q.data());
  std::string status;
  CaptureLog([&] {
    solver.SetTime(0.0);
    solver.SetPositions(q.data());
    solver.SetMultipliers(zeros.data());
    const t_ErrVal s = solver.DoPositionAnalysis();
    status = s.IsEmpty() ? "" : s.what();
  });
  ASSERT_EQ(status, "");
  solver.GetPositions(q.data());
  // The reference may carry either sign of the Euler parameters, hence the comparison through
  // ExpectPose.
  ExpectPose(q, Vec(kMarkerFit, kMarkerFit + 7), 1e-9);
}

// ---- Progress and step hooks ----

// Records what the operation asks of the program; the controls are opaque
// handles it never looks into.
class RecordingHost : public AOperationHost {
 public:
  bool IsAttached() const override { return true; }
  // The control follows from the depth alone, so closing a level brings back the handle of the
  // level around it: from Handle(2) to Handle(1), then null.
  Control* HeadControl() const override { return depth > 0 ? Handle(depth) : nullptr; }
  void BeginOperationControl(IOsmira::I2VynObject*, const std::string& title) override {
    titles.push_back(title);
    ++depth;
  }
  void EndOperationControl() override { --depth; }
  int32_t ControlEventOf(IOsmira::TControlEvent event, int32_t, Control*) override {
    events.push_back(event);
    return 0;
  }
  // One entry per call, so the size of the list shows whether a count was set at all.
  void SetSubStepCount(Control* control, int32_t count) override { subSteps.emplace_back(control, count); }

  // Addresses within the host's own array serve as distinct handles, for levels up to 7. They are
  // compared, never dereferenced.
  Control* Handle(int level) const { return reinterpret_cast<Control*>(const_cast<char*>(slots + level)); }

  int depth = 0;
  std::vector<std::string> titles;
  std::vector<int32_t> events;
  std::vector<std::pair<Control*, int32_t>> subSteps;

 private:
  char slots[8] = {};
};

class MechSysModelHooks : public MechStudyTest {
 protected:
  // The host is a local of the test body and gone by now, also after a failed ASSERT; the global
  // pointer must not outlive it into the next test.
  void TearDown() override { SetOperationHost(nullptr); }
};

TEST_F(MechSysModelHooks, ProgressOpensLevelsOnTheOperation) {
  ASSERT_EQ(Load("sysmodel/fourbar.vyn"), "") << output_;
  auto* operation = dynamic_cast<VynOperation*>(Main().FindObject("Study.Op"));
  ASSERT_NE(operation, nullptr);
  CVynMechStudyModel model(*Study());

  // Without an operation nothing is reported.
  RecordingHost host;
  // Installed before the first calls, so that the silence checked below comes from the missing
  // operation and not from a missing host.
  SetOperationHost(&host);
  std::string printed = CaptureLog([&] {
    EXPECT_TRUE(model.BeginProgress(nullptr, 3).IsEmpty());
    EXPECT_TRUE(model.BeginStep(0).IsEmpty());
    EXPECT_TRUE(model.EndStep(0, true, false).IsEmpty());
    EXPECT_TRUE(model.EndProgress(nullptr).IsEmpty());
  });
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(host.titles.empty());

  model.SetOperation(operation);
  // A null title falls back to "Kinematics", as the printed line and the recorded title show.
  printed = CaptureLog([&] { EXPECT_TRUE(model.BeginProgress(nullptr, 4).IsEmpty()); });
  EXPECT_NE(printed.find("Kinematics (Operation: Main.Study.Op)"), std::string::npos) << printed;
  EXPECT_EQ(model.GetOperationControl(), host.Handle(1));
  ASSERT_EQ(host.subSteps.size(), 1u);
  EXPECT_EQ(host.subSteps[0], std::make_pair(host.Handle(1), 4));

  // A nested level with its own title; a count of 0 leaves the count alone.
  printed = CaptureLog([&] { EXPECT_TRUE(model.BeginProgress("Fitting", 0).IsEmpty()); });
  EXPECT_NE(printed.find("Fitting (Operation: Main.Study.Op)"), std::string::npos) << printed;
  EXPECT_EQ(host.titles, (std::vector<std::string>{"Kinematics", "Fitting"}));
  EXPECT_EQ(host.subSteps.size(), 1u);

  CaptureLog([&] {
    EXPECT_TRUE(model.BeginStep(0).IsEmpty());
    EXPECT_TRUE(model.EndStep(0, false, false).IsEmpty());
  });
  // The step was ended with its record flag false: the end event is sent all the same.
  EXPECT_EQ(host.events, (std::vector<int32_t>{IOsmira::kEventStepStart, IOsmira::kEventStepEnd}));

  printed = CaptureLog([&] { EXPECT_TRUE(model.EndProgress("done").IsEmpty()); });
  EXPECT_NE(printed.find("done"), std::string::npos) << printed;
  EXPECT_EQ(model.GetOperationControl(), host.Handle(1));
  CaptureLog([&] { EXPECT_TRUE(model.EndProgress(nullptr).IsEmpty()); });
  EXPECT_EQ(model.GetOperationControl(), nullptr);
}

TEST_F(MechSysModelHooks, OnlyRecordFlagOneRecordsTheStep) {
  ASSERT_EQ(Load("sysmodel/fourbar.vyn"), "") << output_;
  auto* operation = dynamic_cast<VynOperation*>(Main().FindObject("Study.Op"));
  ASSERT_NE(operation, nullptr);
  VynMechStudyBase* study = Study();
  study->ResetToLoadTimePositions();
  // The output is reset and opened for the operation before any step ends, so that a recorded step
  // has somewhere to go.
  CaptureLog([&] {
    study->ResetOutput();
    study->OpenOutput(operation);
  });
  CVynMechStudyModel model(*study);
  model.SetOperation(operation);
  VynOutputFolder* output = study->GetOutput();
  CaptureLog([&] {
    // The two calls differ in step number and record flag only, so step 3 being present and step 2
    // absent is due to the flag.
    model.EndStep(2, false, false);
    model.EndStep(3, true, false);
  });
  EXPECT_FALSE(output->IsStepOfCurrentState(2));
  EXPECT_TRUE(output->IsStepOfCurrentState(3));
  CaptureLog([&] { study->CloseOutput(); });
}

// An operation that keeps the last recorded step, as the mechanical
// operations do.
class RecordingOperation : public VynOperationDummy, public IMechOprRecordedStep {
 public:
  RecordingOperation(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynOperationDummy(owner, name, std::move(attributes)) {}
  void SetLastRecordedStep(int32_t step) override { last = step; }
  // No step used here is negative, so -1 means that the operation was never told of one.
  int32_t last = -1;
};

TEST_F(MechSysModelHooks, RecordedStepReachesTheOperation) {
  ASSERT_EQ(Load("sysmodel/fourbar.vyn"), "") << output_;
  VynMechStudyBase* study = Study();
  // Created as a member of the study and not deleted by the test.
  auto* operation =
      NewMember<RecordingOperation>({study, "Recorder", AMemberAttributes::Optional, AMemberAttributes::Const});
  study->ResetToLoadTimePositions();
  CaptureLog([&] {
    study->ResetOutput();
    study->OpenOutput(operation);
  });
  CVynMechStudyModel model(*study);
  model.SetOperation(operation);
  // Ending a step without recording it must leave the operation untouched; only the recorded step
  // 5 below replaces the -1.
  CaptureLog([&] { model.EndStep(4, false, false); });
  EXPECT_EQ(operation->last, -1);
  CaptureLog([&] { model.EndStep(5, true, false); });
  EXPECT_EQ(operation->last, 5);
  CaptureLog([&] { study->CloseOutput(); });
}

}  // namespace
