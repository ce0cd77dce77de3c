// The radial-basis settings: boundary points of axis-aligned and
// principal-axes boxes (the latter against VTK's Python vtkOBBTree, written
// by ref/make_obb_refs.py), the checks of both folders, and the kernel each
// state selects.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "VynModelLib/VynStyleRBF.h"
#include "math/opt/RadialBasis.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

#include "tests/VynModelLib/OBBReferences.inc"

// Looks up box and kernel settings by name in a loaded model and checks what they compute. Boxes
// receive a flat x, y, z point array and return their boundary points in the same layout, compared
// with values worked by hand, reference data or the corners of a known box. Kernel settings are
// checked through the code and parameter they hand to the radial basis evaluation. The last test
// loads models that must be refused and looks for the reason in the error header or the log.
class RBFStyle : public modellibtest::ModelLibModelTest {
 protected:
  // Gives null both for an unknown name and for an object of another type.
  template <class T>
  T* Style(const char* name) {
    return dynamic_cast<T*>(Main().FindObject(name));
  }
  // An ASSERT cannot be used in a function that returns a value, so a missing box is recorded as a
  // failure and the guard avoids the call through null. The caller then sees an empty result.
  std::vector<double> Boundary(const char* name, const std::vector<double>& points) {
    std::vector<double> out;
    auto* box = Style<VynStyleBoundingBox>(name);
    EXPECT_NE(box, nullptr) << name;
    if (box) box->ComputeBoundaryPoints(points.data(), static_cast<int64_t>(points.size() / 3), out);
    return out;
  }
};

// Spans (0,0,0) to (1,2,3).
const std::vector<double> kCloud = {0, 0, 0, 1, 2, 3, 0.5, 1, 0.2, 0.3, 0.1, 2.9};

TEST_F(RBFStyle, CartesianCornersInGeneratorOrder) {
  ASSERT_EQ(Load("rbf_styles.vyn"), "") << output_;
  // The corners come with z changing fastest, then y, then x. The comparison is exact, so the
  // order counts as well as the values.
  EXPECT_EQ(Boundary("Unit", kCloud),
            (std::vector<double>{0, 0, 0, 0, 0, 3, 0, 2, 0, 0, 2, 3, 1, 0, 0, 1, 0, 3, 1, 2, 0, 1, 2, 3}));
  // Doubled about the centre (0.5, 1, 1.5).
  EXPECT_EQ(Boundary("Default", kCloud),
            (std::vector<double>{-0.5, -1, -1.5, -0.5, -1, 4.5, -0.5, 3, -1.5, -0.5, 3, 4.5,
                                 1.5,  -1, -1.5, 1.5,  -1, 4.5, 1.5,  3, -1.5, 1.5,  3, 4.5}));
  // With a, b and c divisions along the axes, the surface grid has 2(ab + bc + ca) + 2 points: 8
  // for 1, 1, 1, then 12 for 2, 1, 1 and 26 for 2, 2, 2, which is the 27 grid points less the one
  // inside.
  const std::pair<const char*, size_t> counts[] = {{"Default", 8}, {"Div211", 12}, {"Div222", 26}};
  for (const auto& [name, count] : counts) EXPECT_EQ(Boundary(name, kCloud).size(), 3 * count) << name;
  // The middle layer of a subdivision adds only its rim.
  const std::vector<double> div = Boundary("Div211", kCloud);
  // Values 12 to 14 are the fifth point, the first one after the four at x = -0.5. Its x of 0.5 is
  // halfway to 1.5, with y and z at their lower ends.
  EXPECT_EQ(std::vector<double>(div.begin() + 12, div.begin() + 15), (std::vector<double>{0.5, -1, -1.5}));
  EXPECT_TRUE(Boundary("Default", {}).empty());
}

TEST_F(RBFStyle, PrincipalBoxesAgreeWithVtk) {
  ASSERT_EQ(Load("rbf_styles.vyn"), "") << output_;
  for (const AOBBCloud& cloud : kOBBClouds) {
    // Each cloud holds 20 points, passed as 60 values. The results are compared place by place, so
    // the order of the corners and the direction of the axes must agree too.
    const std::vector<double> out = Boundary("Principal", std::vector<double>(cloud.points, cloud.points + 60));
    ASSERT_EQ(out.size(), 24u);
    for (int i = 0; i < 24; ++i) EXPECT_NEAR(out[i], cloud.boundary[i], 1e-9) << i;
  }
}

TEST_F(RBFStyle, PrincipalBoxOfARotatedBoxIsThatBox) {
  ASSERT_EQ(Load("rbf_styles.vyn"), "") << output_;
  // Edges 4, 2 and 1 along the columns of a rotation, from (0.3, -1, 2).
  const double R[3][3] = {{0.36, 0.48, -0.8}, {-0.8, 0.6, 0.0}, {0.48, 0.64, 0.6}};
  // The three lengths differ on purpose: equal edges would give equal spreads, and the principal
  // axes would no longer be determined.
  const double lengths[3] = {4, 2, 1}, origin[3] = {0.3, -1, 2};
  std::vector<std::array<double, 3>> corners;
  std::vector<double> flat;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) {
        std::array<double, 3> p;
        // For i = 1, j = k = 0 the corner is the origin plus 4 times the first column: (0.3 +
        // 1.44, -1 - 3.2, 2 + 1.92) = (1.74, -4.2, 3.92).
        for (int c = 0; c < 3; ++c)
          p[c] = origin[c] + i * lengths[0] * R[c][0] + j * lengths[1] * R[c][1] + k * lengths[2] * R[c][2];
        corners.push_back(p);
        flat.insert(flat.end(), p.begin(), p.end());
      }
  const std::vector<double> out = Boundary("PrincipalUnit", flat);
  ASSERT_EQ(out.size(), 24u);
  // Principal axes may come out in another order or direction than the columns of R, so each
  // boundary point is matched to its nearest corner instead of the one with the same index.
  for (int m = 0; m < 8; ++m) {
    double nearest = 1e300;
    for (const auto& c : corners)
      nearest = std::min(nearest, std::hypot(out[3 * m] - c[0], out[3 * m + 1] - c[1], out[3 * m + 2] - c[2]));
    EXPECT_LT(nearest, 1e-9) << "boundary point " << m;
  }
}

TEST_F(RBFStyle, EachStateSelectsTheKernelItsNameDescribes) {
  ASSERT_EQ(Load("rbf_styles.vyn"), "") << output_;
  // Neither value is 1, where kernels would coincide: at r = 1 both r and its cube are 1, and at c
  // = 1 a parameter could not be told from its square.
  const double r = 1.7, c = 0.7;
  const struct {
    const char* name;
    double expected;
  } cases[] = {
      {"Biharmonic", r},
      {"Triharmonic", r * r * r},
      {"ThinPlate", r * r * std::log(r)},
      {"Gaussian", std::exp(-c * r * r)},
      {"MultiQuadratic", std::sqrt(r * r + c * c)},
      {"InverseMultiQuadratic", 1 / std::sqrt(r * r + c * c)},
  };
  for (const auto& k : cases) {
    auto* style = Style<VynStyleRBFFun>(k.name);
    ASSERT_NE(style, nullptr) << k.name;
    // The evaluation takes the squared distance, 2.89 here, not r itself. For the Gaussian that
    // gives exp(-0.7 * 2.89), about 0.132.
    EXPECT_NEAR(AMath::LinAlg::RadialBasisValue(style->GetKernelCode(), r * r, style->GetParam()), k.expected, 1e-12)
        << k.name;
  }
  auto* standard = Style<VynStyleRBFFun>("KDefault");
  EXPECT_EQ(standard->GetKernelCode(), AMath::LinAlg::RBF_GAUSSIAN);
  EXPECT_EQ(standard->GetParam(), 1.0);
}

TEST_F(RBFStyle, ChecksStopTheLoad) {
  // The huge count fits the surface formula with a million divisions on each axis: 2 * 3e12 + 2.
  // It is far beyond 32 bits, so the check has to count in a wider type to print it.
  const std::pair<const char*, const char*> cases[] = {
      {"rbf_param.vyn", "Numerical value of 'Param' is out of range :  ]0.0000e+00..Inf["},
      {"bb_scale.vyn", "Negative scaling factor is not allowed."},
      {"bb_division.vyn", "Bounding box division factor vector cannot contain non-positive values."},
      {"bb_division_huge.vyn",
       "'B.DivisionFactorXYZ'  :  DivisionFactorXYZ gives 6000000000002 boundary points, whose radial basis system "
       "needs more than the"},
  };
  for (const auto& [model, text] : cases) {
    const std::string header = Load(model);
    EXPECT_NE(header, "") << model;
    // The text may stand in the thrown header or in the log, so both are searched as one string.
    EXPECT_NE((header + output_).find(text), std::string::npos) << model << ": " << header << output_;
  }
}

}  // namespace
