// The VYNSURF cache file of a surface file, and the registry through which
// objects naming one cache file share its mesh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "mech/STLFile.h"
#include "mech/VynSurfFile.h"
#include "tests/mech/SurfFileTestUtil.h"
#include "tests/support/TestSupport.h"

namespace AMech {
/// Reads a cache file that is cut after it was opened, as another program
/// may do: the reader still believes the size it saw at the start.
class SurfCacheIO {
 public:
  static bool ReadCutWhileOpen(CVynSurfFile_Implementation& file, const std::string& path, size_t length) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) return false;
    const bool cut = ::truncate(path.c_str(), off_t(length)) == 0;
    const bool read = cut && file.ReadCacheFrom(fd, uint64_t(info.st_size));
    ::close(fd);
    return read;
  }
};
}  // namespace AMech

namespace {

using namespace AMech;
using mechtest::Wide;
using mechtest::WriteBytes;
using osmira::test::ReadFile;

class SurfCacheFile : public ::testing::Test {
 protected:
  void SetUp() override {
    stl_ = dir_.Path() + "/cube.stl";
    cache_ = dir_.Path() + "/cube.vynsurf";
    WriteBytes(stl_, mechtest::AsciiSTL(mechtest::CubeFacets()));
    CVynSurfFile_Implementation source(Wide(cache_));
    ASSERT_TRUE(source.ReadSTL(Wide(stl_)));
    source.ScaleVertices(1, 1, 0.1234567891234);  // values the text part cannot hold exactly
    source.UpdateDerivedData();
    ASSERT_TRUE(source.WriteCacheFile(nullptr));
    bytes_ = ReadFile(cache_);
  }
  /// Reads the bytes as a cache file through a fresh object of a fresh name.
  bool Reads(const std::string& bytes, int32_t* format = nullptr) {
    const std::string path = dir_.Path() + "/c" + std::to_string(files_++) + ".vynsurf";
    WriteBytes(path, bytes);
    CVynSurfFile_Implementation file(Wide(path));
    const bool ok = file.ReadCacheFile();
    if (format) *format = file.GetFormatNumber();
    return ok;
  }
  size_t BlockStart() const { return bytes_.find('\n', bytes_.find("BINARY_BLOCK_SIZE")) + 1; }

  osmira::test::TempDir dir_;
  std::string stl_, cache_, bytes_;
  int files_ = 0;
};

TEST_F(SurfCacheFile, Format3WriteReadWriteIsByteIdentical) {
  CVynSurfFile_Implementation file(Wide(cache_));
  ASSERT_TRUE(file.ReadCacheFile());
  EXPECT_EQ(file.GetFormatNumber(), 3);
  EXPECT_EQ(file.GetNumVertices(), 8);
  EXPECT_FALSE(file.IsOpen());
  const std::u16string again = Wide(dir_.Path() + "/again.vynsurf");
  ASSERT_TRUE(file.WriteCacheFile(&again));
  EXPECT_EQ(ReadFile(dir_.Path() + "/again.vynsurf"), bytes_);
  EXPECT_EQ(bytes_.substr(0, 40), "VYNSURF\nFORMAT 3\n8  12\n   0.000000e+00  ");
  EXPECT_EQ(bytes_.size() - BlockStart(), 64u * 12 + 48 * 8 + 64);
}

TEST_F(SurfCacheFile, Format1ReadsTheRoundedText) {
  std::string text = bytes_.substr(0, bytes_.find("BINARY_BLOCK_SIZE"));
  text.replace(text.find("FORMAT 3"), 8, "FORMAT 1");
  text.replace(0, 7, "anything at all");
  const std::string path = dir_.Path() + "/f1.vynsurf";
  WriteBytes(path, text);
  CVynSurfFile_Implementation rounded(Wide(path)), exact(Wide(cache_));
  ASSERT_TRUE(rounded.ReadCacheFile());
  ASSERT_TRUE(exact.ReadCacheFile());
  EXPECT_EQ(rounded.GetFormatNumber(), 1);
  for (int i = 0; i < 24; ++i) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.6e", exact.GetVertices()[i]);
    EXPECT_EQ(rounded.GetVertices()[i], std::strtod(digits, nullptr)) << i;
  }
  int changed = 0;
  for (int i = 0; i < 24; ++i) changed += rounded.GetVertices()[i] != exact.GetVertices()[i];
  EXPECT_EQ(changed, 4);  // the z of the four upper corners
  for (int i = 0; i < 36; ++i) EXPECT_EQ(rounded.GetTriangleNeighbours()[i], exact.GetTriangleNeighbours()[i]);
  EXPECT_NEAR(rounded.GetMeshScale(), exact.GetMeshScale(), 1e-6);
  EXPECT_TRUE(Reads("x\nFORMAT 1\n0  0\n"));
}

TEST_F(SurfCacheFile, Format2TakesAreasAndBoxFromTheMesh) {
  std::string f2 = bytes_;
  f2.replace(f2.find("FORMAT 3"), 8, "FORMAT 2");
  const size_t sizeLine = f2.find("BINARY_BLOCK_SIZE");
  f2.replace(sizeLine, f2.find('\n', sizeLine) - sizeLine,
             "BINARY_BLOCK_SIZE " + std::to_string(56 * 12 + 48 * 8 + 64));
  f2.resize(f2.size() - 8 * 12);  // no areas
  const size_t block = f2.find('\n', sizeLine) + 1;
  const double junk[6] = {9, 9, 9, -9, -9, -9};
  std::memcpy(&f2[block + 8], junk, sizeof junk);
  const std::string path = dir_.Path() + "/f2.vynsurf";
  WriteBytes(path, f2);
  CVynSurfFile_Implementation file(Wide(path)), exact(Wide(cache_));
  ASSERT_TRUE(file.ReadCacheFile());
  ASSERT_TRUE(exact.ReadCacheFile());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(file.GetBoundingBoxMin()[k], exact.GetBoundingBoxMin()[k]);
    EXPECT_EQ(file.GetBoundingBoxMax()[k], exact.GetBoundingBoxMax()[k]);
  }
  for (int t = 0; t < 12; ++t) EXPECT_EQ(file.GetTriangleAreas()[t], exact.GetTriangleAreas()[t]);
}

struct Damage {
  const char* what;
  std::function<void(std::string&, size_t block)> apply;
};

void SetInt(std::string& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

TEST_F(SurfCacheFile, MalformedFilesFail) {
  const size_t triangles = 64 + 48 * 8, neighbours = 64 + 48 * 8 + 44 * 12;
  const Damage cases[] = {
      {"no FORMAT", [](std::string& b, size_t) { b.replace(b.find("FORMAT"), 6, "FORMIT"); }},
      {"FORMAT 4", [](std::string& b, size_t) { b.replace(b.find("FORMAT 3"), 8, "FORMAT 4"); }},
      {"FORMAT 2 with the FORMAT 3 size", [](std::string& b, size_t) { b.replace(b.find("FORMAT 3"), 8, "FORMAT 2"); }},
      {"size of FORMAT 2",
       [](std::string& b, size_t) {
         b.replace(b.find("BINARY_BLOCK_SIZE"), 21, "BINARY_BLOCK_SIZE " + std::to_string(56 * 12 + 48 * 8 + 64));
       }},
      {"one byte short", [](std::string& b, size_t) { b.pop_back(); }},
      {"no size line", [](std::string& b, size_t) { b.replace(b.find("BINARY_BLOCK_SIZE"), 6, "BINARX"); }},
      {"negative count", [](std::string& b, size_t) { b.replace(b.find("8  12"), 5, "-8  12"); }},
      {"huge count", [](std::string& b, size_t) { b.replace(b.find("8  12"), 5, "8  2000000000"); }},
      {"block counts differ", [](std::string& b, size_t block) { SetInt(b, block, 7); }},
      {"block triangle count differs", [](std::string& b, size_t block) { SetInt(b, block + 4, 99999999); }},
      {"triangle index nV", [&](std::string& b, size_t block) { SetInt(b, block + triangles + 4, 8); }},
      {"triangle index -1", [&](std::string& b, size_t block) { SetInt(b, block + triangles, -1); }},
      {"neighbour nT", [&](std::string& b, size_t block) { SetInt(b, block + neighbours + 8, 12); }},
      {"neighbour -2", [&](std::string& b, size_t block) { SetInt(b, block + neighbours, -2); }},
  };
  for (const Damage& d : cases) {
    std::string bytes = bytes_;
    d.apply(bytes, BlockStart());
    EXPECT_FALSE(Reads(bytes)) << d.what;
  }
  int32_t format = 0;
  EXPECT_FALSE(Reads("VYNSURF\nFORMAT 7\n", &format));
  EXPECT_EQ(format, 7);
  EXPECT_FALSE(Reads("VYNSURF\nnothing\n", &format));
  EXPECT_EQ(format, -1);
  EXPECT_FALSE(Reads("x\nFORMAT 1\n2  0\n1 2 3 4 5 6\n"));                 // a missing token
  EXPECT_FALSE(Reads("x\nFORMAT 1\n1  1\n1 2 3 4 5 6\n0 0 1 0 0 1 0\n"));  // index past the vertices
}

TEST_F(SurfCacheFile, CutAndOverstatedFilesReadWithoutCrash) {
  for (size_t length = 0; length < bytes_.size(); ++length) EXPECT_FALSE(Reads(bytes_.substr(0, length))) << length;
  const std::string stl = ReadFile(stl_);
  CVynSurfFile_Implementation owner(u"x");
  ASSERT_TRUE(owner.ReadSTL(Wide(stl_)));
  std::ostringstream binary;
  owner.WriteBinarySTL(binary, nullptr);
  const std::string b = binary.str();
  const std::string path = dir_.Path() + "/cut.stl";
  for (size_t length = 0; length < b.size(); ++length) {
    WriteBytes(path, b.substr(0, length));
    CVynSurfFile_Implementation file(u"x");
    EXPECT_FALSE(file.ReadSTL(Wide(path))) << length;
  }
  for (uint32_t count : {13u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    std::string over = b;
    std::memcpy(&over[80], &count, 4);
    WriteBytes(path, over);
    CVynSurfFile_Implementation file(u"x");
    EXPECT_FALSE(file.ReadSTL(Wide(path))) << count;
  }
  for (const char* counts : {"9  12", "8  13", "80000000  12", "8  700000000"}) {
    std::string over = bytes_;
    over.replace(over.find("8  12"), 5, counts);
    EXPECT_FALSE(Reads(over)) << counts;
  }
}

TEST_F(SurfCacheFile, FileCutWhileReadFailsWithoutCrash) {
  const size_t block = BlockStart();
  const size_t cuts[] = {block - 10, block + 30, block + 64 + 100, bytes_.size() - 1, bytes_.size()};
  for (size_t length : cuts) {
    const std::string path = dir_.Path() + "/cut" + std::to_string(length) + ".vynsurf";
    WriteBytes(path, bytes_);
    CVynSurfFile_Implementation file(Wide(path));
    const bool whole = length == bytes_.size();
    EXPECT_EQ(SurfCacheIO::ReadCutWhileOpen(file, path, length), whole) << length;
    EXPECT_EQ(file.GetNumVertices(), whole ? 8 : 0) << length;
    EXPECT_EQ(file.GetVertices() != nullptr, whole) << length;
  }
}

TEST_F(SurfCacheFile, ObjectsOfOneNameShareOneRead) {
  auto first = std::make_unique<CVynSurfFile_Implementation>(Wide(cache_));
  ASSERT_TRUE(first->ReadCacheFile());
  std::filesystem::remove(cache_);  // the second object must not need the file
  auto second = std::make_unique<CVynSurfFile_Implementation>(Wide(cache_));
  ASSERT_TRUE(second->ReadCacheFile());
  EXPECT_TRUE(second->IsJoined());
  EXPECT_EQ(second->GetVertices(), first->GetVertices());
  EXPECT_EQ(second->GetMeshScale(), first->GetMeshScale());
  ASSERT_TRUE(second->ReadCacheFile());  // reading again keeps one membership
  CVynSurfFile_Implementation otherCase(Wide(dir_.Path() + "/CUBE.vynsurf"));
  EXPECT_FALSE(otherCase.ReadCacheFile());
  first.reset();
  EXPECT_FALSE(second->IsJoined());
  EXPECT_EQ(second->GetNumTriangles(), 12);
  EXPECT_EQ(second->GetVertices()[3 * 6 + 2], 0.1234567891234);  // still valid after the first object went
  second.reset();
  CVynSurfFile_Implementation third(Wide(cache_));
  EXPECT_FALSE(third.ReadCacheFile());  // the group went with its last member
}

TEST_F(SurfCacheFile, FailedReadRegistersNothing) {
  const std::string good = bytes_;
  WriteBytes(cache_, good.substr(0, good.size() - 1));
  CVynSurfFile_Implementation failed(Wide(cache_));
  EXPECT_FALSE(failed.ReadCacheFile());
  WriteBytes(cache_, good);
  CVynSurfFile_Implementation next(Wide(cache_));
  ASSERT_TRUE(next.ReadCacheFile());
  EXPECT_FALSE(next.IsJoined());
  EXPECT_EQ(next.GetNumTriangles(), 12);
  ASSERT_TRUE(failed.ReadCacheFile());
  EXPECT_TRUE(failed.IsJoined());
  EXPECT_EQ(failed.GetTriangles(), next.GetTriangles());
  CVynSurfFile_Implementation empty(u"");
  EXPECT_FALSE(empty.ReadCacheFile());
}

/// The bytes of a FORMAT 3 cache file of the mesh, put together with printf
/// and the object's getters, away from the writer.
std::string ExpectedCacheBytes(const CVynSurfFile_Implementation& f) {
  const int32_t nV = f.GetNumVertices(), nT = f.GetNumTriangles();
  char line[64];
  std::string out = "VYNSURF\nFORMAT 3\n" + std::to_string(nV) + "  " + std::to_string(nT) + "\n";
  auto number = [&](double v) { out.append(line, size_t(std::snprintf(line, sizeof line, "%15.6e ", v))); };
  for (int32_t v = 0; v < nV; ++v) {
    for (int k = 0; k < 3; ++k) number(f.GetVertices()[3 * v + k]);
    for (int k = 0; k < 3; ++k) number(f.GetVertexNormals()[3 * v + k]);
    out += '\n';
  }
  for (int32_t t = 0; t < nT; ++t) {
    for (int k = 0; k < 3; ++k)
      out.append(line, size_t(std::snprintf(line, sizeof line, "%4d ", f.GetTriangles()[3 * t + k])));
    for (int k = 0; k < 3; ++k) number(f.GetTriangleNormals()[3 * t + k]);
    number(f.GetTriangleValues()[t]);
    out += '\n';
  }
  out += "BINARY_BLOCK_SIZE " + std::to_string(64 * uint64_t(nT) + 48 * uint64_t(nV) + 64) + "\n";
  auto raw = [&](const void* data, size_t bytes) { out.append(static_cast<const char*>(data), bytes); };
  const double scale = f.GetMeshScale();
  raw(&nV, 4);
  raw(&nT, 4);
  raw(f.GetBoundingBoxMin(), 24);
  raw(f.GetBoundingBoxMax(), 24);
  raw(&scale, 8);
  raw(f.GetVertices(), 24 * size_t(nV));
  raw(f.GetVertexNormals(), 24 * size_t(nV));
  raw(f.GetTriangles(), 12 * size_t(nT));
  raw(f.GetTriangleNormals(), 24 * size_t(nT));
  raw(f.GetTriangleValues(), 8 * size_t(nT));
  raw(f.GetTriangleNeighbours(), 12 * size_t(nT));
  raw(f.GetTriangleAreas(), 8 * size_t(nT));
  return out;
}

/// A wavy 80 x 80 grid of 12,800 triangles around the origin: its text is
/// several times the writer's buffer, and most of its arrays are larger
/// than half of it while two are smaller.
std::vector<std::vector<double>> WavyGridFacets() {
  constexpr int n = 80;
  auto at = [](int i, int j) {
    const double x = (i - 40) * 0.0123456789, y = (j - 40) * 0.0098765432;
    return std::vector<double>{x, y, 0.05 * std::sin(7 * x) * std::cos(5 * y) - 1e-3};
  };
  std::vector<std::vector<double>> facets;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      for (const auto& tri : {std::vector<std::pair<int, int>>{{i, j}, {i + 1, j}, {i + 1, j + 1}},
                              std::vector<std::pair<int, int>>{{i, j}, {i + 1, j + 1}, {i, j + 1}}}) {
        std::vector<double> f;
        for (auto [a, b] : tri) {
          const std::vector<double> p = at(a, b);
          f.insert(f.end(), p.begin(), p.end());
        }
        facets.push_back(f);
      }
    }
  return facets;
}

TEST_F(SurfCacheFile, LargeMeshIsWrittenAsPrintfAndItsArraysWouldWriteIt) {
  const std::string stl = dir_.Path() + "/grid.stl";
  WriteBytes(stl, mechtest::AsciiSTL(WavyGridFacets()));
  CVynSurfFile_Implementation grid(u"unused.vynsurf");
  ASSERT_TRUE(grid.ReadSTL(Wide(stl)));
  ASSERT_EQ(grid.GetNumTriangles(), 12800);
  const std::string path = dir_.Path() + "/grid.vynsurf3";
  const std::u16string target = Wide(path);
  auto expectWritten = [&](const char* what) {
    ASSERT_TRUE(grid.WriteCacheFile(&target)) << what;
    const std::string written = ReadFile(path), expected = ExpectedCacheBytes(grid);
    EXPECT_GT(written.size(), size_t(1) << 20) << what;
    const auto differ = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    EXPECT_TRUE(written == expected) << what << ": first difference at byte " << (differ.first - written.begin());
  };
  expectWritten("wavy grid");
  // Non-finite and signed values take the same sixteen columns as printf's.
  grid.GetVertices()[0] = std::nan("");
  grid.GetVertices()[1] = -HUGE_VAL;
  grid.GetVertices()[2] = -0.0;
  expectWritten("with non-finite values");
  // The small cube file, written whole in one go, is the same route.
  CVynSurfFile_Implementation cube(Wide(cache_));
  ASSERT_TRUE(cube.ReadCacheFile());
  EXPECT_EQ(bytes_, ExpectedCacheBytes(cube));
}

TEST_F(SurfCacheFile, WriteThatFailsOnTheWayReportsFailure) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const std::u16string full = u"/dev/full";
  CVynSurfFile_Implementation cube(Wide(cache_));
  ASSERT_TRUE(cube.ReadCacheFile());
  EXPECT_FALSE(cube.WriteCacheFile(&full));  // fails only when the buffer is handed over at the end
  const std::string stl = dir_.Path() + "/grid.stl";
  WriteBytes(stl, mechtest::AsciiSTL(WavyGridFacets()));
  CVynSurfFile_Implementation grid(u"unused.vynsurf");
  ASSERT_TRUE(grid.ReadSTL(Wide(stl)));
  EXPECT_FALSE(grid.WriteCacheFile(&full));
  const std::u16string noFolder = Wide(dir_.Path() + "/missing/grid.vynsurf3");
  EXPECT_FALSE(grid.WriteCacheFile(&noFolder));
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // a device named as the path is never removed
}

// A cache file cut off by a failed write would look newer than its STL file
// to every later load, which would then fail on it instead of converting
// again: the cut-off file goes. The file-size limit makes the write fail
// part of the way, as a full disk would.
TEST_F(SurfCacheFile, ACacheFileCutOffByAFailedWriteIsRemoved) {
  const std::string stl = dir_.Path() + "/grid.stl";
  WriteBytes(stl, mechtest::AsciiSTL(WavyGridFacets()));
  CVynSurfFile_Implementation grid(u"unused.vynsurf");
  ASSERT_TRUE(grid.ReadSTL(Wide(stl)));
  const std::string path = dir_.Path() + "/grid.vynsurf";
  const std::u16string wide = Wide(path);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 64 * 1024;
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = grid.WriteCacheFile(&wide);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(std::filesystem::exists(path));
  // With room again the same write succeeds and reads back.
  ASSERT_TRUE(grid.WriteCacheFile(&wide));
  CVynSurfFile_Implementation back(wide);
  EXPECT_TRUE(back.ReadCacheFile());
}

}  // namespace

namespace {

// The fast text of a cache file is the text printf writes, for every kind
// of number: ties and carries in the sixth digit, the ends of the double
// range, subnormals, signed zeros and non-finite values.
TEST(SurfCacheText, NumbersAndIndicesAreWrittenAsPrintfWritesThem) {
  std::vector<double> values = {0.0,         -0.0,      1.0,          -1.0,          0.1,       1.0000005,
                                9.9999995,   9.9999996, 1e-300,       4.9e-324,      -2.2e-308, 1.7976931348623157e308,
                                123456789.0, 1.5e-7,    std::nan(""), -std::nan(""), HUGE_VAL,  -HUGE_VAL};
  std::mt19937_64 random(68);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-358, 341);
  for (int i = 0; i < 20000; ++i) values.push_back(std::ldexp(mantissa(random), exponent(random) * 3));
  for (int i = 0; i < 2000; ++i) values.push_back(std::round(mantissa(random) * 1e7) / 2e7);
  // The magnitudes of meshes, where the scaled conversion answers: plain
  // coordinates and normals, and numbers a tie or a carry away from their
  // seventh digit at every decimal exponent it covers, with their neighbours
  // one unit in the last place either side.
  std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
  for (int i = 0; i < 20000; ++i) values.push_back(coordinate(random) / (i % 2 ? 1.0 : 3.0e4));
  std::uniform_int_distribution<int> sevenDigits(1000000, 9999999);
  for (int power = -16; power <= 22; ++power) {
    for (int i = 0; i < 40; ++i) {
      const double digits = sevenDigits(random) + (i % 4 == 0   ? 0.5
                                                   : i % 4 == 1 ? 0.4999999
                                                   : i % 4 == 2 ? 0.9999999
                                                                : 0.0);
      const double tie = digits * std::pow(10.0, power - 6);
      values.insert(values.end(), {tie, -tie, std::nextafter(tie, 0.0), std::nextafter(tie, HUGE_VAL)});
    }
  }
  values.insert(values.end(), {1234567.5, 9999999.5, 0.99999995, 99999.995, 1e22, 9.9999995e22, 1e-16, 1e-17});
  for (double v : values) {
    std::string fast;
    AMech::detail::AppendCacheNumber(fast, v);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%15.6e ", v);
    ASSERT_EQ(fast, expected) << v;
  }
  for (int32_t i : {0, 7, 9999, 10000, 123456789, -1, -999, INT32_MAX, INT32_MIN}) {
    std::string fast;
    AMech::detail::AppendCacheIndex(fast, i);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%4d ", i);
    EXPECT_EQ(fast, expected) << i;
  }
}

}  // namespace
