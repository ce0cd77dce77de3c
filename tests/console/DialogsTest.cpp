// Console dialogs: the text frame, key decisions of the message box, the
// file, combo-box and text dialogs answered from an input file, the
// non-interactive defaults and output redirection.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <fstream>

#include "console/ConsoleDialogs.h"
#include "console/Worker.h"
#include "tests/support/TestSupport.h"

using namespace IOsmira;

namespace {

// A worker without application whose dialogs read the given text.
class DialogTest : public ::testing::Test {
 protected:
  // Call this before the dialog that is to read. The temporary stream is flushed and closed at the
  // end of its statement, so the whole text is on disk when the file is opened for reading. The
  // fixture keeps ownership of the stream; the worker is only handed the pointer.
  void Answer(const std::string& text) {
    const std::string path = dir_.Path() + "/input.txt";
    std::ofstream(path) << text;
    input_ = std::fopen(path.c_str(), "r");
    worker_.SetInput(input_);
  }
  // Tests that never call Answer leave input_ null, and fclose must not get a null stream.
  void TearDown() override {
    if (input_) std::fclose(input_);
  }

  osmira::test::TempDir dir_;
  AWorker worker_{nullptr};
  std::FILE* input_ = nullptr;
};

// A frame line is 70 characters and a line end: "||" and 68 more. "Dialog" starts at column 32,
// after "||" and 30 equals signs. At least 8 equals signs stay in front of a title, so 55 letters
// start at column 10, and a longer title is cut to the 60 that still fit: 2 + 8 + 60 = 70.
TEST(FramedTitle, Columns) {
  const std::string six = FormatFramedTitle("Dialog");
  EXPECT_EQ(six.find("Dialog"), 32u);
  EXPECT_EQ(six.size(), 71u);
  EXPECT_EQ(FormatFramedTitle(std::string(55, 'x')).find('x'), 10u);
  const std::string long64 = FormatFramedTitle(std::string(64, 'x'));
  EXPECT_EQ(long64, "||========" + std::string(60, 'x') + "\n");
  EXPECT_EQ(FormatFramedTitle(""), "||" + std::string(68, '=') + "\n");
  EXPECT_EQ(FormatFramedText("a\nb"), "||  a\n||  b\n");
}

// One box and its answer. The results used are 1 OK, 2 Cancel, 4 Retry, 6 Yes and 7 No; shown is
// the label echoed after the keys, with its line end.
struct BoxCase {
  const char* name;
  int32_t type;
  const char* input;
  int32_t result;
  const char* shown;
};

// When the input ends without a key, the box takes the declining answer: No for type 4, Cancel for
// type 1. A key that fits no button is skipped and the next line is read, except in the plain OK
// box, where any key will do.
const BoxCase kBoxCases[] = {
    {"YesNoCancelNo", 3, "n\n", 7, "No\n"},
    {"YesNoCancelEscape", 3, "\x1b\n", 2, "Cancel\n"},
    {"YesNoIgnoresOtherKeys", 4, "x\ny\n", 6, "Yes\n"},
    {"OkCancelEnter", 1, "\n", 1, "OK\n"},
    {"AbortRetryIgnoreBlank", 2, " \n", 4, "Retry\n"},
    {"RetryCancelEnter", 5, "\n", 4, "Retry\n"},
    {"OkAnyKey", 0, "q\n", 1, "OK\n"},
    {"EndOfInputYesNo", 4, "", 7, "No\n"},
    {"EndOfInputOkCancel", 1, "", 2, "Cancel\n"},
};

// GoogleTest finds this overload by argument type and prints the name in place of the struct's raw
// bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from DialogTest.
class MessageBoxTest : public DialogTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, DecidesByKey) {
  const BoxCase& c = GetParam();
  Answer(c.input);
  testing::internal::CaptureStdout();
  EXPECT_EQ(worker_.ShowMessageBox("Question?", c.type), c.result);
  const std::string out = testing::internal::GetCapturedStdout();
  // Requiring the closing frame straight after the label proves that nothing else was printed
  // between them.
  EXPECT_NE(out.find(std::string(" : ") + c.shown + "||===="), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxTest, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, MessageBoxTranscript) {
  Answer("y\n");
  testing::internal::CaptureStdout();
  worker_.ShowMessageBox("Overwrite?", 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "||==========================Message Dialog============================\n"
            "||  Overwrite?\n"
            "||  Press : < Yes (y) > < No (n) > : Yes\n"
            "||====================================================================\n");
}

// The combo box answers -1 even though current names an entry of the list, and the text dialog
// reports 1 while leaving the value as it was.
TEST_F(DialogTest, NonInteractiveTakesDefaultsWithoutReading) {
  Answer("y\n3\nvalue\n");
  worker_.SetNonInteractive();
  testing::internal::CaptureStdout();
  EXPECT_EQ(worker_.ShowMessageBox("Overwrite?", 4), 7);
  int32_t index = 5;
  std::string current = "c";
  worker_.ShowComboBoxDialog("t", {"a", "b", "c", "d"}, current, index);
  std::string value = "old";
  EXPECT_EQ(worker_.ShowTextDialog("T", "text", "Value:", nullptr, value), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(index, -1);
  EXPECT_EQ(value, "old");
  std::string rest;
  char line[16];
  // Reads through the same stream the worker was given, so even input it had merely buffered would
  // be missing here.
  if (std::fgets(line, sizeof line, input_)) rest = line;
  EXPECT_EQ(rest, "y\n");  // nothing was read
}

// With three items the valid indexes are 0 to 2: 3 is one past the end and -2 is not the cancel
// value -1, so both are asked again before 1 is taken.
TEST_F(DialogTest, ComboBoxAsksUntilAnIndexFits) {
  Answer("3\n-2\n1\n");
  int32_t index = 0;
  std::string current;
  testing::internal::CaptureStdout();
  worker_.ShowComboBoxDialog("t", {"a", "b", "c"}, current, index);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(index, 1);
  EXPECT_NE(out.find("0: a \n1: b \n2: c \n"), std::string::npos) << out;
}

TEST_F(DialogTest, ComboBoxCancels) {
  // An explicit -1 and the end of input cancel alike. index starts at 0, a valid choice, so the -1
  // must come from the dialog.
  for (const char* input : {"-1\n", ""}) {
    Answer(input);
    int32_t index = 0;
    std::string current;
    testing::internal::CaptureStdout();
    worker_.ShowComboBoxDialog("t", {"a"}, current, index);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(index, -1) << input;
  }
}

TEST_F(DialogTest, TextDialogReadsTheValue) {
  Answer("new value\n");
  std::string value = "old";
  const std::string extra = "Note";
  testing::internal::CaptureStdout();
  EXPECT_EQ(worker_.ShowTextDialog("Title", "Enter it", "Value:", &extra, value), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(value, "new value");
  EXPECT_EQ(out.substr(0, 5), "Note\n");
  // Input from a file is not echoed, so the closing frame follows the prompt on the same line.
  EXPECT_NE(out.find("||  Value: old\n||  Value:||===="), std::string::npos) << out;
}

// The save dialog asks before choosing an existing file and never empties it.
TEST_F(DialogTest, SaveDialogKeepsExistingFile) {
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
  std::ofstream(dir_.Path() + "/values.vynset") << "Main.A = 1;\n";
  // The first answer is refused with n, which leads back to the name question; the second round
  // accepts with y.
  Answer("values.vynset\nn\nvalues.vynset\ny\n");
  std::string name;
  std::string path;
  testing::internal::CaptureStdout();
  worker_.ShowOpenFileDialog(name, path, false, "vynset", "*.vynset", "Save", 0, "");
  const std::string out = testing::internal::GetCapturedStdout();
  // The working directory belongs to the whole process, so it is restored before the checks and
  // later tests start where they expect to.
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(name, "values.vynset");
  EXPECT_EQ(path, dir_.Path() + "/values.vynset");
  EXPECT_EQ(osmira::test::ReadFile(path), "Main.A = 1;\n");
  EXPECT_NE(out.find("already exist.\n||  Do you want to overwrite it?\n"), std::string::npos) << out;
  EXPECT_NE(out.find("||  File name acquired : \"" + path + "\"\n"), std::string::npos) << out;
}

// A name that is not found is reported and asked again; the empty line then cancels and clears
// both strings, which start non-empty to show it.
TEST_F(DialogTest, OpenDialogCancelsOnEmptyLine) {
  Answer("missing.txt\n\n");
  std::string name = "x";
  std::string path = "y";
  testing::internal::CaptureStdout();
  worker_.ShowOpenFileDialog(name, path, true, "", "", "", 0, "");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(name, "");
  EXPECT_EQ(path, "");
  EXPECT_NE(out.find("missing.txt : was not found.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("||  Canceled.\n"), std::string::npos) << out;
}

TEST_F(DialogTest, ProgressOverwritesOneLine) {
  testing::internal::CaptureStdout();
  worker_.BeginProgress("Saving", 0, 0, 0);
  worker_.ShowProgress(40);
  worker_.ShowProgressDone();
  const std::string out = testing::internal::GetCapturedStdout();
  // Skips the heading line. Each value starts with a carriage return and has no line end, and the
  // start and the finish print 0% and 100% themselves.
  EXPECT_EQ(out.substr(out.find('\n') + 1), "\r0%\r40%\r100%");
}

// An empty name returns output to where it went before, here the capture. Text still buffered must
// reach the file before that switch, or it would show up in the capture. A redirection that fails
// leaves the current output in place.
TEST_F(DialogTest, RedirectionAndFailedRedirection) {
  const std::string file = dir_.Path() + "/out.txt";
  testing::internal::CaptureStdout();
  ASSERT_EQ(worker_.RedirectOutput(file), 0);
  std::printf("into the file\n");
  ASSERT_EQ(worker_.RedirectOutput(""), 0);
  std::printf("back\n");
  EXPECT_EQ(worker_.RedirectOutput(dir_.Path() + "/no/such/folder/out.txt"), -1);
  std::printf("still here\n");
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "back\nstill here\n");
  EXPECT_EQ(osmira::test::ReadFile(file), "into the file\n");
}

}  // namespace
