/*
 * Pins what a model answers when it supplies nothing but the functions the interface demands. Stub
 * classes with fixed counts stand in for a real mechanism, so the answers of the remaining
 * functions come from the base classes. The tests cover three kinds of fallback: counts derived
 * from the coordinate and velocity counts, the stored time, and operations that report
 * FunctionNotAvailable while leaving their output arguments alone.
 */
#include <gtest/gtest.h>

#include "math/ErrVal.h"
#include "mech/KinematicModel.h"

namespace {

/// Only what the interface requires.
class CBareModel : public AMech::CMechSysModel {
 public:
  int GetNumCoordinates() const override { return 7; }
  int GetNumParameters() const override { return 0; }
  void SetPositions(const double*) override {}
  void SetVelocities(const double*) override {}
  void SetAccelerations(const double*) override {}
  void SetParameters(const double*) override {}
  void GetPositions(double*) const override {}
  void GetPositionRates(double*) const override {}
  void GetVelocities(double*) const override {}
  void GetAccelerations(double*) const override {}
  int SetReactionForces(const double*) override { return 0; }
};

// Six velocities against seven coordinates make the two counts distinguishable, so each expected 6
// or 7 shows which of them a fallback is taken from.
class CSixVelocities : public CBareModel {
 public:
  int GetNumVelocities() const override { return 6; }
};

bool NotAvailable(const t_ErrVal& status) { return status.IsSameAs(AMath::Err::FunctionNotAvailable()); }

TEST(KinematicModel, CountsFallBackAsTabled) {
  const CSixVelocities model;
  EXPECT_EQ(model.GetNumVelocities(), 6);
  EXPECT_EQ(model.GetNumConstraints(), 7);
  EXPECT_EQ(model.GetNumHardConstraints(), 7);
  EXPECT_EQ(model.GetNumSoftConstraints(), 7);
  EXPECT_EQ(model.GetNumHardVelocityConstraints(), 7);  // coordinates, not velocities
  EXPECT_EQ(model.GetNumVelocityConstraints(), 6);
  EXPECT_EQ(model.GetNumSoftVelocityConstraints(), 6);
  EXPECT_EQ(model.GetNumDesignMeasures(), 0);
  EXPECT_EQ(model.GetNumSingleStepTerms(), 0);
  EXPECT_EQ(model.GetSingleStepTermStep(), 0);
  EXPECT_EQ(model.GetNumForceDepConstraints(), 0);
  EXPECT_EQ(model.GetNonForceDepConstraintIndices(), nullptr);
}

TEST(KinematicModel, TimeStartsAtZeroAndIsStored) {
  CBareModel model;
  EXPECT_EQ(model.GetTime(), 0.0);
  model.SetTime(2.75);
  EXPECT_EQ(model.GetTime(), 2.75);
}

TEST(KinematicModel, UnprovidedOperationsAnswerNotAvailableAndTouchNothing) {
  CBareModel model;
  // Known values go in so that a function which zeroes its output before refusing is noticed.
  double values[3] = {1.0, 2.0, 3.0};
  EXPECT_TRUE(NotAvailable(model.GetConstraintValues(values)));
  EXPECT_TRUE(NotAvailable(model.GetConstraintJacobian(values)));
  EXPECT_TRUE(NotAvailable(model.GetAccelerationRHS(values)));
  EXPECT_TRUE(NotAvailable(model.GetSoftConstraintWeights(values)));
  EXPECT_EQ(values[0], 1.0);
  AMech::CTensor2 jac;
  // One entry is stored beforehand: an operation that cleared the tensor before refusing would
  // leave 0 entries instead of 1.
  jac.SetValue({0, 1}, 5.0);
  AMech::CTensor3 hess;
  AMech::CTensor4 third;
  EXPECT_TRUE(NotAvailable(model.GetHardConstraintJacobian(jac)));
  EXPECT_TRUE(NotAvailable(model.GetSoftConstraintHessian(hess)));
  EXPECT_TRUE(NotAvailable(model.GetHardConstraintThirdDerivatives(third)));
  EXPECT_TRUE(NotAvailable(model.GetDesignMeasureParameterJacobian(jac)));
  EXPECT_TRUE(NotAvailable(model.GetSingleStepTermMixedHessian(hess)));
  EXPECT_EQ(jac.GetNumberOfEntries(), 1u);
  EXPECT_STREQ(model.GetHardConstraintValues(values).what(), "Function not available");
}

TEST(KinematicModel, MechSysModelAnswersStepHooksNotAvailable) {
  CBareModel model;
  // An empty status means success, so the progress calls are accepted without a model doing
  // anything for them, even with a null text.
  EXPECT_TRUE(model.BeginProgress(nullptr, 3).IsEmpty());
  EXPECT_TRUE(model.EndProgress("done").IsEmpty());
  EXPECT_TRUE(NotAvailable(model.BeginStep(0)));
  EXPECT_TRUE(NotAvailable(model.EndStep(0, true, false)));
  AMath::LinAlg::MatrixFR<double> mass;
  EXPECT_TRUE(NotAvailable(model.GetMassMatrix(mass)));
  double forces[6];
  EXPECT_TRUE(NotAvailable(model.GetAppliedForces(forces)));
  // The kinematic model itself answers the step hooks with success.
  AMech::CKinematicModel& base = model;
  // The qualified name switches virtual dispatch off. A plain base.BeginStep(0) would reach the
  // same override as model.BeginStep(0) above, which answers not available.
  EXPECT_TRUE(base.CKinematicModel::BeginStep(0).IsEmpty());
  EXPECT_TRUE(base.CKinematicModel::EndStep(0, true, true).IsEmpty());
}

}  // namespace
