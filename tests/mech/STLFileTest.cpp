// The STL type test, triangle count and raw reader on small files made here.
#include <gtest/gtest.h>

#include <limits>

#include "mech/STLFile.h"
#include "mech/VynSurfFile.h"
#include "tests/mech/SurfFileTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace AMech;
using mechtest::Wide;
using mechtest::WriteBytes;

// One file content and the type expected for it: 0 for text that opens with solid and closes with
// an endsolid line, 1 for everything else that can be opened. A file that is missing gives -1.
struct TypeCase {
  const char* what;
  std::string text;
  int type;
};

TEST(STLFile, TypeTestLooksAtStartAndLastLine) {
  // At 4000 characters the filler pushes an endsolid in front of it out of the last 1000, which is
  // what separates the two long cases below.
  const std::string middle(4000, 'x');
  // The binary-like case passes its length, 31, explicitly: 15 characters, three zero bytes and 13
  // more. Built from the literal alone, the string would end at the first zero byte.
  const TypeCase cases[] = {
      {"plain", "solid a\nfacet normal 0 0 1\nendfacet\nendsolid a\n", 0},
      {"capitals", "SOLID A\nENDSOLID A\n", 0},
      {"blanks around", "  \n\t solid a\nendsolid a\n\n  \n", 0},
      {"CRLF", "solid a\r\nendsolid a\r\n\r\n", 0},
      {"name after endsolid", "solid\nendsolid some name here\n", 0},
      {"no line end at all", "solid a endsolid", 0},
      {"line after endsolid", "solid a\nendsolid a\nmore\n", 1},
      {"no endsolid", std::string("solid REAR_CASE\0\0\0 binary bytes", 31), 1},
      {"endsolid only", "endsolid a\n", 1},
      {"long, ends in last 1000", "solid a\n" + middle + "\nendsolid a\n", 0},
      {"long, endsolid only in middle", "solid a\n" + middle + "endsolid\n" + middle, 1},
      {"empty", "", 1},
  };
  osmira::test::TempDir dir;
  for (const TypeCase& c : cases) {
    const std::string path = dir.Path() + "/t.stl";
    WriteBytes(path, c.text);
    EXPECT_EQ(GetSTLFileType(path), c.type) << c.what;
    // The narrow and the wide path overloads must agree on the same file.
    EXPECT_EQ(GetSTLFileType(Wide(path)), c.type) << c.what;
  }
  EXPECT_EQ(GetSTLFileType(dir.Path() + "/missing.stl"), -1);
  EXPECT_FALSE(CountSTLTriangles(Wide(dir.Path() + "/missing.stl"), false));
}

TEST(STLFile, AsciiCountIgnoresLetterCaseAndReaderReadsCornersAndNormals) {
  osmira::test::TempDir dir;
  const std::string path = dir.Path() + "/upper.stl";
  // The first facet is in capitals with a capital exponent, the second in lower case with no
  // numbers after its normal, so one file covers both spellings and the default normal.
  WriteBytes(path,
             "SOLID x\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 1 2 3\nVERTEX 4 5 6\nVERTEX 7 8 9.5E-1\nENDLOOP\n"
             "ENDFACET\nfacet normal\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
             "ENDSOLID x\n");
  ASSERT_EQ(GetSTLFileType(path), 0);
  EXPECT_EQ(CountSTLTriangles(Wide(path), false), 2u);
  std::optional<uint64_t> count;
  std::unique_ptr<double[]> vertices, normals;
  ASSERT_TRUE(ReadSTLFile(Wide(path), count, vertices, normals));
  EXPECT_EQ(count, 2u);
  // Each facet takes nine consecutive doubles, corner after corner, and three for its normal, so
  // two facets need 18 and 6. The comparison is exact: 9.5E-1 must give the same double as 0.95.
  const double expectVertices[18] = {1, 2, 3, 4, 5, 6, 7, 8, 0.95, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  const double expectNormals[6] = {0, 0, 1, 0, 0, 0};  // "facet normal" without numbers leaves zeros
  for (int i = 0; i < 18; ++i) EXPECT_EQ(vertices[i], expectVertices[i]) << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(normals[i], expectNormals[i]) << i;
}

// An ASCII text that the reader must refuse, with a label for the failure message.
struct BadAscii {
  const char* what;
  const char* text;
};

TEST(STLFile, MalformedAsciiFailsWithArraysReleased) {
  // The blank first line stands before an otherwise valid facet. The type test skips leading
  // blanks, as its own cases show, but the reader does not, so type 0 is no promise that a file
  // can be read.
  const BadAscii cases[] = {
      {"blank first line",
       "\nsolid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
       "endloop\nendfacet\nendsolid a\n"},
      {"two corners",
       "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\n"
       "endsolid a\n"},
      {"four corners",
       "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
       "vertex 1 1 1\nendloop\nendfacet\nendsolid a\n"},
      {"ends inside a facet", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendsolid a\n"},
      {"no facet", "solid a\nendsolid a\n"},
  };
  osmira::test::TempDir dir;
  for (const BadAscii& c : cases) {
    const std::string path = dir.Path() + "/bad.stl";
    WriteBytes(path, c.text);
    std::optional<uint64_t> count;
    // Both arrays start out allocated; with null pointers the checks below would pass even if the
    // reader never released anything.
    auto vertices = std::make_unique<double[]>(1), normals = std::make_unique<double[]>(1);
    EXPECT_FALSE(ReadSTLFile(Wide(path), count, vertices, normals)) << c.what;
    EXPECT_FALSE(vertices) << c.what;
    EXPECT_FALSE(normals) << c.what;
  }
}

// The size of a binary file, described apart from what it claims: count goes into the header,
// records is the number of facets written, and extraBytes are appended after them.
struct BinarySize {
  const char* what;
  uint32_t count;
  int records;
  int extraBytes;
  bool reads;
};

TEST(STLFile, BinaryReadsOnlyWhatTheFileHolds) {
  // A binary STL has 84 bytes before its records and 50 per record. Two records therefore end at
  // byte 184, and one record plus 49 extra bytes ends at 183, one byte short. The largest count
  // times 50 does not fit in 32 bits, so a wrapped product could make the file look long enough.
  const BinarySize cases[] = {
      {"exact size", 2, 2, 0, true},
      {"one byte longer", 2, 2, 1, true},
      {"count above the records", 3, 2, 0, false},
      {"record cut short", 2, 1, 49, false},
      {"largest count", 0xFFFFFFFFu, 1, 0, false},
      {"zero count", 0, 1, 0, false},
  };
  osmira::test::TempDir dir;
  const std::vector<float> corners = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  for (const BinarySize& c : cases) {
    const std::string path = dir.Path() + "/b.stl";
    std::string bytes = mechtest::BinarySTL(std::vector<std::vector<float>>(c.records, corners), "header", c.count);
    bytes.append(c.extraBytes, '\n');
    WriteBytes(path, bytes);
    std::optional<uint64_t> count;
    std::unique_ptr<double[]> vertices, normals;
    EXPECT_EQ(ReadSTLFile(Wide(path), count, vertices, normals), c.reads) << c.what;
    // The count from the header is handed back even when the read is refused, for example 3 for a
    // file of two records.
    EXPECT_EQ(count, c.count) << c.what;
    if (c.reads) {
      // Index 12 is x of the second corner of the second facet, which shows that the reader
      // advanced a whole record.
      EXPECT_EQ(vertices[9 + 3], 1.0) << c.what;
    }
  }
  const std::string shortPath = dir.Path() + "/short.stl";
  // Forty bytes end before the header and count are complete, so there is no count to read and the
  // answer is 0.
  WriteBytes(shortPath, std::string(40, 'x'));
  EXPECT_EQ(CountSTLTriangles(Wide(shortPath), true), 0u);
}

// Sixty records make 84 + 60 * 50 = 3084 bytes, which puts these cases on the streamed path; the
// cut-short one has 3083.
TEST(STLFile, LargeBinaryReadsOnlyWhatTheFileHolds) {
  // Files above 2000 bytes are streamed record by record.
  const BinarySize cases[] = {
      {"exact size", 60, 60, 0, true},
      {"one byte longer", 60, 60, 1, true},
      {"count above the records", 61, 60, 0, false},
      {"record cut short", 60, 59, 49, false},
      {"largest count", 0xFFFFFFFFu, 60, 0, false},
      {"zero count", 0, 60, 0, false},
  };
  osmira::test::TempDir dir;
  for (const BinarySize& c : cases) {
    std::vector<std::vector<float>> facets;
    // Facet i shares its corner (i + 1, 0, 0) with the next facet. Sixty facets thus have 61
    // distinct corners on the x axis and 60 at y = 1, together 121 instead of 180.
    for (int i = 0; i < c.records; ++i) facets.push_back({float(i), 0, 0, float(i) + 1, 0, 0, float(i), 1, 0});
    std::string bytes = mechtest::BinarySTL(facets, "solid but binary", c.count);
    bytes.append(c.extraBytes, '\n');
    const std::string path = dir.Path() + "/large.stl";
    WriteBytes(path, bytes);
    CVynSurfFile_Implementation file(u"unused");
    EXPECT_EQ(file.ReadSTL(Wide(path)), c.reads) << c.what;
    if (c.reads) {
      EXPECT_EQ(file.GetNumTriangles(), 60) << c.what;
      EXPECT_EQ(file.GetNumVertices(), 121) << c.what;
      // The last vertex, number 120, is (59, 1, 0), the final corner of the last facet; its y
      // proves that the stream was read to the end.
      EXPECT_EQ(file.GetVertices()[3 * 120 + 1], 1.0) << c.what;
    }
  }
}

// Numbers the reader cannot take fail the read with the line or record
// and the reason, instead of becoming 0, the last value or infinity; a
// binary record count that disagrees with the file's size is read with a
// warning. Small and large (streamed) binary files alike.
TEST(STLFile, UnreadableNumbersFailAndCountMismatchesWarn) {
  const std::string facet =
      "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
  const auto ascii = [&](const std::string& vertex) {
    return "solid a\n" + facet + "facet normal 0 0 1\nouter loop\nvertex 0 0 0\n" + vertex +
           "\nvertex 0 1 0\nendloop\nendfacet\nendsolid a\n";
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<float> good = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // badRecord counts from 1, as the reader's messages do, and 0 leaves all records good. The bad
  // value replaces element 4, the y of the second corner.
  const auto binary = [&](int records, uint32_t count, int badRecord, float bad) {
    std::vector<std::vector<float>> facets;
    for (int i = 0; i < records; ++i) facets.push_back({float(i), 0, 0, float(i) + 1, 0, 0, float(i), 1, 0});
    if (badRecord > 0) facets[size_t(badRecord - 1)][4] = bad;
    return mechtest::BinarySTL(facets, "header", count);
  };
  // The error and warning texts are compared in full; an empty string means that none may be
  // reported.
  struct Case {
    const char* what;
    std::string bytes;
    bool reads;
    const char* error;
    const char* warning;
  };
  // 1e999 is a well-formed number but beyond the range of a double. Record 45 of 60 places the bad
  // value in the middle of a streamed file. A header count below the records still reads, taking
  // that many facets, while one above them fails in the tests before.
  const Case cases[] = {
      {"letters", ascii("vertex a b c"), false, "Line 12: the vertex is not three finite numbers.", ""},
      {"two numbers", ascii("vertex 1 0"), false, "Line 12: the vertex is not three finite numbers.", ""},
      {"out of range", ascii("vertex 1e999 0 0"), false, "Line 12: the vertex is not three finite numbers.", ""},
      {"nan text", ascii("vertex nan 0 0"), false, "Line 12: the vertex is not three finite numbers.", ""},
      {"ascii good", ascii("vertex 1 0 0"), true, "", ""},
      {"binary nan", binary(3, 3, 2, nan), false, "Record 2: a corner coordinate is not a finite number.", ""},
      {"binary inf", binary(3, 3, 3, -inf), false, "Record 3: a corner coordinate is not a finite number.", ""},
      {"large binary nan", binary(60, 60, 45, nan), false, "Record 45: a corner coordinate is not a finite number.",
       ""},
      {"count below records", binary(4, 1, 0, 0), true, "",
       "The header counts 1 triangles, but the file's size holds 4 records; 1 are read."},
      {"large count below records", binary(60, 50, 0, 0), true, "",
       "The header counts 50 triangles, but the file's size holds 60 records; 50 are read."},
      {"binary exact", binary(3, 3, 0, 0), true, "", ""},
  };
  osmira::test::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.Path() + "/n.stl";
    WriteBytes(path, c.bytes);
    CVynSurfFile_Implementation file(u"unused");
    EXPECT_EQ(file.ReadSTL(Wide(path)), c.reads) << c.what;
    EXPECT_EQ(file.GetSTLReport().error, c.error) << c.what;
    EXPECT_EQ(file.GetSTLReport().warning, c.warning) << c.what;
  }
}

}  // namespace
