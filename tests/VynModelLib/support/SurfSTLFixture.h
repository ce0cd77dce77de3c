#pragma once
// Loads generated models of measured surfaces from a temporary folder and
// reads back what the surfaces loaded.

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "VynModelLib/VynSurfSTL.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/FileData.h"
#include "mech/VynSurfFile.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/mech/SurfFileTestUtil.h"
#include "tests/support/TestSupport.h"

namespace surfstltest {

/// The unit cube's facets scaled by s.
inline std::vector<std::vector<double>> Cube(double s) {
  std::vector<std::vector<double>> facets = mechtest::CubeFacets();
  for (auto& f : facets)
    for (double& x : f) x *= s;
  return facets;
}

inline int CountOf(const std::string& text, const std::string& piece) {
  int count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

class SurfSTLModelTest : public modellibtest::ModelLibModelTest {
 protected:
  const std::string& Dir() const { return dir_.Path(); }

  /// A model of surfaces S0, S1... in a fixed frame, each naming one file
  /// (relative to the model's folder), with extra text inside every surface.
  std::string LoadSurfaces(const std::string& folder, const std::vector<std::string>& names,
                           const std::string& inside = "") {
    std::string text = "Main = {\n  VynFixedRefFrame Ground = {\n";
    for (size_t i = 0; i < names.size(); ++i)
      text += "    VynSurfSTL S" + std::to_string(i) + " = { FileName = \"" + names[i] + "\"; " + inside + " };\n";
    text += "  };\n};\n";
    const std::string path = folder + "/model" + std::to_string(++models_) + ".vyn";
    std::ofstream(path) << text;
    return LoadFile(path);
  }

  /// Loads a model file by its full path: "" or the thrown header.
  std::string LoadFile(const std::string& path) {
    std::string header;
    output_ =
        loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, path, ""); }); });
    return header;
  }

  VynSurfSTL* Surface(const char* name) {
    VynObject* object = Main().FindObject((std::string("Ground.") + name).c_str());
    return object && object->IsKindOf(VynSurfSTL::RuntimeClass()) ? static_cast<VynSurfSTL*>(object) : nullptr;
  }

  /// The largest vertex coordinate of the surface's mesh; -1 without one.
  double LargestCoordinate(const char* name) {
    VynSurfSTL* surface = Surface(name);
    if (!surface || !surface->GetActiveMesh()) return -1.0;
    const AMech::CVynSurfFile_Implementation& mesh = *surface->GetActiveMesh();
    const double* v = mesh.GetVertices();
    return *std::max_element(v, v + 3 * size_t(mesh.GetNumVertices()));
  }

  /// The complete path the surface's file value holds.
  std::string NameIn(const char* name) {
    VynSurfSTL* surface = Surface(name);
    if (!surface) return "";
    auto* file = static_cast<VynFile*>(surface->FindMemberByName(ACollectedStr("FileName")));
    return std::string(file->GetData()->GetCompletePath(0).Str());
  }

  osmira::test::TempDir dir_;
  int models_ = 0;
};

}  // namespace surfstltest
