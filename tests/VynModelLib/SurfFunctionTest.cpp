// The surface-file functions "STL_Size" and "STL_Vertices" on the generated
// fixtures and the public STL files, against the point counts and points
// that stl_function_references.py took from VTK's vtkSTLReader (run from
// Python) and numpy-stl; and GetVertices of measured surfaces and surface
// drawings, which answers from the surface its owner shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VynModelLib/VynDrawSurf.h"
#include "VynModelLib/VynFunSurface.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "tests/VynModelLib/support/SurfSTLFixture.h"

namespace {

namespace fs = std::filesystem;

// One expected point. A nonzero merge means index counts in the merged numbering that STL_Vertices
// uses with a last argument of 1, and zero means the unmerged numbering used with 0. The same
// index can therefore stand for different points in the two numberings.
struct ASamplePoint {
  int merge;
  int index;
  double point[3];
};

// The expected answers for one file: merged and unmerged are what STL_Size must give with 1 and 0.
// The samples may mix both numberings in any order, but need at least one of each, because
// ExpectAgreesWithReference builds an index list for both.
struct ASTLFileReference {
  const char* name;
  int merged;
  int unmerged;
  int numpyStlRead;
  std::vector<ASamplePoint> samples;
};

#include "tests/VynModelLib/SurfFunctionReferences.inc"

// Gives the "stl" folder below $OSMIRA_REALDATA, or an empty string when the variable is unset or
// that folder does not exist. The caller takes the empty string as its signal to skip.
std::string RealFolder() {
  const char* root = std::getenv("OSMIRA_REALDATA");
  const std::string folder = root ? std::string(root) + "/stl" : "";
  return root && fs::is_directory(folder) ? folder : "";
}

class SurfFunction : public surfstltest::SurfSTLModelTest {
 protected:
  // Loads Main = { text } written to the temporary folder.
  std::string LoadMain(const std::string& text) {
    // The counter gives each load its own file, so a test that loads several models in a loop
    // never rewrites an earlier one.
    const std::string path = Dir() + "/main" + std::to_string(++models_) + ".vyn";
    // The stream is a temporary that ends with this statement, so the text is flushed and closed
    // before LoadFile opens the path.
    std::ofstream(path) << "Main = {\n" << text << "\n};\n";
    return LoadFile(path);
  }
  const AData* DataAt(const char* path) {
    const VynValue* value = AsVynValue(Main().FindObject(path));
    return value ? value->GetData() : nullptr;
  }
  // Copies the numbers flat in storage order, whatever the dimensions: a 2 x 2 x 3 result comes
  // back as 12 numbers. A missing value or one without double data gives an empty vector, so a
  // comparison fails instead of reading through null.
  std::vector<double> FloatsAt(const char* path) {
    const AData* data = DataAt(path);
    if (!data || !data->GetDoubleData()) return {};
    return std::vector<double>(data->GetDoubleData(), data->GetDoubleData() + data->GetNumberOfElements());
  }
  int IntAt(const char* path) {
    const AData* data = DataAt(path);
    // Stays -1 if there is no data, which no point count can equal.
    int32_t value = -1;
    if (data) data->GetInt(value, 0);
    return value;
  }
  static std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

  // Calls both functions on the file and compares with the reference.
  void ExpectAgreesWithReference(const ASTLFileReference& ref, const std::string& path) {
    std::string merged, unmerged;
    // Splits the samples into two index lists and keeps their order, so the n-th merged sample is
    // the n-th point of PM, and likewise for the unmerged ones and PU.
    for (const ASamplePoint& s : ref.samples) (s.merge ? merged : unmerged) += std::to_string(s.index) + ", ";
    // Cuts the trailing comma and space: "0, 5, " becomes "0, 5". An empty list has nothing to
    // cut, hence the need for a sample of each kind.
    merged.resize(merged.size() - 2);
    unmerged.resize(unmerged.size() - 2);
    const std::string text = "VynFile F = " + Quoted(path) +
                             ";\n"
                             "VynInt NM = STL_Size(F, 1);\nVynInt NU = STL_Size(F, 0);\nVynInt NO = STL_Size(F, 7);\n"
                             "VynFloat PM = STL_Vertices(F, {" +
                             merged + "}, 1);\nVynFloat PU = STL_Vertices(F, {" + unmerged + "}, 0);\n";
    // A failed ASSERT leaves only this helper, so the calling loop still goes on to the next file.
    ASSERT_EQ(LoadMain(text), "") << ref.name << ": " << output_;
    EXPECT_EQ(IntAt("NM"), ref.merged) << ref.name;
    EXPECT_EQ(IntAt("NU"), ref.unmerged) << ref.name;
    EXPECT_EQ(IntAt("NO"), ref.merged) << ref.name << ": any value but 0 merges";
    const std::vector<double> pm = FloatsAt("PM"), pu = FloatsAt("PU");
    // Separate read positions for PM and PU. With samples merged, unmerged, merged, the third is
    // point 1 of PM and is read from numbers 3 to 5.
    size_t im = 0, iu = 0;
    for (const ASamplePoint& s : ref.samples) {
      const std::vector<double>& got = s.merge ? pm : pu;
      size_t& at = s.merge ? im : iu;
      // Checked before the reads below, so that a result that is too short ends the comparison
      // instead of running past its end.
      ASSERT_GE(got.size(), 3 * at + 3) << ref.name;
      // Points come as float32 from every reader: exactly the same numbers.
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(got[3 * at + k], s.point[k]) << ref.name << " merge " << s.merge << " point " << s.index;
      ++at;
    }
  }
};

TEST_F(SurfFunction, FixturesAgreeWithVTKAndNumpyStl) {
  for (const ASTLFileReference& ref : kFixtureFiles) ExpectAgreesWithReference(ref, loadtest::ModelPath(ref.name));
}

TEST_F(SurfFunction, PublicFilesAgreeWithVTKAndNumpyStl) {
  const std::string folder = RealFolder();
  if (folder.empty()) GTEST_SKIP() << "real data not available: $OSMIRA_REALDATA/stl";
  for (const ASTLFileReference& ref : kRealFiles) ExpectAgreesWithReference(ref, folder + "/" + ref.name);
}

// An index array of 2 x 2 must give 2 x 2 x 3: the shape of the indices with the coordinates as an
// added last dimension. Index 0 appears twice to show that repeated indices are answered each
// time.
TEST_F(SurfFunction, IndicesKeepTheirShape) {
  const std::string path = loadtest::ModelPath("stlfun/pyramid10.stl");
  ASSERT_EQ(LoadMain("VynFile F = " + Quoted(path) + "; VynFloat Q = STL_Vertices(F, {{0, 5}, {9, 0}}, 1);"), "")
      << output_;
  const AData* q = DataAt("Q");
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->GetNumberOfDimensions(), 3);
  EXPECT_EQ(q->GetDimension(0), 2);
  EXPECT_EQ(q->GetDimension(1), 2);
  EXPECT_EQ(q->GetDimension(2), 3);
  std::vector<double> expected;
  // Goes through the indices in the order of the call, not of the samples. Entry 2 of
  // kFixtureFiles has to be the pyramid file with merged samples for 0, 5 and 9; a missing one
  // would leave the expected list short.
  for (int index : {0, 5, 9, 0})
    for (const ASamplePoint& s : kFixtureFiles[2].samples)
      if (s.merge && s.index == index) expected.insert(expected.end(), s.point, s.point + 3);
  EXPECT_EQ(FloatsAt("Q"), expected);
}

TEST_F(SurfFunction, RefusedCallsNameTheFileOrTheIndex) {
  const std::string icosa = loadtest::ModelPath("stlfun/icosa.stl");
  const std::string missing = Dir() + "/no_such.stl";
  const std::string garbage = Dir() + "/garbage.stl";
  std::ofstream(garbage) << "hello world\nthis is not an STL file\n";
  // The pairs {41, 42} and {239, 240} put the last allowed index beside the first refused one,
  // which pins the limit from both sides. The same file has 42 points merged and 240 unmerged, so
  // the limit must follow the merge argument.
  const struct {
    std::string call;
    std::string text;
  } cases[] = {
      {"VynInt R = STL_Size(F, 1);", Quoted(missing) + " could not be found, please check the file path."},
      {"VynFloat R = STL_Vertices(F, {0}, 1);", Quoted(missing) + " could not be found, please check the file path."},
      // A file the reader refuses is an error, not a surface of no points.
      {"VynInt R = STL_Size(H, 0);", Quoted(garbage) + " could not be read as an STL file."},
      {"VynFloat R = STL_Vertices(G, {0, -1}, 1);",
       "Negative indices are not allowed in the vertex number array (-1, check requested index number: 1)!"},
      {"VynFloat R = STL_Vertices(G, {41, 42}, 1);",
       "Vertex index should not exceed the total number of vertices (42, allowed indices: 0 to 41)!"},
      {"VynFloat R = STL_Vertices(G, {239, 240}, 0);",
       "Vertex index should not exceed the total number of vertices (240, allowed indices: 0 to 239)!"},
  };
  for (const auto& c : cases) {
    const std::string header = LoadMain("VynFile F = " + Quoted(missing) + "; VynFile G = " + Quoted(icosa) +
                                        "; VynFile H = " + Quoted(garbage) + ";\n" + c.call);
    // The text may arrive in the returned header or in the collected output, so both are searched.
    EXPECT_NE((header + output_).find(c.text), std::string::npos) << c.call << ": " << header << output_;
  }
}

// ---- GetVertices ----

class SurfVertices : public SurfFunction {
 protected:
  // The copy lies beside the models that LoadMain writes, which name it as "icosa.stl" without a
  // folder.
  void SetUp() override {
    SurfFunction::SetUp();
    fs::copy_file(loadtest::ModelPath("stlfun/icosa.stl"), Dir() + "/icosa.stl");
  }
  // Sets S's ScaleXYZ only: the surface and the callers must follow.
  void SetScaleOfS(double s) {
    // Writes the numbers straight into the value's data and evaluates nothing itself; the test
    // asks for the evaluation afterwards.
    auto* scale = AsVynValue(Main().FindObject("Ground.S.ScaleXYZ"));
    for (int k = 0; k < 3; ++k) scale->GetData()->SetDouble(s, k);
  }
  // Merged point i of icosa.stl as VTK read it.
  static std::vector<double> Vertex(int index) {
    // Relies on icosa.stl being entry 0 of the fixtures. An index that was not sampled gives an
    // empty vector, and callers read three numbers from the result, so only sampled indices may be
    // asked for.
    for (const ASamplePoint& s : kFixtureFiles[0].samples)
      if (s.merge && s.index == index) return {s.point[0], s.point[1], s.point[2]};
    return {};
  }
};

TEST_F(SurfVertices, ASurfaceAnswersFromItsScaledMesh) {
  ASSERT_EQ(LoadMain("VynFixedRefFrame Ground = {\n"
                     "  VynSurfSTL S = { FileName = \"icosa.stl\"; ScaleXYZ = {2.0, 1.0, -1.0}; };\n"
                     "  VynDrawSurf D = { FileName = \"icosa.stl\"; ScaleXYZ = {1.0, 3.0, 1.0}; };\n"
                     "};\n"
                     "VynFloat SV = Main.Ground.S.GetVertices({0, 21, 41});\n"
                     "VynFloat DV = Main.Ground.D.GetVertices({{41}, {0}});\n"),
            "")
      << output_;
  std::vector<double> expected;
  for (int i : {0, 21, 41}) {
    const std::vector<double> v = Vertex(i);
    // ScaleXYZ {2, 1, -1} doubles x, keeps y and mirrors z. The comparison is exact, as doubling
    // and changing sign do not round.
    expected.insert(expected.end(), {2.0 * v[0], v[1], -v[2]});
  }
  EXPECT_EQ(FloatsAt("SV"), expected);
  // The indices {{41}, {0}} form a 2 x 1 array, so the result is 2 x 1 x 3 with point 41 first.
  const std::vector<double> v41 = Vertex(41), v0 = Vertex(0);
  EXPECT_EQ(FloatsAt("DV"), (std::vector<double>{v41[0], 3.0 * v41[1], v41[2], v0[0], 3.0 * v0[1], v0[2]}));
  EXPECT_EQ(DataAt("DV")->GetNumberOfDimensions(), 3);
}

TEST_F(SurfVertices, ADesignChangeReachesTheCallers) {
  ASSERT_EQ(LoadMain("VynFixedRefFrame Ground = {\n"
                     "  VynSurfSTL S = { FileName = \"icosa.stl\"; };\n"
                     "};\n"
                     "VynFloat SV = Main.Ground.S.GetVertices({41});\n"),
            "")
      << output_;
  // The unscaled answer is checked first, which shows that the later numbers come from the change
  // of scale.
  EXPECT_EQ(FloatsAt("SV"), Vertex(41));
  auto* fun = dynamic_cast<VynFunSurfVertices*>(Main().FindObject("Ground.S.GetVertices"));
  ASSERT_NE(fun, nullptr);
  // The update value is read before and after the change. It only has to grow, so the test does
  // not depend on how many updates one change causes.
  int32_t before = 0;
  fun->GetUpdFun()->GetData()->GetInt(before, 0);
  SetScaleOfS(10.0);
  // Only the caller SV is asked to evaluate; the new scale has to reach it through GetVertices and
  // the surface.
  AsVynValue(Main().FindObject("SV"))->Evaluate(AMemberAttributes::DesignVar, false);
  const std::vector<double> v = Vertex(41);
  EXPECT_EQ(FloatsAt("SV"), (std::vector<double>{10.0 * v[0], 10.0 * v[1], 10.0 * v[2]}));
  int32_t after = 0;
  fun->GetUpdFun()->GetData()->GetInt(after, 0);
  EXPECT_GT(after, before);
}

TEST_F(SurfVertices, RefusedIndicesNameThemselves) {
  const struct {
    const char* call;
    const char* text;
  } cases[] = {
      {"{3, -2}",
       "Negative indices are not allowed in the vertex indices array (-2, check requested index number: 1)!"},
      {"{42}", "Vertex index should not exceed the total number of vertices (42, allowed indices: 0 to 41)!"},
  };
  // In {3, -2} the message must give both the refused value, -2, and its position counted from 0,
  // which is 1. For {42} it gives the count and the allowed range.
  for (const auto& c : cases) {
    const std::string header = LoadMain(std::string("VynFixedRefFrame Ground = {\n"
                                                    "  VynSurfSTL S = { FileName = \"icosa.stl\"; };\n"
                                                    "};\n"
                                                    "VynFloat SV = Main.Ground.S.GetVertices(") +
                                        c.call + ");\n");
    EXPECT_NE((header + output_).find(c.text), std::string::npos) << c.call << ": " << header << output_;
  }
}

}  // namespace
