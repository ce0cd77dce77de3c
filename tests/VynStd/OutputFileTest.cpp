// Output tables written by a loaded model's study run: the text and XML
// forms compared with expected files, the header options, the separators,
// the recorded-copy warning, "Save output" and the writer's file handling.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VynScript/ClassOperationTable.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/OutputFile.h"
#include "VynStd/Study.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynScript/ObjectModelFakes.h"
#include "tests/VynStd/StudyTestClasses.h"
#include "tests/support/TestSupport.h"

namespace {

// The test study classes must be in the registry before any test of this
// binary prepares the process.
const bool kTestClassesRegistered = (studytest::RegisterTestClasses(), true);

using osmira::test::ReadFile;
using osmira::test::ReplaceAll;

// Reads a whole expected file from the outfile model folder. The tests compare it byte for byte
// with what was written, so blanks and line ends in those files count.
std::string Expected(const std::string& name) { return ReadFile(loadtest::ModelPath("outfile/" + name)); }

// SetUp loads the model and redirects its output files, a test then changes settings on the loaded
// objects, and Run executes the study, so changes have to come before Run to show in the written
// files.
class OutputFileRunTest : public loadtest::ModelTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use study_ without
    // checking it.
    ASSERT_EQ(Load("outfile/run.vyn"), "") << output_;
    // The cast gives null both for a missing object and for one of another class, so the next
    // check covers both.
    study_ = dynamic_cast<VynTestTimeStudy*>(Main().FindObject("Study"));
    ASSERT_NE(study_, nullptr);
    // No run may write beside the fixture model.
    RedirectAll();
  }

  // Null when the study has no such member or it is of another class. The callers use the result
  // unchecked, so the name has to be one of the model's output files.
  VynOutputFile* File(const char* name) { return dynamic_cast<VynOutputFile*>(study_->FindObject(name)); }
  /// Points every output file of the study into the temporary folder.
  std::string Redirect(const char* name) {
    const std::string path = dir_.Path() + "/" + name;
    File(name)->GetFileName()->SetFileName(path);
    return path;
  }
  void RedirectAll() {
    // The names are spelled out, so an output file added to the model's study has to be added here
    // too, or its runs write to the path the model gives it.
    for (const char* name : {"Text", "Short", "Xml", "Copy", "Markup"}) Redirect(name);
  }
  /// Runs the study's operation: "" or the header of the message it threw.
  std::string Run() {
    std::string header;
    // The exception is caught inside the capture. The other way round it would leave CaptureOutput
    // before printed_ is assigned, and the text printed ahead of the error would be lost.
    printed_ = loadtest::CaptureOutput([&] {
      header =
          loadtest::ThrownHeader([&] { dynamic_cast<VynOperation*>(study_->FindObject("Run"))->Execute(nullptr); });
    });
    return header;
  }
  /// The written file with the temporary folder shown as "<dir>".
  std::string Written(const char* name) { return ReplaceAll(ReadFile(dir_.Path() + "/" + name), dir_.Path(), "<dir>"); }

  osmira::test::TempDir dir_;
  // Found in the loaded model by SetUp, not created by the fixture.
  VynTestTimeStudy* study_ = nullptr;
  // Replaced by each Run, so it holds the output of the latest one only.
  std::string printed_;
};

/// The file with the line of "FileName" (a path that depends on the
/// temporary folder) shown as "<file>".
std::string WithoutFileName(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Keeps the line end with its line and copes with a last line that has none: "a\nb" gives
    // "a\n" with end 2, then "b" with end 3, the text size, which ends the loop.
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, end - start);
    const size_t at = line.find(".FileName = ");
    // Everything after the marker goes, line end included, so the replacement brings its own.
    if (at != std::string::npos) line = line.substr(0, at) + ".FileName = <file>\n";
    out += line;
    start = end;
  }
  return out;
}

/// The last line of a text (without its line end).
std::string LastLine(const std::string& text) {
  // One trailing line end is left out: "a\nb\n" has size 4, so end is 3, the search back from 2
  // finds the line end at 1, and "b" is returned. For an empty text end - 1 wraps to the largest
  // value, nothing is found and the result is empty.
  const size_t end = text.size() - (text.empty() || text.back() != '\n' ? 0 : 1);
  const size_t start = text.rfind('\n', end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// Writes element 0, the one element of a plain string.
void SetText(VynString* value, const char* text) { value->GetData()->SetString(text, 0); }
// Takes the state by its name, such as "On" or "Off", from the global states.
void SetSwitch(VynSwitchVar* value, const char* state) { SetStateDefault(value, FindGlobalState(state)); }

TEST_F(OutputFileRunTest, DefaultTextFormHasEverySectionAndOneRowPerStep) {
  ASSERT_EQ(Run(), "") << printed_;
  // This is the one comparison that masks the file name line, since this form lists the file's own
  // settings among its constants.
  EXPECT_EQ(WithoutFileName(Written("Text")), Expected("text.txt"));
}

TEST_F(OutputFileRunTest, HeaderOptionsPrefixShortenAndLeaveOutOptionMembers) {
  ASSERT_EQ(Run(), "") << printed_;
  EXPECT_EQ(Written("Short"), Expected("short.txt"));
}

TEST_F(OutputFileRunTest, XmlFormWritesATableDocument) {
  ASSERT_EQ(Run(), "") << printed_;
  EXPECT_EQ(Written("Xml"), Expected("table.xml"));
}

TEST_F(OutputFileRunTest, XmlFormEscapesMarkupInStringConstants) {
  ASSERT_EQ(Run(), "") << printed_;
  const std::string text = Written("Markup");
  // The string is written with its quotes, and these are escaped like the markup inside: " becomes
  // &quot;, < becomes &lt; and & becomes &amp;.
  EXPECT_NE(text.find("<VynValue name=\"Main.Study.Markup.Label\">&quot;a&lt;b &amp; c&quot;</VynValue>\n"),
            std::string::npos)
      << text;
  // The search above covers one element; parsing shows that the whole document is well-formed. The
  // flags keep libxml2 from printing errors itself and from using the network, so a malformed text
  // shows up only as a null document.
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "markup.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  EXPECT_NE(doc, nullptr) << "not well-formed:\n" << text;
  // xmlFreeDoc accepts null, so the check above need not stop the test.
  xmlFreeDoc(doc);
}

TEST_F(OutputFileRunTest, EveryFormatOtherThanOneIsText) {
  // 1 selects the XML form; 2 stands for the other values, which fall back to text.
  File("Xml")->GetFormat()->GetData()->SetInt(2, 0);
  ASSERT_EQ(Run(), "") << printed_;
  const std::string text = Written("Xml");
  // A search from the end limited to position 0 is a test for the beginning of the text.
  EXPECT_EQ(text.rfind("---- Osmira Output File", 0), 0u) << text;
  // Only the layout changes with the format: the numbers keep the three decimals this object also
  // uses in its XML cells.
  EXPECT_EQ(LastLine(text), "1.000,3.000");
}

TEST_F(OutputFileRunTest, SeparatorsAndAutoSpacing) {
  struct Case {
    const char* separator;
    const char* autoSpacing;
    const char* lineSeparator;
    const char* lastRow;
  };
  // The last row holds t = 1 and Vec = {1, -2, 0.25}. Each number is right-aligned to 23
  // characters: 1.000000000000000e+00 has 21 and gets two blanks, the negative one has 22 and gets
  // one. With a blank separator and auto spacing off, the separator adds to these, which makes
  // three blanks before a positive number.
  const Case cases[] = {
      {" ", "On", "", "1.000000000000000e+00 1.000000000000000e+00 -2.000000000000000e+00 2.500000000000000e-01"},
      {" ", "Off", "",
       "  1.000000000000000e+00   1.000000000000000e+00  -2.000000000000000e+00   2.500000000000000e-01"},
      // Only a single blank separator turns the leading blanks away.
      {",", "On", ";",
       "  1.000000000000000e+00,  1.000000000000000e+00, -2.000000000000000e+00,  2.500000000000000e-01;"},
      {"\t", "On", "",
       "  1.000000000000000e+00\t  1.000000000000000e+00\t -2.000000000000000e+00\t  2.500000000000000e-01"},
  };
  VynOutputFile* file = File("Text");
  const std::string path = dir_.Path() + "/Text";
  // All cases use the same file object and settings last from run to run, so each case sets all
  // three.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("separator '") + c.separator + "' auto " + c.autoSpacing);
    SetText(file->GetSepSign(), c.separator);
    SetSwitch(file->GetSepSpaceAuto(), c.autoSpacing);
    SetText(file->GetLineSepSign(), c.lineSeparator);
    ASSERT_EQ(Run(), "") << printed_;
    const std::string text = ReadFile(path);
    EXPECT_EQ(LastLine(text), c.lastRow);
    // The line of column names uses the same separators as the rows, with the line separator just
    // before the line end.
    EXPECT_NE(text.find(std::string("Main.Study.Vec[1]") + c.separator + "Main.Study.Vec[2]" + c.lineSeparator + "\n"),
              std::string::npos);
  }
}

TEST_F(OutputFileRunTest, SectionSwitchesAndEmptyColumnIdentifier) {
  VynOutputFileHeaderFormat* header = File("Text")->GetHeader();
  SetSwitch(header->GetTitleSection(), "Off");
  SetSwitch(header->GetConstSection(), "Off");
  // With an empty identifier the columns are listed by bare number, "0" where the Copy file shows
  // "col0".
  SetText(header->GetColumnIDString(), "");
  ASSERT_EQ(Run(), "") << printed_;
  const std::string expected =
      "----------------------------------------------------------\n"
      "Variables (Column# Name): \n"
      "0  Main.Study.t\n"
      "1  Main.Study.Vec[0]\n"
      "2  Main.Study.Vec[1]\n"
      "3  Main.Study.Vec[2]\n"
      "----------------------------------------------------------\n"
      "Main.Study.t,Main.Study.Vec[0],Main.Study.Vec[1],Main.Study.Vec[2]\n";
  // Only the beginning is compared; the rows that follow are left to other tests.
  EXPECT_EQ(Written("Text").substr(0, expected.size()), expected);

  // The title and constants sections are still off from above, so these two switches remove the
  // last of the header.
  SetSwitch(header->GetVarSection(), "Off");
  SetSwitch(header->GetColumnNames(), "Off");
  ASSERT_EQ(Run(), "") << printed_;
  // No section and no names: the rows alone.
  EXPECT_EQ(Written("Text").substr(0, 24), "  0.000000000000000e+00,");
}

TEST_F(OutputFileRunTest, ARecordedCopyIsReplacedByTheValueItRecordsAfterAWarning) {
  VynOutputFile* file = File("Copy");
  VynObject* copy = study_->GetOutput()->FindObject("Pos");
  ASSERT_NE(copy, nullptr);
  auto* pointers = file->GetValues()->GetData();
  const int32_t one[] = {1, -2};
  // The array has to be given its size before element 0 can be set.
  pointers->SetDimensions(one);
  pointers->SetAt(TObjectPtrData{copy, nullptr}, 0);
  // The replacement is only a warning, so the run must still end without a thrown message.
  ASSERT_EQ(Run(), "") << printed_;
  const std::string path = dir_.Path() + "/Copy";
  EXPECT_NE(printed_.find("Variable 'Main.Study.Output.Pos' in output file '" + path +
                          "' is an output variable (VynOutputFloat) and cannot be filed. The real variable "
                          "'Main.Study.Pos' is filed instead."),
            std::string::npos)
      << printed_;
  // The column carries the name of the recorded value, not of the copy, and has one row for each
  // of the three rows this run writes.
  EXPECT_EQ(Written("Copy"),
            "----------------------------------------------------------\n"
            "Variables (Column# Name): \n"
            "col0  Main.Study.Pos\n"
            "----------------------------------------------------------\n"
            "Main.Study.Pos\n"
            "  1.000000000000000e+00\n"
            "  2.000000000000000e+00\n"
            "  3.000000000000000e+00\n");
}

TEST_F(OutputFileRunTest, WithoutColumnsEveryRowIsEmpty) {
  ASSERT_EQ(Run(), "") << printed_;
  // The four line ends are the empty line of column names and the three empty rows.
  EXPECT_EQ(Written("Copy"),
            "----------------------------------------------------------\n"
            "Variables (Column# Name): \n"
            "----------------------------------------------------------\n"
            "\n\n\n\n");
}

TEST_F(OutputFileRunTest, ANewRunTruncatesTheFile) {
  ASSERT_EQ(Run(), "") << printed_;
  ASSERT_EQ(Run(), "") << printed_;
  // Had the second run appended, the table would stand here twice.
  EXPECT_EQ(Written("Short"), Expected("short.txt"));
}

TEST_F(OutputFileRunTest, AFileThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  // The folder "missing" does not exist, and the checks below show that the writer does not create
  // it.
  File("Text")->GetFileName()->SetFileName(dir_.Path() + "/missing/text.txt");
  // During a run the failure is printed, not thrown, so the header stays empty and the other files
  // are still written in full.
  ASSERT_EQ(Run(), "") << printed_;
  EXPECT_NE(printed_.find("The output data file does not exist and cannot be created."), std::string::npos) << printed_;
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() + "/missing"));
  EXPECT_EQ(Written("Short"), Expected("short.txt"));
}

TEST_F(OutputFileRunTest, AFileRemovedBetweenStepsIsNotCreatedAgain) {
  // SetUp has already redirected this file; the call is repeated for the path it returns.
  const std::string path = Redirect("Text");
  VynOutputFile* file = File("Text");
  // The steps of a run are made by hand here, so that the file can be removed between two of them.
  // Prepare comes first because it builds the lists the writer uses, and a null path makes
  // WriteFile use the object's own file name.
  file->Prepare(study_, nullptr);
  file->WriteFile(VynOutputFileBase::kWriteCreate, nullptr);
  ASSERT_TRUE(std::filesystem::exists(path));
  std::filesystem::remove(path);
  // Only kWriteCreate may create the file. A row or an end for a file that is gone is dropped
  // without a new file.
  file->WriteFile(VynOutputFileBase::kWriteRow, nullptr);
  file->WriteFile(VynOutputFileBase::kWriteEnd, nullptr);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// ---- "Save output" ----

/// A dialog host that answers the file dialog with a fixed path and keeps
/// what it was asked.
class FixedDialog : public AScriptDialogHost {
 public:
  void ShowOpenFileDialog(std::string& fileName, const std::string& title, bool, const std::string&, const std::string&,
                          const std::string&, int32_t, const std::string& filter) override {
    asked = title + "|" + filter;
    // An answer left empty counts as cancelling the dialog.
    fileName = answer;
  }
  std::string answer;
  std::string asked;
};

class SaveOutputTest : public OutputFileRunTest {
 protected:
  // The host is a local object of the test that installs it, so the global pointer has to be
  // cleared before another test runs. TearDown also runs after a failed ASSERT.
  void TearDown() override { SetScriptDialogHost(nullptr); }
  std::string Save(const char* fileName, const std::string& argument) {
    // Kept outside the lambdas because the operation gets only a plain pointer to it. An empty
    // argument is passed as null instead, which is what leads to the dialog.
    auto arguments = IOsmira::ArgumentList::OfString(argument);
    std::string header;
    printed_ = loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader([&] {
        // The last argument is the folder that relative paths start from, so "saved.xml" ends up
        // in the temporary folder.
        File(fileName)->DoClassOperation(ACollectedStr::Get("Save output"),
                                         argument.empty() ? nullptr : arguments.get(), dir_.Path().c_str());
      });
    });
    return header;
  }
};

TEST_F(SaveOutputTest, IsAnOperationOfEveryOutputFileWithAFileArgument) {
  const ClassOperationEntry* entry = File("Text")->FindClassOperation(ACollectedStr::Get("Save output"));
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->arguments.size(), 1u);
  const IOsmira::ArgumentDescription& argument = entry->arguments[0];
  EXPECT_EQ(std::string(argument.shortName.Str()), "f");
  EXPECT_EQ(std::string(argument.longName.Str()), "file");
  EXPECT_EQ(std::string(argument.description.Str()), "Path of output data file");
  EXPECT_EQ(argument.kind, 1);
  EXPECT_EQ(std::string(argument.valueName.Str()), "output-file");
}

TEST_F(SaveOutputTest, WritesHeaderOneRowOfTheCurrentValuesAndEndFromTheLastRun) {
  ASSERT_EQ(Run(), "") << printed_;
  // The run comes first because saving uses the lists it built. The single row shows the values as
  // the run left them, t = 1 and Pos = 3, which equal the last row of the run's own table.
  ASSERT_EQ(Save("Xml", "saved.xml"), "") << printed_;
  EXPECT_NE(printed_.find("Main.Study.Xml :  Saving output file..."), std::string::npos) << printed_;
  EXPECT_EQ(ReadFile(dir_.Path() + "/saved.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><OsmiraOutput>\n"
            "<VynValue name=\"Main.Study.Const5\">5.000</VynValue>\n"
            "<table>\n"
            "<tr><th>Main.Study.t</th><th>Main.Study.Pos</th></tr>\n"
            "<tr><td>1.000</td><td>3.000</td></tr>\n"
            "</table>\n"
            "</OsmiraOutput>\n");
  // The run's own file is left as it was.
  EXPECT_EQ(Written("Xml"), Expected("table.xml"));
}

TEST_F(SaveOutputTest, BeforeAnyRunTheListsAreEmpty) {
  ASSERT_EQ(Save("Copy", "first.txt"), "") << printed_;
  // Copy's header has no title and no constants section.
  EXPECT_EQ(ReadFile(dir_.Path() + "/first.txt"),
            "----------------------------------------------------------\n"
            "Variables (Column# Name): \n"
            "----------------------------------------------------------\n"
            "\n"
            "\n");
}

TEST_F(SaveOutputTest, WithoutAPathTheDialogIsAskedAndCancellingWritesNothing) {
  // Starts with an empty answer, so the first Save is cancelled; the second uses the same host
  // with a path set.
  FixedDialog dialog;
  SetScriptDialogHost(&dialog);
  ASSERT_EQ(Save("Text", ""), "") << printed_;
  EXPECT_EQ(dialog.asked, "Saving output file...|All Files (*.*)|*.*||");
  EXPECT_NE(printed_.find("...saving canceled"), std::string::npos) << printed_;

  dialog.answer = dir_.Path() + "/chosen.txt";
  ASSERT_EQ(Save("Text", ""), "") << printed_;
  EXPECT_EQ(printed_.find("...saving canceled"), std::string::npos) << printed_;
  EXPECT_TRUE(std::filesystem::exists(dialog.answer));
}

TEST_F(SaveOutputTest, APathThatCannotBeWrittenIsAThrownFileError) {
  const std::string header = Save("Text", "no/such/folder/out.txt");
  // Unlike a run, which prints such a failure and goes on, saving on request throws it.
  EXPECT_NE(header.find("Failed to save values to file. The file could not be opened for writing."), std::string::npos)
      << header;
  EXPECT_NE(header.find("no/such/folder/out.txt"), std::string::npos) << header;
}

// ---- The writer on its own ----

/// A writer whose header grows with every row, so that it must be
/// rewritten: "H" and the row count in decimal, then "|".
class GrowingHeaderFile : public VynOutputFileBase {
 public:
  using VynOutputFileBase::VynOutputFileBase;
  // Has the writer bring the header up to date after each row, not only at creation.
  bool HeaderNeedsRewrite() const override { return true; }
  void WriteHeader(std::ostream& os) override { os << "H" << rows_ << "|\n"; }
  // The count goes up before it is written, so the first row is "row1" and the header rewritten
  // afterwards already includes it.
  void WriteRow(std::ostream& os) override { os << "row" << ++rows_ << "\n"; }
  void WriteEnd(std::ostream& os) override { os << "end\n"; }
  int rows_ = 0;
};

TEST(OutputFileWriter, RewritesTheHeaderInPlaceOrMovesTheRowsWhenItsLengthChanges) {
  loadtest::PrepareProcess();
  VynStdGlobalRoot global;
  VynFolder main(nullptr, ACollectedStr("Main"),
                 AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
  // Declared after main and global, whose addresses it takes, so it is destroyed before them.
  objtest::InstalledRoots roots(&main, &global);
  osmira::test::TempDir dir;
  const std::string path = dir.Path() + "/grow.txt";
  auto* file = new GrowingHeaderFile(
      &main, ACollectedStr("Grow"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
  file->WriteFile(VynOutputFileBase::kWriteCreate, path.c_str());
  EXPECT_EQ(ReadFile(path), "H0|\n");
  // "H0|" to "H9|" all have the same length, so the header can be overwritten and the rows stay
  // where they are.
  for (int i = 0; i < 9; ++i) file->WriteFile(VynOutputFileBase::kWriteRow, path.c_str());
  EXPECT_EQ(ReadFile(path), "H9|\nrow1\nrow2\nrow3\nrow4\nrow5\nrow6\nrow7\nrow8\nrow9\n");
  // The tenth row makes the header "H10|", one character longer. Written in place it would
  // overwrite the "r" of "row1", so the rows have to move by one; the eleventh row fits in place
  // again.
  file->WriteFile(VynOutputFileBase::kWriteRow, path.c_str());
  file->WriteFile(VynOutputFileBase::kWriteRow, path.c_str());
  file->WriteFile(VynOutputFileBase::kWriteEnd, path.c_str());
  EXPECT_EQ(ReadFile(path), "H11|\nrow1\nrow2\nrow3\nrow4\nrow5\nrow6\nrow7\nrow8\nrow9\nrow10\nrow11\nend\n");
}

/// A table writer with two extra columns of its own after the others: an
/// integer array and, when asked, a string.
class ExtraColumnsFile : public VynOutputFile {
 public:
  ExtraColumnsFile(VynFolder* owner, const char* name)
      : VynOutputFile(
            owner, ACollectedStr(name),
            AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal)) {
    ints_ = new VynIntArray(
        owner, ACollectedStr("Ints"),
        AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
    const int32_t two[] = {2, -2};
    // Two elements, sized before they are set. One negative and one non-negative value show both
    // ways an integer is written.
    ints_->GetData()->SetDimensions(two);
    ints_->GetData()->SetInt(3, 0);
    ints_->GetData()->SetInt(-4, 1);
    text_ = new VynStringVar(
        owner, ACollectedStr("Text"),
        AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal));
  }
  void BuildValueList(VynStudy* study, VynOperation* operation) override {
    // The base class fills the list first, which puts the extra columns last.
    VynOutputFile::BuildValueList(study, operation);
    // An array adds one column per element, so this gives two.
    AddColumn(ints_);
    if (withText) AddColumn(text_);
  }
  // Read while the list is built, so it has to be set before WriteOneRow.
  bool withText = false;

 private:
  VynIntArray* ints_;
  VynStringVar* text_;
};

class OutputFileColumnTypes : public ::testing::Test {
 protected:
  // gtest runs this before it constructs the first fixture object. SetUp would be too late, as the
  // root and folder members below are built before it.
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }
  void SetUp() override {
    file_ = new ExtraColumnsFile(&main_, "Out");
    file_->GetFileName()->SetFileName(path_);
    SetSwitch(file_->GetHeader()->GetConstSection(), "Off");
  }
  /// Prepares, creates and appends one row; "" or the thrown header.
  std::string WriteOneRow() {
    // No kWriteEnd follows, so the row stays the last line of the file, as the tests expect when
    // they read it with LastLine. Each call creates the file anew, and a test can call this again
    // after changing a setting.
    return loadtest::ThrownHeader([&] {
      file_->Prepare(nullptr, nullptr);
      file_->WriteFile(VynOutputFileBase::kWriteCreate, nullptr);
      file_->WriteFile(VynOutputFileBase::kWriteRow, nullptr);
    });
  }

  VynStdGlobalRoot global_;
  VynFolder main_{nullptr, ACollectedStr("Main"),
                  AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal)};
  // Takes the addresses of the two members above, so it has to stay below them.
  objtest::InstalledRoots roots_{&main_, &global_};
  osmira::test::TempDir dir_;
  // Built from dir_, so it has to be declared after it.
  std::string path_ = dir_.Path() + "/ints.txt";
  ExtraColumnsFile* file_ = nullptr;
};

TEST_F(OutputFileColumnTypes, IntegersAreDecimalWithABlankBeforeNonNegativesUnlessAutoSpaced) {
  ASSERT_EQ(WriteOneRow(), "");
  // The blank stands where a negative number has its sign.
  EXPECT_EQ(LastLine(ReadFile(path_)), " 3,-4");
  SetText(file_->GetSepSign(), " ");
  ASSERT_EQ(WriteOneRow(), "");
  // A single blank as separator with auto spacing drops that leading blank, as it does for floats.
  EXPECT_EQ(LastLine(ReadFile(path_)), "3 -4");
  // From here on the XML form is written; the separator is still a blank but does not appear
  // between cells.
  file_->GetFormat()->GetData()->SetInt(1, 0);
  ASSERT_EQ(WriteOneRow(), "");
  EXPECT_EQ(LastLine(ReadFile(path_)), "<tr><td>3</td><td>-4</td></tr>");
}

TEST_F(OutputFileColumnTypes, AColumnOfAnotherTypeIsAThrownError) {
  file_->withText = true;
  // All three steps run inside ThrownHeader, so the error is caught whichever of them rejects the
  // string column.
  const std::string header = WriteOneRow();
  EXPECT_NE(header.find("VynOutputFile has attempted to write values of a data type, which is not supported (Only "
                        "VynFloat and VynInt are currently supported)."),
            std::string::npos)
      << header;
}

TEST(ShortenNames, DropsTheComponentsCommonToAllNames) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> shortened;
  };
  // Names are split at the dots and compared position by position. In the fourth case "a" and "c"
  // are the same in all three names and go, while "d" exists in the third name only and stays,
  // giving "y.d". An index belongs to its component, so x[0] and x[1] differ. A single name shares
  // every component with itself and becomes empty.
  const Case cases[] = {
      {{"Main.S.Output.A.x", "Main.S.Output.B.x"}, {"A", "B"}},
      {{"Main.S.t", "Main.S.Pos", "Main.S.F.Scale"}, {"t", "Pos", "F.Scale"}},
      {{"Main.S.x[0]", "Main.S.x[1]"}, {"x[0]", "x[1]"}},
      // Positions are compared, not prefixes: the common "c" goes too.
      {{"a.b.c", "a.x.c", "a.y.c.d"}, {"b", "x", "y.d"}},
      {{"Main.S.Pos"}, {""}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenNames(c.names), c.shortened);
}
}  // namespace
