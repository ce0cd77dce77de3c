// Declared identity and linear 3-D transforms in fixture models: shapes,
// the argument error, the offset-before-matrix rule, pre-transform chains,
// IsIdentity, the change counter UpdFunData and the one-point map meshes
// use. Expected points are worked by hand beside each case.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/MemberAttributes.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "VynStd/FnTransform3D.h"
#include "mech/VynSurfFile.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/mech/SurfFileTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

using M = AMemberAttributes;

class FnTransformLoaded : public loadtest::ModelTest {
 protected:
  // Gives an empty list when the path names nothing, something that is not a value, or a value
  // without double data, so a wrong path shows as a failed comparison and not as a crash.
  std::vector<double> FloatsAt(const char* path) {
    const VynValue* value = AsVynValue(Main().FindObject(path));
    if (!value || !value->GetData() || !value->GetData()->GetDoubleData()) return {};
    const AData& data = *value->GetData();
    return std::vector<double>(data.GetDoubleData(), data.GetDoubleData() + data.GetNumberOfElements());
  }
  std::vector<int32_t> ExtentsAt(const char* path) {
    const VynValue* value = AsVynValue(Main().FindObject(path));
    if (!value || !value->GetData()) return {};
    std::vector<int32_t> extents = value->GetData()->GetDimensions()->GetExtents();
    if (!extents.empty()) extents.pop_back();  // the terminator
    return extents;
  }
  VynFunTransform3D* Transform(const char* path) { return dynamic_cast<VynFunTransform3D*>(Main().FindObject(path)); }
};

TEST_F(FnTransformLoaded, ResultsKeepTheArgumentsShape) {
  ASSERT_EQ(Load("transforms.vyn"), "") << output_;
  struct Case {
    const char* path;
    std::vector<int32_t> extents;
    std::vector<double> values;
  };
  // Values are listed flat with the last dimension running fastest, so TwoPoints, of shape {2, 3},
  // is (4,4,6) followed by (0,1,0). They are whole numbers that a double holds exactly, so plain
  // equality will do.
  const Case cases[] = {
      {"Shifted", {3}, {2, 2, 3}},
      // diag(2) ({1,2,3} + {1,0,0}) and diag(2) ({-1,0.5,0} + {1,0,0})
      {"Doubled", {3}, {4, 4, 6}},
      {"TwoPoints", {2, 3}, {4, 4, 6, 0, 1, 0}},
      {"Block", {4, 2, 3}, {1, 0, 0, 2, 1, 1, 3, 0, 0, 1, 2, 0, 1, 0, 2, 4, 3, 3, 5, 5, 6, 8, 8, 9}},
      {"Same", {2, 3}, {1, 2, 3, 4, 5, 6}},
      {"ViaIdentity", {3}, {2, 2, 3}},
      {"ViaPlain", {3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtentsAt(c.path), c.extents) << c.path;
    EXPECT_EQ(FloatsAt(c.path), c.values) << c.path;
  }
}

// Each step adds its own offset and then applies its matrix; Rz takes (x, y, z) to (-y, x, z). The
// two results differ because offsets, scaling and rotation do not commute, so a changed list order
// would show.
TEST_F(FnTransformLoaded, PreTransformsRunInListOrderEachWithItsOwnFirst) {
  ASSERT_EQ(Load("transforms.vyn"), "") << output_;
  // A0: (1,3,3); A: 2 (2,3,3) = (4,6,6); B: Rz (4,6,7) = (-6,4,7); C: diag(1,1,3).
  EXPECT_EQ(FloatsAt("Chained"), (std::vector<double>{-6, 4, 21}));
  // B: Rz (1,2,4) = (-2,1,4); A0: (-2,2,4); A: 2 (-1,2,4) = (-2,4,8); then diag(1,1,3).
  EXPECT_EQ(FloatsAt("ChainedReversed"), (std::vector<double>{-2, 4, 24}));
}

TEST_F(FnTransformLoaded, OnlyAnIdentityWithoutPreTransformsIsTheIdentity) {
  ASSERT_EQ(Load("transforms.vyn"), "") << output_;
  // IdOfShift is an identity with a pre-transform: were it reported as the identity, a caller that
  // skips identities would lose the shift.
  const std::pair<const char*, bool> cases[] = {{"Id", true}, {"IdOfShift", false}, {"Plain", false}, {"Shift", false}};
  for (const auto& [path, identity] : cases) {
    ASSERT_NE(Transform(path), nullptr) << path;
    EXPECT_EQ(Transform(path)->IsIdentity(), identity) << path;
  }
}

TEST_F(FnTransformLoaded, UpdFunDataCountsRealChangesOnlyThroughTheChain) {
  ASSERT_EQ(Load("transforms.vyn"), "") << output_;
  for (const char* path : {"Shift", "Double", "A0", "A", "B", "C", "Id", "IdOfShift", "Plain"})
    EXPECT_EQ(Transform(path)->GetUpdFunDataValue(), 1) << path;

  auto* offset = AsVynValue(Main().FindObject("A0.Offset"));
  ASSERT_NE(offset, nullptr);
  // The edit is made on a clone, so the offset itself changes in SetValue and not before. The y
  // component goes from 1 to 2, which moves A0's result by one unit.
  std::unique_ptr<AData> changed = offset->CloneData();
  changed->GetDoubleData()[1] = 2.0;
  ASSERT_EQ(offset->SetValue(changed.get(), true), 0);

  VynFunTransform3D* c = Transform("C");
  // Only C is evaluated, yet A also goes to 2, as evaluating C brings its pre-transforms up to
  // date and A depends on A0. B is in the same chain but does not use A0, so it stays at 1. The
  // second evaluation finds nothing changed and must leave the count at 2.
  c->EvaluateDependencies(M::DesignVar, false, false);
  EXPECT_EQ(c->GetUpdFunDataValue(), 2);
  EXPECT_EQ(Transform("A")->GetUpdFunDataValue(), 2);
  EXPECT_EQ(Transform("B")->GetUpdFunDataValue(), 1);
  c->EvaluateDependencies(M::DesignVar, false, false);
  EXPECT_EQ(c->GetUpdFunDataValue(), 2);

  // The one-point map of meshes sees the change: A0: (1,4,3); A: (4,8,6);
  // B: Rz (4,8,7) = (-8,4,7); C: (-8,4,21).
  const double in[3] = {1, 2, 3};
  double out[3];
  c->GetPointMap().TransformPoint(in, out);
  EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{-8, 4, 21}));
}

TEST_F(FnTransformLoaded, ASurfaceFileMovesItsVerticesThroughADeclaredTransform) {
  ASSERT_EQ(Load("transforms.vyn"), "") << output_;
  osmira::test::TempDir dir;
  const std::string path = dir.Path() + "/triangle.stl";
  mechtest::WriteBytes(path, mechtest::AsciiSTL({{1, 2, 3, 0, 0, 0, 0, 1, 0}}));
  // The name given here is not the file that is read: ReadSTL takes the path of the triangle
  // written above.
  AMech::CVynSurfFile_Implementation file(u"unused.vynsurf");
  ASSERT_TRUE(file.ReadSTL(mechtest::Wide(path)));
  ASSERT_EQ(file.GetNumVertices(), 3);
  // The vertices are changed in place, so GetVertices below returns the moved points.
  file.TransformVertices(&Transform("C")->GetPointMap());
  // (1,2,3) as Chained; (0,0,0): A0 (0,1,0), A (2,2,0), B Rz (2,2,1) = (-2,2,1);
  // (0,1,0): A0 (0,2,0), A (2,4,0), B Rz (2,4,1) = (-4,2,1); then diag(1,1,3).
  std::vector<std::vector<double>> moved;
  for (int v = 0; v < 3; ++v) moved.emplace_back(file.GetVertices() + 3 * v, file.GetVertices() + 3 * v + 3);
  // Sorting by x, then y, then z frees the comparison from the order in which the reader stores
  // the vertices.
  std::sort(moved.begin(), moved.end());
  EXPECT_EQ(moved, (std::vector<std::vector<double>>{{-6, 4, 21}, {-4, 2, 3}, {-2, 2, 3}}));
}

TEST_F(FnTransformLoaded, PreTransformsNamingEachOtherStopTheLoad) {
  const std::string header = Load("cycle.vyn");
  // Leaving out the first letter matches the word with a capital or a small c.
  EXPECT_NE(header.find("ircular"), std::string::npos) << header << output_;
}

TEST_F(FnTransformLoaded, AnArgumentOfNoPointsIsRefused) {
  for (const char* model : {"wrong_shape.vyn", "scalar.vyn"}) {
    const std::string header = Load(model);
    EXPECT_NE(header, "") << model;
    // The returned header and the captured output are searched as one text, so the message may
    // stand in either.
    EXPECT_NE((header + output_).find("Argument must be a 3D vector or a structure of 3D vectors"), std::string::npos)
        << model << ": " << header << output_;
  }
}

}  // namespace
