// Landmark-registered transforms: the matrices of random landmark sets
// against VTK's Python registration and the maps that generated them
// (ref/make_lin2_refs.py), and the hand cases of lin2.vyn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

#include "tests/VynModelLib/Lin2References.inc"

// The tests load a model first, then FloatsAt reads a value out of Main() as a plain vector and
// ExpectNear compares it element by element.
class Lin2 : public modellibtest::ModelLibModelTest {
 protected:
  // Gives an empty vector when the path finds no object, the object is no value, or it holds no
  // doubles. ExpectNear then reports a size mismatch, so a misspelt path fails the test instead of
  // reading through a null pointer.
  std::vector<double> FloatsAt(const std::string& path) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    if (!value || !value->GetData() || !value->GetData()->GetDoubleData()) return {};
    const AData& data = *value->GetData();
    return std::vector<double>(data.GetDoubleData(), data.GetDoubleData() + data.GetNumberOfElements());
  }
  void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tol,
                  const std::string& what) {
    // Equal sizes are needed before the loop indexes both vectors. A failed ASSERT leaves only
    // this helper, so the calling test goes on to its next comparison.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tol) << what << " " << i;
  }
};

// Row-major 4x4 with the translation in elements 3, 7 and 11.
const std::vector<double> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST_F(Lin2, RandomLandmarksGiveVtksMatrixAndRecoverTheirMaps) {
  ASSERT_EQ(Load("lin2_random.vyn"), "") << output_;
  for (const ALin2Reference& ref : kLin2References)
    ExpectNear(FloatsAt(std::string(ref.name) + ".TransformationMatrix"),
               std::vector<double>(ref.matrix, ref.matrix + 16), 1e-10, ref.name);
}

TEST_F(Lin2, HandCases) {
  ASSERT_EQ(Load("lin2.vyn"), "") << output_;
  for (const char* name : {"SameRigid", "SameSimilarity", "SameAffine"})
    ExpectNear(FloatsAt(std::string(name) + ".TransformationMatrix"), kIdentity, 1e-12, name);
  const std::vector<double> shift = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
  ExpectNear(FloatsAt("Shifted.TransformationMatrix"), shift, 1e-12, "Shifted");
  // Two points of three numbers each: under the shift (1, 2, 3) they are the images of (0.5, -1,
  // 2) and of the origin.
  ExpectNear(FloatsAt("ShiftedOut"), {1.5, 1.0, 5.0, 1.0, 2.0, 3.0}, 1e-12, "ShiftedOut");
  // Doubled targets: the rigid fit keeps the axes and moves the centroid
  // (0.4, 0.4, 0.4) onto (0.8, 0.8, 0.8); the similarity scales by 2.
  ExpectNear(FloatsAt("DoubledRigid.TransformationMatrix"), {1, 0, 0, 0.4, 0, 1, 0, 0.4, 0, 0, 1, 0.4, 0, 0, 0, 1},
             1e-12, "DoubledRigid");
  // No translation remains, because the scaling alone carries the centroid over: 2 * 0.4 = 0.8.
  ExpectNear(FloatsAt("DoubledSimilarity.TransformationMatrix"), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1},
             1e-12, "DoubledSimilarity");
  // The registration starts from the pre-transformed sources and applies
  // after the pre-transform.
  ExpectNear(FloatsAt("AfterShift.Points0Pretransformed"), {1, 0, 0, 2, 0, 0, 1, 1, 0, 1, 0, 1, 2, 1, 1}, 1e-12,
             "Points0Pretransformed");
  // The matrix holds only the part after the pre-transform, the shift (0, 2, 3). The point checked
  // below goes through both steps and lands where the first point of ShiftedOut does.
  ExpectNear(FloatsAt("AfterShift.TransformationMatrix"), {1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}, 1e-12,
             "AfterShift");
  ExpectNear(FloatsAt("AfterShiftOut"), {1.5, 1.0, 5.0}, 1e-12, "AfterShiftOut");
}

TEST_F(Lin2, LandmarkChecksStopTheLoad) {
  const std::pair<const char*, const char*> cases[] = {
      {"lin2_three.vyn", "Transform requires more than 3 landmark points to be constructed!"},
      {"lin2_sizes.vyn", "Sizes of Points0 and Points1 have to be the same!"},
  };
  for (const auto& [model, text] : cases) {
    // A non-empty header means that the load was stopped, not merely that something was printed.
    // The text itself may stand in either the header or the printed output, so both are searched.
    const std::string header = Load(model);
    EXPECT_NE(header, "") << model;
    EXPECT_NE((header + output_).find(text), std::string::npos) << model << ": " << header << output_;
  }
}

}  // namespace
