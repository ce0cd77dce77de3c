/*
 * Tests the export of class documentation to XML files: the escaping and tag helpers alone, single
 * classes against golden files, and the whole registry in one run. DocFolder and FakeSources
 * supply texts full of markup characters, which are compared as written and again after libxml2
 * has read them back. The fixture gives each test its own folder and log stream, and its TearDown
 * resets the process-wide message mode and operation sources. Expected logs are compared as exact
 * strings, so an added or missing message also fails a test.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "RegisteredLibraries.h"
#include "VynScript/ClassDocExport.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/MemberDocumentation.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/PlaceholderClasses.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueClasses.h"
#include "tests/support/TestPaths.h"

namespace cmltest {

AMemberAttributes Attrs(TInitialisation initialisation = AMemberAttributes::Optional,
                        TEvaluationMoment moment = AMemberAttributes::Const) {
  return AMemberAttributes(initialisation, moment, AMemberAttributes::Normal);
}

// Creates the member below owner; the result matters only to callers that go on to fill it.
template <class T>
T* Make(VynFolder* owner, const char* name, TInitialisation initialisation = AMemberAttributes::Optional) {
  return NewMember<T>(owner, ACollectedStr(name), Attrs(initialisation));
}

// A dotted key documents a member of a member folder: Sub.t is t inside Sub. Run is no member but
// the operation of that name from FakeSources. Label and Old have no entry, so the document must
// also cope with undocumented members.
const MemberDocEntry kDocFolderDocs[] = {
    VYN_MEMBER_DOC("Count", "Number of <items> & 'more'.", ObjectMember),
    VYN_MEMBER_DOC("Sub.t", "Time of the sub folder.", ObjectMember),
    VYN_MEMBER_DOC("VynVar", "Values \"expected\" here.", ExpectedMember),
    VYN_MEMBER_DOC("Run", "Runs the folder.", ClassOperation),
};

/// A folder class with one of everything the document shows: accepted
/// owners, an expected member, values with and without data, a member
/// folder, a deprecated member and markup characters in texts and data.
class DocFolder : public VynFolder {
 public:
  DocFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynFolder(owner, name, std::move(attributes)) {
    GetAcceptedOwners().Add(VynFolder::RuntimeClass(), true);
    GetExpectedMembers().Add(VynVar::RuntimeClass(), 1, 0, -1);
    // The members appear in the document in the order they are made here;
    // EscapedTextsReadBackUnchanged lists its expected values as Count, Label, Sub.t, Old.
    Make<VynVar>(this, "Count", AMemberAttributes::Obligatory);
    VynStringVar* label = Make<VynStringVar>(this, "Label");
    label->GetData()->SetString("<a & \"b\">", 0);
    VynFolder* sub = Make<VynFolder>(this, "Sub");
    Make<VynVar>(sub, "t", AMemberAttributes::Denied);
    VynFloat* old = Make<VynFloat>(this, "Old");
    old->GetMemberAttributes().SetAppearance(AMemberAttributes::Deprecated, "Use <Count> instead.");
  }
  static VynObject* Create(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes) {
    // The constructor does not set the class record, so the factory does it before handing the
    // object out.
    auto* folder = new DocFolder(owner, name, std::move(attributes));
    folder->SetRuntimeClass(Record());
    return folder;
  }
  static const VynRuntimeClass* Record() {
    // The record is a function-local static: it is built on the first call, which SetUp makes, and
    // each later call returns the same address.
    static const VynRuntimeClass record(
        VynTypeTag<DocFolder>{}, VynRuntimeClass::kDeclarable, nullptr, &Create, &Create, nullptr,
        &VynFolder::RuntimeClass, "", 0,
        MemberDocTable{static_cast<int32_t>(std::size(kDocFolderDocs)), kDocFolderDocs});
    return &record;
  }
};

/// Classes whose instance cannot be made: the factory throws.
struct Refusing {};
// The two empty structs are only tags. Each gives ThrowingRecord its own instantiation, and with
// it a record and a class name of its own.
struct Failing {};
// This factory throws one of the program's own messages, which reaches the log under its own
// source, Test. FailCreate throws a standard exception, which the exporter logs under its own name
// instead.
VynObject* RefuseCreate(VynFolder*, ACollectedStr, AMemberAttributes) {
  throw ASystemMessages::AError_UnknownError(std::string("refused"), "Test", "");
}
VynObject* FailCreate(VynFolder*, ACollectedStr, AMemberAttributes) { throw std::runtime_error("boom"); }
template <class Tag>
const VynRuntimeClass* ThrowingRecord(VynRuntimeClass::ObjectFactoryFn factory) {
  // One record exists per Tag, and it keeps the factory of the first call; a later call with the
  // same Tag and another factory would still return the first record.
  static const VynRuntimeClass record(VynTypeTag<Tag>{}, VynRuntimeClass::kAbstract, nullptr, nullptr, factory, nullptr,
                                      &VynFolder::RuntimeClass, "", 0, EmptyMemberDocTable());
  return &record;
}

/// Class operations as the class-operation tables would give them.
class FakeSources : public AClassMLSources {
 public:
  std::vector<ClassMLOperation> GetClassOperations(const VynObject& object) const override {
    // Value objects get no operations, so only folder classes show any.
    if (!object.IsFolder()) return {};
    // Run has no arguments. Load has three slots, one of them without a short name, and its last
    // text holds the sequence that would end a CDATA section early.
    return {ClassMLOperation{"Run", {}}, ClassMLOperation{"Load",
                                                          {{"f", "file", "file-name", "File to load, <any>."},
                                                           {"", "unused", "", "A slot without short name."},
                                                           {"q", "quiet", "", "No output ]]> at all."}}}};
  }
};

}  // namespace cmltest

namespace {

using cmltest::DocFolder;

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps line ends as they were written. A file that cannot be opened reads as an
  // empty string, so a missing file shows up as a text difference.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A fresh folder for one test's files, removed afterwards.
class ClassDocExport : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name together keep test processes running at the same time out
    // of each other's folders.
    folder_ = std::filesystem::temp_directory_path() / ("classml_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::create_directories(folder_);
    cmltest::DocFolder::Record();
    // Message headers as the console writes them, with their group and number.
    ASystemMessages::RegisterSystemMessageClasses();
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  void TearDown() override {
    AUsrIO::SetMessageOutputMode(ATex::kModeTagged);
    // The sources a test registers are locals of its body and gone by now, so the pointer to them
    // is dropped before another test exports.
    SetClassMLSources(nullptr);
    std::filesystem::remove_all(folder_);
  }
  std::string Export(const VynRuntimeClass* record) {
    // The log is appended to, so a test that exports several times and compares the log has to
    // empty it in between.
    ExportClassMLFile(record, folder_.string(), log_);
    return ReadFile(folder_ / (record->ClassName + ".VynClassML"));
  }
  /// The file as libxml2 reads it, without network or DTD; null when it is
  /// not well-formed.
  xmlDocPtr Parse(const std::string& text) {
    // The caller owns the returned document and frees it with xmlFreeDoc. The name doc.xml serves
    // only as the document's base address and in parser messages.
    return xmlReadMemory(text.data(), static_cast<int>(text.size()), "doc.xml", nullptr, XML_PARSE_NONET);
  }
  /// With OSMIRA_UPDATE_GOLDEN set, rewrites the golden file instead.
  void ExpectGolden(const std::string& actual, const char* name) {
    const std::filesystem::path path =
        std::filesystem::path(osmira::test::SourcePath("tests/VynScript")) / "golden/ClassML" / name;
    // The temporary stream is closed at the end of this statement, so the read below already gets
    // the new text and the comparison checks that the rewrite worked.
    if (std::getenv("OSMIRA_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << actual;
    const std::string golden = ReadFile(path);
    EXPECT_EQ(actual, golden) << name << " differs from its golden file";
  }

  std::filesystem::path folder_;
  std::ostringstream log_;
};

/// The text content of every element with the local name, in document order.
void CollectContents(xmlNodePtr node, const char* name, std::vector<std::string>& out) {
  // The loop walks the siblings and the recursion the children, an element before its descendants,
  // which gives document order. libxml2 keeps the namespace prefix apart from the node name, so
  // the plain local name matches.
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name)) {
      // The content is a fresh copy with the references resolved, and it must be released with
      // xmlFree.
      xmlChar* content = xmlNodeGetContent(node);
      out.emplace_back(reinterpret_cast<const char*>(content));
      xmlFree(content);
    }
    CollectContents(node->children, name, out);
  }
}

TEST(ClassDocExportText, XmlEscapeWritesTheFiveReferences) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Escaping does not look for existing references: the ampersand of one is escaped again. Line
  // ends, tabs and control characters pass through unchanged.
  const Case kCases[] = {
      {"", ""},
      {"plain text.", "plain text."},
      {"a<b>c", "a&lt;b&gt;c"},
      {"\"q\" & 'a'", "&quot;q&quot; &amp; &apos;a&apos;"},
      {"&amp;", "&amp;amp;"},
      {"line\nend\t\x01", "line\nend\t\x01"},
  };
  for (const Case& c : kCases) EXPECT_EQ(XmlEscape(c.in), c.out);
}

TEST(ClassDocExportText, ClassMLTagForms) {
  // The first flag chooses between opening and closing tag, the second asks for the namespace
  // declaration. A closing tag ignores the second, as this case shows.
  EXPECT_EQ(ClassMLTag("EnumStates", false, true), "</vynclassml:EnumStates>");
  EXPECT_EQ(ClassMLTag("EnumStates", true, false), "<vynclassml:EnumStates>");
  EXPECT_EQ(ClassMLTag("Class", true, true),
            std::string("<vynclassml:Class xmlns:vynclassml=\"") + kClassMLNamespace + "\">");
}

// Golden: a folder class with every part of the body.
TEST_F(ClassDocExport, FolderDocumentMatchesGolden) {
  cmltest::FakeSources sources;
  SetClassMLSources(&sources);
  const std::string text = Export(DocFolder::Record());
  ExpectGolden(text, "DocFolder.VynClassML");
  EXPECT_EQ(log_.str(), "saving cmltest::DocFolder.VynClassML :  Object information added.\n");
}

// Golden: a class without factories gets the head alone, nine lines.
TEST_F(ClassDocExport, ClassWithoutFactoriesHasTheHeadAlone) {
  const std::string text = Export(VynSettingsCamera::RuntimeClass());
  ExpectGolden(text, "VynSettingsCamera.VynClassML");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
  // Without an instance the log line lacks the words about added object information.
  EXPECT_EQ(log_.str(), "saving VynSettingsCamera.VynClassML\n");
}

// Golden: a value class documents its own instance, without members.
TEST_F(ClassDocExport, ValueDocumentMatchesGolden) {
  ExpectGolden(Export(VynVar::RuntimeClass()), "VynVar.VynClassML");
}

TEST_F(ClassDocExport, EscapedTextsReadBackUnchanged) {
  cmltest::FakeSources sources;
  SetClassMLSources(&sources);
  xmlDocPtr doc = Parse(Export(DocFolder::Record()));
  ASSERT_NE(doc, nullptr);
  std::vector<std::string> defaults, descriptions, notes, arguments;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  CollectContents(root, "DefaultValues", defaults);
  CollectContents(root, "Description", descriptions);
  CollectContents(root, "DeprecationText", notes);
  CollectContents(root, "Arguments", arguments);
  // The vectors hold copies of the texts, so the document can be freed before the checks, one of
  // which may leave the test early.
  xmlFreeDoc(doc);
  // Members Count, Label, Sub.t, Old: the string's data text keeps its markup.
  EXPECT_EQ(defaults, (std::vector<std::string>{"0.0", "\"<a & \"b\">\"", "0.0", "\"Dependent\""}));
  EXPECT_NE(std::find(descriptions.begin(), descriptions.end(), "Number of <items> & 'more'."), descriptions.end());
  EXPECT_NE(std::find(descriptions.begin(), descriptions.end(), "Values \"expected\" here."), descriptions.end());
  // Only Old is deprecated; the other entries come from elements that are written empty rather
  // than left out.
  EXPECT_EQ(notes, (std::vector<std::string>{"", "", "", "", "Use <Count> instead."}));
  // There is one element per operation, Run's first. The check is an assertion because the next
  // line reads the second entry.
  ASSERT_EQ(arguments.size(), 2u);
  // Three slots give two lines: the one without a short name is left out. Quiet has no value name,
  // so its long form ends without an equals sign.
  EXPECT_EQ(arguments[1], "\n  -f --file=<file-name> :  File to load, <any>.\n  -q --quiet :  No output ]]> at all.\n");
}

TEST_F(ClassDocExport, EnumerationValueListsItsStates) {
  const std::string text = Export(VynSwitch::RuntimeClass());
  // A fresh switch gives the element with nothing between its tags, while VynVar, which is no
  // enumeration, has no such element at all.
  EXPECT_NE(text.find("<vynclassml:EnumStates>\n</vynclassml:EnumStates>\n"), std::string::npos) << text;
  EXPECT_EQ(Export(VynVar::RuntimeClass()).find("EnumStates"), std::string::npos);
}

TEST_F(ClassDocExport, FailedInstanceIsReportedAndLeavesTheHead) {
  struct Case {
    const VynRuntimeClass* record;
    const char* log;
  };
  const Case kCases[] = {
      // A user message writes its own header.
      {cmltest::ThrowingRecord<cmltest::Refusing>(&cmltest::RefuseCreate),
       "ERROR(SYS1) :   Test  :  refused\n  \nsaving cmltest::Refusing.VynClassML\n"},
      // Any other exception becomes the unexpected-error message.
      {cmltest::ThrowingRecord<cmltest::Failing>(&cmltest::FailCreate),
       "ERROR(SYS1) :   VynClassML Exporter  :  boom\n  \nsaving cmltest::Failing.VynClassML\n"},
  };
  for (const Case& c : kCases) {
    // Emptied for each case, since the expected log is that of one export alone.
    log_.str("");
    const std::string text = Export(c.record);
    EXPECT_EQ(log_.str(), c.log);
    // The searched text runs from the class type to the closing Class tag, which proves that no
    // body follows the empty description.
    EXPECT_NE(text.find("<vynclassml:ClassType>Abstract</vynclassml:ClassType>\n"
                        "<vynclassml:Description></vynclassml:Description>\n</vynclassml:Class>\n"),
              std::string::npos)
        << text;
  }
}

TEST_F(ClassDocExport, UnwritableFolderIsSkippedSilently) {
  // The subfolder is not created beforehand, so the file cannot be opened; the export must neither
  // throw nor log a saving line.
  ExportClassMLFile(VynVar::RuntimeClass(), (folder_ / "missing").string(), log_);
  EXPECT_EQ(log_.str(), "");
}

// The whole export: every registered class and the global root, each file
// well-formed.
TEST_F(ClassDocExport, ExportWritesOneWellFormedFilePerClass) {
  ALibraryRegistry& registry = RegisteredLibraries();
  VynFolder* global = new VynFolder(nullptr, ACollectedStr("Global"), cmltest::Attrs());
  global->SetRuntimeClass(VynFolder::RuntimeClass());
  cmltest::Make<VynVar>(global, "pi");
  {
    struct Roots : AScriptTreeRoots {
      VynFolder* global;
      VynFolder* GetModelRoot() const override { return nullptr; }
      VynFolder* GetGlobalRoot() const override { return global; }
    } roots;
    roots.global = global;
    SetScriptTreeRoots(&roots);
    ExportClassML(folder_.string(), log_);
    // The roots are withdrawn while they and the global folder still exist; the folder is deleted
    // only afterwards, so no registered root points to a dead object.
    SetScriptTreeRoots(nullptr);
  }
  delete global;

  const size_t classes =
      registry.GetDeclarable().size() + registry.GetAbstract().size() + registry.GetInternal().size();
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    ++files;
    xmlDocPtr doc = Parse(ReadFile(entry.path()));
    // A plain expectation lets the loop go on and name every malformed file; xmlFreeDoc accepts
    // the null document of a failed parse.
    EXPECT_NE(doc, nullptr) << entry.path();
    xmlFreeDoc(doc);
  }
  // The extra file is the global root's. Two classes writing to the same file name would make the
  // count fall short.
  EXPECT_EQ(files, classes + 1);
  const std::string global_text = ReadFile(folder_ / "Global.VynGlobalML");
  EXPECT_NE(global_text.find("<vynclassml:ObjectName>pi</vynclassml:ObjectName>"), std::string::npos);
  const std::string log = log_.str();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(log.rfind("Saving VynClassML files to '" + folder_.string() + "'...\n", 0), 0u);
  // The closing line is 12 characters long, its line end included.
  EXPECT_EQ(log.substr(log.size() - 12), "...finished\n");
  EXPECT_NE(log.find("saving VynFolder.VynClassML :  Object information added.\n"), std::string::npos);
  EXPECT_NE(log.find("saving VynRefObject.VynClassML\n"), std::string::npos);
  // Every class with a factory made its instance.
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

}  // namespace
