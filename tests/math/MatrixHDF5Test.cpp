/*
 * Saves matrices through SaveToGroup and checks the resulting HDF5 files in three independent
 * ways: by reading them back with the HDF5 C++ API, by loading them into another matrix, and by
 * running h5dump on them. The layout under test is a group holding a data set named data, with its
 * size repeated in the attributes RowNum and ColNum. A save or load returns 1 on success and 0 on
 * failure, and a failure leaves a message in GetErrorText. Test files live in the fixture's
 * temporary directory.
 */
#include <H5Cpp.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "math/MatrixFC.h"
#include "math/MatrixFR.h"
#include "tests/math/MathTestUtil.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

using AMath::LinAlg::MatrixFC;
using AMath::LinAlg::MatrixFR;
using AMath::LinAlg::Vector;
using osmira::test::ExpectMatrixNear;
using osmira::test::TempDir;

/// Elements (r, c) = 10 r + c.
template <typename M>
M Tens(int rows, int cols) {
  // The values tell a row index from a column index: (0, 1) is 1 but (1, 0) is 10, so a transposed
  // matrix can't pass for the right one. They stay distinct up to ten columns.
  M m(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m(r, c) = 10 * r + c;
  return m;
}

// The attributes start at -1, which no stored size can equal, so a comparison can't pass on an
// untouched default.
struct Stored {
  std::vector<double> data;
  hsize_t rows = 0, cols = 0;
  int32_t rowNum = -1, colNum = -1;
};

// Goes through the HDF5 library rather than LoadFromGroup, so that a mistake shared by saving and
// loading still shows. A missing data set or attribute makes the library throw, which fails the
// test.
Stored ReadStored(const std::string& file, const std::string& dataSetPath) {
  Stored s;
  H5::H5File h5(file, H5F_ACC_RDONLY);
  H5::DataSet set = h5.openDataSet(dataSetPath);
  // getSimpleExtentDims writes one entry per dimension, so the data set must have no more than
  // two.
  hsize_t dims[2];
  set.getSpace().getSimpleExtentDims(dims);
  s.rows = dims[0], s.cols = dims[1];
  s.data.resize(dims[0] * dims[1]);
  set.read(s.data.data(), H5::PredType::NATIVE_DOUBLE);
  set.openAttribute("RowNum").read(H5::PredType::NATIVE_INT32, &s.rowNum);
  set.openAttribute("ColNum").read(H5::PredType::NATIVE_INT32, &s.colNum);
  return s;
}

class MatrixHDF5 : public testing::Test {
 protected:
  std::string File(const char* name) const { return dir_.Path() + "/" + name; }
  TempDir dir_;
};

TEST_F(MatrixHDF5, BothStorageOrdersWriteRowMajor) {
  MatrixFC<double> columnMajor = Tens<MatrixFC<double>>(2, 3);
  MatrixFR<double> rowMajor = Tens<MatrixFR<double>>(2, 3);
  ASSERT_EQ(columnMajor.SaveToGroup(File("c.h5"), "", "M"), 1);
  ASSERT_EQ(rowMajor.SaveToGroup(File("r.h5"), "", "M"), 1);
  for (const char* file : {"c.h5", "r.h5"}) {
    const Stored s = ReadStored(File(file), "/M/data");
    // Row by row, the 2 x 3 matrix reads 0, 1, 2, 10, 11, 12. Raw column-major memory would give
    // 0, 10, 1, 11, 2, 12, so the column-major class has to reorder on saving.
    EXPECT_EQ(s.data, (std::vector<double>{0, 1, 2, 10, 11, 12})) << file;
    EXPECT_EQ(s.rows, 2u);
    EXPECT_EQ(s.cols, 3u);
    EXPECT_EQ(s.rowNum, 2);
    EXPECT_EQ(s.colNum, 3);
  }
}

TEST_F(MatrixHDF5, RoundTripsInEveryElementType) {
  const MatrixFC<double> saved = osmira::test::RandomMatrix(4, 3, 40);
  ASSERT_EQ(const_cast<MatrixFC<double>&>(saved).SaveToGroup(File("x.h5"), "", "A"), 1);
  MatrixFC<double> same(4, 3), other(1, 1);
  EXPECT_EQ(same.LoadFromGroup(File("x.h5"), "/A"), 1);
  ExpectMatrixNear(same, saved, 0.0);
  EXPECT_EQ(other.LoadFromGroup(File("x.h5"), "/A"), 1);  // takes the stored size
  ExpectMatrixNear(other, saved, 0.0);

  MatrixFC<int> ints = Tens<MatrixFC<int>>(3, 2), intsBack;
  ASSERT_EQ(ints.SaveToGroup(File("i.h5"), "", "I"), 1);
  EXPECT_EQ(intsBack.LoadFromGroup(File("i.h5"), "/I"), 1);
  // Element (2, 1) is 10 * 2 + 1 = 21, the last of the 3 x 2 matrix. The target was
  // default-constructed, so the load also had to size it.
  EXPECT_EQ(intsBack(2, 1), 21);

  Vector<float> v(3), vBack;
  v[0] = 1.5f, v[1] = -2.f, v[2] = 0.25f;
  ASSERT_EQ(v.SaveToGroup(File("v.h5"), "", "V"), 1);
  EXPECT_EQ(vBack.LoadFromGroup(File("v.h5"), "/V"), 1);
  EXPECT_EQ(vBack.GetRows(), 3);
  EXPECT_EQ(vBack[1], -2.f);

  // Without elements the size is all there is to store: the 2 x 2 target must become 0 x 4, not
  // merely empty.
  MatrixFC<double> empty(0, 4), emptyBack(2, 2);
  ASSERT_EQ(empty.SaveToGroup(File("e.h5"), "", "E"), 1);
  EXPECT_EQ(emptyBack.LoadFromGroup(File("e.h5"), "/E"), 1);
  EXPECT_EQ(emptyBack.GetRows(), 0);
  EXPECT_EQ(emptyBack.GetCols(), 4);
}

TEST_F(MatrixHDF5, AnotherElementTypeIsConvertedNotOverrun) {
  // Four doubles take 32 bytes, four 32-bit ints only 16. Reading the stored type straight into
  // the int matrix would write past its end, so the load must ask for conversion to the target's
  // type.
  MatrixFC<double> doubles = Tens<MatrixFC<double>>(2, 2);
  ASSERT_EQ(doubles.SaveToGroup(File("d.h5"), "", "D"), 1);
  MatrixFC<int> ints;
  EXPECT_EQ(ints.LoadFromGroup(File("d.h5"), "/D"), 1);
  EXPECT_EQ(ints(1, 1), 11);
}

TEST_F(MatrixHDF5, SavingTwiceReplacesTheGroup) {
  // The second matrix is smaller on purpose: nine old values shrink to two, so leftovers of the
  // first save would show up in the data.
  MatrixFC<double> big = Tens<MatrixFC<double>>(3, 3), small = Tens<MatrixFC<double>>(1, 2);
  ASSERT_EQ(big.SaveToGroup(File("t.h5"), "", "M"), 1);
  ASSERT_EQ(small.SaveToGroup(File("t.h5"), "", "M"), 1);
  const Stored s = ReadStored(File("t.h5"), "/M/data");
  EXPECT_EQ(s.data, (std::vector<double>{0, 1}));
}

TEST_F(MatrixHDF5, SaveReportsFailures) {
  MatrixFC<double> m = Tens<MatrixFC<double>>(2, 2);
  EXPECT_EQ(m.SaveToGroup(File("p.h5"), "/missing", "M"), 0);
  EXPECT_EQ(m.GetErrorText(), "Parent group doesn't exist.");
  // The failed save must not have created the parent or the group on its way.
  EXPECT_FALSE(m.GroupExistsInFile(File("p.h5"), "/missing/M"));

  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // the save tries to open the file.
  std::ofstream(File("text.h5")) << "not an HDF5 file";
  MatrixFC<double> other = Tens<MatrixFC<double>>(2, 2);
  EXPECT_EQ(other.SaveToGroup(File("text.h5"), "", "M"), 0);
  EXPECT_NE(other.GetErrorText(), "");
  EXPECT_EQ(other.WriteToFile(File("text.h5"), "", "M"), 0);
}

TEST_F(MatrixHDF5, LoadReportsMissingAndInconsistentData) {
  MatrixFC<double> m = Tens<MatrixFC<double>>(2, 3);
  ASSERT_EQ(m.SaveToGroup(File("l.h5"), "", "M"), 1);
  {
    // The block ends the life of every HDF5 handle, closing the file before the loads below open
    // it again.
    H5::H5File h5(File("l.h5"), H5F_ACC_RDWR);
    h5.createGroup("/Empty");
    // A data set whose size attributes disagree with its extents.
    h5.createGroup("/Bad");
    // The extents are 2 x 2 while RowNum will say 5. ColNum agrees, so a check of the rows alone
    // has to catch the mismatch.
    hsize_t dims[2] = {2, 2};
    H5::DataSet set = h5.createDataSet("/Bad/data", H5::PredType::NATIVE_DOUBLE, H5::DataSpace(2, dims));
    const int32_t wrong = 5, two = 2;
    set.createAttribute("RowNum", H5::PredType::NATIVE_INT32, H5::DataSpace(H5S_SCALAR))
        .write(H5::PredType::NATIVE_INT32, &wrong);
    set.createAttribute("ColNum", H5::PredType::NATIVE_INT32, H5::DataSpace(H5S_SCALAR))
        .write(H5::PredType::NATIVE_INT32, &two);
  }
  struct Case {
    const char* group;
    const char* error;
  };
  const Case cases[] = {
      {"/Nothing", "Group doesn't exist."},
      {"/Empty", "Data set doesn't exist."},
      {"/Bad", "Stored matrix size doesn't match its data set."},
  };
  for (const Case& c : cases) {
    // A new matrix for each case keeps an error text of the previous case from satisfying this
    // one.
    MatrixFC<double> target(2, 2, -1.0);
    EXPECT_EQ(target.LoadFromGroup(File("l.h5"), c.group), 0) << c.group;
    EXPECT_EQ(target.GetErrorText(), c.error);
    EXPECT_FALSE(target.ReadFromFile(File("l.h5"), c.group));
  }
  MatrixFC<double> target;
  EXPECT_EQ(target.LoadFromGroup(File("absent.h5"), "/M"), 0);
  EXPECT_NE(target.GetErrorText(), "");
}

/// Runs a program with its standard output into a file; no shell involved.
std::string RunToText(const std::vector<std::string>& args, const std::string& outFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 is the child's standard output. The redirection takes place in the child, so the
  // test's own output is unaffected.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which outlive the spawn call; the list must end in
  // a null pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number directly. The empty text then fails the caller's
  // searches.
  if (rc != 0) return std::string();
  int status = 0;
  // The output is complete only once the child has ended, so the wait must come before the read.
  waitpid(pid, &status, 0);
  return osmira::test::ReadFile(outFile);
}

TEST_F(MatrixHDF5, H5dumpShowsTheLayout) {
  const std::string h5dump = OSMIRA_H5DUMP;
  if (h5dump.empty()) GTEST_SKIP() << "h5dump is not installed (Debian package hdf5-tools)";
  MatrixFC<double> m = Tens<MatrixFC<double>>(2, 3);
  ASSERT_EQ(m.SaveToGroup(File("dump.h5"), "", "M"), 1);
  const std::string text = RunToText({h5dump, File("dump.h5")}, File("dump.txt"));
  // These pieces pin the format for other readers: little-endian 64-bit doubles and 32-bit
  // integers, a fixed size (current and maximum extents are equal), and rows as the slower index.
  for (const char* piece :
       {"GROUP \"M\"", "DATASET \"data\"", "DATATYPE  H5T_IEEE_F64LE", "DATASPACE  SIMPLE { ( 2, 3 ) / ( 2, 3 ) }",
        "(0,0): 0, 1, 2,", "(1,0): 10, 11, 12", "ATTRIBUTE \"ColNum\"", "ATTRIBUTE \"RowNum\"", "H5T_STD_I32LE"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
}

}  // namespace
