/*
 * Exercises the HDF5 wrappers on files in a temporary directory: groups, members and attributes
 * through CHDF5GroupObject, array data through CHDF5DataSetObject. A test usually creates a file,
 * receives its top group as an open handle and passes that handle to further calls; the InFile
 * variants take a path instead. Failures come back as false, a count of -1 or a handle whose id is
 * not positive, with the reason in GetErrorText. Some absences are ordinary results without an
 * error text, and the tests pin which ones.
 */
#include <H5Cpp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/HDF5DataSetObject.h"
#include "math/HDF5GroupObject.h"
#include "tests/support/TestSupport.h"

namespace {

using AMath::DataIO::CHDF5DataSetObject;
using AMath::DataIO::CHDF5GroupObject;
using AMath::DataIO::HDF5Size;
using osmira::test::TempDir;

// GoogleTest builds a new fixture for each test, so no error text carries over from one test to
// another. Members are destroyed in reverse order, so groups_ goes before the directory.
class HDF5Access : public testing::Test {
 protected:
  std::string File(const char* name) const { return dir_.Path() + "/" + name; }
  TempDir dir_;
  CHDF5GroupObject groups_;
};

TEST_F(HDF5Access, RecreateGroupEmptiesAnExistingGroup) {
  const std::string file = File("a.h5");
  H5::Group made = groups_.CreateFile(file, "", "top");
  ASSERT_GT(made.getId(), 0);
  made.createGroup("child");
  // An open group keeps its HDF5 file open, so this handle is given up before the file is opened
  // again below.
  made.close();
  H5::H5File h5(file, H5F_ACC_RDWR);
  H5::Group again = groups_.RecreateGroup(h5, "", "top");
  ASSERT_GT(again.getId(), 0);
  EXPECT_EQ(groups_.GetNumObjects(again), 0u);
  EXPECT_EQ(groups_.RecreateGroup(h5, "/missing", "x").getId() > 0, false);
  EXPECT_EQ(groups_.GetErrorText(), "");  // a missing parent is no error
  EXPECT_FALSE(groups_.GroupExists(h5, "/missing/x"));
}

TEST_F(HDF5Access, BaseWriteToFileCreatesOrKeeps) {
  const std::string file = File("b.h5");
  // The first call has to create the file, while the second finds it and must add its group
  // without truncating. Zero means success here, unlike the bool results elsewhere.
  EXPECT_EQ(groups_.WriteToFile(file, "", "first"), 0);
  EXPECT_TRUE(groups_.GroupExistsInFile(file, "/first"));
  EXPECT_EQ(groups_.WriteToFile(file, "", "second"), 0);
  EXPECT_TRUE(groups_.GroupExistsInFile(file, "/first"));
  EXPECT_TRUE(groups_.GroupExistsInFile(file, "/second"));
  // The group exists, yet reading through this class still reports false, so the result says
  // nothing about whether the group is there.
  EXPECT_FALSE(groups_.ReadFromFile(file, "/first"));
}

TEST_F(HDF5Access, MembersAreNamedAndKinded) {
  const std::string file = File("c.h5");
  H5::Group top = groups_.CreateFile(file, "", "top");
  top.createGroup("g");
  const HDF5Size extents[1] = {3};
  CHDF5DataSetObject data(1, extents, &H5::PredType::NATIVE_DOUBLE);
  const double values[3] = {1, 2, 3};
  EXPECT_TRUE(data.CreateAndWrite(top, "d", values));
  H5::IntType named(H5::PredType::NATIVE_INT);
  // A committed type is a member that is neither a group nor a data set. It counts as an object,
  // but its kind is the empty string.
  named.commit(top, "t");
  ASSERT_EQ(groups_.GetNumObjects(top), 3u);
  std::vector<std::string> kinds;
  for (uint64_t i = 0; i < 3; ++i) kinds.push_back(groups_.GetObjectName(top, i) + ":" + groups_.GetObjectKind(top, i));
  // Members come in name order, not creation order: g was created before d but is listed after it.
  EXPECT_EQ(kinds, (std::vector<std::string>{"d:DataSet", "g:Group", "t:"}));
  // Listed in one pass, the same names in the same order with the same kinds.
  std::vector<std::string> listed;
  for (const std::string& name : groups_.GetObjectNames(top))
    listed.push_back(name + ":" + groups_.GetObjectKindByName(top, name));
  EXPECT_EQ(listed, kinds);
  EXPECT_EQ(groups_.GetErrorText(), "");
  top.close();
  EXPECT_EQ(groups_.GetObjectNameInFile(file, 0), "top");
}

TEST_F(HDF5Access, FailuresKeepTheLibraryMessage) {
  EXPECT_EQ(groups_.OpenGroupInFile(File("none.h5"), "/x").getId() > 0, false);
  EXPECT_NE(groups_.GetErrorText(), "");
  EXPECT_FALSE(groups_.CanOpenFile(File("none.h5")));
  EXPECT_FALSE(CHDF5GroupObject::FileExists(File("none.h5")));
}

TEST_F(HDF5Access, AttributesRoundTrip) {
  const std::string file = File("d.h5");
  H5::Group top = groups_.CreateFile(file, "", "top");
  const std::string text = "Tree";
  // The type has exactly four bytes, leaving no room for a terminating zero. The reader must take
  // the length from the attribute, not search for a zero byte.
  H5::StrType type(H5::PredType::C_S1, text.size());
  EXPECT_TRUE(groups_.WriteAttribute(top, "FileType", type, text.data()));
  const int32_t number = 42;
  EXPECT_TRUE(groups_.WriteAttribute(top, "Number", H5::PredType::NATIVE_INT32, &number));
  ASSERT_EQ(groups_.GetNumAttributes(top), 2);
  // FileType comes first by name as well as by creation, so index 0 does not depend on which order
  // is used.
  H5::Attribute first = groups_.OpenAttribute(top, 0);
  EXPECT_EQ(groups_.GetAttributeName(first), "FileType");
  EXPECT_EQ(groups_.GetAttributeSize(first), 4u);
  std::string read = "unchanged";
  groups_.ReadStringAttribute(first, read);
  EXPECT_EQ(read, "Tree");
}

// String attributes as other tools write them read as the text: h5py writes
// numpy.bytes_ as zero-padded fixed strings and str as variable-length
// UTF-8; this system writes terminated strings sized to the text.
TEST_F(HDF5Access, StringAttributesOfEveryPaddingReadTheirText) {
  H5::Group top = groups_.CreateFile(File("pad.h5"), "", "top");
  struct Case {
    const char* name;
    size_t size;  // 0: variable length
    H5T_str_t pad;
    H5T_cset_t cset;
    // For fixed-length cases this holds exactly size bytes, because that many are read from it
    // when the attribute is written.
    std::string bytes;
  };
  // The explicit lengths keep the trailing zeros in the strings; built from the literal alone,
  // they would stop at the first zero.
  const Case cases[] = {
      {"TermNoZero", 4, H5T_STR_NULLTERM, H5T_CSET_ASCII, "Tree"},
      {"TermZero", 5, H5T_STR_NULLTERM, H5T_CSET_ASCII, std::string("Tree\0", 5)},
      {"Pad", 4, H5T_STR_NULLPAD, H5T_CSET_ASCII, "Tree"},
      {"PadZeros", 7, H5T_STR_NULLPAD, H5T_CSET_ASCII, std::string("Tree\0\0\0", 7)},
      {"PadUtf8", 4, H5T_STR_NULLPAD, H5T_CSET_UTF8, "Tree"},
      {"Variable", 0, H5T_STR_NULLTERM, H5T_CSET_ASCII, "Tree"},
      {"VariableUtf8", 0, H5T_STR_NULLTERM, H5T_CSET_UTF8, "Tree"},
  };
  for (const Case& c : cases) {
    H5::StrType type(H5::PredType::C_S1, c.size == 0 ? H5T_VARIABLE : c.size);
    type.setStrpad(c.pad);
    type.setCset(c.cset);
    H5::Attribute attribute = top.createAttribute(c.name, type, H5::DataSpace(H5S_SCALAR));
    if (c.size == 0) {
      // For a variable-length string HDF5 expects the address of a char pointer, not the
      // characters themselves.
      const char* text = c.bytes.c_str();
      attribute.write(type, &text);
    } else {
      attribute.write(type, c.bytes.data());
    }
  }
  ASSERT_EQ(groups_.GetNumAttributes(top), static_cast<int>(std::size(cases)));
  for (unsigned i = 0; i < std::size(cases); ++i) {
    H5::Attribute attribute = groups_.OpenAttribute(top, i);
    // The preset text makes a read that assigns nothing fail the comparison. The cases share one
    // expected text, so the order in which attributes are indexed does not matter.
    std::string read = "unchanged";
    groups_.ReadStringAttribute(attribute, read);
    EXPECT_EQ(read, "Tree") << groups_.GetAttributeName(attribute);
  }
  EXPECT_EQ(groups_.GetErrorText(), "");
}

TEST_F(HDF5Access, MissingDataSetCountsOneAndReadsNothing) {
  const std::string file = File("e.h5");
  H5::Group top = groups_.CreateFile(file, "", "top");
  const HDF5Size extents[2] = {2, 2};
  CHDF5DataSetObject data(2, extents, &H5::PredType::NATIVE_DOUBLE);
  EXPECT_EQ(data.GetElementCount(), 4);
  // A missing data set counts as one element, not as zero or -1, so this count cannot serve as an
  // existence test.
  EXPECT_EQ(data.GetElementCountByName(top, "nothing"), 1);
  double buffer[4] = {7, 7, 7, 7};
  // Reading a missing data set returns true and leaves the buffer alone. A caller that must know
  // whether data arrived has to ask DataSetExistsInGroup.
  EXPECT_TRUE(data.ReadByNameInFile(top, "nothing", buffer));
  EXPECT_EQ(buffer[0], 7.0);
  EXPECT_FALSE(data.DataSetExistsInGroup(top, "nothing"));
}

TEST_F(HDF5Access, CreateLeavesFillValues) {
  const std::string file = File("f.h5");
  H5::Group top = groups_.CreateFile(file, "", "top");
  const HDF5Size extents[2] = {2, 3};
  CHDF5DataSetObject data(2, extents, &H5::PredType::NATIVE_DOUBLE);
  EXPECT_TRUE(data.Create(top, "empty", nullptr));
  H5::DataSet set = top.openDataSet("empty");
  EXPECT_EQ(data.GetRank(set), 2);
  int dims[2] = {0, 0};
  data.GetDimensions(set, dims);
  EXPECT_EQ(dims[0], 2);
  EXPECT_EQ(dims[1], 3);
  // The buffer starts at 9, so the zeros compared below must have come from the data set.
  std::vector<double> values(6, 9.0);
  EXPECT_TRUE(data.Read(set, values.data()));
  EXPECT_EQ(values, std::vector<double>(6, 0.0));
}

TEST_F(HDF5Access, AppendedBlocksLieBehindEachOther) {
  const std::string file = File("g.h5");
  H5::Group top = groups_.CreateFile(file, "", "top");
  // Rank 0 and null extents leave just the element type fixed; the extents are passed with the
  // calls below.
  CHDF5DataSetObject data(0, nullptr, &H5::PredType::NATIVE_DOUBLE);
  const double first[2] = {0, 1}, second[5] = {2, 3, 4, 5, 6}, third[3] = {7, 8, 9};
  HDF5Size n1[1] = {2}, n2[1] = {5}, n3[1] = {3};
  H5::DataSet set = data.CreateExtendibleDataSet(top, "flat", 1, n1);
  // The last argument is 1 for the block that fills the extent the data set was created with, and
  // 0 for blocks that extend it. Appending the first block as well would give 2 + 2 + 5 + 3 = 12
  // elements instead of 10.
  data.WriteBlock(set, 1, n1, first, 1);
  data.WriteBlock(set, 1, n2, second, 0);
  data.WriteBlock(set, 1, n3, third, 0);
  EXPECT_EQ(data.GetElementCount(set), 10);
  std::vector<double> all(10);
  EXPECT_TRUE(data.Read(set, all.data()));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(all[i], i);
  hsize_t chunk[1] = {0};
  set.getCreatePlist().getChunk(1, chunk);
  // The chunk size comes from the initial extent of 2 and stays fixed. The second block, elements
  // 2 to 6, therefore spans several chunks.
  EXPECT_EQ(chunk[0], 2u);
  EXPECT_EQ(data.GetErrorText(), "");
}

TEST_F(HDF5Access, DataSetAttributesRoundTrip) {
  const std::string file = File("h.h5");
  H5::Group top = groups_.CreateFile(file, "", "top");
  const HDF5Size extents[1] = {1};
  CHDF5DataSetObject data(1, extents, &H5::PredType::NATIVE_INT32);
  const int32_t one = 1, rows = 5;
  ASSERT_TRUE(data.CreateAndWrite(top, "v", &one));
  EXPECT_TRUE(data.WriteDataSetAttribute(top, "v", "RowNum", H5::PredType::NATIVE_INT32, &rows));
  int32_t read = 0;
  EXPECT_TRUE(data.ReadDataSetAttribute(top, "v", "RowNum", H5::PredType::NATIVE_INT32, &read));
  EXPECT_EQ(read, 5);
  // ColNum was not written, and here absence is an error with a text, unlike a missing data set
  // read by name.
  EXPECT_FALSE(data.ReadDataSetAttribute(top, "v", "ColNum", H5::PredType::NATIVE_INT32, &read));
  EXPECT_NE(data.GetErrorText(), "");
  H5::DataSet set = top.openDataSet("v");
  EXPECT_EQ(data.GetNumAttributes(set), 1);
}

}  // namespace

// Counts are 64-bit products: extents whose product passes 2^31 - 1, or
// overflows 64 bits, are refused instead of wrapping to a small buffer size.
TEST_F(HDF5Access, ElementCountsBeyondInt32AreRefused) {
  struct Case {
    std::vector<HDF5Size> extents;
    // The expected count, with -1 for a refusal. A zero extent is not refused: 3 * 0 * 5 gives 0,
    // an empty data set.
    int64_t count;
  };
  const Case cases[] = {
      {{46341, 46341}, -1},               // 2147488281: just past the limit
      {{65536, 65536}, -1},               // wraps to 0 in 32 bits
      {{1ull << 32, 1ull << 32, 2}, -1},  // overflows 64 bits
      {{2147483647}, 2147483647},         // the largest accepted
      {{3, 0, 5}, 0},
  };
  for (const Case& c : cases) {
    // The count is computed from the extents alone, so no file is needed and nothing of that size
    // is allocated.
    CHDF5DataSetObject data(static_cast<int>(c.extents.size()), c.extents.data(), &H5::PredType::NATIVE_DOUBLE);
    EXPECT_EQ(data.GetElementCount(), c.count) << c.extents[0];
  }
  // Creating a data set of a refused count fails with an error text.
  H5::Group top = groups_.CreateFile(File("big.h5"), "", "top");
  const HDF5Size big[2] = {65536, 65536};
  CHDF5DataSetObject data(2, big, &H5::PredType::NATIVE_DOUBLE);
  EXPECT_EQ(data.CreateDataSet(top, "big").getId() > 0, false);
  EXPECT_NE(data.GetErrorText(), "");
}

// A data set read into a buffer: sized by the caller, converted to the
// buffer's type, and refused when either does not fit.
TEST_F(HDF5Access, ReadAsConvertsToTheBufferTypeAndChecksItsSize) {
  H5::Group top = groups_.CreateFile(File("h.h5"), "", "top");
  const HDF5Size extents[1] = {3};
  // These values are exact in binary, so they can be compared with == after widening to double.
  const float floats[3] = {1.5f, -2.0f, 4.25f};
  CHDF5DataSetObject writer(1, extents, &H5::PredType::NATIVE_FLOAT);
  ASSERT_TRUE(writer.CreateAndWrite(top, "f", floats));
  H5::StrType text(H5::PredType::C_S1, 4);
  // Three strings of four characters lie back to back without terminators, matching the 4-byte
  // type above.
  const char texts[12] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'};
  CHDF5DataSetObject strings(1, extents, &text);
  ASSERT_TRUE(strings.CreateAndWrite(top, "s", texts));
  H5::DataSet f = top.openDataSet("f");

  CHDF5DataSetObject reader(0, nullptr, &H5::PredType::NATIVE_DOUBLE);
  double values[3] = {0, 0, 0};
  EXPECT_TRUE(reader.ReadAs(f, values, H5::PredType::NATIVE_DOUBLE, 3));
  EXPECT_EQ(values[0], 1.5);
  EXPECT_EQ(values[2], 4.25);
  EXPECT_EQ(reader.GetErrorText(), "");

  // Two elements cannot hold the three stored ones. The refusal must come before anything is
  // written, so the 9 has to survive.
  double small[2] = {9, 9};
  EXPECT_FALSE(reader.ReadAs(f, small, H5::PredType::NATIVE_DOUBLE, 2));
  EXPECT_EQ(small[0], 9.0);
  EXPECT_NE(reader.GetErrorText(), "");

  // A separate object is used, so the text left by the failed read above cannot satisfy the check
  // on this one.
  CHDF5DataSetObject other(0, nullptr, &H5::PredType::NATIVE_DOUBLE);
  double fromText[3] = {9, 9, 9};
  EXPECT_FALSE(other.ReadAs(top.openDataSet("s"), fromText, H5::PredType::NATIVE_DOUBLE, 3));
  EXPECT_NE(other.GetErrorText(), "");
}

// An attribute of several strings is refused: read as one string of the
// whole storage size, each element would be widened to that size.
TEST_F(HDF5Access, StringAttributeOfSeveralElementsIsRefused) {
  H5::Group top = groups_.CreateFile(File("i.h5"), "", "top");
  const hsize_t three[1] = {3};
  H5::StrType type(H5::PredType::C_S1, 4);
  H5::Attribute attribute = top.createAttribute("Many", type, H5::DataSpace(1, three));
  // Three elements of 4 bytes make 12 bytes of storage. Reading three elements as 12-byte strings
  // would need 36 bytes, which is why the read must leave the target string alone.
  attribute.write(type, "abcdefghijkl");
  std::string read = "unchanged";
  groups_.ReadStringAttribute(groups_.OpenAttribute(top, 0), read);
  EXPECT_EQ(read, "unchanged");
  EXPECT_NE(groups_.GetErrorText(), "");
}
