// Numeric text data files read into T and Data: fixture files beside a
// loaded model, and a reader made in code whose file the tests rewrite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "VynScript/FileValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/InputFile.h"
#include "VynStd/OperationSettings.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynScript/ObjectModelFakes.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test gets its own fresh load of the model. output_ keeps what that load printed, which is
// where the warnings test looks.
class InputFileLoadTest : public loadtest::ModelTest {
 protected:
  // Load returns an empty text on success. A fatal assertion in SetUp keeps the test body from
  // running, so no test queries a half-loaded model.
  void SetUp() override { ASSERT_EQ(Load("outfile/input.vyn"), "") << output_; }
};

// In Data a row holds one value position and a column holds one file line. Basic.Data {{1.0, 3.0},
// {2.0, 4.0}} with T {0.0, 1.0} thus stands for the lines "0 1 2" and "1 3 4".
TEST_F(InputFileLoadTest, ReadsParameterAndDataColumnsPerLine) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // Gaps are filled in different ways. A value missing inside a line that was read becomes the
  // largest double, as in Short.Data and Ragged.Data, while elements of TFile beyond the last line
  // become nan. In Ragged the first line sets three values per line, so the second line leaves a
  // gap in the last row and the surplus on the third is dropped with an error.
  const Case cases[] = {
      {"Basic.T", "VynFloat[2] {0.0, 1.0}"},
      {"Basic.Data", "VynFloat[2][2] {{1.0, 3.0}, {2.0, 4.0}}"},
      {"Basic.nDataInFile", "VynInt 2"},
      // TFile takes the shape of T0 (here none), but the lines are counted.
      {"Basic.TFile", "VynFloat[ ] "},
      {"Basic.TFileNumRead", "VynInt 2"},
      {"Comments.T", "VynFloat[2] {0.0, 2.0}"},
      {"Comments.Data", "VynFloat[2][2] {{1.0, 5.0}, {1.0, 6.0}}"},
      // Two file lines in four columns: T goes on with the last step, Data
      // repeats the last line.
      {"Extrap.T", "VynFloat[4] {0.0, 1.0, 2.0, 3.0}"},
      {"Extrap.Data", "VynFloat[2][4] {{1.0, 3.0, 3.0, 3.0}, {2.0, 4.0, 4.0, 4.0}}"},
      {"Extrap.TFile", "VynFloat[4] {0.0, 1.0, nan, nan}"},
      {"Extrap.TFileNumRead", "VynInt 2"},
      {"Missing.T", "VynFloat[2] {0.0, 0.5}"},
      {"Missing.Data", "VynFloat[1][2] {{1.0, 2.0}}"},
      {"Missing.nDataInFile", "VynInt 0"},
      {"Short.Data", "VynFloat[2][3] {{1.0, 3.0, 8.0}, {2.0, 4.0, 1.7976931348623157e+308}}"},
      {"Ragged.T", "VynFloat[3] {0.0, 1.0, 2.0}"},
      {"Ragged.Data", "VynFloat[3][3] {{1.0, 3.0, 5.0}, {2.0, 4.0, 6.0}, {9.0, 1.7976931348623157e+308, 7.0}}"},
      // The file is read and counted, but the defaults are used.
      {"Always.nDataInFile", "VynInt 2"},
      {"Always.T", "VynFloat[2] {5.0, 6.0}"},
      {"Always.Data", "VynFloat[1][2] {{7.0, 8.0}}"},
      // Without the parameter every value of a line is data.
      {"NoT.T", "VynFloat[0] "},
      {"NoT.Data", "VynFloat[3][2] {{0.0, 1.0}, {1.0, 3.0}, {2.0, 4.0}}"},
  };
  // The check is non-fatal and prints the path, so one run reports every row that differs.
  for (const Case& c : cases) EXPECT_EQ(DataAt(c.path), c.expected) << c.path;
}

// These texts come from a load that succeeded, since SetUp demands an empty header. Here the file
// errors are only printed and do not stop the model.
TEST_F(InputFileLoadTest, WarningsAndFileErrorsNameTheFileAndLine) {
  const char* const expected[] = {
      "The data file does not exist.",
      "No data points found in file. Default data in 'T0' and 'Data0' is used.",
      "Loading data from file, the number of data points is less than allocated. Remaining data will be filled by "
      "extrapolation.",
      "input_short.txt(3) :  Unexpected end of line in data file.",
      "input_ragged.txt(2) :  Unexpected end of line in data file.",
      "input_ragged.txt(3) :  Too many values on line in data file.",
  };
  for (const char* text : expected) EXPECT_NE(output_.find(text), std::string::npos) << text << "\n" << output_;
}

// Extrap reads its parameter column, so its TOnOff is On. Comparing the two printed switches
// checks for On without spelling out how a switch is printed.
TEST_F(InputFileLoadTest, MonotoneFirstColumnIsReported) {
  EXPECT_EQ(DataAt("Extrap.TFileIsMonotoneIncreasing"), DataAt("Extrap.TOnOff"));
}

// This fixture has no load in SetUp, because its model is expected to fail and InputFileLoadTest
// accepts only a clean load.
class InputFileMissingTest : public loadtest::ModelTest {};

TEST_F(InputFileMissingTest, AMissingFileWithoutDefaultsStopsTheLoad) {
  const std::string header = Load("outfile/input_missing.vyn");
  EXPECT_NE(header.find("no_such_input.txt :  The data file does not exist."), std::string::npos) << header;
}

/// A reader made in code over a file in a temporary folder, evaluated the
/// way the DesignVar moment evaluates it: first column, then the data.
class InputFileReloadTest : public ::testing::Test {
 protected:
  // The process setup runs once, before the first test of the suite. The objects below are built
  // anew for each test, so update counts and allocated sizes start fresh.
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }
  void SetUp() override {
    file_ = objtest::Make<VynInputFile>(&main_, "In");
    file_->GetFileName()->SetFileName(path_);
  }
  // Opening the stream truncates the old file, and the temporary is closed at the end of the
  // statement, so the whole text is on disk before the next update. Binary mode keeps each line
  // end a single byte on every platform.
  void Write(const char* text) { std::ofstream(path_, std::ios::binary) << text; }
  /// Evaluates the reader once; what it printed.
  std::string Update() {
    return loadtest::CaptureOutput([&] {
      file_->UpdateTFile();
      file_->UpdateData();
    });
  }
  // Gives the elements alone, without the type and size that DataAt prints before them. A value
  // with no elements gives an empty text.
  std::string Describe(const VynValue* value) {
    std::string text;
    int counter = 0;
    value->GetData()->PrintElements(text, 0, 0, counter, nullptr, false);
    return text;
  }

  // The declaration order matters: roots_ takes the addresses of main_ and global_, so it must be
  // built after them and destroyed before them. In the same way path_ needs dir_ to exist first.
  VynStdGlobalRoot global_;
  VynFolder main_{nullptr, ACollectedStr("Main"), objtest::Attrs()};
  objtest::InstalledRoots roots_{&main_, &global_};
  osmira::test::TempDir dir_;
  std::string path_ = dir_.Path() + "/reload.txt";
  VynInputFile* file_ = nullptr;
};

// Reload keeps its default here. The second update neither raises the count nor touches Data,
// which still has the three columns of the first file.
TEST_F(InputFileReloadTest, WithoutReloadAChangedFileIsNotReadAgain) {
  Write("0 1\n1 2\n2 3\n");
  Update();
  EXPECT_EQ(file_->GetUpdDataCount(), 1);
  Write("0 5\n1 6\n");
  Update();
  EXPECT_EQ(file_->GetUpdDataCount(), 1);
  EXPECT_EQ(Describe(file_->GetDataMatrix()), "{{1.0, 2.0, 3.0}}");
}

TEST_F(InputFileReloadTest, ReloadFitsTheNewLinesIntoTheOldSizes) {
  SetStateDefault(file_->GetReload(), FindGlobalState("On"));
  Write("0 1\n1 2\n2 3\n");
  Update();
  Write("0 5\n2 6\n");
  std::string printed = Update();
  EXPECT_EQ(file_->GetUpdDataCount(), 2);
  EXPECT_NE(printed.find("Reloading data from file, the number of data points is less than previously allocated. "
                         "Remaining data will be filled by extrapolation."),
            std::string::npos)
      << printed;
  // T has three elements from the first read but the new file has two lines, so the last step is
  // repeated: 2 - 0 = 2 gives 2 + 2 = 4. Data repeats its last value, 6.
  EXPECT_EQ(Describe(file_->GetT()), "{0.0, 2.0, 4.0}");
  EXPECT_EQ(Describe(file_->GetDataMatrix()), "{{5.0, 6.0, 6.0}}");

  // The limit is still the three columns allocated by the first read, not the two lines of the
  // previous one. The fourth line is dropped.
  Write("0 1\n1 2\n2 3\n3 4\n");
  printed = Update();
  EXPECT_NE(printed.find("Reloading data from file, the number of data points is greater than previously "
                         "allocated. Excessive data from the file will be truncated."),
            std::string::npos)
      << printed;
  EXPECT_EQ(Describe(file_->GetDataMatrix()), "{{1.0, 2.0, 3.0}}");

  // Two values per line cannot fit a Data matrix with one row, so the file is ignored as a whole
  // and counts as zero lines.
  Write("0 1 7\n1 2 7\n");
  printed = Update();
  EXPECT_NE(printed.find("Reloading data from file, a different number of elements on data lines was found. Data "
                         "in file is ignored."),
            std::string::npos)
      << printed;
  EXPECT_EQ(file_->GetNDataInFile()->GetData()->GetIntData()[0], 0);
}

TEST_F(InputFileReloadTest, FirstColumnTakesTheShapeOfT0AndIsCheckedForOrder) {
  struct Case {
    const char* text;
    const char* tFile;
    int32_t lines;
    const char* monotone;
  };
  // Equal neighbours are not increasing, so 0, 1, 1 gives Off. The count covers lines that do not
  // fit: five lines are counted although TFile keeps four. A readable file without numbers has
  // zero lines and still counts as increasing.
  const Case cases[] = {
      {"0 1\n2 2\n1 3\n", "{0.0, 2.0, 1.0, nan}", 3, "Off"},
      {"0 1\n1 2\n1 3\n", "{0.0, 1.0, 1.0, nan}", 3, "Off"},
      {"0 1\n1 2\n2 3\n3 4\n4 5\n", "{0.0, 1.0, 2.0, 3.0}", 5, "On"},
      {"just words\n", "{nan, nan, nan, nan}", 0, "On"},
  };
  // T0 gets four elements, which is why each TFile below has four entries whatever the file holds.
  const int32_t four[] = {4, -2};
  file_->GetT0()->GetData()->SetDimensions(four);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write(c.text);
    // Only the first column is evaluated. It is read again on each call even though Reload was not
    // switched on, so the loop can reuse one reader.
    file_->UpdateTFile();
    EXPECT_EQ(Describe(file_->GetTFile()), c.tFile);
    EXPECT_EQ(file_->GetTFileNumRead()->GetData()->GetIntData()[0], c.lines);
    EXPECT_EQ(file_->GetTFileIsMonotoneIncreasing()->IsOn(), std::string(c.monotone) == "On");
  }
  // A file that cannot be read leaves no lines and no order.
  std::filesystem::remove(path_);
  file_->UpdateTFile();
  EXPECT_EQ(Describe(file_->GetTFile()), "{nan, nan, nan, nan}");
  EXPECT_EQ(file_->GetTFileNumRead()->GetData()->GetIntData()[0], 0);
  // This differs from the file of plain words above, which also has zero lines but reports On.
  EXPECT_FALSE(file_->GetTFileIsMonotoneIncreasing()->IsOn());
}

TEST_F(InputFileReloadTest, AFirstLineWithOnlyTheParameterIsAnError) {
  Write("# header\n5\n6 7\n");
  SetStateDefault(file_->GetFileErrorContinue(), FindGlobalState("On"));
  const std::string printed = Update();
  EXPECT_NE(printed.find("reload.txt(2) :  There appears to be no data point values in the first line containing "
                         "data, only the parameter value was found."),
            std::string::npos)
      << printed;
}

TEST_F(InputFileReloadTest, WithoutTheParameterEveryLineIsReadAndReloaded) {
  // Without the parameter a single value is a whole line, and a reload
  // compares Data's rows with the values per line.
  struct Case {
    const char* first;
    const char* firstData;
    const char* second;
    const char* secondData;
  };
  // In the first case each line is one value, so Data has one row and three columns; the two new
  // lines fill 4 and 5, and 5 is repeated.
  const Case cases[] = {
      {"1\n2\n3\n", "{{1.0, 2.0, 3.0}}", "4\n5\n", "{{4.0, 5.0, 5.0}}"},
      {"0 1\n1 2\n", "{{0.0, 1.0}, {1.0, 2.0}}", "5 6\n7 8\n", "{{5.0, 7.0}, {6.0, 8.0}}"},
  };
  const char* names[] = {"Single", "Pairs"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.first);
    // Each case needs a new reader, because a reader keeps the sizes of its first read. Update
    // works through file_, so it has to point to the new one.
    file_ = objtest::Make<VynInputFile>(&main_, names[i]);
    file_->GetFileName()->SetFileName(path_);
    SetStateDefault(file_->GetTOnOff(), FindGlobalState("Off"));
    SetStateDefault(file_->GetReload(), FindGlobalState("On"));
    Write(c.first);
    std::string printed = Update();
    EXPECT_EQ(Describe(file_->GetDataMatrix()), c.firstData) << printed;
    EXPECT_EQ(Describe(file_->GetT()), "");
    Write(c.second);
    printed = Update();
    EXPECT_EQ(Describe(file_->GetDataMatrix()), c.secondData) << printed;
    // Guards the comparison of row count and values per line: counting a parameter that is not
    // there would reject a file of the same layout.
    EXPECT_EQ(printed.find("a different number of elements"), std::string::npos) << printed;
    EXPECT_EQ(file_->GetNDataInFile()->GetData()->GetIntData()[0], 2);
  }
}

TEST_F(InputFileReloadTest, DefaultsOfDifferentLengthsAreAThrownError) {
  Write("0 1\n");
  const int32_t three[] = {3, -2};
  // T0 now has three elements while Data0 keeps its default size, so the two no longer match.
  // UpdateData is called directly so that ThrownHeader can catch the error.
  file_->GetT0()->GetData()->SetDimensions(three);
  const std::string header = loadtest::ThrownHeader([&] { file_->UpdateData(); });
  EXPECT_NE(header.find("The matrix must contain the same number of columns as T0 has elements, i.e., the number "
                        "of data and parameter values must match"),
            std::string::npos)
      << header;
}

}  // namespace
