// Linear, quadratic, norm, function and product combinations of
// kin_lincomb.vyn and kin_comb.vyn driven through the test study: values
// against direct evaluations and closed forms, rates against central
// differences in time, Jacobians against central differences of Pos, the
// notices, and every dimension message of kin_comb_errors.vyn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VynModelLib/VynKinMeasureFunComb.h"
#include "VynModelLib/VynKinMeasureLinComb.h"
#include "VynModelLib/VynKinMeasureNormComb.h"
#include "VynModelLib/VynKinMeasureProd.h"
#include "tests/VynModelLib/support/KinCombFixture.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace kincombtest;

class KinNormFunProd : public KinCombFixture {
 protected:
  void SetUp() override { LoadAndMove("kin_comb.vyn"); }

  // Seg2 unturned at r with velocity rDot and acceleration rDDot; Seg1 at
  // rest at the origin.
  void PlaceSeg2(const Vec& r, const Vec& rDot, const Vec& rDDot) {
    const double q[14] = {0, 0, 0, 1, 0, 0, 0, r[0], r[1], r[2], 1, 0, 0, 0};
    const double qd[12] = {0, 0, 0, 0, 0, 0, rDot[0], rDot[1], rDot[2], 0, 0, 0};
    const double qdd[12] = {0, 0, 0, 0, 0, 0, rDDot[0], rDDot[1], rDDot[2], 0, 0, 0};
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
    study_->SetAllAccCoords(qdd);
    for (const char* name : {"Other", "Norm", "NormOrder1", "NormOffset"}) {
      VynKinMeasureBase* m = Measure(name);
      m->UpdatePos();
      m->UpdateVel();
      m->UpdateAcc();
    }
  }
};

const char* const kNormFunProd[] = {"Norm", "NormGeneral", "Fun", "Prod"};

TEST_F(KinNormFunProd, NormsOfKnownPoints) {
  PlaceSeg2({3.0, 4.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
  EXPECT_NEAR(MeasureValues(Measure("Norm"), 0)[0], 5.0, 1e-15);
  EXPECT_NEAR(MeasureValues(Measure("Norm"), 1)[0], 0.6, 1e-15);
  // Order 1: the weighted sum plus (n - 1)·o.
  EXPECT_NEAR(MeasureValues(Measure("NormOrder1"), 0)[0], 0.2 * 3.0 - 0.3 * 4.0 + 2 * 0.5, 1e-15);
  EXPECT_NEAR(MeasureValues(Measure("NormOrder1"), 1)[0], 0.2, 1e-15);
  // All inputs zero: √n·|o| − o, and without offset no finite velocity.
  PlaceSeg2({0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
  EXPECT_NEAR(MeasureValues(Measure("NormOffset"), 0)[0], std::sqrt(3.0) * 0.4 - 0.4, 1e-15);
  EXPECT_EQ(MeasureValues(Measure("Norm"), 0)[0], 0.0);
  EXPECT_FALSE(std::isfinite(MeasureValues(Measure("Norm"), 1)[0]));
}

TEST_F(KinNormFunProd, RatesEqualCentralDifferencesInTime) {
  for (const char* name : kNormFunProd) ExpectRatesEqualDifferences(name, 0.3);
}

TEST_F(KinNormFunProd, JacobiansEqualCentralDifferences) {
  for (const char* name : kNormFunProd) {
    ExpectFrameJacobiansEqualDifferences(name);
    ExpectSegmentJacobiansEqualDifferences(name);
  }
}

// Fa(x) = 0.1 + 0.5 x + 0.3 x²; the empty entry passes its component on;
// Fb of 4 coefficients is cubic.
TEST_F(KinNormFunProd, FunctionsOfOneComponentAndEmptyEntries) {
  VynKinMeasureBase* fun = Measure("Fun");
  const auto x = MeasureValues(Measure("Three"), 0), v = MeasureValues(Measure("Three"), 1),
             a = MeasureValues(Measure("Three"), 2);
  const double fb[3] = {-0.2 + x[2] + 0.4 * x[2] * x[2] * x[2], (1.0 + 1.2 * x[2] * x[2]) * v[2],
                        (1.0 + 1.2 * x[2] * x[2]) * a[2] + 2.4 * x[2] * v[2] * v[2]};
  const double expected[3][3] = {
      {0.1 + 0.5 * x[0] + 0.3 * x[0] * x[0], x[1], fb[0]},
      {(0.5 + 0.6 * x[0]) * v[0], v[1], fb[1]},
      {(0.5 + 0.6 * x[0]) * a[0] + 0.6 * v[0] * v[0], a[1], fb[2]},
  };
  for (int level = 0; level < 3; ++level)
    ExpectMatrixNear(MeasureValues(fun, level).data(), expected[level], 3, 1e-14, "level " + std::to_string(level));
  EXPECT_EQ(MeasureValues(fun, 0)[1], x[1]);
}

// Every output component is x[0]·f with f the interpolation's first value,
// whatever the further rows of Data hold.
TEST_F(KinNormFunProd, AProductGivesTheSameValueInEveryComponent) {
  VynKinMeasureBase* prod = Measure("Prod");
  ASSERT_EQ(prod->GetDim(), 2);
  for (int level = 0; level < 3; ++level) {
    const auto values = MeasureValues(prod, level);
    EXPECT_EQ(values[0], values[1]) << level;
  }
  EXPECT_NE(MeasureValues(prod, 0)[0], 0.0);
}

TEST_F(KinNormFunProd, AProductOutsideItsTimesFailsItsStep) {
  VynKinMeasureBase* prod = Measure("Prod");
  study_->SetTime(3.5);
  const std::string header = loadtest::ThrownHeader([&] { prod->EvaluatePos(); });
  EXPECT_NE(header.find("Time, 't', has an invalid value for this interpolation"), std::string::npos) << header;
  EXPECT_TRUE(VynMechObject::DependencyWalkOn);
}

TEST_F(KinNormFunProd, ProductNoticesComeWithTheLoad) {
  for (const char* text :
       {"Please use VynKinMeasureLinComb, which now offers the same functionality. VynKinMeasureProd "
        "was an experimental class introduced in Osmira v7.2 Beta.",
        "initialization of OutDim was previously (v.5.x) not needed in all cases",
        "The time array T must have at least two elements for a proper interpolation. A constant "
        "function will be used instead"})
    EXPECT_NE(output_.find(text), std::string::npos) << text;
  EXPECT_EQ(Measure("ProdOnePoint")->GetDim(), 1);
  EXPECT_EQ(MeasureValues(Measure("ProdOnePoint"), 0)[0], 0.5 * MeasureValues(Measure("Three"), 0)[0]);
}

// Every combination answers an approximate position with its own warning
// and leaves its sub-measures alone; the organiser passes it on instead.
TEST_F(KinNormFunProd, CombinationsDoNotPushApproximatePositions) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {{"Norm", "this is not possible in VynKinMeasureNormComb"},
               {"Fun", "this is not possible in VynKinMeasureFunComb1"},
               {"Prod", "this is not possible in VynKinMeasureProd"}};
  VynKinMeasureBase* sph = Measure("Sph");
  for (const auto& c : cases) {
    auto* m = static_cast<VynKinMeasureCombBase*>(Measure(c.name));
    EXPECT_STREQ(m->ApproxPosNotSetText(), c.text);
    const auto before = MeasureValues(sph, 0);
    m->SetApproxPos(before[1] + 12.0, 0);
    ++VynMechObject::EvaluationCounter;
    sph->UpdatePos();
    EXPECT_EQ(MeasureValues(sph, 0), before) << c.name;
  }
  EXPECT_STREQ(static_cast<VynKinMeasureCombBase*>(Measure("All"))->ApproxPosNotSetText(), "");
}

class KinLinComb : public KinCombFixture {
 protected:
  void SetUp() override { LoadAndMove("kin_lincomb.vyn"); }

  // The values of a quadratic polynomial per output at t (PolyCoef rows).
  std::vector<double> Poly(const char* function, double t) {
    const VynValue* value = AsVynValue(Main().FindObject((std::string(function) + ".PolyCoef").c_str()));
    const int rows = value->GetData()->GetDimension(0);
    const double* c = value->GetData()->GetDoubleData();
    std::vector<double> out(rows);
    for (int r = 0; r < rows; ++r) out[r] = c[3 * r] + c[3 * r + 1] * t + c[3 * r + 2] * t * t;
    return out;
  }
};

struct ACombCase {
  const char* name;
  const char* coefFun;
  const char* constFun;
  bool quadratic;
  bool organised;
};

const ACombCase kCombinations[] = {
    {"Lin", nullptr, nullptr, false, false},
    {"LinTime", "LinTimeCoef", "LinTimeConst", false, false},
    {"LinConstFun", nullptr, "LinTimeConst", false, false},
    {"Quad", nullptr, nullptr, true, false},
    {"QuadTime", "QuadTimeCoef", nullptr, true, false},
    {"QuadDefault", nullptr, nullptr, true, false},
    {"QuadOrg", nullptr, nullptr, true, true},
    {"QuadOrgTensor", nullptr, nullptr, true, false},
    {"LinNested", nullptr, nullptr, false, false},
};

// d + C·x + Σ Q x x + Σ s x[o] x from the members and the sub-measures'
// positions, time functions included.
TEST_F(KinLinComb, PositionsEqualADirectEvaluation) {
  for (double t : {0.3, 1.1}) {
    MoveTo(t);
    for (const ACombCase& c : kCombinations) {
      VynKinMeasureBase* m = Measure(c.name);
      ASSERT_NE(m, nullptr) << c.name;
      std::vector<double> x;
      for (int32_t s = 0; s < m->GetSourceCount(); ++s) {
        const auto values = MeasureValues(m->GetSource(s), 0);
        x.insert(x.end(), values.begin(), values.end());
      }
      const size_t n = x.size();
      const int dim = m->GetDim();
      const std::string at = std::string(c.name) + ".";
      std::vector<double> C(DataOf(at + "Coef"), DataOf(at + "Coef") + dim * n);
      std::vector<double> d(DataOf(at + "Const"), DataOf(at + "Const") + dim);
      if (c.coefFun != nullptr) {
        const auto f = Poly(c.coefFun, t);
        for (size_t e = 0; e < C.size(); ++e) C[e] += f[e];
      }
      if (c.constFun != nullptr) {
        const auto f = Poly(c.constFun, t);
        for (int k = 0; k < dim; ++k) d[k] += f[k];
      }
      std::vector<double> expected(dim);
      for (int k = 0; k < dim; ++k) {
        double sum = d[k];
        for (size_t j = 0; j < n; ++j) sum += C[k * n + j] * x[j];
        if (c.quadratic) {
          const double* Q = DataOf(at + "CoefQuadTensor");
          for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) sum += Q[(k * n + i) * n + j] * x[i] * x[j];
        }
        if (c.organised) {
          const VynValue* org = AsVynValue(Main().FindObject((at + "CoefMeasureOrg").c_str()));
          const double* scale = DataOf(at + "CoefMeasureScaleFactors");
          for (size_t i = 0; i < n; ++i) {
            const int o = org->GetData()->GetIntData()[k * n + i];
            if (o >= 0) sum += scale[k * n + i] * x[o] * x[i];
          }
        }
        expected[k] = sum;
      }
      ExpectMatrixNear(MeasureValues(m, 0).data(), expected.data(), dim, 1e-14,
                       std::string(c.name) + " at " + std::to_string(t));
    }
  }
}

TEST_F(KinLinComb, RatesEqualCentralDifferencesInTime) {
  for (const ACombCase& c : kCombinations) ExpectRatesEqualDifferences(c.name, 0.3);
}

TEST_F(KinLinComb, JacobiansEqualCentralDifferences) {
  for (const ACombCase& c : kCombinations) {
    EXPECT_GE(Measure(c.name)->GetDependentFrames().size(), 2u) << c.name;
    ExpectFrameJacobiansEqualDifferences(c.name);
    ExpectSegmentJacobiansEqualDifferences(c.name);
  }
}

TEST_F(KinLinComb, ForcesAtAFrameAreTheTransposedRows) {
  for (const char* name : {"Lin", "Quad", "LinNested"}) ExpectForcesAreTransposedRows(name, "Seg2.M1");
}

// The deprecated organised terms and the equivalent tensor agree at every
// level and in the frame Jacobians.
TEST_F(KinLinComb, OrganisedTermsAgreeWithTheEquivalentTensor) {
  VynKinMeasureBase* org = Measure("QuadOrg");
  VynKinMeasureBase* tensor = Measure("QuadOrgTensor");
  for (int level = 0; level < 3; ++level)
    ExpectMatrixNear(MeasureValues(org, level).data(), MeasureValues(tensor, level).data(), 2, 1e-14, "level");
  EvaluateJacobianTree(org);
  EvaluateJacobianTree(tensor);
  ASSERT_EQ(org->GetDependentFrames(), tensor->GetDependentFrames());
  ExpectMatrixNear(org->GetFrameJacobians(), tensor->GetFrameJacobians(),
                   static_cast<int>(org->GetDependentFrames().size()) * 2 * 6, 1e-14, "rows");
}

// Pushing an approximate position warns and changes nothing below.
TEST_F(KinLinComb, CombinationsDoNotPushApproximatePositions) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {{"Lin", "this is not possible in VynKinMeasureLinComb"},
               {"Quad", "This is not possible in VynKinMeasureQuadComb objects"}};
  for (const auto& c : cases) {
    auto* m = static_cast<VynKinMeasureCombBase*>(Measure(c.name));
    EXPECT_STREQ(m->ApproxPosNotSetText(), c.text);
    const auto before = MeasureValues(Measure("Three"), 0);
    m->SetApproxPos(3.0, 1);
    EXPECT_EQ(MeasureValues(Measure("Three"), 0), before) << c.name;
  }
}

// Without Coef, tensor and time functions: Const, at rest.
TEST_F(KinLinComb, AQuadraticCombinationOfDefaultsIsItsConstant) {
  VynKinMeasureBase* m = Measure("QuadDefault");
  EXPECT_EQ(MeasureValues(m, 0), std::vector<double>{0.7});
  EXPECT_EQ(MeasureValues(m, 1), std::vector<double>{0.0});
  EXPECT_EQ(MeasureValues(m, 2), std::vector<double>{0.0});
  EXPECT_EQ(DataAt("QuadDefault.CoefQuadTensor").substr(0, 18), "VynFloat[1][3][3] ");
}

class KinCombLoad : public modellibtest::ModelLibModelTest {
 protected:
  std::string LoadCase(int number, const std::string& more = "") {
    std::string header;
    output_ = loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader([&] {
        app_.LoadModel(nullptr, loadtest::ModelPath("kin_comb_errors.vyn"),
                       "-def CASE=" + std::to_string(number) + more);
      });
    });
    return header;
  }
};

// Each case of kin_comb_errors.vyn stops the load with its message, on the
// member or measure it names.
TEST_F(KinCombLoad, DimensionErrorsStopTheLoad) {
  const char* const kConstText =
      "The number of elements in the constant vector (named Const*) must match the number of components in the new "
      "measure, i.e., the number of rows in 'Coef' (there are 2 components in the output measure)";
  const struct {
    int number;
    const char* object;
    const char* text;
  } cases[] = {
      {1, "'Bad'", "Wrong values in 'MeasureOrganizer"},
      {2, "'Bad'", "Wrong values in 'MeasureOrganizer"},
      {3, "'Bad.OutDim'", "Numerical value of 'OutDim' is out of range :  [1..Inf["},
      {4, "'Bad.Coef'",
       "The number of columns in the coefficient matrices (named Coef*) must match the number of "
       "components in the sub-measures (there are 4 components in 2 sub-measures)"},
      {5, "'Bad.Coef'",
       "The number of rows in the coefficient matrices (named Coef*) must match the number of "
       "components in the new measure (there are 2 components in the output measure)"},
      {6, "'Bad.Const'", kConstText},
      {7, "'Bad.CoefTimeFun'",
       "The number of elements returned by the function 'CoefTimeFun' must match the number "
       "of components in the 'Coef' matrix (2 by 4, or in total 8)"},
      {8, "'Bad.ConstTimeFun'", kConstText},
      // The language refuses a two-dimensional tensor before the measure sees it.
      {9, "Operator '='", "Illegal operation for given argument types  :  'VynFloat[ ][ ][ ]' '=' 'VynFloat[2][2]'"},
      {10, "'Bad.CoefQuadTensor'",
       "The number of matrices inside the coefficient tensor must match the number of "
       "components in the new measure (there are 2 components in the output measure)"},
      {11, "'Bad.CoefQuadTensor'",
       "The matrices inside the coefficient tensor must be square and the dimension must "
       "match the number of components in the sub-measures (there are 4 components in 2 "
       "sub-measures)"},
      {12, "'Bad.CoefMeasureOrg'", "Numerical value of 'CoefMeasureOrg' is out of range :  ]-Inf..3]"},
      {13, "'Bad.CoefMeasureScaleFactors'",
       "The number of rows in the coefficient matrices (named Coef*) must match the "
       "number of components in the new measure (there are 1 components in the output "
       "measure)"},
      {14, "'Bad.Order'", "The 'Order', must be a non-zero number"},
      {15, "'Bad.Weight'",
       "The number of elements in the weight vector, 'Weight', must match the number of components in the input "
       "measures (there are 4 components in the 2 input measures)"},
      {16, "'Bad.Functions'",
       "The number of input measures must match the number of functions provide by pointers to the 'Functions' "
       "member."},
      {17, "'Bad.Functions'",
       "The function of entry 1 of 'Functions' gives 2 values; each function must give exactly one value"},
      {18, "'Bad.OutDim'", "Numerical value of 'OutDim' is out of range :  [1..Inf["},
      {19, "'Bad'",
       "The order of the B-spline interpolation must be at least 4 for a kinematic driver (BsplineOrder>=4)."},
      {20, "'Bad'", "'BsplineOrder' can only be set for Type=Bspline."},
      {21, "'Bad'", "The order of the B-spline interpolation cannot exceed the number of data points."},
      {22, "'Bad.Coef'",
       "The number of columns in the coefficient matrix, 'Coef', must match the number of components in the "
       "sub-measures (there are 3 components in 1 sub-measures)"},
      {23, "'Bad.Coef'",
       "The number of rows in the coefficient matrix, 'Coef', must match the number of components in the new measure "
       "(there are 2 components in the output measure)"},
      {24, "'Bad.Const'",
       "The number of elements in the constant vector, 'Const', must match the number of components in the new "
       "measure, i.e., the number of rows in 'Coef' (there are 1 components in the output measure)"},
      {25, "'Bad.T'", "An empty parameter array, T, is not allowed for an interpolation"},
      {26, "'Bad.Data'",
       "The matrix must contain the same number of columns as T has elements, i.e., data points and time must match"},
      {27, "'Bad.Data'", "The matrix must contain the same number of rows as there are coordinates to be driven"},
      {28, "'Bad'", "Parameter values are not monotonically increasing."},
  };
  for (const auto& c : cases) {
    const std::string header = LoadCase(c.number);
    EXPECT_NE(header.find(c.text), std::string::npos) << c.number << ": " << header;
    EXPECT_NE(header.find(c.object), std::string::npos) << c.number << ": " << header;
  }
}

// An OutDim that Coef (or the tensor) cannot match is refused at once, with
// the message of the rows, before the buffers, Jacobians or defaults are
// sized by it: the child is killed if it grows by 256 MB, where a size of
// 2e7 alone took gigabytes.
TEST_F(KinCombLoad, AHugeOutDimIsRefusedBeforeItIsAllocated) {
  const struct {
    int number;
    const char* object;
    const char* text;
  } cases[] = {
      {29, "'Bad.Coef'", "The number of rows in the coefficient matrices (named Coef*) must match the number of "},
      {30, "'Bad.CoefQuadTensor'", "The number of matrices inside the coefficient tensor must match the number of "},
      {31, "'Bad.OutDim'", "Numerical value of 'OutDim' is out of range :  [1..134217727]"},
      {32, "'Bad.Coef'", "The number of rows in the coefficient matrix, 'Coef', must match the number of "},
  };
  for (const char* outDim : {"20000000", "100000000", "1000000000"}) {
    for (const auto& c : cases) {
      // Without Coef or tensor OutDim is free up to the tensor's element limit.
      if (c.number == 31 && std::string(outDim) != "1000000000") continue;
      const bool done = osmira::test::RunInChildWithinMemory(
          [&] {
            const std::string header = LoadCase(c.number, std::string(" -def OUTDIM=") + outDim);
            EXPECT_NE(header.find(c.text), std::string::npos) << header;
            EXPECT_NE(header.find(c.object), std::string::npos) << header;
            if (c.number != 31) {
              EXPECT_NE(header.find(std::string("(there are ") + outDim + " components in the output measure)"),
                        std::string::npos)
                  << header;
            }
          },
          256LL << 20);
      EXPECT_TRUE(done) << c.number << " with OutDim = " << outDim;
    }
  }
}

}  // namespace
