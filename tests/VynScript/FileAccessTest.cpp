/*
 * Checks file values that name a part of an XML file by an XPointer fragment. GetFileName fills a
 * local copy with the selected nodes and returns its path; WriteBack carries the content of that
 * copy into the source. The tests fill, edit the copy, write back and then look at the source,
 * either byte by byte or through xmllint, so that a separate tool judges the result. Failures are
 * compared as the exact message text printed on standard output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "VynScript/FileValue.h"
#include "VynScript/ScriptMessages.h"
#include "base/MessageClass.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/FileTestSupport.h"

namespace {

using filetest::FileExists;
using filetest::Make;
using filetest::WriteFile;
using osmira::test::ReadFile;

// Row 1 holds only a CDATA section, rows 2 and 3 an element each. Those two stand on one line here
// but are indented when filled into a copy, so a copy's text differs from the source even before
// it is edited.
const char* const kDocument =
    "<?xml version=\"1.0\"?>\n"
    "<Root>\n"
    "  <Row id=\"1\"><![CDATA[1 2 3\n4 5 6]]></Row>\n"
    "  <Row id=\"2\"><Value>7</Value></Row>\n"
    "  <Row id=\"3\"><Value>8</Value></Row>\n"
    "</Root>\n";

// Runs xmllint and answers what it wrote.
std::string XmlLint(const std::string& arguments) {
  // The shell splits the arguments, so callers quote their XPath expressions. Errors are merged
  // into the output and therefore fail the comparison instead of getting lost.
  const std::string command = "xmllint " + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string out;
  char block[256];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, n);
  pclose(pipe);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class FileAccessTest : public filetest::FileValueTest {
 protected:
  void SetUp() override {
    FileValueTest::SetUp();
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    // Expected messages are written without tags. The mode is shared by the whole process, so
    // TearDown sets the tagged one again.
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
    WriteFile(source_, kDocument);
  }
  void TearDown() override {
    AUsrIO::SetMessageOutputMode(ATex::kModeTagged);
    FileValueTest::TearDown();
  }

  // A file value naming data.xml with the fragment, as a model in the
  // temporary folder would.
  AFileData* Name(const std::string& fragment) {
    // Each call makes a new value whose copy is not yet filled, so a test can read the source
    // afresh by calling it again. The relative name is resolved against the base folder, which
    // leads to source_.
    VynFileVar* file = Make<VynFileVar>(&root_, "File");
    file->GetData()->SetFileName(ACollectedStr(("data.xml" + fragment).c_str()), 0);
    file->SetBaseFolder(ACollectedStr(TempFolder().c_str()));
    return file->GetData();
  }
  // What filling or writing back reported.
  template <class F>
  std::string Messages(F action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
  }
  std::string Message(const std::string& explanation) {
    return "ERROR(OBJ.FILE1) :   Problem with file :  " + source_ + " :  " + explanation + "\n";
  }

  // Set while the fixture is constructed, before SetUp, so TempFolder() must know its path by
  // then.
  const std::string source_ = TempFolder() + "/data.xml";
};

TEST_F(FileAccessTest, FillingWritesTheSelectedNodes) {
  struct Case {
    const char* fragment;
    const char* content;
  };
  // A single node holding just a CDATA section gives the bare text; any other selection gives the
  // nodes with their tags, joined without a separator. Row 1 thus loses its tags when selected
  // alone and keeps them among all rows. A fragment that is no XPointer selects the whole file.
  const Case cases[] = {
      {"#xpointer(//Row[1])", "1 2 3\n4 5 6"},  // the CDATA section's text
      {"#xpointer(//Row[@id='2'])", "<Row id=\"2\">\n  <Value>7</Value>\n</Row>"},
      {"#XPointer(//Value)", "<Value>7</Value><Value>8</Value>"},
      {"#xpointer(//Row)",
       "<Row id=\"1\"><![CDATA[1 2 3\n4 5 6]]></Row><Row id=\"2\">\n  <Value>7</Value>\n</Row><Row id=\"3\">\n"
       "  <Value>8</Value>\n</Row>"},
      {"#xpointer()", kDocument},  // an empty expression: the whole file
      {"#part2", kDocument},
  };
  for (const Case& c : cases) {
    AFileData* data = Name(c.fragment);
    std::string path;
    // GetFileName does the filling as well as naming the copy, so it has to run before the copy is
    // read.
    EXPECT_EQ(Messages([&] { path = data->GetFileName(0).CStr(); }), "") << c.fragment;
    EXPECT_EQ(ReadFile(path), c.content) << c.fragment;
    EXPECT_TRUE(data->At(0).materialised);
  }
}

TEST_F(FileAccessTest, AUriWithoutFragmentCopiesTheWholeFile) {
  VynFileVar* file = Make<VynFileVar>(&root_, "File");
  file->SetFileName("file://" + source_);
  // The URI carries the full path, so no base folder is needed; the scheme is dropped from the
  // stored path.
  EXPECT_EQ(file->GetData()->At(0).completeSourcePath.Str(), source_);
  EXPECT_EQ(ReadFile(file->GetData()->GetFileName(0).CStr()), kDocument);
}

TEST_F(FileAccessTest, NothingSelectedIsReportedOnce) {
  AFileData* data = Name("#xpointer(//Nothing)");
  const std::string expected = Message(
      "Unable to create temporary file - Evaluation of XPointer returned no nodes found - Please check XPointer "
      "specification.");
  EXPECT_EQ(Messages([&] { data->GetFileName(0); }), expected);
  // The second access stays silent although there is still no copy. A source that is not XML,
  // tested next, is reported again each time.
  EXPECT_EQ(Messages([&] { data->GetFileName(0); }), "");
  EXPECT_FALSE(FileExists(data->At(0).completeLocalPath.CStr()));
}

TEST_F(FileAccessTest, ASourceThatIsNotXmlIsReportedAtEveryAccess) {
  WriteFile(source_, "plain text, no markup");
  AFileData* data = Name("#xpointer(//Row)");
  const std::string expected =
      Message("Unable to create temporary file - Filename URI does not specify a valid XML-formatted file.");
  EXPECT_EQ(Messages([&] { data->GetFileName(0); }), expected);
  EXPECT_EQ(Messages([&] { data->GetFileName(0); }), expected);
  EXPECT_FALSE(data->At(0).materialised);
}

TEST_F(FileAccessTest, CopiesThatCannotBeMadeAreReported) {
  // This fragment takes the plain copy route, which does not parse the source, hence a message
  // about reading and not about XML. The name is set while the file exists; the source is needed
  // only at the first access.
  AFileData* missing = Name("#part");
  WriteFile(source_, "");
  std::remove(source_.c_str());
  EXPECT_EQ(Messages([&] { missing->GetFileName(0); }),
            Message("Unable to create temporary file - The source file could not be read."));

  VynFileVar* web = Make<VynFileVar>(&root_, "Web");
  web->SetFileName(std::string("http://host/data.xml"));
  EXPECT_EQ(Messages([&] { web->GetData()->GetFileName(0); }),
            "ERROR(OBJ.FILE1) :   Problem with file :  host/data.xml :  Unable to create temporary file - Filename URI "
            "scheme is not supported - Only file is supported.\n");
  // Writing back is refused on its own account, with its own wording, though no copy was ever
  // made. Both messages show the name without its scheme.
  EXPECT_EQ(
      Messages([&] { web->WriteBack(); }),
      "ERROR(OBJ.FILE1) :   Problem with file :  host/data.xml :  Unable to write to file - Filename URI scheme is "
      "not supported - Only file is supported.\n");
}

TEST_F(FileAccessTest, AnUnchangedRoundTripLeavesTheSourceByteIdentical) {
  for (const char* fragment : {"#xpointer(//Row[1])", "#xpointer(//Row[@id='3'])", "#part"}) {
    AFileData* data = Name(fragment);
    data->GetFileName(0);
    // The copy of row 3 is indented and its source is not, so putting the copy's text back as it
    // stands would change the file. An unedited copy must leave even the white space alone.
    std::string messages = Messages([&] { data->WriteBack(0); });
    EXPECT_EQ(messages, "") << fragment;
    EXPECT_EQ(ReadFile(source_), kDocument) << fragment;
  }
}

TEST_F(FileAccessTest, WritingBackAnElementReplacesOnlyTheSelectedNode) {
  AFileData* data = Name("#xpointer(//Row[@id='2'])");
  // The edit comes after GetFileName, which both fills the copy and tells where it is.
  WriteFile(data->GetFileName(0).CStr(), "<Row id=\"2\"><Value>70</Value><Value>71</Value></Row>");
  EXPECT_TRUE(data->WriteBack(0));
  EXPECT_EQ(XmlLint("--noout " + source_), "");
  // Still three rows: the element took the place of row 2 and was neither added beside it nor
  // nested inside it.
  EXPECT_EQ(XmlLint("--xpath 'count(//Row)' " + source_), "3");
  EXPECT_EQ(XmlLint("--xpath \"//Row[@id='2']\" " + source_), "<Row id=\"2\"><Value>70</Value><Value>71</Value></Row>");
  EXPECT_EQ(XmlLint("--xpath \"//Row[@id='3']\" " + source_), "<Row id=\"3\"><Value>8</Value></Row>");
  EXPECT_EQ(XmlLint("--xpath \"string(//Row[@id='1'])\" " + source_), "1 2 3\n4 5 6");
  // Filled again, the copy reads what was written: no extra nesting.
  AFileData* again = Name("#xpointer(//Row[@id='2'])");
  EXPECT_EQ(ReadFile(again->GetFileName(0).CStr()), "<Row id=\"2\">\n  <Value>70</Value>\n  <Value>71</Value>\n</Row>");
}

// An element of another name is the node's new content, not its
// replacement: the node stays, so the same selection finds it again.
TEST_F(FileAccessTest, WritingBackAnotherElementBecomesTheNodesOnlyChild) {
  // Out comes first and has the same kind of child as Other, so a change landing in the wrong node
  // would be seen.
  WriteFile(source_, "<root><Out a=\"1\"><old>x</old></Out><Other><old>y</old></Other><Keep>k</Keep></root>\n");
  // The second round must find Other again and replace the <n> left by the first, ending with <m>
  // alone.
  for (const char* element : {"<n>2</n>", "<m>3</m>"}) {
    AFileData* data = Name("#xpointer(//Other)");
    WriteFile(data->GetFileName(0).CStr(), element);
    EXPECT_EQ(Messages([&] { EXPECT_TRUE(data->WriteBack(0)); }), "") << element;
    EXPECT_EQ(XmlLint("--noout " + source_), "");
    EXPECT_EQ(XmlLint("--xpath //Other " + source_), "<Other>" + std::string(element) + "</Other>");
    EXPECT_EQ(XmlLint("--xpath //Out " + source_), "<Out a=\"1\"><old>x</old></Out>");
    EXPECT_EQ(XmlLint("--xpath //Keep " + source_), "<Keep>k</Keep>");
  }
  // The tags are compared as written, prefix included.
  WriteFile(source_, "<r xmlns:a=\"urn:a\"><a:Row><a:V>1</a:V></a:Row></r>\n");
  // An XPath name with a prefix needs a namespace binding, so the node is selected by its local
  // name.
  AFileData* prefixed = Name("#xpointer(//*[local-name()='Row'])");
  WriteFile(prefixed->GetFileName(0).CStr(), "<a:Row><a:V>2</a:V></a:Row>");
  EXPECT_TRUE(prefixed->WriteBack(0));
  // One Row means the node was replaced; had the element become its child, there would be two.
  EXPECT_EQ(XmlLint("--xpath 'count(//*[local-name()=\"Row\"])' " + source_), "1");
  EXPECT_EQ(XmlLint("--xpath 'string(//*[local-name()=\"V\"])' " + source_), "2");
}

TEST_F(FileAccessTest, WritingBackTextGoesIntoACDataSection) {
  AFileData* data = Name("#xpointer(//Row[1])");
  // The bare < is not valid in XML text, but a CDATA section can hold it unescaped.
  WriteFile(data->GetFileName(0).CStr(), "9 9 9 < 10");
  EXPECT_TRUE(data->WriteBack(0));
  EXPECT_EQ(XmlLint("--xpath \"//Row[@id='1']\" " + source_), "<Row id=\"1\"><![CDATA[9 9 9 < 10]]></Row>");

  // Text for a node without CDATA becomes its only child, as a section.
  AFileData* value = Name("#xpointer(//Row[@id='3']/Value)");
  WriteFile(value->GetFileName(0).CStr(), "not < xml");
  EXPECT_TRUE(value->WriteBack(0));
  EXPECT_EQ(XmlLint("--xpath \"//Row[@id='3']\" " + source_),
            "<Row id=\"3\"><Value><![CDATA[not < xml]]></Value></Row>");
}

TEST_F(FileAccessTest, WritingBackRefusesWhatItCannotPlace) {
  // Filling from several nodes works, as the copy just joins them, but there is no single node to
  // write back to.
  AFileData* several = Name("#xpointer(//Row)");
  several->GetFileName(0);
  EXPECT_EQ(Messages([&] { EXPECT_FALSE(several->WriteBack(0)); }),
            Message("Unable to write to file - Evaluation of XPointer returned multiple nodes - Please use an "
                    "XPointer specifying a single node."));
  AFileData* gone = Name("#xpointer(//Row[1])");
  // The copy is removed after it was filled, so the write has nothing to read.
  std::remove(gone->GetFileName(0).CStr());
  EXPECT_EQ(Messages([&] { EXPECT_FALSE(gone->WriteBack(0)); }),
            Message("Unable to write to file - The temporary file could not be read."));
  // Neither refusal may have touched the source.
  EXPECT_EQ(ReadFile(source_), kDocument);
}

TEST_F(FileAccessTest, ExternalEntitiesAreNeverLoaded) {
  const std::string secret = TempFolder() + "/secret.txt";
  WriteFile(secret, "SECRET");
  WriteFile(source_, "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]>\n<r><a>&x;</a></r>\n");
  AFileData* data = Name("#xpointer(//a)");
  // The reference stays as written. Had the entity been loaded, the copy would contain SECRET.
  EXPECT_EQ(ReadFile(data->GetFileName(0).CStr()), "<a>&x;</a>");
}

TEST_F(FileAccessTest, TemporaryFileVariablesFillAndWriteBack) {
  // The variable has no owner, so it lives until DeleteTempFileVar is called. The name holds the
  // full path and needs no base folder.
  VynFileVar* variable = NewTempFileVar(source_ + "#xpointer(//Row[@id='3']/Value)");
  EXPECT_EQ(variable->GetName().Str(), "TempVynFileVar");
  EXPECT_EQ(variable->GetOwner(), nullptr);
  EXPECT_EQ(variable->GetRuntimeClass(), VynFileVar::RuntimeClass());
  EXPECT_EQ(variable->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Denied);
  const std::string local = variable->GetData()->GetFileName(0).CStr();
  EXPECT_EQ(ReadFile(local), "<Value>8</Value>");
  WriteFile(local, "<Value>80</Value>");
  // The path was taken as a string beforehand, because the variable is gone after this call.
  // Passing true brings the edited copy into the source first, as the next check shows.
  DeleteTempFileVar(variable, true);
  EXPECT_EQ(XmlLint("--xpath \"//Row[@id='3']\" " + source_), "<Row id=\"3\"><Value>80</Value></Row>");

  // A plain name stays relative to the current folder and writes nothing back.
  VynFileVar* plain = NewTempFileVar("relative.txt");
  // With neither scheme nor fragment there is no copy, and the name comes back as given. The same
  // true below then has nothing to write and reports nothing.
  EXPECT_EQ(plain->GetData()->GetFileName(0).Str(), "relative.txt");
  EXPECT_EQ(Messages([&] { DeleteTempFileVar(plain, true); }), "");
}

}  // namespace
