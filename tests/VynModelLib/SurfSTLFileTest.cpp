// Which surface file a VynSurfSTL loads, what it writes beside an STL file
// and what it leaves alone, on a temporary folder whose files get their
// modification times set explicitly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynSurfSTL.h"
#include "mech/VynSurfFile.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynModelLib/support/SurfSTLFixture.h"
#include "tests/mech/SurfFileTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using surfstltest::CountOf;
using surfstltest::SurfSTLModelTest;

// The three meshes a case puts into files: unit cubes scaled by 1, 2 and 3,
// told apart by the largest coordinate of what was loaded.
enum Mesh { kNone = 0, kCube1 = 1, kCube2 = 2, kCube3 = 3 };

struct AFileSpec {
  Mesh mesh = kNone;
  int age = 0;  // seconds before the reference time
};

// What a case expects of a file afterwards.
enum After { kAbsent, kUnchanged, kWritten };

struct ACacheCase {
  const char* label;
  AFileSpec stl, cache3, cache;  // bone.stl, bone.vynsurf3, bone.vynsurf
  const char* named;             // the name in the model
  const char* error;             // text of the load's error, or null
  Mesh loaded;
  const char* nameAfter;  // the end of the name the value holds afterwards
  After stlAfter, cache3After, cacheAfter;
  int deprecations;
};

class SurfSTLCache : public SurfSTLModelTest {
 protected:
  // Writes the case's files with their times; a cache holds the mesh as the
  // reader itself writes it.
  void WriteFile(const std::string& path, const AFileSpec& spec, bool stl) {
    if (spec.mesh == kNone) return;
    const std::string text = mechtest::AsciiSTL(surfstltest::Cube(double(spec.mesh)));
    if (stl) {
      mechtest::WriteBytes(path, text);
    } else {
      const std::string source = path + ".source.stl";
      mechtest::WriteBytes(source, text);
      AMech::CVynSurfFile_Implementation reader(mechtest::Wide(path));
      ASSERT_TRUE(reader.ReadSTL(mechtest::Wide(source)));
      const std::u16string target = mechtest::Wide(path);
      ASSERT_TRUE(reader.WriteCacheFile(&target));
      fs::remove(source);
    }
    fs::last_write_time(path, reference_ - std::chrono::seconds(spec.age));
  }
  static After StateOf(const std::string& path, fs::file_time_type before, bool existed) {
    if (!fs::exists(path)) return kAbsent;
    return existed && fs::last_write_time(path) == before ? kUnchanged : kWritten;
  }

  fs::file_time_type reference_ = fs::file_time_type::clock::now() - std::chrono::hours(24);
};

TEST_F(SurfSTLCache, EveryResolutionCaseReadsWritesAndNamesTheRightFiles) {
  const ACacheCase cases[] = {
      {"stl only", {kCube1, 0}, {}, {}, "bone.stl", nullptr, kCube1, "bone.stl", kUnchanged, kWritten, kAbsent, 0},
      {"no extension, stl only",
       {kCube1, 0},
       {},
       {},
       "bone",
       nullptr,
       kCube1,
       "bone.stl",
       kUnchanged,
       kWritten,
       kAbsent,
       0},
      {"no extension, newer cache",
       {kCube1, 20},
       {kCube2, 10},
       {},
       "bone",
       nullptr,
       kCube2,
       "bone.vynsurf3",
       kUnchanged,
       kUnchanged,
       kAbsent,
       0},
      {"newer stl, same triangles",
       {kCube1, 10},
       {kCube1, 20},
       {},
       "bone.stl",
       nullptr,
       kCube1,
       "bone.stl",
       kUnchanged,
       kUnchanged,
       kAbsent,
       0},
      {"newer stl, other triangles",
       {kCube2, 10},
       {kCube1, 20},
       {},
       "bone.stl",
       nullptr,
       kCube2,
       "bone.stl",
       kUnchanged,
       kWritten,
       kAbsent,
       0},
      {"old cache newer than stl",
       {kCube2, 20},
       {},
       {kCube1, 10},
       "bone.stl",
       nullptr,
       kCube1,
       "bone.stl",
       kUnchanged,
       kWritten,
       kUnchanged,
       0},
      {"old cache only, no extension",
       {},
       {},
       {kCube3, 10},
       "bone",
       nullptr,
       kCube3,
       "bone.vynsurf",
       kAbsent,
       kWritten,
       kUnchanged,
       0},
      {"old and new cache, same time",
       {},
       {kCube2, 10},
       {kCube3, 10},
       "bone",
       nullptr,
       kCube2,
       "bone.vynsurf3",
       kAbsent,
       kUnchanged,
       kUnchanged,
       0},
      {"old cache newer than new cache",
       {},
       {kCube2, 20},
       {kCube3, 10},
       "bone",
       nullptr,
       kCube3,
       "bone.vynsurf",
       kAbsent,
       kWritten,
       kUnchanged,
       0},
      {"old cache named",
       {kCube1, 0},
       {},
       {kCube3, 10},
       "bone.vynsurf",
       nullptr,
       kCube3,
       "bone.vynsurf",
       kUnchanged,
       kAbsent,
       kUnchanged,
       1},
      {"new cache named",
       {kCube1, 0},
       {kCube2, 10},
       {},
       "bone.vynsurf3",
       nullptr,
       kCube2,
       "bone.vynsurf3",
       kUnchanged,
       kUnchanged,
       kAbsent,
       0},
      {"named cache missing",
       {kCube1, 0},
       {},
       {},
       "bone.vynsurf3",
       "VYNSURF file is not found.",
       kNone,
       "",
       kUnchanged,
       kAbsent,
       kAbsent,
       0},
      {"nothing there",
       {},
       {},
       {},
       "bone.stl",
       "Neither STL nor VYNSURF file is found.",
       kNone,
       "",
       kAbsent,
       kAbsent,
       kAbsent,
       0},
  };
  int index = 0;
  for (const ACacheCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string folder = Dir() + "/case" + std::to_string(index++);
    fs::create_directory(folder);
    const std::string stl = folder + "/bone.stl", cache3 = folder + "/bone.vynsurf3", cache = folder + "/bone.vynsurf";
    WriteFile(stl, c.stl, true);
    WriteFile(cache3, c.cache3, false);
    WriteFile(cache, c.cache, false);
    const bool had[3] = {fs::exists(stl), fs::exists(cache3), fs::exists(cache)};
    const fs::file_time_type times[3] = {had[0] ? fs::last_write_time(stl) : fs::file_time_type{},
                                         had[1] ? fs::last_write_time(cache3) : fs::file_time_type{},
                                         had[2] ? fs::last_write_time(cache) : fs::file_time_type{}};
    const std::string header = LoadSurfaces(folder, {c.named});
    if (c.error) {
      EXPECT_NE((header + output_).find(c.error), std::string::npos) << header << output_;
    } else {
      ASSERT_EQ(header, "") << output_;
      EXPECT_EQ(LargestCoordinate("S0"), double(c.loaded));
      const std::string name = NameIn("S0");
      EXPECT_EQ(name.substr(name.rfind('/') + 1), c.nameAfter);
    }
    EXPECT_EQ(StateOf(stl, times[0], had[0]), c.stlAfter) << "bone.stl";
    EXPECT_EQ(StateOf(cache3, times[1], had[1]), c.cache3After) << "bone.vynsurf3";
    EXPECT_EQ(StateOf(cache, times[2], had[2]), c.cacheAfter) << "bone.vynsurf";
    EXPECT_EQ(CountOf(output_, "The version of this vynsurf file is not the newest version"), c.deprecations);
  }
}

// The ending's letter case belongs to the file name on this platform: an
// STL file named bone.STL is converted beside itself.
TEST_F(SurfSTLCache, AnUpperCaseEndingKeepsTheModelsSpelling) {
  mechtest::WriteBytes(Dir() + "/bone.STL", mechtest::AsciiSTL(surfstltest::Cube(2.0)));
  ASSERT_EQ(LoadSurfaces(Dir(), {"bone.STL"}), "") << output_;
  EXPECT_EQ(LargestCoordinate("S0"), 2.0);
  EXPECT_TRUE(fs::exists(Dir() + "/bone.vynsurf3"));
}

// An old cache file named twice warns once in the load; after the upgrade
// the next load reads the new file and writes nothing.
TEST_F(SurfSTLCache, OneDeprecationPerLoadAndTheUpgradeIsReadNextTime) {
  AFileSpec old{kCube3, 100};
  WriteFile(Dir() + "/bone.vynsurf", old, false);
  ASSERT_EQ(LoadSurfaces(Dir(), {"bone.vynsurf", "bone.vynsurf"}), "") << output_;
  EXPECT_EQ(CountOf(output_, "The version of this vynsurf file is not the newest version"), 1);
  EXPECT_FALSE(fs::exists(Dir() + "/bone.vynsurf3"));

  ASSERT_EQ(LoadSurfaces(Dir(), {"bone"}), "") << output_;
  ASSERT_TRUE(fs::exists(Dir() + "/bone.vynsurf3"));
  const fs::file_time_type written = fs::last_write_time(Dir() + "/bone.vynsurf3");
  ASSERT_EQ(LoadSurfaces(Dir(), {"bone"}), "") << output_;
  EXPECT_EQ(fs::last_write_time(Dir() + "/bone.vynsurf3"), written);
  const std::string name = NameIn("S0");
  EXPECT_EQ(name.substr(name.rfind('/') + 1), "bone.vynsurf3");
  EXPECT_EQ(LargestCoordinate("S0"), 3.0);
}

// Two surfaces naming one STL file: the first converts it, the second reads
// the cache the first wrote.
TEST_F(SurfSTLCache, TwoSurfacesOfOneSTLFileConvertItOnce) {
  mechtest::WriteBytes(Dir() + "/bone.stl", mechtest::AsciiSTL(surfstltest::Cube(2.0)));
  fs::last_write_time(Dir() + "/bone.stl", reference_);
  ASSERT_EQ(LoadSurfaces(Dir(), {"bone.stl", "bone"}), "") << output_;
  EXPECT_EQ(CountOf(output_, "Converting STL file"), 1) << output_;
  EXPECT_EQ(LargestCoordinate("S0"), 2.0);
  EXPECT_EQ(LargestCoordinate("S1"), 2.0);
}

// The conversion keeps the mesh it wrote instead of reading the file back:
// what it holds must equal, bit for bit, a fresh read of that file, and a
// later object of the same cache file must share it.
TEST_F(SurfSTLCache, AConvertedMeshEqualsAReadOfTheCacheItWrote) {
  // An open, uneven mesh: a cube without its last facet, one corner pulled.
  std::vector<std::vector<double>> facets = surfstltest::Cube(1.5);
  facets.pop_back();
  for (auto& f : facets)
    for (size_t c = 3; c + 2 < f.size(); c += 3)
      if (f[c] > 1.0 && f[c + 1] > 1.0 && f[c + 2] > 1.0) f[c] = 1.9, f[c + 2] = 1.7;
  mechtest::WriteBytes(Dir() + "/bone.stl", mechtest::AsciiSTL(facets));
  ASSERT_EQ(LoadSurfaces(Dir(), {"bone.stl"}), "") << output_;
  ASSERT_EQ(CountOf(output_, "Converting STL file"), 1) << output_;
  VynSurfSTL* surface = Surface("S0");
  ASSERT_NE(surface, nullptr);
  // Without a scale or transform the active mesh is the file's own.
  const AMech::CVynSurfFile_Implementation* loaded = surface->GetActiveMesh();
  ASSERT_NE(loaded, nullptr);
  ASSERT_FALSE(surface->UsesOwnMesh());

  // A copy under another name is read by an object of its own group.
  fs::copy_file(Dir() + "/bone.vynsurf3", Dir() + "/copy.vynsurf3");
  AMech::CVynSurfFile_Implementation read(mechtest::Wide(Dir() + "/copy.vynsurf3"));
  ASSERT_TRUE(read.ReadCacheFile());
  ASSERT_FALSE(read.IsJoined());

  const int32_t nV = read.GetNumVertices(), nT = read.GetNumTriangles();
  ASSERT_EQ(loaded->GetNumVertices(), nV);
  ASSERT_EQ(loaded->GetNumTriangles(), nT);
  ASSERT_GT(nT, 0);
  EXPECT_TRUE(loaded->IsOpen());
  auto same = [](const auto* a, const auto* b, size_t n) { return a && b && std::memcmp(a, b, n * sizeof *a) == 0; };
  const size_t v3 = 3 * size_t(nV), t3 = 3 * size_t(nT);
  EXPECT_TRUE(same(loaded->GetVertices(), read.GetVertices(), v3));
  EXPECT_TRUE(same(loaded->GetVertexNormals(), read.GetVertexNormals(), v3));
  EXPECT_TRUE(same(loaded->GetTriangles(), read.GetTriangles(), t3));
  EXPECT_TRUE(same(loaded->GetTriangleNeighbours(), read.GetTriangleNeighbours(), t3));
  EXPECT_TRUE(same(loaded->GetTriangleNormals(), read.GetTriangleNormals(), t3));
  EXPECT_TRUE(same(loaded->GetTriangleValues(), read.GetTriangleValues(), size_t(nT)));
  EXPECT_TRUE(same(loaded->GetTriangleAreas(), read.GetTriangleAreas(), size_t(nT)));
  EXPECT_TRUE(same(loaded->GetNeighbourAngles(), read.GetNeighbourAngles(), t3));
  EXPECT_TRUE(same(loaded->GetBoundingBoxMin(), read.GetBoundingBoxMin(), 3));
  EXPECT_TRUE(same(loaded->GetBoundingBoxMax(), read.GetBoundingBoxMax(), 3));
  const double scaleLoaded = loaded->GetMeshScale(), scaleRead = read.GetMeshScale();
  EXPECT_TRUE(same(&scaleLoaded, &scaleRead, 1));
  EXPECT_EQ(loaded->GetOrientation(), read.GetOrientation());
  EXPECT_EQ(loaded->GetFormatNumber(), read.GetFormatNumber());
  for (int32_t v = 0; v < nV; ++v) {
    int32_t countLoaded = 0, countRead = 0;
    const int32_t* a = loaded->GetVertexTriangles(v, countLoaded);
    const int32_t* b = read.GetVertexTriangles(v, countRead);
    ASSERT_EQ(countLoaded, countRead) << "vertex " << v;
    EXPECT_TRUE(same(a, b, size_t(countRead))) << "vertex " << v;
  }

  AMech::CVynSurfFile_Implementation second(mechtest::Wide(Dir() + "/bone.vynsurf3"));
  ASSERT_TRUE(second.ReadCacheFile());
  EXPECT_TRUE(second.IsJoined());
  EXPECT_EQ(second.GetVertices(), loaded->GetVertices());
}

TEST_F(SurfSTLCache, ACacheOfAnotherFormatOrUnreadableIsUnsupported) {
  mechtest::WriteBytes(Dir() + "/other.vynsurf3", "SOMETHING\nFORMAT 3\n8 12\n");
  fs::create_directory(Dir() + "/folder.vynsurf3");
  for (const char* name : {"other.vynsurf3", "folder.vynsurf3"}) {
    const std::string header = LoadSurfaces(Dir(), {name});
    EXPECT_NE((header + output_).find("Error while loading VYNSURF file, unsupported format in VYNSURF file."),
              std::string::npos)
        << name << ": " << header << output_;
  }
}

// A conversion whose STL import fails is an error on the file value and
// leaves no cache behind; once the STL file is mended it converts again.
TEST_F(SurfSTLCache, AFailedImportWritesNoCacheAndTheNextLoadConvertsAgain) {
  const std::string stl = Dir() + "/bone.stl";
  mechtest::WriteBytes(
      stl, "solid bad\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n endloop\nendfacet\nendsolid bad\n");
  const std::string header = LoadSurfaces(Dir(), {"bone.stl"});
  EXPECT_NE((header + output_).find("Error while importing STL file."), std::string::npos) << header << output_;
  EXPECT_FALSE(fs::exists(Dir() + "/bone.vynsurf3"));

  mechtest::WriteBytes(stl, mechtest::AsciiSTL(surfstltest::Cube(2.0)));
  ASSERT_EQ(LoadSurfaces(Dir(), {"bone.stl"}), "") << output_;
  EXPECT_TRUE(fs::exists(Dir() + "/bone.vynsurf3"));
  EXPECT_EQ(LargestCoordinate("S0"), 2.0);
}

}  // namespace
