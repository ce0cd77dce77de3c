// The study model with design parameters on sysmodel/parstudy.vyn: the
// design written without moving the model, the forward-difference parameter
// Jacobians against the marker's rotation, the design put back afterwards,
// and the notices for the measures the identification does not use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VynModelLib/MechSysModelParStudy.h"
#include "VynModelLib/OptStudy.h"
#include "tests/VynModelLib/support/DesignStudyFixture.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"

namespace {

using AMechStudy::CVynMechStudyModelParStudy;
using Vec = std::vector<double>;

using designtest::Count;

// The rotation matrix of unit Euler parameters e (e0 the scalar part).
void Rotation(const double* e, double a[3][3]) {
  const double e0 = e[0], e1 = e[1], e2 = e[2], e3 = e[3];
  a[0][0] = 1 - 2 * (e2 * e2 + e3 * e3);
  a[0][1] = 2 * (e1 * e2 - e0 * e3);
  a[0][2] = 2 * (e1 * e3 + e0 * e2);
  a[1][0] = 2 * (e1 * e2 + e0 * e3);
  a[1][1] = 1 - 2 * (e1 * e1 + e3 * e3);
  a[1][2] = 2 * (e2 * e3 - e0 * e1);
  a[2][0] = 2 * (e1 * e3 - e0 * e2);
  a[2][1] = 2 * (e2 * e3 + e0 * e1);
  a[2][2] = 1 - 2 * (e1 * e1 + e2 * e2);
}

class ParStudyModel : public mechstudytest::MechStudyTest {
 protected:
  CVynMechStudyModelParStudy* Make() {
    auto* ident = dynamic_cast<VynDesStudy*>(Main().FindObject("Ident"));
    EXPECT_NE(ident, nullptr);
    std::unique_ptr<CVynMechStudyModelParStudy> made;
    printed_ = CaptureLog([&] { made = std::make_unique<CVynMechStudyModelParStudy>(*Study(), *ident); });
    model_ = std::move(made);
    return model_.get();
  }
  // A turned and moved pose of the body.
  Vec TurnedPose() {
    const double e[4] = {0.8, 0.2, -0.4, 0.4};
    const double norm = std::sqrt(0.64 + 0.04 + 0.16 + 0.16);
    return {0.4, 0.1, 0.8, e[0] / norm, e[1] / norm, e[2] / norm, e[3] / norm};
  }
  std::unique_ptr<CVynMechStudyModelParStudy> model_;
  std::string printed_;
};

TEST_F(ParStudyModel, UnusedMeasureTypesAreReportedOnceAndNotCounted) {
  ASSERT_EQ(Load("sysmodel/parstudy.vyn"), "") << output_;
  CVynMechStudyModelParStudy* model = Make();
  EXPECT_EQ(model->GetNumParameters(), 1);
  EXPECT_EQ(model->GetNumDesignMeasures(), 1);
  EXPECT_EQ(model->GetSingleStepTermStep(), -1);
  const char* notice = "Design measures of this type are not used in this optimization problem and are ignored";
  EXPECT_EQ(Count(printed_, notice), 2) << printed_;
  EXPECT_NE(printed_.find("'Below'"), std::string::npos) << printed_;
  EXPECT_NE(printed_.find("'Shown'"), std::string::npos) << printed_;
  EXPECT_EQ(printed_.find("'Objective'"), std::string::npos) << printed_;
}

TEST_F(ParStudyModel, SetParametersChangesTheDesignAndLeavesThePositions) {
  ASSERT_EQ(Load("sysmodel/parstudy.vyn"), "") << output_;
  CVynMechStudyModelParStudy* model = Make();
  const Vec pose = TurnedPose();
  model->SetPositions(pose.data());
  const double p = 0.25;
  model->SetParameters(&p);
  Vec q(pose.size());
  model->GetPositions(q.data());
  EXPECT_EQ(q, pose);
  EXPECT_EQ(Number("Model.Offset"), 0.25);
  double back = 0.0;
  model->GetParameters(&back);
  EXPECT_EQ(back, 0.25);
  double twice = 0.0;
  ASSERT_TRUE(model->GetDesignMeasureValues(&twice).IsEmpty());
  EXPECT_DOUBLE_EQ(twice, 0.2);
}

TEST_F(ParStudyModel, ForwardDifferencesFollowTheMarkerRotationAndRestoreTheDesign) {
  ASSERT_EQ(Load("sysmodel/parstudy.vyn"), "") << output_;
  CVynMechStudyModelParStudy* model = Make();
  const Vec pose = TurnedPose();
  model->SetPositions(pose.data());
  const double p = 0.1;
  model->SetParameters(&p);
  double a[3][3];
  Rotation(&pose[3], a);
  // The soft rows are D1's three components, then D2's y and z; only D1's
  // marker moves with the offset, along the body's x axis.
  AMech::CTensor2 soft;
  ASSERT_TRUE(model->GetSoftConstraintParameterJacobian(soft).IsEmpty());
  ASSERT_EQ(model->GetNumSoftConstraints(), 5);
  for (int j = 0; j < 5; ++j) {
    double d = 0.0;
    soft.GetValue({j, 0}, d);
    EXPECT_NEAR(d, j < 3 ? a[j][0] : 0.0, 1e-5) << j;
  }
  // The hard rows (D2's x and the segment's own condition) do not depend on it.
  AMech::CTensor2 hard;
  ASSERT_TRUE(model->GetHardConstraintParameterJacobian(hard).IsEmpty());
  EXPECT_EQ(hard.GetNumberOfEntries(), 0u);
  AMech::CTensor2 measures;
  ASSERT_TRUE(model->GetDesignMeasureParameterJacobian(measures).IsEmpty());
  double slope = 0.0;
  measures.GetValue({0, 0}, slope);
  EXPECT_NEAR(slope, 2.0, 1e-6);
  // The design and the pose are those from before.
  EXPECT_EQ(Number("Model.Offset"), 0.1);
  EXPECT_EQ(Number("Ident.DOffset.Val"), 0.1);
  Vec q(pose.size());
  model->GetPositions(q.data());
  EXPECT_EQ(q, pose);
}

// A model whose soft values fail from the given call on.
class AFailingSoftValues : public CVynMechStudyModelParStudy {
 public:
  AFailingSoftValues(VynMechStudyBase& study, VynDesStudy& ident, int failFrom)
      : CVynMechStudyModelParStudy(study, ident), failFrom_(failFrom) {}
  t_ErrVal GetSoftConstraintValues(double* out) override {
    if (++calls_ >= failFrom_) return t_ErrVal("soft values failed");
    return CVynMechStudyModelParStudy::GetSoftConstraintValues(out);
  }

 private:
  int failFrom_;
  int calls_ = 0;
};

TEST_F(ParStudyModel, AFailedPerturbedEvaluationIsReturnedNotDifferenced) {
  ASSERT_EQ(Load("sysmodel/parstudy.vyn"), "") << output_;
  auto* ident = dynamic_cast<VynDesStudy*>(Main().FindObject("Ident"));
  ASSERT_NE(ident, nullptr);
  for (int failFrom : {1, 2}) {
    SCOPED_TRACE(failFrom);
    std::unique_ptr<AFailingSoftValues> model;
    CaptureLog([&] { model = std::make_unique<AFailingSoftValues>(*Study(), *ident, failFrom); });
    const double p = 0.1;
    model->SetParameters(&p);
    AMech::CTensor2 soft;
    const t_ErrVal status = model->GetSoftConstraintParameterJacobian(soft);
    ASSERT_FALSE(status.IsEmpty());
    EXPECT_STREQ(status.what(), "soft values failed");
    EXPECT_EQ(soft.GetNumberOfEntries(), 0u);
    EXPECT_EQ(Number("Model.Offset"), 0.1);
  }
}

}  // namespace
