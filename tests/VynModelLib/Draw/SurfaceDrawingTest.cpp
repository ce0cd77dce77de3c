// The surface drawings on small fixtures: corner normals of a cube and a
// sphere against NumPy's angle-weighted sums, the corner order in the four
// combinations of mirroring and winding, the shown surface and its rebuilds,
// "Export surface" against a NumPy transform of the input file (with
// admesh and VTK reading the files where they are installed), the VRML
// face set against its golden text, and the parametric and STL-file
// drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/SurfaceCorners.h"
#include "VynModelLib/Draw/SurfaceDrawing.h"
#include "VynModelLib/VynDrawParamSurf.h"
#include "VynModelLib/VynDrawSurf.h"
#include "VynModelLib/VynSurface.h"
#include "VynScript/ClassOperationInterface.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/OperationHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnTransform3D.h"
#include "mech/VynSurfFile.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSTLGeometry.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

// One expected export. The name labels the failing case, the volume is the signed volume the
// written facets must reach, and the vertices are a flat list of three numbers per point and nine
// per facet. The volume also scales its own tolerance, so it has to be positive.
struct AExportReference {
  const char* name;
  double volume;
  std::vector<double> vertices;
};

// Row k belongs to row k of the case table in ExportSurfaceMatchesNumPy. The two are paired by
// index, so a case added or moved there needs the same change in the include file. The macro
// defined around the include selects which section of that file is pasted here.
const AExportReference kExportReferences[] = {
#define SURF_EXPORT_CASES
#include "tests/VynModelLib/Draw/SurfaceReferences.inc"
#undef SURF_EXPORT_CASES
};

// Three numbers per corner and nine per triangle, in the order of the file's triangles. The
// normals test reads them at 3 * corner + i without a bounds check, so each table needs nine
// numbers for each triangle of its surface.
const double kCube0[] = {
#define SURF_NORMALS_CUBE_0
#include "tests/VynModelLib/Draw/SurfaceReferences.inc"
#undef SURF_NORMALS_CUBE_0
};
const double kCube523[] = {
#define SURF_NORMALS_CUBE_523
#include "tests/VynModelLib/Draw/SurfaceReferences.inc"
#undef SURF_NORMALS_CUBE_523
};
const double kSphere0[] = {
#define SURF_NORMALS_SPHERE_0
#include "tests/VynModelLib/Draw/SurfaceReferences.inc"
#undef SURF_NORMALS_SPHERE_0
};
const double kSphere523[] = {
#define SURF_NORMALS_SPHERE_523
#include "tests/VynModelLib/Draw/SurfaceReferences.inc"
#undef SURF_NORMALS_SPHERE_523
};

// Resolves a name below the folder given by OSMIRA_LOAD_MODELS. The VRML test climbs out of that
// folder with "../golden/" to reach its expected texts.
std::string Fixture(const std::string& name) {
  return osmira::test::PathFromEnvironment("OSMIRA_LOAD_MODELS") + "/" + name;
}

// Gives null when ReadSTL refuses the file, so callers assert on the result before using it. The
// path's bytes are widened one to one to UTF-16, which expects an ASCII path.
std::unique_ptr<AMech::CVynSurfFile_Implementation> ReadFixture(const std::string& name) {
  const std::string path = Fixture(name);
  auto surface = std::make_unique<AMech::CVynSurfFile_Implementation>(std::u16string(path.begin(), path.end()));
  if (!surface->ReadSTL(std::u16string(path.begin(), path.end()))) return nullptr;
  return surface;
}

// A file that cannot be opened gives an empty string instead of an exception, so a missing export
// shows up as a failed comparison in the caller.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The facets of an ASCII STL text, three points of three numbers each.
std::vector<std::array<double, 9>> Facets(const std::string& text) {
  std::vector<std::array<double, 9>> facets;
  std::istringstream in(text);
  std::string word;
  std::array<double, 9> current{};
  int corner = 0;
  // Reads word by word and skips everything up to the next "vertex", so the facet normals, the
  // solid's name and the line layout play no part.
  while (in >> word) {
    if (word != "vertex") continue;
    in >> current[3 * corner] >> current[3 * corner + 1] >> current[3 * corner + 2];
    // The corner index runs 0, 1, 2 and picks the slots 0, 3 and 6 of the current facet. The third
    // vertex completes the facet and starts the next; an unfinished facet at the end of the text
    // is dropped.
    if (++corner == 3) {
      facets.push_back(current);
      corner = 0;
    }
  }
  return facets;
}

// Adds the determinant of each facet's three corners, which is six times the signed volume of the
// tetrahedron it spans with the origin. For a closed surface the sum does not depend on where the
// origin lies, and its sign tells the winding: positive when the faces point outwards. The facet
// (1,0,0), (0,1,0), (0,0,1) gives 1, so 1/6 after the division.
double SignedVolume(const std::vector<std::array<double, 9>>& facets) {
  double volume = 0.0;
  for (const auto& f : facets) {
    const double* a = &f[0];
    const double* b = &f[3];
    const double* c = &f[6];
    volume +=
        a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return volume / 6.0;
}

// The points of a flat list, sorted: the writer may start a facet at any
// corner, so points are compared as a multiset.
std::vector<std::array<double, 3>> SortedPoints(const double* flat, size_t n) {
  // n counts numbers, not points: 36 numbers make 12 points. Corners shared by several facets stay
  // in the list as duplicates, so a point written too often or too seldom still shows.
  std::vector<std::array<double, 3>> points(n / 3);
  for (size_t i = 0; i < points.size(); ++i) points[i] = {flat[3 * i], flat[3 * i + 1], flat[3 * i + 2]};
  std::sort(points.begin(), points.end());
  return points;
}

// ---- Corner normals ----

struct ANormalsCase {
  const char* file;
  // Smoothing off wins over creasing: the last case of the normals test has creasing on and still
  // expects the plain triangle normals.
  bool smoothing;
  bool creasing;
  double angle;
  const double* reference;  // null: the surface's own normals (see below)
};

// Builds the corner layout for each setting and compares it corner by corner with one of three
// sources: a NumPy table, the surface's normalised vertex normals, or its triangle normals.
TEST(SurfaceCorners, NormalsSmoothCreasedAndFlat) {
  const ANormalsCase kCases[] = {
      {"surf_cube.stl", true, true, 0.0, kCube0},       {"surf_cube.stl", true, true, 0.523, kCube523},
      {"surf_sphere.stl", true, true, 0.0, kSphere0},   {"surf_sphere.stl", true, true, 0.523, kSphere523},
      {"surf_cube.stl", true, false, 0.523, nullptr},   {"surf_sphere.stl", true, false, 0.523, nullptr},
      {"surf_sphere.stl", false, true, 0.523, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + (c.smoothing ? " smooth" : " flat") + (c.creasing ? " creased " : " ") +
                 std::to_string(c.angle));
    auto surface = ReadFixture(c.file);
    ASSERT_NE(surface, nullptr);
    drawlayout::ASurfaceCorners corners;
    // No swap here. The expected normals are looked up by the file's own corner numbers, and a
    // swapped order would pair them with the wrong corners.
    corners.Build(*surface, {c.smoothing, c.creasing, c.angle}, false);
    const int32_t nT = surface->GetNumTriangles();
    // Corners are not shared between triangles, because one vertex may need a different normal in
    // each triangle that meets there.
    ASSERT_EQ(corners.GetCornerCount(), uint32_t(3 * nT));
    const auto& n = corners.GetNormals();
    const int32_t* triangles = surface->GetTriangles();
    // Corner 7 is the second corner of triangle 2. Its normal sits at numbers 21 to 23 of the
    // layout and of the reference table.
    for (int32_t corner = 0; corner < 3 * nT; ++corner) {
      double expected[3];
      if (c.reference) {
        for (int i = 0; i < 3; ++i) expected[i] = c.reference[3 * corner + i];
      } else if (c.smoothing) {
        // Smoothing alone: the surface's vertex normal, of unit length.
        const double* v = surface->GetVertexNormals() + 3 * triangles[corner];
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i) expected[i] = v[i] / length;
      } else {
        // The integer division finds the triangle, so corners 6, 7 and 8 all expect the normal of
        // triangle 2, at numbers 6 to 8.
        for (int i = 0; i < 3; ++i) expected[i] = surface->GetTriangleNormals()[3 * (corner / 3) + i];
      }
      for (int i = 0; i < 3; ++i) ASSERT_NEAR(n[3 * corner + i], expected[i], 2e-6) << corner << " " << i;
    }
  }
  // On the sphere the default angle smooths over every edge, on the cube
  // over none: the references differ from the flat ones only on the sphere.
  EXPECT_NE(kSphere0[0], kSphere523[0]);
  EXPECT_EQ(std::vector<double>(std::begin(kCube0), std::end(kCube0)),
            std::vector<double>(std::begin(kCube523), std::end(kCube523)));
}

// Mirroring by the drawing's scale and a winding flag cleared by a mirrored
// copy each flip the faces: in all four combinations the drawn triangles
// face away from the cube's centre once the scale is applied.
TEST(SurfaceCorners, CornerOrderKeepsFacesOutwards) {
  auto file = ReadFixture("surf_cube.stl");
  ASSERT_NE(file, nullptr);
  // Mirrors a copy, since the unmirrored surface is needed for the other half of the cases. The
  // derived data is updated after the scaling and before the orientation is read, and the
  // assertion below makes sure the two surfaces really differ in their flag.
  AMech::CVynSurfFile_Implementation mirrored(*file);
  mirrored.ScaleVertices(-1.0, 1.0, 1.0);
  mirrored.UpdateDerivedData();
  ASSERT_NE(mirrored.GetOrientation(), file->GetOrientation());
  const struct {
    bool mirroredCopy;
    double scale[3];
    bool swapped;
  } kCases[] = {
      {false, {1, 1, 1}, false},
      {true, {1, 1, 1}, true},
      {false, {-1, 1, 1}, true},
      {true, {-1, 1, 1}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.mirroredCopy ? "mirrored copy" : "file") + ", scale " + std::to_string(c.scale[0]));
    const AMech::CVynSurfFile_Implementation& surface = c.mirroredCopy ? mirrored : *file;
    // One flip asks for a swap and two cancel out: the mirrored copy drawn with scale -1 in x
    // keeps its corner order, while either flip alone swaps it.
    const bool swap = drawlayout::SwapsCornerOrder(c.scale, surface.GetOrientation());
    EXPECT_EQ(swap, c.swapped);
    drawlayout::ASurfaceCorners corners;
    corners.Build(surface, {}, swap);
    const auto& v = corners.GetVertices();
    for (uint32_t t = 0; t < corners.GetCornerCount() / 3; ++t) {
      // The triangle's corners with the drawing's scale applied, as they would appear on screen.
      // Corner 1 of triangle 2 starts at number 9 * 2 + 3 * 1 = 21.
      double p[3][3];
      for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) p[k][i] = c.scale[i] * v[9 * t + 3 * k + i];
      // Two edges from the first corner; their cross product is the normal that the corner order
      // implies, independent of any stored normal.
      const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
      // The normal times the sum of the corners, which is three times the triangle's centroid. A
      // positive value means the face looks away from the origin, so the check relies on the
      // origin lying inside the cube.
      const double outward = n[0] * (p[0][0] + p[1][0] + p[2][0]) + n[1] * (p[0][1] + p[1][1] + p[2][1]) +
                             n[2] * (p[0][2] + p[1][2] + p[2][2]);
      EXPECT_GT(outward, 0.0) << t;
    }
  }
}

// ---- The drawing classes on a model ----

const char* const kModel = R"(
Main = {
  VynFixedRefFrame Ground = {
    VynRefNode Lifted = {
      sRel = {0.0, 0.0, 1.0};
      VynDrawSurf Drawing = {
        FileName = "surf_tetra.stl";
        ScaleXYZ = {1.0, 2.0, 0.5};
        RelPos = {0.5, 0.0, 0.0};
        VynFunTransform3DLin Bend = { ScaleMat = {{1.0, 0.2, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.5}}; Offset = {0.5, 0.0, 0.0}; };
      };
    };
    VynRefNode Turned = {
      sRel = {0.0, 0.0, 1.0};
      ARel = {{0.0, -1.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}};
      VynDrawSurf Drawing = {
        FileName = "surf_tetra.stl";
        ScaleXYZ = {1.0, 2.0, 0.5};
        RelPos = {0.0, 1.0, 0.0};
        RelRotMat = {{1.0, 0.0, 0.0}, {0.0, 0.0, -1.0}, {0.0, 1.0, 0.0}};
        VynFunTransform3DLin Bend = { ScaleMat = {{1.0, 0.2, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.5}}; Offset = {0.5, 0.0, 0.0}; };
      };
    };
    VynRefNode TurnedX = {
      sRel = {0.0, 0.0, 2.0};
      ARel = {{1.0, 0.0, 0.0}, {0.0, 0.0, -1.0}, {0.0, 1.0, 0.0}};
      VynDrawSTL File = { FileName = "surf_cube.stl"; RelPos = {0.0, 0.0, 1.0}; };
    };
    VynDrawSurf Plain = { FileName = "surf_tetra.stl"; };
    VynDrawSurf Identity = { FileName = "surf_tetra.stl"; VynFunTransform3DIdentity Same = {}; };
    VynDrawSurfDynShape Moving = { FileName = "surf_tetra.stl"; ScaleXYZ = {2.0, 2.0, 2.0}; };
    VynSurfCylinder Cylinder = { Radius = 0.5; Length = 2.0; };
    VynSurfTorus Torus = { MajorRadius = 1.0; MinorRadius = 0.25; viewSurface = { WireFrameOnOff = On; }; };
  };
  VynFolder Loose = { VynDrawSphere Ball = {
    VynDrawSurf Drawing = { FileName = "surf_tetra.stl"; RelPos = {0.0, 0.0, 5.0}; };
  }; };
};
)";

// Dialog answers for the class operation: each dialog takes the next
// answer of its list; an empty list cancels.
class AAnswers : public AScriptDialogHost, public AOperationHost {
 public:
  // Answers are taken from the front and used up, one per dialog. A test fills the list for each
  // dialog it wants answered and leaves the others empty to cancel them.
  std::vector<std::string> paths, texts, references;
  std::vector<std::string> messages;
  // Counts every text dialog shown, cancelled ones too, so a test can tell a repeated question
  // from a single one.
  int textDialogs = 0;

  // Presents the host as an interactive user, so that arguments left out of the operation are
  // asked for through the dialogs below.
  bool IsNonInteractive() const override { return false; }
  bool IsAttached() const override { return true; }
  void ShowOpenFileDialog(std::string& fileName, const std::string&, bool, const std::string&, const std::string&,
                          const std::string&, int32_t, const std::string&) override {
    // With no answer left the file name keeps the value it came in with, which stands for a
    // cancelled dialog.
    if (!paths.empty()) {
      fileName = paths.front();
      paths.erase(paths.begin());
    }
  }
  void ShowComboBoxDialog(const std::string&, const std::vector<std::string>& entries, std::string&,
                          int32_t& index) override {
    // An index of -1 means nothing chosen. It stays that way for an empty list and also for an
    // answer that is not among the entries, which is used up all the same.
    index = -1;
    if (references.empty()) return;
    const auto found = std::find(entries.begin(), entries.end(), references.front());
    references.erase(references.begin());
    if (found != entries.end()) index = int32_t(found - entries.begin());
  }
  int32_t ShowTextDialog(const std::string&, const std::string&, const std::string&, const std::string*,
                         std::string& value) override {
    // Counted before the answer is looked up, so a cancelled dialog is included. The return value
    // is 1 for an accepted text and 0 for a cancel, in which case value is left as it was.
    ++textDialogs;
    if (texts.empty()) return 0;
    value = texts.front();
    texts.erase(texts.begin());
    return 1;
  }
  int32_t ShowMessageBox(const std::string& text, int32_t) override {
    messages.push_back(text);
    return 1;
  }
};

// Each test gets a temporary folder with the model and its STL files, and a scripted user for the
// dialogs. SetUp only prepares these; a test that needs the model calls LoadModel itself, so the
// load failure tests can load a text of their own instead.
class SurfaceDrawings : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    // The model names its STL files without a folder, so they are put beside it. Being copies,
    // they can be deleted by a test without harming the fixtures.
    for (const char* name : {"surf_tetra.stl", "surf_cube.stl"})
      std::filesystem::copy_file(Fixture(name), dir_.Path() + "/" + name);
    std::ofstream(dir_.Path() + "/surfaces.vyn") << kModel;
    SetScriptDialogHost(&answers_);
    SetOperationHost(&answers_);
  }
  void TearDown() override {
    study_.reset();
    // The registered hosts point into this fixture, so both registrations are cleared before
    // answers_ goes away.
    SetScriptDialogHost(nullptr);
    SetOperationHost(nullptr);
  }

  // An ASSERT in here only leaves this function, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE; otherwise a test would carry on without a model.
  void LoadModel() {
    std::string header;
    output_ = loadtest::CaptureOutput(
        [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, dir_.Path() + "/surfaces.vyn", ""); }); });
    ASSERT_EQ(header, "") << output_;
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    study_->ResetToLoadTimePositions();
    // Brings the drawings up to date once the frames are at their load-time positions. The cast is
    // used unchecked, so each path must name a rigid drawing, and a drawing added to the model
    // text needs its path here to get this update.
    for (const char* path :
         {"Ground.Lifted.Drawing", "Ground.Turned.Drawing", "Ground.Plain", "Ground.Identity", "Ground.Moving",
          "Ground.TurnedX.File", "Ground.Cylinder.viewSurface", "Ground.Torus.viewSurface", "Loose.Ball.Drawing"})
      dynamic_cast<VynDrawObjectRigidFormatted*>(Main().FindObject(path))->Update();
  }

  // Null also when the object has another type than asked for, so callers check the result first.
  template <class T>
  T* Find(const char* path) {
    return dynamic_cast<T*>(Main().FindObject(path));
  }

  // Runs "Export surface" with the given arguments (empty: not given):
  // the thrown header, the printed text in printed_.
  std::string Export(VynDrawSurf* drawing, const std::string& file, const std::string& scale,
                     const std::string& reference) {
    auto arguments = std::make_unique<IOsmira::ArgumentList>();
    for (const std::string* text : {&file, &scale, &reference}) {
      // An argument that is not given still takes its place as a null entry. Dropping it would
      // move the scale or the reference into the slot before it.
      if (text->empty()) {
        arguments->Append(nullptr);
        continue;
      }
      // The parsed list ends with this pass of the loop, so a clone of its value goes into the
      // arguments.
      auto list = IOsmira::ArgumentList::OfString(*text);
      arguments->Append(list->At(0)->Clone());
    }
    std::string header;
    // The exception is caught inside the capture, so the text printed before a failing export
    // still reaches printed_ and can be shown with the failure.
    printed_ = loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader([&] {
        drawing->DoClassOperation(ACollectedStr::Get("Export surface"), arguments.get(), dir_.Path().c_str());
      });
    });
    return header;
  }

  osmira::test::TempDir dir_;
  AAnswers answers_;
  std::unique_ptr<mechtest::MechTestStudy> study_;
  // Holds the output of the latest Export call; each call replaces it.
  std::string printed_;
};

TEST_F(SurfaceDrawings, ShownSurfaceAndPrivateCopy) {
  ASSERT_NO_FATAL_FAILURE(LoadModel());
  const struct {
    const char* path;
    bool privateCopy;
    bool transform;
  } kCases[] = {
      {"Ground.Plain", false, false},
      // An identity transform is left out: nothing to copy.
      {"Ground.Identity", false, false},
      {"Ground.Lifted.Drawing", true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    auto* drawing = Find<VynDrawSurf>(c.path);
    ASSERT_NE(drawing, nullptr);
    // A private copy is made when the drawing changes the shape, as the scaled and bent one does.
    // The plain drawing shows the loaded surface itself, which the pointer comparison below
    // confirms.
    EXPECT_EQ(drawing->HasPrivateSurface(), c.privateCopy);
    EXPECT_EQ(drawing->GetTransform() != nullptr, c.transform);
    if (c.privateCopy)
      EXPECT_NE(drawing->GetShownSurface(), drawing->GetLoadedSurface());
    else
      EXPECT_EQ(drawing->GetShownSurface(), drawing->GetLoadedSurface());
  }
}

TEST_F(SurfaceDrawings, ExportSurfaceMatchesNumPy) {
  ASSERT_NO_FATAL_FAILURE(LoadModel());
  const struct {
    const char* drawing;
    const char* scale;
    const char* reference;
    // Answers for the scale dialog, used where the scale argument is empty.
    std::vector<std::string> typed;
    // A typed scale loses its sign and an argument keeps it: the third case types -2 and logs 2,
    // while the second passes -2 and logs -2.
    const char* logged;
  } kCases[] = {
      {"Ground.Lifted.Drawing", "0.001", "local", {}, "Scaling surface (scaling factor=0.001)..."},
      {"Ground.Lifted.Drawing", "-2", "local", {}, "Scaling surface (scaling factor=-2)..."},
      {"Ground.Lifted.Drawing", "", "local", {"-2"}, "Scaling surface (scaling factor=2)..."},
      {"Ground.Lifted.Drawing", "1000", "global", {}, "Scaling surface (scaling factor=1000)..."},
      {"Ground.Turned.Drawing", "1", "global", {}, "Scaling surface (scaling factor=1)..."},
      {"Ground.Plain", "1", "local", {}, "Scaling surface (scaling factor=1)..."},
  };
  // Catches a case without a reference or the reverse. A changed order is not noticed here but
  // fails in the comparison of points.
  ASSERT_EQ(std::size(kCases), std::size(kExportReferences));
  for (size_t k = 0; k < std::size(kCases); ++k) {
    const auto& c = kCases[k];
    const auto& reference = kExportReferences[k];
    SCOPED_TRACE(reference.name);
    answers_.texts = c.typed;
    const std::string name = "export" + std::to_string(k) + ".stl";
    ASSERT_EQ(Export(Find<VynDrawSurf>(c.drawing), name, c.scale, c.reference), "") << printed_;
    EXPECT_NE(printed_.find(c.logged), std::string::npos) << printed_;
    EXPECT_NE(printed_.find("Surface file saved successfully."), std::string::npos) << printed_;
    const auto facets = Facets(ReadText(dir_.Path() + "/" + name));
    ASSERT_EQ(facets.size(), 4u);
    // The facets lie back to back in the vector, so the first one's data can be read as one flat
    // list: 4 facets of 9 numbers give 12 points.
    const auto written = SortedPoints(facets.front().data(), 9 * facets.size());
    const auto expected = SortedPoints(reference.vertices.data(), reference.vertices.size());
    ASSERT_EQ(written.size(), expected.size());
    // The tolerance is relative above 1 and absolute below it: 2e-10 for a coordinate of 2000,
    // 1e-13 for one of 0.001.
    for (size_t i = 0; i < written.size(); ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(written[i][j], expected[i][j], 1e-13 * std::max(1.0, std::fabs(expected[i][j]))) << i << " " << j;
    // Mirrored or not, the faces point outwards.
    EXPECT_NEAR(SignedVolume(facets), reference.volume, 1e-12 * reference.volume);
  }
}

// admesh and VTK's reader, where installed, read the exported files with
// their four facets.
TEST_F(SurfaceDrawings, ExportedFilesReadByAdmeshAndVTK) {
  const bool admesh = std::system("command -v admesh > /dev/null 2>&1") == 0;
  const bool vtk = std::system("/usr/bin/python3 -c 'import vtkmodules.vtkIOGeometry' > /dev/null 2>&1") == 0;
  // Skips when both tools are absent; with either one installed the test runs and checks the files
  // with that one.
  if (!admesh && !vtk) GTEST_SKIP() << "neither admesh nor python3-vtk9 is installed";
  ASSERT_NO_FATAL_FAILURE(LoadModel());
  // One mirroring and one plain scale, so the outward faces are also judged by a foreign reader
  // after a mirrored export.
  for (const char* scale : {"-2", "1000"}) {
    SCOPED_TRACE(scale);
    const std::string path = dir_.Path() + "/tools" + scale + ".stl";
    ASSERT_EQ(Export(Find<VynDrawSurf>("Ground.Lifted.Drawing"), path, scale, "global"), "") << printed_;
    if (admesh) {
      const std::string report = dir_.Path() + "/admesh.txt";
      ASSERT_EQ(std::system(("admesh '" + path + "' > '" + report + "' 2>&1").c_str()), 0);
      // Four facets, none reversed to make the normals agree, and a
      // positive volume: the faces point outwards.
      const std::string text = ReadText(report);
      std::smatch match;
      // The match refers into the text it searched, which is why the report is kept in a named
      // string and not passed as a temporary.
      ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(Number of facets\s*:\s*(\d+))"))) << text;
      EXPECT_EQ(match[1], "4") << text;
      ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(Facets reversed\s*:\s*(\d+))"))) << text;
      EXPECT_EQ(match[1], "0") << text;
      ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(Volume\s*:\s*(-?[0-9.]+))"))) << text;
      EXPECT_GT(std::stod(match[1]), 0.0) << text;
    }
    if (vtk) {
      const std::string report = dir_.Path() + "/vtk.txt";
      const std::string script =
          "from vtkmodules.vtkIOGeometry import vtkSTLReader; r = vtkSTLReader(); r.SetFileName('" + path +
          "'); r.Update(); print(r.GetOutput().GetNumberOfCells())";
      // The script stands in double quotes for the shell, so it uses single quotes inside, also
      // around the path.
      ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\" > '" + report + "' 2>&1").c_str()), 0);
      // The newline comes from Python's print. Any warning would land in the same report and fail
      // the comparison, since both streams are redirected to it.
      EXPECT_EQ(ReadText(report), "4\n");
    }
  }
}

// Leaves out one argument per case and cancels the dialog that asks for it. The operation must
// then end without an error, say that it was cancelled and leave no file behind.
TEST_F(SurfaceDrawings, CancelledDialogsWriteNothing) {
  ASSERT_NO_FATAL_FAILURE(LoadModel());
  const struct {
    const char* name;
    std::string file;
    std::string scale;
    std::string reference;
    // In the third case "two" is used up by the first dialog and answered with a message; the
    // question comes again, finds no answer and cancels. That makes two text dialogs and one
    // message.
    std::vector<std::string> typed;
    int textDialogs;
    size_t messages;
  } kCases[] = {
      {"file dialog", "", "1", "local", {}, 0, 0},
      {"scale dialog", "cancel.stl", "", "local", {}, 1, 0},
      {"scale not a number, then cancelled", "cancel.stl", "", "local", {"two"}, 2, 1},
      {"reference dialog", "cancel.stl", "1", "", {}, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    answers_.texts = c.typed;
    // The same answers object serves all cases, so its counter and messages start afresh each
    // time.
    answers_.textDialogs = 0;
    answers_.messages.clear();
    ASSERT_EQ(Export(Find<VynDrawSurf>("Ground.Plain"), c.file, c.scale, c.reference), "") << printed_;
    EXPECT_NE(printed_.find("...saving canceled"), std::string::npos) << printed_;
    EXPECT_EQ(printed_.find("Surface file saved successfully."), std::string::npos) << printed_;
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() + "/cancel.stl"));
    EXPECT_EQ(answers_.textDialogs, c.textDialogs);
    ASSERT_EQ(answers_.messages.size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(answers_.messages[0], "Scaling input was not a number.");
    }
  }
}

TEST_F(SurfaceDrawings, UnwritablePathIsAnError) {
  ASSERT_NO_FATAL_FAILURE(LoadModel());
  // The folder in this path does not exist, so opening the file for writing has to fail.
  const std::string path = dir_.Path() + "/no such folder/out.stl";
  const std::string header = Export(Find<VynDrawSurf>("Ground.Plain"), path, "1", "local");
  EXPECT_NE(header.find("Failed to save values to file. The file could not be opened for writing."), std::string::npos)
      << header;
  EXPECT_NE(header.find("out.stl"), std::string::npos) << header;
  EXPECT_EQ(printed_.find("Surface file saved successfully."), std::string::npos) << printed_;
}

TEST_F(SurfaceDrawings, DynamicShapeRebuildsOncePerChange) {
  ASSERT_NO_FATAL_FAILURE(LoadModel());
  // The makers are installed before CreateSceneNode is called, as the test needs the concrete
  // ASGDrawSurf node to reach its primitive.
  asg::InstallDrawNodeMakers();
  asg::ASGContainer container;
  asg::ASGCompositeObject root(&container, nullptr, false, true);
  auto* drawing = Find<VynDrawSurfDynShape>("Ground.Moving");
  ASSERT_NE(drawing, nullptr);
  auto* node = dynamic_cast<asg::ASGDrawSurf*>(drawing->CreateSceneNode(&container, &root, false));
  ASSERT_NE(node, nullptr);
  root.AddChild(node);
  asg::ASGPrimitiveGeometry* primitive = node->GetGeometryPrimitive();
  ASSERT_NE(primitive, nullptr);
  // A first update before the counters are read, so that the initial build is not mistaken for one
  // caused by the steps below.
  node->Update(true, false, false);
  auto* relPos = static_cast<VynVec3*>(drawing->FindMemberByName(ACollectedStr("RelPos")));
  int32_t count = -1;
  drawing->GetUpdDynShape()->GetData()->GetInt(count, 0);
  const int32_t start = count;
  const uint64_t builds = primitive->GetBuildCount();
  // The repeated 0.2 is the point of the list: the expected number of changes runs 1, 2, 2, 3, so
  // an update with an unchanged offset must not rebuild anything.
  const double steps[] = {0.1, 0.2, 0.2, 0.3};
  int32_t changes = 0;
  double last = 0.0;
  for (const double x : steps) {
    relPos->GetData()->SetDouble(x, 0);
    // The shape is updated before the scene node, so that the node's update in the same step
    // already finds the change and its build count keeps pace with the drawing's counter.
    drawing->UpdateDynShape();
    if (x != last) ++changes;
    last = x;
    node->Update(true, false, false);
    drawing->GetUpdDynShape()->GetData()->GetInt(count, 0);
    EXPECT_EQ(count, start + changes) << x;
    EXPECT_EQ(primitive->GetBuildCount(), builds + uint64_t(changes)) << x;
    // The offset is drawn in the frame's axes: the ground is unturned.
    EXPECT_NEAR(osg::Matrixd(primitive->GetPoseMatrix().data()).getTrans().x(), x, 1e-12);
  }
  ASSERT_TRUE(drawing->HasPrivateSurface());
  // The private copy is scaled by ScaleXYZ.
  EXPECT_NEAR(drawing->GetShownSurface()->GetBoundingBoxMax()[2],
              2 * drawing->GetLoadedSurface()->GetBoundingBoxMax()[2], 1e-12);
}

// An owner without a pose (a sphere drawing in a plain folder) is drawn,
// boxed and exported at the origin.
TEST_F(SurfaceDrawings, OwnerWithoutPoseStaysAtTheOrigin) {
  ASSERT_NO_FATAL_FAILURE(LoadModel());
  auto* drawing = Find<VynDrawSurf>("Loose.Ball.Drawing");
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->GetPosePosition(), nullptr);
  // Starts as an inverted box, so that any real point replaces both limits.
  double lo[3] = {1e10, 1e10, 1e10}, hi[3] = {-1e10, -1e10, -1e10};
  drawing->GetBoundingBox(lo, hi);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lo[i], drawing->GetShownSurface()->GetBoundingBoxMin()[i]) << i;
    EXPECT_EQ(hi[i], drawing->GetShownSurface()->GetBoundingBoxMax()[i]) << i;
  }
  asg::InstallDrawNodeMakers();
  asg::ASGContainer container;
  asg::ASGCompositeObject root(&container, nullptr, false, true);
  auto* node = dynamic_cast<asg::ASGDrawSurf*>(drawing->CreateSceneNode(&container, &root, false));
  ASSERT_NE(node, nullptr);
  root.AddChild(node);
  node->Update(true, false, false);
  const osg::Vec3d t = osg::Matrixd(node->GetGeometryPrimitive()->GetPoseMatrix().data()).getTrans();
  // Compared exactly: the translation is RelPos alone, with nothing added by the owner.
  EXPECT_EQ(t, osg::Vec3d(0, 0, 5));
  std::ostringstream vrml;
  std::string header;
  loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { drawing->WriteVRML(vrml); }); });
  ASSERT_EQ(header, "");
  // The newlines on both sides make this match a whole line, so a longer number such as 50 would
  // not pass.
  EXPECT_NE(vrml.str().find("\ntranslation 0 0 5\n"), std::string::npos) << vrml.str();
  EXPECT_NE(vrml.str().find("\nrotation 0 0 1 0\n"), std::string::npos) << vrml.str();
}

// Each node matches its golden text, and the golden puts the surface where
// the scene draws it (the shown surface under the primitive's transform):
// the bounds from surface_vrml_bounds.py (VTK's importer for the lifted
// node, NumPy for the turned one) are those of the drawn surface.
TEST_F(SurfaceDrawings, VRMLFaceSetWhereTheSceneDrawsIt) {
  ASSERT_NO_FATAL_FAILURE(LoadModel());
  asg::InstallDrawNodeMakers();
  asg::ASGContainer container;
  asg::ASGCompositeObject root(&container, nullptr, false, true);
  // One row per case below, in the same order, each with the minimum and maximum of x, then of y,
  // then of z.
  const double kBounds[][6] = {
#include "tests/VynModelLib/Draw/SurfaceVRMLBounds.inc"
  };
  const struct {
    const char* drawing;
    const char* golden;
  } kCases[] = {{"Ground.Lifted.Drawing", "surf_lifted.wrl"}, {"Ground.Turned.Drawing", "surf_turned.wrl"}};
  for (size_t k = 0; k < std::size(kCases); ++k) {
    SCOPED_TRACE(kCases[k].drawing);
    auto* drawing = Find<VynDrawSurf>(kCases[k].drawing);
    ASSERT_NE(drawing, nullptr);
    std::ostringstream vrml;
    std::string header;
    const std::string log =
        loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { drawing->WriteVRML(vrml); }); });
    ASSERT_EQ(header, "") << log;
    const std::string golden = Fixture(std::string("../golden/") + kCases[k].golden);
    // With OSMIRA_UPDATE_GOLDEN set the golden is written first and the comparison then reads back
    // the new text. The check of the bounds further down still applies to the drawn surface.
    if (std::getenv("OSMIRA_UPDATE_GOLDEN")) std::ofstream(golden) << vrml.str();
    EXPECT_EQ(vrml.str(), ReadText(golden));

    auto* node = dynamic_cast<asg::ASGDrawSurf*>(drawing->CreateSceneNode(&container, &root, false));
    ASSERT_NE(node, nullptr);
    root.AddChild(node);
    node->Update(true, false, false);
    const osg::Matrixd m(node->GetGeometryPrimitive()->GetPoseMatrix().data());
    const AMech::CVynSurfFile_Implementation* shown = drawing->GetShownSurface();
    double lo[3] = {1e10, 1e10, 1e10}, hi[3] = {-1e10, -1e10, -1e10};
    for (int32_t v = 0; v < shown->GetNumVertices(); ++v) {
      const double* x = shown->GetVertices() + 3 * v;
      // OSG multiplies row vectors from the left, so the point stands before the matrix.
      const osg::Vec3d g = osg::Vec3d(x[0], x[1], x[2]) * m;
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], g[i]);
        hi[i] = std::max(hi[i], g[i]);
      }
    }
    // The golden's six significant digits and VTK's single precision.
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(kBounds[k][2 * i], lo[i], 2e-5) << i;
      EXPECT_NEAR(kBounds[k][2 * i + 1], hi[i], 2e-5) << i;
    }
  }
}

TEST_F(SurfaceDrawings, ParametricSurfacesResampleOnlyOnNewShapes) {
  ASSERT_NO_FATAL_FAILURE(LoadModel());
  asg::InstallDrawNodeMakers();
  asg::ASGContainer container;
  asg::ASGCompositeObject root(&container, nullptr, false, true);
  for (const char* path : {"Ground.Cylinder", "Ground.Torus"}) {
    SCOPED_TRACE(path);
    auto* surface = Find<VynParamSurf>(path);
    ASSERT_NE(surface, nullptr);
    auto* drawing = dynamic_cast<VynDrawParamSurf*>(surface->GetDrawing());
    ASSERT_NE(drawing, nullptr);
    auto* node = dynamic_cast<asg::ASGDrawParamSurf*>(drawing->CreateSceneNode(&container, &root, false));
    ASSERT_NE(node, nullptr);
    root.AddChild(node);
    asg::ASGPrimitiveParamGeometry* primitive = node->GetGeometryPrimitive();
    ASSERT_NE(primitive, nullptr);
    ASSERT_NE(primitive->GetGeometry(), nullptr);
    // Vertices and normals must agree in number, one normal for each sampled vertex.
    EXPECT_EQ(primitive->GetGeometry()->getVertexArray()->getNumElements(), 5046u);
    EXPECT_EQ(primitive->GetGeometry()->getNormalArray()->getNumElements(), 5046u);
    // Repeated updates without a new shape: the count stays at the single sampling already made.
    for (int k = 0; k < 3; ++k) node->Update(true, false, false);
    EXPECT_EQ(primitive->GetSampleCount(), 1u);
    // Announces new design values. The update with a false first argument leaves the samples
    // alone, the next one with true resamples once, and a further one finds nothing new, so the
    // count goes 1, 1, 2, 2.
    surface->ValidateValuesOfMoment(AMemberAttributes::DesignVar);
    node->Update(false, false, false);
    EXPECT_EQ(primitive->GetSampleCount(), 1u);
    node->Update(true, false, false);
    EXPECT_EQ(primitive->GetSampleCount(), 2u);
    node->Update(true, false, false);
    EXPECT_EQ(primitive->GetSampleCount(), 2u);
    // In the model text the torus switches its wire frame on and the cylinder says nothing, so the
    // cylinder checks the default.
    const bool wire = std::string(path) == "Ground.Torus";
    EXPECT_EQ(primitive->GetViewStateMap().at(1).wireframe, wire);
  }
}

TEST_F(SurfaceDrawings, STLFileOffsetAlongTheFrameAxes) {
  ASSERT_NO_FATAL_FAILURE(LoadModel());
  asg::InstallDrawNodeMakers();
  asg::ASGContainer container;
  asg::ASGCompositeObject root(&container, nullptr, false, true);
  auto* drawing = Find<VynDrawSTL>("Ground.TurnedX.File");
  ASSERT_NE(drawing, nullptr);
  auto* node = dynamic_cast<asg::ASGDrawSTL*>(drawing->CreateSceneNode(&container, &root, false));
  ASSERT_NE(node, nullptr);
  root.AddChild(node);
  ASSERT_NE(node->GetGeometryPrimitive(), nullptr);
  node->Update(true, false, false);
  // The frame at (0, 0, 2) is turned a quarter about x: its z axis is the
  // global -y axis.
  const osg::Vec3d centre = osg::Vec3d(0, 0, 0) * node->GetTransform()->getMatrix();
  // RelPos (0, 0, 1) runs along the frame's z axis and becomes (0, -1, 0); with the frame's origin
  // at (0, 0, 2) the centre lands at (0, -1, 2). An offset along the global axes would give (0, 0,
  // 3).
  EXPECT_NEAR(centre.x(), 0.0, 1e-12);
  EXPECT_NEAR(centre.y(), -1.0, 1e-12);
  EXPECT_NEAR(centre.z(), 2.0, 1e-12);
}

TEST_F(SurfaceDrawings, STLFileGoneWhenTheSceneIsBuilt) {
  ASSERT_NO_FATAL_FAILURE(LoadModel());
  asg::InstallDrawNodeMakers();
  // Removed after the load, which checks that the file exists, and before the node is created,
  // which reads it.
  std::filesystem::remove(dir_.Path() + "/surf_cube.stl");
  asg::ASGContainer container;
  asg::ASGCompositeObject root(&container, nullptr, false, true);
  asg::ASGDrawSTL* node = nullptr;
  const std::string log = loadtest::CaptureOutput([&] {
    node = dynamic_cast<asg::ASGDrawSTL*>(
        Find<VynDrawSTL>("Ground.TurnedX.File")->CreateSceneNode(&container, &root, false));
  });
  ASSERT_NE(node, nullptr);
  root.AddChild(node);
  // The node is still created, just without a geometry, and the log names the file. The update at
  // the end runs to show that a node without geometry gets through it.
  EXPECT_EQ(node->GetGeometryPrimitive(), nullptr);
  EXPECT_NE(log.find("surf_cube.stl"), std::string::npos) << log;
  node->Update(true, false, false);
}

TEST_F(SurfaceDrawings, MissingSTLFileStopsTheLoad) {
  // The model goes into the temporary folder, where no file of that name is ever put.
  std::ofstream(dir_.Path() + "/missing.vyn")
      << "Main = { VynFixedRefFrame Ground = { VynDrawSTL File = { FileName = \"nowhere.stl\"; }; }; };\n";
  std::string header;
  output_ = loadtest::CaptureOutput(
      [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, dir_.Path() + "/missing.vyn", ""); }); });
  EXPECT_NE(header.find("STL file is not found."), std::string::npos) << header << output_;
}

// A folder given as a surface drawing's STL file is a file that cannot be
// imported, not a model too large for memory.
TEST_F(SurfaceDrawings, AFolderAsSurfaceFileIsAnImportError) {
  // The path exists, so this is not the case of a missing file; the failure has to come from the
  // import itself.
  std::filesystem::create_directory(dir_.Path() + "/dirsurf.stl");
  std::ofstream(dir_.Path() + "/folder.vyn")
      << "Main = { VynFixedRefFrame Ground = { VynDrawSurf Surf = { FileName = \"dirsurf.stl\"; }; }; };\n";
  std::string header;
  output_ = loadtest::CaptureOutput(
      [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, dir_.Path() + "/folder.vyn", ""); }); });
  EXPECT_NE(header.find("ERROR"), std::string::npos) << header << output_;
  EXPECT_NE(header.find("Error while importing STL file."), std::string::npos) << header << output_;
  EXPECT_NE(header.find("dirsurf.stl"), std::string::npos) << header << output_;
  // Nothing was written beside the folder.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() + "/dirsurf.vynsurf3"));
}

}  // namespace
