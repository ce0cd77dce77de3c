// Scaled, mirrored and transformed measured surfaces: the mesh is always
// made again from the file's mesh, and only when its inputs changed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "VynScript/VynValue.h"
#include "VynStd/FnTransform3D.h"
#include "tests/VynModelLib/support/SurfSTLFixture.h"

namespace {

class SurfSTLDesign : public surfstltest::SurfSTLModelTest {
 protected:
  // Surfaces Plain (no scale) and S of the same file, S with the text given.
  std::string LoadPair(const std::string& inside) {
    mechtest::WriteBytes(Dir() + "/box.stl", mechtest::AsciiSTL(Box()));
    const std::string text =
        "Main = {\n  VynFixedRefFrame Ground = {\n"
        "    VynSurfSTL Plain = { FileName = \"box.stl\"; };\n"
        "    VynSurfSTL S = { FileName = \"box.stl\"; " +
        inside + " };\n  };\n};\n";
    std::ofstream(Dir() + "/pair.vyn") << text;
    return LoadFile(Dir() + "/pair.vyn");
  }
  // A box of sides 1, 2, 3 from the origin, so that every axis differs.
  static std::vector<std::vector<double>> Box() {
    std::vector<std::vector<double>> facets = mechtest::CubeFacets();
    for (auto& f : facets)
      for (size_t i = 0; i < f.size(); ++i) f[i] *= double(i % 3 + 1);
    return facets;
  }
  int UpdDesign(const char* name) {
    int32_t count = 0;
    Surface(name)->GetUpdDesign()->GetData()->GetInt(count, 0);
    return count;
  }
  void SetScale(double x, double y, double z) {
    auto* scale = static_cast<VynValue*>(Surface("S")->FindMemberByName(ACollectedStr("ScaleXYZ")));
    const double s[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) scale->GetData()->SetDouble(s[k], k);
  }
  // S's vertices against Plain's mapped by f.
  template <class Map>
  void ExpectVerticesMapped(const Map& f) {
    const AMech::CVynSurfFile_Implementation* file = Surface("Plain")->GetActiveMesh();
    const AMech::CVynSurfFile_Implementation* mesh = Surface("S")->GetActiveMesh();
    ASSERT_EQ(mesh->GetNumVertices(), file->GetNumVertices());
    for (int32_t v = 0; v < file->GetNumVertices(); ++v) {
      double expected[3];
      f(file->GetVertices() + 3 * v, expected);
      for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(mesh->GetVertices()[3 * v + k], expected[k]) << v << "," << k;
    }
    // The geometry is built from the active mesh.
    const double at[4] = {0.0, 1.0, 0.0, 0.0};
    double point[3], corner[3];
    Surface("S")->GetPoint(point, at);
    f(file->GetVertices() + 3 * file->GetTriangles()[0], corner);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(point[k], corner[k]);
  }
};

TEST_F(SurfSTLDesign, AScaleMakesAScaledCopyCountedOnce) {
  ASSERT_EQ(LoadPair("ScaleXYZ = {0.001, 0.001, 0.001};"), "") << output_;
  EXPECT_TRUE(Surface("S")->UsesOwnMesh());
  EXPECT_FALSE(Surface("Plain")->UsesOwnMesh());
  EXPECT_EQ(UpdDesign("S"), UpdDesign("Plain") + 1);
  ExpectVerticesMapped([](const double* p, double* q) {
    for (int k = 0; k < 3; ++k) q[k] = p[k] * 0.001;
  });
  for (const char* name : {"Plain", "S"}) {
    double upper = 0;
    Surface(name)->GetParamUpperBounds(&upper);
    EXPECT_EQ(upper, 11.0) << name;
  }
}

TEST_F(SurfSTLDesign, ANegativeScaleMirrorsAndFlipsTheOrientation) {
  ASSERT_EQ(LoadPair("ScaleXYZ = {1.0, 1.0, -1.0};"), "") << output_;
  ExpectVerticesMapped([](const double* p, double* q) { q[0] = p[0], q[1] = p[1], q[2] = -p[2]; });
  EXPECT_NE(Surface("S")->GetActiveMesh()->GetOrientation(), Surface("Plain")->GetActiveMesh()->GetOrientation());
}

// Each design update starts from the file's mesh; an unchanged scale leaves
// mesh and geometry as they are, and (1, 1, 1) brings back the file's mesh.
TEST_F(SurfSTLDesign, DesignUpdatesDoNotAccumulateAndOneReturnsToTheFile) {
  ASSERT_EQ(LoadPair("ScaleXYZ = {2.0, 2.0, 2.0};"), "") << output_;
  const int first = UpdDesign("S");
  const AMech::Surface* geometry = Surface("S")->GetGeometry();
  Surface("S")->UpdateDesign();
  EXPECT_EQ(UpdDesign("S"), first);
  EXPECT_EQ(Surface("S")->GetGeometry(), geometry);

  SetScale(3.0, 0.5, 2.0);
  Surface("S")->UpdateDesign();
  EXPECT_EQ(UpdDesign("S"), first + 1);
  ExpectVerticesMapped([](const double* p, double* q) { q[0] = 3 * p[0], q[1] = 0.5 * p[1], q[2] = 2 * p[2]; });

  SetScale(1.0, 1.0, 1.0);
  Surface("S")->UpdateDesign();
  EXPECT_EQ(UpdDesign("S"), first + 2);
  EXPECT_FALSE(Surface("S")->UsesOwnMesh());
  // The file's mesh, shared by the readers of one file.
  EXPECT_EQ(Surface("S")->GetActiveMesh()->GetVertices(), Surface("Plain")->GetActiveMesh()->GetVertices());
  ExpectVerticesMapped([](const double* p, double* q) { q[0] = p[0], q[1] = p[1], q[2] = p[2]; });
}

TEST_F(SurfSTLDesign, TransformsAreAppliedAfterTheScale) {
  ASSERT_EQ(LoadPair("ScaleXYZ = {2.0, 1.0, 1.0}; VynFunTransform3DLin T = { ScaleMat = {{0.0, -1.0, 0.0}, "
                     "{1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}}; Offset = {0.0, 0.0, 5.0}; };"),
            "")
      << output_;
  // Scale first: (2x, y, z); then the offset, then the matrix rows.
  ExpectVerticesMapped([](const double* p, double* q) { q[0] = -p[1], q[1] = 2 * p[0], q[2] = p[2] + 5.0; });
}

TEST_F(SurfSTLDesign, AnIdentityTransformActsAsNone) {
  ASSERT_EQ(LoadPair("VynFunTransform3DIdentity Id = {};"), "") << output_;
  EXPECT_FALSE(Surface("S")->UsesOwnMesh());
  EXPECT_EQ(UpdDesign("S"), UpdDesign("Plain"));
  // The file's mesh, shared by the readers of one file.
  EXPECT_EQ(Surface("S")->GetActiveMesh()->GetVertices(), Surface("Plain")->GetActiveMesh()->GetVertices());
}

TEST_F(SurfSTLDesign, TwoTransformsBreakTheMemberLimit) {
  const std::string header = LoadPair("VynFunTransform3DIdentity A = {}; VynFunTransform3DIdentity B = {};");
  EXPECT_NE(header, "") << output_;
  EXPECT_NE((header + output_).find("VynFunTransform3D"), std::string::npos) << header << output_;
}

// The transform's inputs are inputs of the design: a new offset moves the
// mesh at the next design update.
TEST_F(SurfSTLDesign, ANewTransformInputMovesTheMeshAgain) {
  ASSERT_EQ(LoadPair("VynFunTransform3DLin T = { ScaleMat = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}; "
                     "Offset = {0.0, 0.0, 5.0}; };"),
            "")
      << output_;
  const int first = UpdDesign("S");
  auto* transform = static_cast<VynFunTransform3D*>(Surface("S")->FindMemberByName(ACollectedStr("T")));
  auto* offset = static_cast<VynValue*>(transform->FindMemberByName(ACollectedStr("Offset")));
  offset->GetData()->SetDouble(7.0, 2);
  transform->UpdateFunData();
  Surface("S")->UpdateDesign();
  EXPECT_EQ(UpdDesign("S"), first + 1);
  ExpectVerticesMapped([](const double* p, double* q) { q[0] = p[0], q[1] = p[1], q[2] = p[2] + 7.0; });
}

}  // namespace
