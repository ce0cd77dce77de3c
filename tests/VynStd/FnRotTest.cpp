// "cross" and "RotMat": products, axis rotations and three-point frames,
// integer and mixed points, and the calls they refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "VynScript/Parser/TypedData.h"
#include "VynStd/FnRot.h"
#include "tests/VynStd/FnModel.h"

namespace {

using Case = fntest::ResultCase;
using fntest::ResultOf;

// Small script models call "cross" and "RotMat", and the outcome is compared either as printed
// text or as raw numbers. Table rows pair a declaration of r with its exact printed form. Tests
// that need a tolerance pass through MatrixOf, which loads and evaluates r, and then through
// ExpectMatrixNear. Refused calls are compared with their whole message. Models are created one
// after another, since each has its own global root.
class FnRot : public fntest::ResultTable {};

TEST_P(FnRot, GivesTheExpectedData) { CheckRow(); }

// Elements print with a decimal point, so the row with the integer angle 0 also shows that the
// result is VynFloat.
#define IDENTITY "VynFloat[3][3] {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}"

// Row three by hand: (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3, 6, -3). In the three-point row the columns
// are the axes: point 1 to point 2 gives (0, 1, 0), point 3 gives (0, 0, 1), and their product (1,
// 0, 0) is the third column.
const Case kCases[] = {
    {"VynFloat r = cross({1.0, 0.0, 0.0}, {0.0, 1.0, 0.0});", "VynFloat[3] {0.0, 0.0, 1.0}"},
    {"VynFloat r = cross({0.0, 1.0, 0.0}, {1.0, 0.0, 0.0});", "VynFloat[3] {0.0, 0.0, -1.0}"},
    {"VynFloat r = cross({1.0, 2.0, 3.0}, {4.0, 5.0, 6.0});", "VynFloat[3] {-3.0, 6.0, -3.0}"},
    {"VynFloat r = RotMat(0.0, x);", IDENTITY},
    {"VynFloat r = RotMat(0.0, y);", IDENTITY},
    {"VynFloat r = RotMat(0.0, z);", IDENTITY},
    {"VynFloat r = RotMat(0, z);", IDENTITY},
    {"VynFloat r = RotMat({0, 0, 0}, {0, 3, 0}, {0, 0, 4});",
     "VynFloat[3][3] {{0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}"},
};
INSTANTIATE_TEST_SUITE_P(Cases, FnRot, ::testing::ValuesIn(kCases));

// The rotation matrix of a model value, element by element.
std::vector<double> MatrixOf(fntest::FnModel& model, const std::string& declarations) {
  // A function that returns a value cannot use ASSERT, so a load error is recorded here and
  // evaluation still goes on.
  EXPECT_EQ(model.Load("Main = {\n" + declarations + "\n};\n"), "");
  const AData* data = model.Evaluate("r");
  if (!data) return {};
  // The cast holds only for VynFloat data, so declarations must give r a floating-point type. The
  // elements are copied because callers use the vector after the model is gone.
  const double* e = static_cast<const double*>(data->GetElements());
  return std::vector<double>(e, e + data->GetNumberOfElements());
}

void ExpectMatrixNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
  // An evaluation that gave no data arrives as an empty vector and fails here against nine
  // expected elements, before any indexing.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

TEST(FnRotData, QuarterTurnsFollowTheRightHandRule) {
  struct Turn {
    const char* axis;
    std::vector<double> rows;
  };
  // Nine numbers row by row. For z the first column is (0, 1, 0): the turn carries x to y.
  // Likewise x carries y to z, and y carries z to x.
  const Turn turns[] = {
      {"z", {0, -1, 0, 1, 0, 0, 0, 0, 1}}, {"x", {1, 0, 0, 0, 0, -1, 0, 1, 0}}, {"y", {0, 0, 1, 0, 1, 0, -1, 0, 0}}};
  for (const Turn& t : turns) {
    fntest::FnModel model;
    // The angle is pi/2 rounded to a double, whose cosine is about 6e-17 and not 0, hence the
    // tolerance.
    ExpectMatrixNear(MatrixOf(model, std::string("VynMat33 r = RotMat(1.5707963267948966, ") + t.axis + ");"), t.rows,
                     1e-15);
  }
}

// The reciprocal lengths may leave the last bit of a unit element.
TEST(FnRotData, PointsAlongTheAxesGiveTheIdentity) {
  fntest::FnModel model;
  // Point 3 lies off the y axis on purpose: its x part of 1 must not tilt the frame. The tolerance
  // admits the double just below 1.0, which is 1.1e-16 away.
  ExpectMatrixNear(MatrixOf(model, "VynMat33 r = RotMat({0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {1.0, 5.0, 0.0});"),
                   {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2e-16);
}

TEST(FnRotData, AnIntAngleIsInRadians) {
  fntest::FnModel model;
  const std::vector<double> r = MatrixOf(model, "VynMat33 r = RotMat(1, z);");
  // Tolerance 0.0 demands equality, so the integer 1 must take the same path as 1.0. Read as
  // degrees, the first element would be near 0.9998.
  ExpectMatrixNear(r, {std::cos(1.0), -std::sin(1.0), 0, std::sin(1.0), std::cos(1.0), 0, 0, 0, 1}, 0.0);
}

// Integer and Float points give the same frame, in every combination.
TEST(FnRotData, MixedPointsGiveTheFloatFrame) {
  // First index: 0 for the integer spelling, 1 for the Float one. Second index: the point.
  const char* points[][3] = {{"{1, 2, 3}", "{4, -1, 2}", "{0, 5, 1}"},
                             {"{1.0, 2.0, 3.0}", "{4.0, -1.0, 2.0}", "{0.0, 5.0, 1.0}"}};
  std::vector<double> expected;
  {
    fntest::FnModel reference;  // one model at a time: each has its own global root
    expected = MatrixOf(reference, std::string("VynMat33 r = RotMat(") + points[1][0] + ", " + points[1][1] + ", " +
                                       points[1][2] + ");");
  }
  // Bit k of the mask picks the spelling of point k+1. Mask 5 (binary 101) gives Float, integer,
  // Float; mask 7 repeats the reference call.
  for (int mask = 0; mask < 8; ++mask) {
    fntest::FnModel model;
    const std::string call = std::string("VynMat33 r = RotMat(") + points[mask & 1][0] + ", " +
                             points[(mask >> 1) & 1][1] + ", " + points[(mask >> 2) & 1][2] + ");";
    ExpectMatrixNear(MatrixOf(model, call), expected, 0.0);
  }
  // The frame is a rotation: orthonormal columns, determinant 1.
  double det = expected[0] * (expected[4] * expected[8] - expected[5] * expected[7]) -
               expected[1] * (expected[3] * expected[8] - expected[5] * expected[6]) +
               expected[2] * (expected[3] * expected[7] - expected[4] * expected[6]);
  // A left-handed frame would give -1.
  EXPECT_NEAR(det, 1.0, 1e-14);
}

TEST(FnRotData, CoincidentPointsGiveNonFiniteElementsWithoutMessage) {
  fntest::FnModel model;
  const std::vector<double> r =
      MatrixOf(model, "VynMat33 r = RotMat({1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}, {0.0, 5.0, 0.0});");
  // Must stop the test before r[0] is read from an empty vector.
  ASSERT_EQ(r.size(), 9u);
  EXPECT_FALSE(std::isfinite(r[0]));
  EXPECT_EQ(model.GetError(), "");
}

TEST(FnRotData, RefusedCallsPrintTheirMessage) {
  EXPECT_EQ(ResultOf("VynFloat r = cross({1, 0, 0}, {0, 1, 0});"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'cross'  :  Illegal function argument list "
            "'cross'('VynInt[3]','VynInt[3]').\n"
            "Supported function use : \n"
            "        cross ( VynVec3 Arg1, VynVec3 Arg2 )\n"
            "\n");
  // The element type fits here; the extent 2 is what no signature takes.
  EXPECT_EQ(ResultOf("VynFloat r = cross({1.0, 0.0}, {0.0, 1.0});"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'cross'  :  Illegal function argument list "
            "'cross'('VynFloat[2]','VynFloat[2]').\n"
            "Supported function use : \n"
            "        cross ( VynVec3 Arg1, VynVec3 Arg2 )\n"
            "\n");
  // Braces make {0.5} a row of one, not a scalar angle. The point signatures are listed like a
  // binary count, with VynInt[3] as 0 and Pnt1 as the highest digit.
  EXPECT_EQ(ResultOf("VynFloat r = RotMat({0.5}, x);"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'RotMat'  :  Illegal function argument list "
            "'RotMat'('VynFloat[1]','VynEnum').\n"
            "Supported function use : \n"
            "        RotMat ( VynFloatVar Angle, VynEnum[Undefined] Axis )\n"
            "        RotMat ( VynIntVar Angle, VynEnum[Undefined] Axis )\n"
            "        RotMat ( VynInt[3] Pnt1, VynInt[3] Pnt2, VynInt[3] Pnt3 )\n"
            "        RotMat ( VynInt[3] Pnt1, VynInt[3] Pnt2, VynVec3 Pnt3 )\n"
            "        RotMat ( VynInt[3] Pnt1, VynVec3 Pnt2, VynInt[3] Pnt3 )\n"
            "        RotMat ( VynInt[3] Pnt1, VynVec3 Pnt2, VynVec3 Pnt3 )\n"
            "        RotMat ( VynVec3 Pnt1, VynInt[3] Pnt2, VynInt[3] Pnt3 )\n"
            "        RotMat ( VynVec3 Pnt1, VynInt[3] Pnt2, VynVec3 Pnt3 )\n"
            "        RotMat ( VynVec3 Pnt1, VynVec3 Pnt2, VynInt[3] Pnt3 )\n"
            "        RotMat ( VynVec3 Pnt1, VynVec3 Pnt2, VynVec3 Pnt3 )\n"
            "\n");
  // On is a VynEnum, so a signature does accept the call; the refusal concerns the value, and its
  // message has no model position or signature list.
  EXPECT_EQ(ResultOf("VynFloat r = RotMat(0.5, On);"),
            "ERROR: ERROR(OBJ1) :     :   'RotMat'  :  Wrong axis specification.\n");
}

}  // namespace
