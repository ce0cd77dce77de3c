// The surface-based morph on the generated fixtures: a bent icosahedron
// against SciPy's RBFInterpolator through the same landmarks
// (stl_function_references.py), affine images that degree 1 reproduces,
// closest points on a larger sphere, the sampling stride and per-surface
// counts, resampling only after a geometry change, and the definition
// errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VynModelLib/VynFunTransform3DSTL.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "tests/VynModelLib/support/SurfSTLFixture.h"

namespace {

namespace fs = std::filesystem;

#include "tests/VynModelLib/TransformSTLReferences.inc"

// Every model here is text written by the test itself. SetUp puts the STL files beside it,
// LoadMain writes and loads the text, and FloatsAt and Transform then read the loaded model.
// Pointers obtained from one model must not be used after the next LoadMain.
class TransformSTL : public surfstltest::SurfSTLModelTest {
 protected:
  void SetUp() override {
    // The models name these files without a folder, so they are placed in the directory that also
    // receives the model text. copy_file throws if the target exists, so Dir() must not hold them
    // already.
    for (const char* name : {"icosa.stl", "icosa_bent.stl", "pyramid10.stl", "pyramid11.stl"})
      fs::copy_file(loadtest::ModelPath(std::string("stlfun/") + name), Dir() + "/" + name);
  }
  // Wraps the text in Main and returns what LoadFile returns, empty on success. The counter gives
  // each load within a test its own file name, main1.vyn, then main2.vyn and so on.
  std::string LoadMain(const std::string& text) {
    const std::string path = Dir() + "/main" + std::to_string(++models_) + ".vyn";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadFile opens the file.
    std::ofstream(path) << "Main = {\n" << text << "\n};\n";
    return LoadFile(path);
  }
  // Copies the numbers in storage order, a matrix row by row. A missing object or one without
  // double data gives an empty vector, which the callers' size checks turn into a failure.
  std::vector<double> FloatsAt(const char* path) {
    const VynValue* value = AsVynValue(Main().FindObject(path));
    if (!value || !value->GetData() || !value->GetData()->GetDoubleData()) return {};
    const AData& data = *value->GetData();
    return std::vector<double>(data.GetDoubleData(), data.GetDoubleData() + data.GetNumberOfElements());
  }
  // Gives nullptr when the name is unknown or belongs to another class, as dynamic_cast passes a
  // null pointer through.
  VynFunTransform3DSTL* Transform(const char* name = "T") {
    return dynamic_cast<VynFunTransform3DSTL*>(Main().FindObject(name));
  }
  // Writes the rows as a matrix literal of the script, for example {{1, 2, 3}, {4, 5, 6}}.
  template <size_t N>
  static std::string Rows(const double (&rows)[N][3]) {
    std::string text = "{";
    for (size_t i = 0; i < N; ++i) {
      // At 17 significant digits a double takes at most 24 characters, so three of them with
      // braces and commas stay well below 128.
      char row[128];
      // 17 significant digits bring a double back unchanged after parsing, so the script works on
      // exactly the numbers the test compares with.
      std::snprintf(row, sizeof row, "%s{%.17g, %.17g, %.17g}", i ? ", " : "", rows[i][0], rows[i][1], rows[i][2]);
      text += row;
    }
    return text + "}";
  }
  // Relative to the magnitude, absolute below 1.
  static void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected, double tol,
                          const std::string& what) {
    // Guards the indexing in the loop. The fatal check leaves just this helper, and the calling
    // test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    // With tol 1e-9 an expected 50 may be off by 5e-8 and an expected 0.2 by 1e-9. A tol of 0
    // demands equality.
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(actual[i], expected[i], tol * std::max(1.0, std::fabs(expected[i]))) << what << " " << i;
  }
  static std::vector<double> Flat(const double (*rows)[3], size_t n) {
    std::vector<double> out;
    for (size_t i = 0; i < n; ++i) out.insert(out.end(), rows[i], rows[i] + 3);
    return out;
  }
  static constexpr size_t kQueries = sizeof(kMorphQueries) / sizeof(kMorphQueries[0]);
};

// 42 vertices and 14 landmarks give a stride of 3. With closest-point matching off, a landmark's
// partner is the vertex of the same number in the second file, so both files must list their
// vertices in the same order.
TEST_F(TransformSTL, VertexMatchingAgreesWithScipy) {
  ASSERT_EQ(LoadMain("VynFunTransform3DSTL T = { FileName0 = \"icosa.stl\"; FileName1 = \"icosa_bent.stl\";\n"
                     "  NumPoints = 14; UseClosestPointMatchingOnOff = Off; PolynomDegree = 1;\n"
                     "  RBFDef = { Type = RBF_Triharmonic; }; };\n"
                     "VynMatrix Out = T(" +
                     Rows(kMorphQueries) + ");\n"),
            "")
      << output_;
  // The checks below use the pointer without testing it again.
  ASSERT_NE(Transform(), nullptr);
  // The landmarks are every third vertex in the order the reader met them.
  EXPECT_EQ(Transform()->GetLandmarks(), Flat(kMorphSources, kMorphLandmarks));
  // Zero tolerance: partners are vertices read from the file and must not pass through any
  // calculation that rounds.
  ExpectClose(Transform()->GetLandmarkTargets(), Flat(kMorphTargets, kMorphLandmarks), 0.0, "partners");
  ExpectClose(FloatsAt("Out"), Flat(kMorphExpected, kQueries), 1e-9, "scipy");
  // The last two queries are the first two landmarks: they land on their
  // partners.
  const std::vector<double> out = FloatsAt("Out");
  // The last six numbers are two rows of three. An interpolant without smoothing passes through
  // its landmarks, so these rows test that property apart from the reference values.
  ExpectClose(std::vector<double>(out.end() - 6, out.end()), Flat(kMorphTargets, 2), 1e-9, "landmarks");
}

// When the partners are an affine image of the landmarks, the linear polynomial alone fits them
// and the radial weights vanish. The map is then right away from the landmarks too, which the
// queries check.
TEST_F(TransformSTL, AffineImagesAreReproducedEverywhere) {
  const struct {
    const char* members;
    double scale[3];
  } cases[] = {
      // The same file: the identity.
      {"FileName1 = \"icosa.stl\";", {1.0, 1.0, 1.0}},
      // The file onto itself scaled: that scale everywhere, with r^3 and a
      // linear polynomial.
      {"FileName1 = \"icosa.stl\"; ScaleXYZ1 = {1.1, 0.9, 1.0};", {1.1, 0.9, 1.0}},
  };
  // Both cases share the same definition and differ in the second file's members, so a failure
  // names those members.
  for (const auto& c : cases) {
    ASSERT_EQ(LoadMain(std::string("VynFunTransform3DSTL T = { FileName0 = \"icosa.stl\"; ") + c.members +
                       "\n  NumPoints = 14; UseClosestPointMatchingOnOff = Off; PolynomDegree = 1;\n"
                       "  RBFDef = { Type = RBF_Triharmonic; }; };\n"
                       "VynMatrix Out = T(" +
                       Rows(kMorphQueries) + ");\n"),
              "")
        << c.members << output_;
    std::vector<double> expected = Flat(kMorphQueries, kQueries);
    // i % 3 picks the axis: element 4 is the y of the second row and takes the factor 0.9 in the
    // second case.
    for (size_t i = 0; i < expected.size(); ++i) expected[i] *= c.scale[i % 3];
    ExpectClose(FloatsAt("Out"), expected, 1e-9, c.members);
  }
}

// The matching switch is left at its default here, so partners are closest points on the scaled
// facets and need not be vertices.
TEST_F(TransformSTL, ClosestPointsLieOnTheLargerSphere) {
  ASSERT_EQ(LoadMain("VynFunTransform3DSTL T = { FileName0 = \"icosa.stl\"; FileName1 = \"icosa.stl\";\n"
                     "  ScaleXYZ1 = {1.2, 1.2, 1.2}; NumPoints = 20; PolynomDegree = 1;\n"
                     "  RBFDef = { Type = RBF_Triharmonic; }; };\n"
                     "VynMatrix Out = T(" +
                     Rows(kMorphSources) + ");\n"),
            "")
      << output_;
  const std::vector<double>& targets = Transform()->GetLandmarkTargets();
  // 20 landmarks of three coordinates. The loop below relies on this size.
  ASSERT_EQ(targets.size(), 60u);
  // The facets of the once-subdivided icosahedron lie between 0.9 and 1 from
  // its centre; scaled by 1.2 every partner lies in that shell.
  for (size_t i = 0; i < 60; i += 3) {
    const double r =
        std::sqrt(targets[i] * targets[i] + targets[i + 1] * targets[i + 1] + targets[i + 2] * targets[i + 2]);
    EXPECT_GT(r, 1.2 * 0.9) << i / 3;
    // The tiny factor allows for rounding when a partner falls on a vertex, exactly at radius 1.2.
    EXPECT_LE(r, 1.2 * (1.0 + 1e-12)) << i / 3;
  }
  // Sources on the unit sphere go out to the larger one.
  const std::vector<double> out = FloatsAt("Out");
  // The queries are vertices 0, 3, 6 and so on, while 20 landmarks out of 42 give stride 2. Vertex
  // 3 is therefore interpolated and vertex 6 is a landmark.
  for (size_t i = 0; i < out.size(); i += 3) {
    const double r = std::sqrt(out[i] * out[i] + out[i + 1] * out[i + 1] + out[i + 2] * out[i + 2]);
    EXPECT_GT(r, 1.2 * 0.9) << i / 3;
    // The upper limit is 1.224, wider than for the partners, because the interpolant may swing
    // slightly beyond the sphere between landmarks.
    EXPECT_LT(r, 1.2 * 1.02) << i / 3;
  }
}

// The stride runs on over the border between the surfaces instead of starting again. Surface A has
// 10 vertices, so overall vertices 10 and 15 are vertices 0 and 5 of B.
TEST_F(TransformSTL, LandmarksAreTakenWithOneStrideOverTheSurfaces) {
  ASSERT_EQ(LoadMain("VynFixedRefFrame Ground = {\n"
                     "  VynSurfSTL A = { FileName = \"pyramid10.stl\"; };\n"
                     "  VynSurfSTL B = { FileName = \"pyramid11.stl\"; };\n"
                     "};\n"
                     "VynFunTransform3DSTL T = { SurfaceObjects0 = {&Main.Ground.A, &Main.Ground.B};\n"
                     "  SurfaceObjects1 = {&Main.Ground.A, &Main.Ground.B}; NumPoints = 4; PolynomDegree = 0; };\n"
                     "VynVec3 Out = T({0.5, 0.5, 0.5});\n"),
            "")
      << output_;
  VynFunTransform3DSTL* t = Transform();
  ASSERT_NE(t, nullptr);
  // 21 vertices, 4 landmarks: stride 5, vertices 0, 5, 10 and 15.
  EXPECT_EQ(t->GetSurfaceLandmarkCounts(), (std::vector<int32_t>{2, 2}));
  const double* a = Surface("A")->GetActiveMesh()->GetVertices();
  const double* b = Surface("B")->GetActiveMesh()->GetVertices();
  // Vertices are stored as consecutive x, y, z, so vertex 5 starts at offset 15.
  const std::vector<double> expected = {a[0], a[1], a[2], a[15], a[16], a[17], b[0], b[1], b[2], b[15], b[16], b[17]};
  EXPECT_EQ(t->GetLandmarks(), expected);
  // Every landmark is on its own surface: its partner is itself.
  ExpectClose(t->GetLandmarkTargets(), expected, 1e-12, "partners");
}

// Asking for too many landmarks is no error: the load succeeds, prints a notice and goes on with
// the number of vertices there are.
TEST_F(TransformSTL, TooManyLandmarksTakeEveryVertex) {
  ASSERT_EQ(LoadMain("VynFunTransform3DSTL T = { FileName0 = \"icosa.stl\"; FileName1 = \"icosa.stl\";\n"
                     "  NumPoints = 100; UseClosestPointMatchingOnOff = Off; PolynomDegree = 1; };\n"
                     "VynVec3 Out = T({0.1, 0.2, 0.3});\n"),
            "")
      << output_;
  EXPECT_NE(output_.find("Number of requested landmarks (100) exceeds number of source surface vertices (42). Using "
                         "the latter one."),
            std::string::npos)
      << output_;
  // All 42 vertices with three coordinates each, 126 numbers instead of 300.
  EXPECT_EQ(Transform()->GetLandmarks().size(), 3u * 42u);
}

TEST_F(TransformSTL, LandmarksAreResampledOnlyAfterAGeometryChange) {
  ASSERT_EQ(LoadMain("VynFixedRefFrame Ground = { VynSurfSTL S = { FileName = \"icosa.stl\"; }; };\n"
                     "VynFunTransform3DSTL T = { SurfaceObjects0 = {&Main.Ground.S}; FileName1 = \"icosa.stl\";\n"
                     "  UseSurfaceCorrespondence = Off; NumPoints = 6; PolynomDegree = 1; };\n"
                     "VynVec3 Out = T({0.1, 0.2, 0.3});\n"),
            "")
      << output_;
  VynFunTransform3DSTL* t = Transform();
  ASSERT_NE(t, nullptr);
  // Later checks are relative to this value, so the test does not depend on how many updates the
  // load itself performs.
  const int32_t first = t->GetUpdSurfacesValue();
  // A copy, not a reference: the vector inside the transform is refilled by the resampling further
  // down.
  const std::vector<double> landmarks = t->GetLandmarks();
  // Nothing has changed since the load, so this call must leave the counter alone.
  t->UpdateSurfaces();
  EXPECT_EQ(t->GetUpdSurfacesValue(), first);
  // Below the tolerance of 1e-5 nothing changed either.
  auto* scale = AsVynValue(Main().FindObject("Ground.S.ScaleXYZ"));
  // On a sphere of radius 1 this moves a vertex by about 1e-6, a tenth of the tolerance.
  for (int k = 0; k < 3; ++k) scale->GetData()->SetDouble(1.0 + 1e-6, k);
  // The order matters: UpdateDesign carries the new scale into the surface's mesh, and the
  // transform can notice it only afterwards.
  Surface("S")->UpdateDesign();
  t->UpdateSurfaces();
  EXPECT_EQ(t->GetUpdSurfacesValue(), first);
  // Doubling moves the vertices by up to 1, far beyond the tolerance.
  for (int k = 0; k < 3; ++k) scale->GetData()->SetDouble(2.0, k);
  Surface("S")->UpdateDesign();
  t->UpdateSurfaces();
  // One geometry change raises the counter by exactly one.
  EXPECT_EQ(t->GetUpdSurfacesValue(), first + 1);
  std::vector<double> doubled = landmarks;
  for (double& x : doubled) x *= 2.0;
  // Exact comparison works because multiplying a double by 2 does not round, and the unchanged
  // stride picks the same vertices.
  EXPECT_EQ(t->GetLandmarks(), doubled);
}

// Each entry pairs the members of one faulty definition with the message it must produce.
// NumPoints is 4 except in the last entry, so the earlier ones are not stopped by the check on
// that number.
TEST_F(TransformSTL, DefinitionErrors) {
  const struct {
    std::string body;
    const char* text;
  } cases[] = {
      {"FileName1 = \"icosa.stl\"; NumPoints = 4;",
       "Missing source surface objects/filenames. Please use SurfaceObjects0 or FileName0 to provide surfaces."},
      {"FileName0 = \"icosa.stl\"; NumPoints = 4;",
       "Missing target surface objects/filenames. Please use SurfaceObjects1 or FileName1 to provide surfaces."},
      {"SurfaceObjects0 = {&Main.Ground.Ball}; FileName1 = \"icosa.stl\"; NumPoints = 4;",
       "SurfacesObjects0 objects need to belong to the VynSurfSTL class."},
      {"FileName0 = \"icosa.stl\"; SurfaceObjects1 = {&Main.Ground.Ball}; NumPoints = 4;",
       "SurfacesObjects1 objects need to belong to the VynSurfSTL class."},
      {"FileName0 = \"icosa.stl\"; FileName1 = \"pyramid10.stl\"; NumPoints = 4; UseClosestPointMatchingOnOff = Off;",
       "Node to node correspondence requires matching number of vertices. Please use UseClosestPointMatchingOnOff = "
       "On."},
      {"SurfaceObjects0 = {&Main.Ground.A, &Main.Ground.B}; SurfaceObjects1 = {&Main.Ground.A}; NumPoints = 4;",
       "Number of source and target surfaces needs to match to use this option"},
      {"FileName0 = \"icosa.stl\"; FileName1 = \"icosa.stl\"; NumPoints = 0;", "NumPoints must be at least 1."},
  };
  for (const auto& c : cases) {
    // The same three surfaces are declared for all cases, whether or not the body refers to them,
    // so the definition of T is what differs between loads.
    const std::string header = LoadMain(
        "VynFixedRefFrame Ground = {\n"
        "  VynSurfSphere Ball = { Radius = 0.5; };\n"
        "  VynSurfSTL A = { FileName = \"pyramid10.stl\"; };\n"
        "  VynSurfSTL B = { FileName = \"pyramid11.stl\"; };\n"
        "};\n"
        "VynFunTransform3DSTL T = { " +
        c.body + " };\nVynVec3 Out = T({0.1, 0.2, 0.3});\n");
    // The message may stand in the returned text or in the printed output, so both are searched as
    // one string.
    EXPECT_NE((header + output_).find(c.text), std::string::npos) << c.body << ": " << header << output_;
  }
}

TEST_F(TransformSTL, PreTransformsMoveTheSourceSurfaceBeforeItsLandmarksAreTaken) {
  // The source is shifted by (1, 0, 0) first, then morphed onto the scaled
  // file: F(x + t) = S x for every vertex x, and degree 1 makes F affine, so
  // T(q) = F(q + t) = S q. Landmarks taken from the unshifted surface, or a
  // call that skipped the shift, would each leave a multiple of t behind.
  ASSERT_EQ(LoadMain("VynFunTransform3DLin XShift = { ScaleMat = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};\n"
                     "  Offset = {1.0, 0.0, 0.0}; };\n"
                     "VynFunTransform3DSTL T = { PreTransforms = {&Main.XShift};\n"
                     "  FileName0 = \"icosa.stl\"; FileName1 = \"icosa.stl\"; ScaleXYZ1 = {1.1, 0.9, 1.0};\n"
                     "  NumPoints = 14; UseClosestPointMatchingOnOff = Off; PolynomDegree = 1;\n"
                     "  RBFDef = { Type = RBF_Triharmonic; }; };\n"
                     "VynMatrix Out = T(" +
                     Rows(kMorphQueries) + ");\n"),
            "")
      << output_;
  // These are the landmarks after the shift, in the coordinates the morph itself works in.
  const std::vector<double>& landmarks = Transform()->GetLandmarks();
  // Fatal, because the loop below indexes three numbers for each landmark.
  ASSERT_EQ(landmarks.size(), 3 * kMorphLandmarks);
  // Only x is shifted. Adding 1.0 here repeats the transform's own addition, so the results can be
  // compared without tolerance.
  for (size_t i = 0; i < kMorphLandmarks; ++i) EXPECT_EQ(landmarks[3 * i], kMorphSources[i][0] + 1.0) << i;
  std::vector<double> expected = Flat(kMorphQueries, kQueries);
  const double scale[3] = {1.1, 0.9, 1.0};
  // The shift leaves no trace in the result: a query with x = 0.5 is moved to 1.5 and must come
  // out at 0.55, not at 1.65.
  for (size_t i = 0; i < expected.size(); ++i) expected[i] *= scale[i % 3];
  ExpectClose(FloatsAt("Out"), expected, 1e-9, "shifted then morphed");
}

/// A file of the real-data folder, or empty when the folder is absent.
std::string RealSTL(const char* name) {
  // getenv gives a null pointer when the variable is unset. That case and a missing file both end
  // in an empty string, on which the callers skip their test.
  const char* root = std::getenv("OSMIRA_REALDATA");
  if (!root) return {};
  const fs::path path = fs::path(root) / "stl" / name;
  return fs::exists(path) ? path.string() : std::string();
}

// With closest-point matching off, the partner of a vertex is that same vertex scaled, so the
// landmark pairs are affine and the linear polynomial reproduces the scale, even for queries off
// the surface.
TEST_F(TransformSTL, RealFemurOntoItselfScaledIsThatScaleEverywhere) {
  const std::string femur = RealSTL("r_femur.stl");
  if (femur.empty()) GTEST_SKIP() << "real STL files not found (OSMIRA_REALDATA)";
  // Points around and inside the bone, which spans about 7 x 45 x 10 cm.
  const double queries[][3] = {{0.0, -0.2, 0.01}, {0.03, 0.02, 0.06}, {-0.03, -0.43, -0.03}, {0.01, -0.1, 0.0}};
  ASSERT_EQ(LoadMain("VynFunTransform3DSTL T = { FileName0 = \"" + femur + "\"; FileName1 = \"" + femur +
                     "\";\n"
                     "  ScaleXYZ1 = {1.1, 0.9, 1.0}; NumPoints = 60; UseClosestPointMatchingOnOff = Off;\n"
                     "  PolynomDegree = 1; RBFDef = { Type = RBF_Triharmonic; }; };\n"
                     "VynMatrix Out = T(" +
                     Rows(queries) + ");\n"),
            "")
      << output_;
  const std::vector<double> out = FloatsAt("Out");
  // Four points of three coordinates; the loop reads exactly these twelve numbers.
  ASSERT_EQ(out.size(), 12u);
  const double scale[3] = {1.1, 0.9, 1.0};
  // i / 3 is the row and i % 3 the axis. The tolerance is absolute, since all expected values are
  // below 1.
  for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(out[i], queries[i / 3][i % 3] * scale[i % 3], 1e-9) << i;
}

TEST_F(TransformSTL, RealSphereGoesOntoTheLargerSphereWithinItsChordError) {
  const std::string sphere = RealSTL("sphere_10cm_radius.stl");
  if (sphere.empty()) GTEST_SKIP() << "real STL files not found (OSMIRA_REALDATA)";
  // V reads the vertices of the same file inside the script, and Out sends all of them through T
  // in one call, landmarks and the vertices between them alike.
  ASSERT_EQ(LoadMain("VynFunTransform3DSTL T = { FileName0 = \"" + sphere + "\"; FileName1 = \"" + sphere +
                     "\";\n"
                     "  ScaleXYZ1 = {1.2, 1.2, 1.2}; NumPoints = 200; PolynomDegree = 1;\n"
                     "  RBFDef = { Type = RBF_Triharmonic; }; };\n"
                     "VynFile F = \"" +
                     sphere +
                     "\";\nVynMatrix V = STL_Vertices(F, iarr(0, STL_Size(F, 1)[0] - 1), 1);\n"
                     "VynMatrix Out = T(V);\n"),
            "")
      << output_;
  // Every outer facet's plane lies at least 0.0998989 from the centre
  // (numpy-stl), so a closest point on the scaled copy is at least
  // 0.12 * 0.998989 out, and at most 0.12.
  const double inner = 0.12 * 0.998989, outer = 0.12 * (1.0 + 1e-12);
  const std::vector<double>& targets = Transform()->GetLandmarkTargets();
  const std::vector<double>& sources = Transform()->GetLandmarks();
  // Both vectors are walked with one index below, so their sizes must agree.
  ASSERT_EQ(targets.size(), sources.size());
  // The map takes each outer landmark onto its partner: within the chord
  // error of radius 0.12.
  int outerLandmarks = 0;
  for (size_t i = 0; i < sources.size(); i += 3) {
    // The nominal radius is 0.1, so a landmark nearer than 0.099 is not on the outer surface, and
    // the shell limits do not apply to it.
    if (std::hypot(sources[i], sources[i + 1], sources[i + 2]) < 0.099) continue;
    ++outerLandmarks;
    EXPECT_GE(std::hypot(targets[i], targets[i + 1], targets[i + 2]), inner) << i / 3;
    EXPECT_LE(std::hypot(targets[i], targets[i + 1], targets[i + 2]), outer) << i / 3;
    double mapped[3];
    // The result comes first and the input second in this call. It evaluates the map directly,
    // without going through the script.
    Transform()->TransformPoint(mapped, &sources[i], nullptr);
    const double r = std::hypot(mapped[0], mapped[1], mapped[2]);
    // The partners met the limits without this slack; the mapped points also carry the rounding of
    // the solved interpolation, hence 1e-9 on both sides.
    EXPECT_GE(r, inner - 1e-9) << i / 3;
    EXPECT_LE(r, outer + 1e-9) << i / 3;
  }
  // Keeps the loop from passing because nearly all landmarks were skipped: more than 150 of the
  // 200 requested must have been tested.
  EXPECT_GT(outerLandmarks, 150);
  // Between the 200 landmarks the rest of the outer vertices are
  // interpolated: near the larger sphere, not on it.
  const std::vector<double> v = FloatsAt("V"), out = FloatsAt("Out");
  ASSERT_EQ(v.size(), out.size());
  // More than 3000 numbers means over 1000 vertices, so most of those tested below are not
  // landmarks.
  ASSERT_GT(v.size(), 3000u);
  // The tolerance is one percent, 0.0012 on a radius of 0.12, against the much tighter limits at
  // the landmarks. Inner vertices are left out as before.
  for (size_t i = 0; i < v.size(); i += 3)
    if (std::hypot(v[i], v[i + 1], v[i + 2]) >= 0.099)
      EXPECT_NEAR(std::hypot(out[i], out[i + 1], out[i + 2]), 0.12, 0.01 * 0.12) << i / 3;
}

}  // namespace
