/*
 * Checks the wording, type and header line of three messages about files, and their places in
 * their message group. The fixture registers the message classes and switches output to plain
 * text, since the expected strings carry no tags. Most tests build a message directly and compare
 * its short or detail text; those that need the header line send it through Reported, which gives
 * back the printed text or the word "thrown". The file named in a message can come from a string
 * or from a file value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "tests/VynScript/FileTestSupport.h"
#include "tests/support/MessageTestSupport.h"

namespace {

using osmira::test::Reported;

std::string Short(const AUsrIO::AStdUsrMsg& msg) { return ATex::ToString(msg.GetShortText(), ATex::kModePlain); }
std::string Detail(const AUsrIO::AStdUsrMsg& msg) { return ATex::ToString(msg.GetDetailText(), ATex::kModePlain); }

class FileMessagesTest : public filetest::FileValueTest {
 protected:
  void SetUp() override {
    FileValueTest::SetUp();
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  // The output mode is set through a static call and outlives the fixture object, so it is put
  // back to tagged here; otherwise tests run later in the same process would still get plain text.
  void TearDown() override {
    AUsrIO::SetMessageOutputMode(ATex::kModeTagged);
    FileValueTest::TearDown();
  }
};

TEST_F(FileMessagesTest, ErrorInFileNamesFileLineAndColumn) {
  struct Case {
    const char* file;
    uint64_t line;
    uint64_t column;
    const char* shortText;
  };
  const Case cases[] = {
      {"/data/walk.txt", 12, 0, "Problem with file :  /data/walk.txt(12) :  no header"},
      {"/data/walk.txt", 12, 7, "Problem with file :  /data/walk.txt(12,7) :  no header"},
      {"/data/walk.txt", 0, 7, "Problem with file :  /data/walk.txt :  no header"},
      {nullptr, 0, 0, "Problem with file :  FileName :  no header"},
  };
  for (const Case& c : cases) {
    // A line of 0 means that no line is known, and the column is then dropped as well: 12 and 7
    // give "(12,7)", 12 and 0 give "(12)", but 0 and 7 give no parentheses. A null file name
    // becomes the placeholder FileName.
    const AErrorInFile msg(c.file, "no header", c.line, true, c.column);
    EXPECT_EQ(Short(msg), c.shortText);
  }
}

TEST_F(FileMessagesTest, ErrorInFileHeaderDetailAndReporting) {
  const AErrorInFile printed("/data/walk.txt", "no header", 3, true);
  EXPECT_EQ(Reported(printed), "ERROR(OBJ.FILE1) :   Problem with file :  /data/walk.txt(3) :  no header\n");
  EXPECT_EQ(Detail(printed),
            "This message is sent by VynFile objects or other objects operating on files. This is a generic message "
            "that cover several different issues depending on the actual type of file and the situation. An "
            "'additional explanation' will typically accompany the basic part of the message explaining the "
            "particular issue. For text files, references may include the line number of the error if applicable.");
  // With false as the fourth argument the same message yields "thrown" in place of the printed
  // ERROR line.
  EXPECT_EQ(Reported(AErrorInFile("/data/walk.txt", "no header", 3, false)), "thrown");
}

TEST_F(FileMessagesTest, ErrorInFileNamesTheOneElementOfAFileValue) {
  VynFileVar* file = filetest::Make<VynFileVar>(&root_, "File");
  file->SetBaseFolder(ACollectedStr("/models"));
  file->SetFileName(std::string("walk.txt"));
  VynFile* two = filetest::Make<VynFile>(&root_, "Two");
  // The extents end with -2, so this is one dimension of two elements. That leaves no single file
  // to name, and the message falls back to the placeholder, as it does for a folder.
  const int32_t extents[] = {2, -2};
  two->GetData()->SetDimensions(extents);
  VynFolder* folder = filetest::Make<VynFolder>(&root_, "Folder");

  EXPECT_EQ(Short(AErrorInFile(file, "bad", 0, 4)), "Problem with file :  /models/walk.txt :  bad");
  // The cast picks the constructor by static type: seen as a plain VynValue the object must still
  // give its path, and the last argument is then a bool instead of the message type.
  EXPECT_EQ(Short(AErrorInFile(static_cast<const VynValue*>(file), "bad", 0, true)),
            "Problem with file :  /models/walk.txt :  bad");
  EXPECT_EQ(Short(AErrorInFile(two, "bad", 0, 4)), "Problem with file :  FileName :  bad");
  EXPECT_EQ(Short(AErrorInFile(folder, "bad", 0, 4)), "Problem with file :  FileName :  bad");
  EXPECT_EQ(AErrorInFile(file, "bad", 0, 5).GetType(), 5);
}

TEST_F(FileMessagesTest, ShellExecShowsCommandArgumentsAndFolder) {
  VynFileVar* command = filetest::Make<VynFileVar>(&root_, "Command");
  command->SetFileName(std::string("/usr/bin/tool"));
  const AErrorInFile_ShellExec msg(command, "No such file", "-a -b", "/work");
  EXPECT_EQ(msg.GetType(), 4);
  EXPECT_EQ(Short(msg),
            "Shell-execution failed :  No such file\n  Command :            /usr/bin/tool -a -b\n"
            "  Working directory :  /work\n");
  EXPECT_EQ(Detail(msg),
            "This message is sent by shell execution operations when the execution fails. The 'Shell execution error "
            "message' contain the reason as recieved from the shell. ");
}

TEST_F(FileMessagesTest, DeprecatedFormatIsAWarning) {
  const AWarningInFile_DeprecatedFormat msg(nullptr, "anycache", "old cache version");
  // The message is built with a null object, so its text rests on the two strings alone.
  EXPECT_EQ(Reported(msg), "WARNING(OBJ.FILE3) :   Deprecated file format :  anycache :  old cache version\n");
  EXPECT_EQ(Detail(msg),
            "This warning indicates that the specified file format is deprecated for this particular usage. Support "
            "for deprecated file formats may be removed in future versions of Osmira. \n\nThis message might only be "
            "sent once for a single model, even though multiple cases of the deprecated file format may be present in "
            "the model. ");
}

TEST_F(FileMessagesTest, TheGroupHoldsTheThreeClassesInOrder) {
  const MessageGroup& group = GetScriptCoreMessageGroups().File;
  // Stops the test before the indexing below could run past the end; further classes may follow
  // the three.
  ASSERT_GE(group.GetMessageClasses().size(), 3u);
  EXPECT_EQ(group.GetMessageClasses()[0], &AErrorInFile::StaticMessageClass());
  EXPECT_EQ(group.GetMessageClasses()[1], &AErrorInFile_ShellExec::StaticMessageClass());
  EXPECT_EQ(group.GetMessageClasses()[2], &AWarningInFile_DeprecatedFormat::StaticMessageClass());
  // Numbers count from 1 in group order, matching FILE1 and FILE3 in the printed headers. Moving a
  // class within the group would therefore change the codes that users see.
  EXPECT_EQ(AErrorInFile_ShellExec::StaticMessageClass().GetNumber(), 2);
  EXPECT_STREQ(group.GetDescription(), "Messages sent from VynFile objects.");
}

}  // namespace
