/*
 * Checks the saving of string values to text files: one line for an element, into a named file, a
 * file chosen in a dialog, or a node of an XML document. The files are written into the fixture's
 * temporary folder and read back for comparison. A fake dialog supplies the path and records what
 * it was asked, so no window is needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "VynScript/FileStringExport.h"
#include "VynScript/ScriptMessages.h"
#include "tests/VynScript/FileTestSupport.h"

namespace {

using filetest::Make;
using osmira::test::ReadFile;

class FakeDialog : public ASaveFileDialog {
 public:
  std::string answer;
  int asked = 0;
  std::string title;
  uint32_t flags = 0;
  std::string filter;
  // Keeps the arguments of the latest call for the test to compare. An empty answer stands for a
  // cancelled dialog.
  std::string AskPath(const char* t, uint32_t f, const char* x) override {
    ++asked;
    title = t;
    flags = f;
    filter = x;
    return answer;
  }
};

class FileStringExportTest : public filetest::FileValueTest {
 protected:
  void SetUp() override {
    FileValueTest::SetUp();
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  void TearDown() override {
    AUsrIO::SetMessageOutputMode(ATex::kModeTagged);
    FileValueTest::TearDown();
  }
  VynStringArray* Strings(std::initializer_list<const char*> texts) {
    VynStringArray* value = Make<VynStringArray>(&root_, "Texts");
    const int32_t extents[] = {static_cast<int32_t>(texts.size()), -2};
    value->GetData()->SetDimensions(extents);
    int i = 0;
    for (const char* text : texts) value->GetData()->SetAt(ACollectedStr(text), i++);
    return value;
  }
  FakeDialog dialog_;
};

TEST_F(FileStringExportTest, ElementsBecomeLines) {
  struct Case {
    VynString* value;
    const char* content;
  };
  VynStringVar* scalar = Make<VynStringVar>(&root_, "One");
  scalar->GetData()->SetAt(ACollectedStr("only \"quoted\" \\ text"), 0);
  const Case cases[] = {
      {Strings({"a", "b", "c"}), "a\nb\nc\n"},
      {scalar, "only \"quoted\" \\ text\n"},
      {Strings({"two\nlines", ""}), "two\nlines\n\n"},
      {Make<VynString>(&root_, "Undefined"), ""},
  };
  for (const Case& c : cases) {
    // The cases write to the same file, so each save must replace the earlier content. A newline
    // follows each element, even an empty one: "two\nlines" and "" give "two\nlines\n\n". An
    // undefined value has no elements, yet the save succeeds and leaves an empty file.
    EXPECT_TRUE(DoSaveStringToFile(*c.value, "out.txt", TempFolder(), &dialog_));
    EXPECT_EQ(ReadFile(TempFolder() + "/out.txt"), c.content);
  }
  EXPECT_EQ(dialog_.asked, 0);
}

TEST_F(FileStringExportTest, WithoutFileTheDialogAsks) {
  dialog_.answer = TempFolder() + "/chosen.txt";
  // The answer is a complete path, so the folder passed here has no effect.
  EXPECT_TRUE(DoSaveStringToFile(*Strings({"x"}), "", "/elsewhere", &dialog_));
  EXPECT_EQ(dialog_.asked, 1);
  EXPECT_EQ(dialog_.title, "Save VynString to file");
  EXPECT_EQ(dialog_.flags, 2054u);
  EXPECT_EQ(dialog_.filter, "All Files (*.*)|*.*|Text (*.txt)|*.txt||");
  EXPECT_EQ(ReadFile(dialog_.answer), "x\n");

  dialog_.answer.clear();  // cancelled: nothing is written
  EXPECT_FALSE(DoSaveStringToFile(*Strings({"y"}), "", TempFolder(), &dialog_));
  EXPECT_FALSE(DoSaveStringToFile(*Strings({"y"}), "", TempFolder(), nullptr));
}

TEST_F(FileStringExportTest, AFileThatCannotBeOpenedIsReported) {
  testing::internal::CaptureStdout();
  // The folder "missing" does not exist, so opening fails. The caller gets false and the message
  // goes to standard output, with no exception thrown.
  EXPECT_FALSE(DoSaveStringToFile(*Strings({"x"}), "missing/out.txt", TempFolder(), &dialog_));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR(OBJ.FILE1) :   Problem with file :  " + TempFolder() +
                "/missing/out.txt :  Unable to write to file - The file could not be opened for writing.\n");
}

TEST_F(FileStringExportTest, AUriTargetIsWrittenBackAfterClosing) {
  filetest::WriteFile(TempFolder() + "/doc.xml", "<Doc><Notes>old</Notes><Keep>1</Keep></Doc>\n");
  // The lines replace the text of the Notes node as a CDATA section, final newline included, while
  // the Keep node stays as it was.
  EXPECT_TRUE(DoSaveStringToFile(*Strings({"new", "text"}), "doc.xml#xpointer(/Doc/Notes)", TempFolder(), &dialog_));
  EXPECT_EQ(ReadFile(TempFolder() + "/doc.xml"),
            "<?xml version=\"1.0\"?>\n<Doc><Notes><![CDATA[new\ntext\n]]></Notes><Keep>1</Keep></Doc>\n");
}

}  // namespace
