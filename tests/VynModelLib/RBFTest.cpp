// Radial-basis-function transforms: four kernels and three polynomial
// degrees against SciPy's RBFInterpolator and an affine image that degree 1
// reproduces (ref/make_rbf_refs.py), the hand cases of rbf.vyn, and the
// count and construction messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "VynModelLib/VynSeg.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

#include "tests/VynModelLib/RBFReferences.inc"

class RBF : public modellibtest::ModelLibModelTest {
 protected:
  std::vector<double> FloatsAt(const std::string& path) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    if (!value || !value->GetData() || !value->GetData()->GetDoubleData()) return {};
    const AData& data = *value->GetData();
    return std::vector<double>(data.GetDoubleData(), data.GetDoubleData() + data.GetNumberOfElements());
  }
  // Relative to the magnitude, absolute below 1.
  void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected, double tol,
                   const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(actual[i], expected[i], tol * std::max(1.0, std::fabs(expected[i]))) << what << " " << i;
  }
};

TEST_F(RBF, KernelsAndDegreesAgreeWithScipy) {
  ASSERT_EQ(Load("rbf_scipy.vyn"), "") << output_;
  for (const ARBFReference& ref : kRBFReferences)
    ExpectClose(FloatsAt(ref.name), std::vector<double>(std::begin(ref.expected), std::end(ref.expected)), 1e-9,
                ref.name);
  // The last two query points are the first two landmarks: they land on
  // their targets.
  const std::vector<double> p1 = FloatsAt("P1");
  const std::vector<double> out = FloatsAt("ThinPlate1Out");
  ASSERT_EQ(out.size(), 24u);
  ExpectClose(std::vector<double>(out.begin() + 18, out.end()), std::vector<double>(p1.begin(), p1.begin() + 6), 1e-9,
              "landmarks");
}

TEST_F(RBF, HandCases) {
  ASSERT_EQ(Load("rbf.vyn"), "") << output_;
  const std::vector<double> corners = FloatsAt("Boxed.BoundingBoxPoints");
  ASSERT_EQ(corners.size(), 24u);
  // The doubled box of the unit cube runs from -0.5 to 1.5.
  EXPECT_EQ(std::vector<double>(corners.begin(), corners.begin() + 6),
            (std::vector<double>{-0.5, -0.5, -0.5, -0.5, -0.5, 1.5}));
  ExpectClose(FloatsAt("BoxedCorners"), corners, 1e-9, "corners");
  ExpectClose(FloatsAt("BoxedLandmarks"), FloatsAt("P1"), 1e-9, "boxed landmarks");
  // 5 (1, 2, 3) from the kernel r at distance 5, (0.5 + 3, 2 * 4, 0) from
  // the polynomial.
  ExpectClose(FloatsAt("GivenOut"), {8.5, 18.0, 15.0}, 1e-12, "given");
  EXPECT_EQ(FloatsAt("Zero.PolynomCoefs").size(), 21u);
  ExpectClose(FloatsAt("ZeroOut"), {0.0, 0.0, 0.0}, 0.0, "zero");
  // The sources are P0 + (1, 0, 0); P0 itself is shifted onto them first.
  std::vector<double> shifted = FloatsAt("P0");
  for (size_t i = 0; i < shifted.size(); i += 3) shifted[i] += 1.0;
  EXPECT_EQ(FloatsAt("Both.Points0Pretransformed"), shifted);
  ExpectClose(FloatsAt("BothLandmarks"), FloatsAt("P1"), 1e-9, "targets win");
  EXPECT_NE(output_.find("Assigned values are not used, when Points1 is also given."), std::string::npos) << output_;
}

TEST_F(RBF, CountAndConstructionMessages) {
  const struct {
    const char* model;
    const char* text;
    const char* log;  // a line before the message, or none
  } cases[] = {
      {"rbf_points1_count.vyn", "Points1 must specify the same number of points as given in Points0",
       "Number of points in Points1 :  2"},
      {"rbf_coefs_count.vyn", "Wrong number of coefficients", "Actual number of coefficients   :  2, 3"},
      {"rbf_polycoefs_count.vyn", "Wrong number of coefficients", "Required number of coefficients :  4, 3"},
      {"rbf_names_count.vyn", "Number of point names should correspond to the number of points", nullptr},
      {"rbf_duplicate.vyn", "Construction of RBF transform has failed. Please check input parameters and surfaces!",
       nullptr},
  };
  for (const auto& c : cases) {
    const std::string header = Load(c.model);
    const std::string all = header + output_;
    EXPECT_NE(all.find(c.text), std::string::npos) << c.model << ": " << all;
    if (c.log) EXPECT_NE(all.find(c.log), std::string::npos) << c.model << ": " << all;
  }
}

TEST_F(RBF, PostureFollowingTargetsRebuildTheSystem) {
  VynMechObject::EvaluationCounter = 0;
  ASSERT_EQ(Load("rbf_dyn.vyn"), "") << output_;
  mechtest::MechTestStudy study(&Main());
  study.ResetToLoadTimePositions();
  VynValue* out = AsVynValue(Main().FindObject("Out"));
  ASSERT_NE(out, nullptr);
  // The first landmark is the origin and its target the segment's origin.
  const double poses[][7] = {{0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0}, {0.1, -0.2, 0.3, 1.0, 0.0, 0.0, 0.0}};
  for (const auto& q : poses) {
    study.SetAllPosCoords(q);
    out->Evaluate(AMemberAttributes::PosVar, false);
    const std::vector<double> points1 = FloatsAt("Dyn.Points1");
    ASSERT_EQ(points1.size(), 15u);
    EXPECT_EQ(std::vector<double>(points1.begin(), points1.begin() + 3), (std::vector<double>{q[0], q[1], q[2]}));
    ExpectClose(FloatsAt("Out"), {q[0], q[1], q[2]}, 1e-9, "pose");
  }
}

// The interpolant without a polynomial, solved by hand from the Gaussian
// kernel's 5 x 5 system of rbf_default.vyn's landmarks.
TEST_F(RBF, NoPolynomialTermUnlessADegreeIsGiven) {
  ASSERT_EQ(Load("rbf_default.vyn"), "") << output_;
  mechtest::MechTestStudy study(&Main());
  study.ResetToLoadTimePositions();
  const std::vector<double> expected = {0.26970182, 0.31837283, 0.47293643};
  for (const char* name : {"Static", "Dyn"}) {
    VynValue* out = AsVynValue(Main().FindObject((std::string(name) + "Out").c_str()));
    ASSERT_NE(out, nullptr) << name;
    out->Evaluate(AMemberAttributes::PosVar, false);
    ExpectClose(FloatsAt(std::string(name) + "Out"), expected, 1e-8, name);
  }
}

}  // namespace
