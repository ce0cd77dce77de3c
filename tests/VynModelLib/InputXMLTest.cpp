// Models mirroring XML documents while they are constructed: the folder and
// value layout, the number forms, the load errors, documents with entities,
// and on a generated document of nested same-named elements (references by
// make_xml_fixtures.py) the stored XPaths, re-reading and saving.
#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/VynInputXML.h"
#include "VynScript/ClassOperationInterface.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueBasic.h"
#include "base/UsrMsg.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode so the bytes stay exactly as on disk; the re-read test searches this text
// for exact pieces and measures their lengths. A file that does not open gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
// the statement and the next load sees the complete text.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The canonical form of a document file.
std::string Canonical(const std::string& path) {
  // Canonical XML fixes attribute order, quoting and the form of empty elements, so two files
  // compare equal when only their serialization differs. Network access is off while parsing.
  xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
  // The path in this text keeps two unparsed files with different names from comparing as equal.
  if (!doc) return "not parsed: " + path;
  xmlChar* text = nullptr;
  // The zero before the output pointer leaves XML comments out of the canonical form, so a
  // difference in comments alone does not show. A negative size means failure and gives an empty
  // string below.
  const int size = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &text);
  std::string result(reinterpret_cast<const char*>(text), size > 0 ? size : 0);
  xmlFree(text);
  xmlFreeDoc(doc);
  return result;
}

// How many nodes the XPath selects in the file.
int CountSelected(xmlDoc* doc, const std::string& xpath) {
  xmlXPathContext* context = xmlXPathNewContext(doc);
  xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
  // An expression that cannot be evaluated gives no result object, and a result may carry no node
  // set; both count as 0. The number is taken before the result that owns the node set is freed.
  const int count = result && result->nodesetval ? result->nodesetval->nodeNr : 0;
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(context);
  return count;
}

// One line of nested_values.txt.
struct AExpected {
  // The table is "attribute" for the attribute table, and anything else means the content table.
  // The xpath is the key in that table, and cls is the type name the value's data must report.
  std::string table, xpath, cls;
  // The texts of the elements, never empty after ReadExpected: a value without text holds one
  // empty string, which lets ExpectValue read the first element of a string unconditionally.
  std::vector<std::string> elements;
};

// Splits each line at tabs into table, XPath, class and elements, with the elements separated by
// the character 0x1f: "1", 0x1f, "2" becomes {"1", "2"}. A line with fewer than three fields
// throws from at().
std::vector<AExpected> ReadExpected() {
  std::vector<AExpected> out;
  std::ifstream in(loadtest::ModelPath("xml/nested_values.txt"));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    AExpected e{fields.at(0), fields.at(1), fields.at(2), {}};
    // getline yields no empty field after a final tab, so a line whose fourth field is empty has
    // just three fields here and must not be indexed at 3.
    std::stringstream elements(fields.size() > 3 ? fields[3] : "");
    for (std::string element; std::getline(elements, element, '\x1f');) e.elements.push_back(element);
    if (e.elements.empty()) e.elements.push_back("");
    out.push_back(e);
  }
  return out;
}

// The value's class and elements in the listing's form.
void ExpectValue(const VynValue* value, const AExpected& e) {
  ASSERT_NE(value, nullptr) << e.xpath;
  const AData& data = *value->GetData();
  EXPECT_EQ(std::string(data.GetTypeName()), e.cls) << e.xpath;
  // A string is compared as one text, blanks included, and not split into elements.
  if (e.cls == "VynString") {
    const char* text = "";
    data.GetString(text, 0);
    EXPECT_EQ(text, e.elements[0]) << e.xpath;
    return;
  }
  ASSERT_EQ(data.GetNumberOfElements(), static_cast<int>(e.elements.size())) << e.xpath;
  for (size_t i = 0; i < e.elements.size(); ++i) {
    // Integers widen to double without loss, so one exact comparison serves both number classes.
    // The listed text goes through strtod, and no tolerance is allowed.
    const double number = e.cls == "VynInt" ? data.GetIntData()[i] : data.GetDoubleData()[i];
    EXPECT_EQ(number, std::strtod(e.elements[i].c_str(), nullptr)) << e.xpath << " element " << i;
  }
}

class InputXMLTest : public modellibtest::ModelLibModelTest {
 protected:
  // Looks the input up again on each call, because a load replaces the model's objects and a
  // pointer kept across it would be stale. Null when the model has no such member.
  VynInputXML* Input() { return dynamic_cast<VynInputXML*>(Main().FindObject("Xml")); }
  // The member at the path of names below "Contents" (names may hold "-").
  VynObject* At(const std::vector<std::string>& names) {
    // A null carries through the loop: a name that is not found, or a step into something that is
    // no folder, makes the final result null whatever names follow. An empty list gives the
    // contents folder itself.
    VynObject* object = Input() ? Input()->GetContents() : nullptr;
    for (const std::string& name : names) {
      auto* folder = dynamic_cast<VynFolder*>(object);
      object = folder ? folder->FindMemberByName(ACollectedStr::Get(name)) : nullptr;
    }
    return object;
  }
  // Checks the member through At first, then prints it by its dotted path. A missing member
  // becomes a text with the path, so a failed comparison shows which one was absent.
  std::string DataOf(const std::vector<std::string>& names) {
    const VynObject* object = At(names);
    std::string path = "Xml.Contents";
    for (const std::string& name : names) path += "." + name;
    return object ? DataAt(path.c_str()) : "no member " + path;
  }
  // Loads a model file by its full path.
  std::string LoadFile(const std::string& path) {
    std::string header;
    // The exception is caught inside the output capture, so printed text and thrown header are
    // both kept. The header is empty when nothing was thrown, which the tests take as a successful
    // load.
    output_ =
        loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, path, ""); }); });
    return header;
  }
  // A scratch copy of the nested model and its document.
  std::string CopyNested() {
    // The tests share this folder and some rewrite nested.xml in it, so both files are copied over
    // any earlier ones. Other files written by earlier tests stay, and a check that a file exists
    // must allow for that.
    const std::string folder = fs::current_path().string() + "/xml_scratch";
    fs::create_directories(folder);
    for (const char* file : {"nested.vyn", "nested.xml"})
      fs::copy_file(loadtest::ModelPath(std::string("xml/") + file), folder + "/" + file,
                    fs::copy_options::overwrite_existing);
    return folder;
  }
  static std::string Thrown(const std::function<void()>& body) { return loadtest::ThrownHeader(body); }
};

// By default an element's text sits in a member "_Data" of the element's folder. The name "a-b"
// keeps its hyphen here.
TEST_F(InputXMLTest, DefaultsMirrorElementsAsFoldersAndTextsAsValues) {
  ASSERT_EQ(Load("xml/defaults.vyn"), "") << output_;
  EXPECT_EQ(DataOf({"root", "a", "_Data"}), "VynInt[3] {1, 2, 3}");
  EXPECT_EQ(DataOf({"root", "b", "_Data"}), "VynString \"x\"");
  EXPECT_EQ(DataOf({"root", "a-b", "_Data"}), "VynString \"y\"");
  EXPECT_EQ(At({"root", "a"})->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::DesignVar);
}

// A flattened leaf is itself the value, with no "_Data" below it, and the hyphen of its name is
// written as "&#45;".
TEST_F(InputXMLTest, FlatteningMakesLeafElementsValues) {
  ASSERT_EQ(Load("xml/flattened.vyn"), "") << output_;
  EXPECT_EQ(DataOf({"root", "a"}), "VynInt[3] {1, 2, 3}");
  EXPECT_EQ(DataOf({"root", "b"}), "VynString \"x\"");
  EXPECT_EQ(DataOf({"root", "a&#45;b"}), "VynString \"y\"");
}

TEST_F(InputXMLTest, SiblingsAttributesCommentsAndNumberForms) {
  ASSERT_EQ(Load("xml/features.vyn"), "") << output_;
  EXPECT_EQ(DataOf({"root", "p_00", "_Data"}), "VynFloat[2] {1.5, 2.0}");
  // 4294967296 is 2 to the power 32, beyond a 32-bit integer, and the array that holds it is
  // expected as VynFloat throughout.
  EXPECT_EQ(DataOf({"root", "p_01", "_Data"}), "VynFloat[2] {4294967296.0, 1.0}");
  EXPECT_EQ(DataOf({"root", "q", "_Data"}), "VynString \"1 2 \"");
  EXPECT_EQ(DataOf({"root", "t", "_Data"}), "VynFloat[2] {0.5, 0.002}");
  // Texts that resemble numbers but are not well formed, here a point followed by a blank and a
  // sign apart from its digit, stay strings with their blanks.
  EXPECT_EQ(DataOf({"root", "s", "_Data"}), "VynString \"1. 2\"");
  EXPECT_EQ(DataOf({"root", "m", "_Data"}), "VynString \"+ 3\"");
  EXPECT_EQ(DataOf({"root", "Attr", "pi_00"}), "VynInt[1] {3}");
  EXPECT_EQ(DataOf({"root", "Attr", "id"}), "VynInt[1] {7}");
  EXPECT_EQ(DataOf({"root", "e", "Attr", "k"}), "VynInt[1] {5}");
  // These elements still get a folder, so the check is for a folder that exists and has no
  // members, not for a missing one.
  for (const char* empty : {"comment_00", "comment_01", "c"}) {
    auto* folder = dynamic_cast<VynFolder*>(At({"root", empty}));
    ASSERT_NE(folder, nullptr) << empty;
    EXPECT_EQ(folder->GetMemberCount(), 0) << empty;
  }
  const auto& content = Input()->GetContentTable();
  // Member names count repeated siblings from 00, XPaths from 1: p_00 belongs to p[1] and p_01 to
  // p[2]. An element without same-named siblings, such as q, has no index in either.
  EXPECT_EQ(content.count("/*[local-name()='root']/*[local-name()='p'][1]"), 1u);
  EXPECT_EQ(content.count("/*[local-name()='root']/*[local-name()='p'][2]"), 1u);
  EXPECT_EQ(content.count("/*[local-name()='root']/*[local-name()='q']"), 1u);
}

TEST_F(InputXMLTest, SeparationAndIndexingPatterns) {
  ASSERT_EQ(Load("xml/separated.vyn"), "") << output_;
  EXPECT_EQ(DataOf({"r", "v", "_Data"}), "VynInt[3] {1, 2, 3}");
  // An array has a single number type, so 2.5 makes its neighbour a float as well.
  EXPECT_EQ(DataOf({"r", "w", "_Data"}), "VynFloat[2] {1.0, 2.5}");
}

// Each text is searched for within the thrown header, letter for letter, so rewording a message
// means changing it here too. A load that throws nothing leaves the header empty and fails the
// search.
TEST_F(InputXMLTest, LoadErrorsStopTheLoadWithTheirTexts) {
  const struct {
    const char* model;
    const char* text;
  } cases[] = {
      {"xml/bad_pattern.vyn", "Indexing pattern needs to contain an integer format specifier, i.e. %3d!"},
      {"xml/missing.vyn", "File could not be found! Please check the path!"},
      {"xml/broken.vyn", "The document could not be parsed sucessfully! Please provide a valid XML file!"},
      {"xml/entities_nested.vyn", "The document could not be parsed sucessfully! Please provide a valid XML file!"},
      {"xml/flat_multiple.vyn", "Flattening is not possible due to multiple children!"},
      {"xml/flat_blank.vyn", "Flattening is not possible because of the empty leaf node content!"},
      {"xml/flat_text.vyn", "ContentVariableName should not be empty to create a content member!"},
  };
  for (const auto& c : cases) {
    const std::string header = Load(c.model);
    EXPECT_NE(header.find(c.text), std::string::npos) << c.model << ": " << header << output_;
  }
}

// An internal entity in attribute values expands in-line, within ten times
// the document's size; a document whose 300 attributes would grow to 30 MB
// from 40 KB is refused with a message instead of read.
TEST_F(InputXMLTest, EntitiesInAttributesExpandWithinABudget) {
  const fs::path folder = fs::path(testing::TempDir()) / "xml_entity_budget";
  fs::create_directories(folder);
  struct Case {
    int attributes;
    int references;  // of the 10,000-byte entity in each attribute
    bool read;
  };
  // The first case expands to 3 * 2 * 10,000 = 60,000 bytes. Its document is a little over 10,100
  // bytes long, so the limit is about 101,000 and it is read.
  for (const Case& c : {Case{3, 2, true}, Case{300, 10, false}}) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY big \"" + std::string(10000, 'x') + "\">\n]>\n<r>\n";
    for (int i = 0; i < c.attributes; ++i) {
      // Each element gets its own name, so none is numbered as a repeated sibling and the lookup
      // below can ask for plain "e2".
      text += "<e" + std::to_string(i) + " a=\"";
      for (int k = 0; k < c.references; ++k) text += "&big;";
      text += "\"/>\n";
    }
    WriteFile((folder / "big.xml").string(), text + "</r>\n");
    WriteFile((folder / "big.vyn").string(), "Main = {\n  VynInputXML Xml = { FileName = \"big.xml\"; };\n};\n");
    std::string header;
    output_ = loadtest::CaptureOutput(
        [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, (folder / "big.vyn").string(), ""); }); });
    if (c.read) {
      ASSERT_EQ(header, "") << output_;
      // The last of the three elements: two references of 10,000 characters each give 20,000. The
      // attribute is a direct member of the element's folder.
      EXPECT_EQ(DataOf({"r", "e2", "a"}), "VynString \"" + std::string(20000, 'x') + "\"");
    } else {
      EXPECT_NE(header.find("expand to more than ten times the document's size"), std::string::npos)
          << header << output_;
    }
  }
}

TEST_F(InputXMLTest, EntitiesAndExternalDtdAreNeitherFetchedNorExpanded) {
  ASSERT_EQ(Load("xml/entities.vyn"), "") << output_;
  EXPECT_EQ(DataOf({"r", "v", "_Data"}), "VynInt[1] {1}");
  for (const char* element : {"x", "l", "n"}) {
    auto* folder = dynamic_cast<VynFolder*>(At({"r", element}));
    ASSERT_NE(folder, nullptr) << element;
    // The element's folder must exist while its text member must not; checking only the text would
    // also pass if the element had been dropped.
    EXPECT_EQ(At({"r", element, "_Data"}), nullptr) << element << " holds no expanded text";
  }
  for (const auto& [xpath, value] : Input()->GetContentTable()) {
    const char* text = "";
    // GetString returns 0 when the value could be read as text; other values are passed over.
    if (value->GetData()->GetString(text, 0) == 0) EXPECT_EQ(std::string(text).find("SECRET"), std::string::npos);
  }
}

TEST_F(InputXMLTest, EveryStoredXPathSelectsExactlyItsValuesNode) {
  ASSERT_EQ(Load("xml/nested.vyn"), "") << output_;
  const std::vector<AExpected> expected = ReadExpected();
  // Guards against a listing that is missing or nearly empty, with which the loop below would
  // prove little.
  ASSERT_GT(expected.size(), 10u);
  const auto& attributes = Input()->GetAttributeTable();
  const auto& contents = Input()->GetContentTable();
  // Together with the lookup of each listed XPath, equal totals show that the tables hold no entry
  // the listing lacks.
  EXPECT_EQ(attributes.size() + contents.size(), expected.size());
  // The smart pointer frees the document also when an ASSERT in the loop leaves the test early.
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
      xmlReadFile(loadtest::ModelPath("xml/nested.xml").c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
  for (const AExpected& e : expected) {
    const auto& table = e.table == "attribute" ? attributes : contents;
    const auto found = table.find(e.xpath);
    ASSERT_NE(found, table.end()) << e.xpath;
    ExpectValue(found->second, e);
    // Elements of the same name are nested and repeated here, so a path with a missing or wrong
    // index would select several nodes or none.
    EXPECT_EQ(CountSelected(doc.get(), e.xpath), 1) << e.xpath;
  }
}

TEST_F(InputXMLTest, RereadChangesJustTheEditedValues) {
  const std::string folder = CopyNested();
  ASSERT_EQ(LoadFile(folder + "/nested.vyn"), "") << output_;
  const std::vector<AExpected> expected = ReadExpected();
  const std::string original = ReadFile(folder + "/nested.xml");
  std::string edited = original;
  // The lengths 16 and 13 are those of the searched texts, delimiters included. Both new values
  // keep the type and the number of elements, which a re-read requires: two integers stay two
  // integers, one float stays one float.
  edited.replace(edited.find(">265143 -842011<"), 16, ">1 2<");
  edited.replace(edited.find("w=\"8117.4545\""), 13, "w=\"0.25\"");
  WriteFile(folder + "/nested.xml", edited);
  ASSERT_EQ(Thrown([&] { Input()->RereadXMLFile(); }), "");
  for (AExpected e : expected) {
    // The expected entries are found by their old value, not by XPath, so these numbers must each
    // occur once in the document.
    if (e.elements == std::vector<std::string>{"265143", "-842011"}) e.elements = {"1", "2"};
    if (e.elements == std::vector<std::string>{"8117.4545"}) e.elements = {"0.25"};
    const auto& table = e.table == "attribute" ? Input()->GetAttributeTable() : Input()->GetContentTable();
    ExpectValue(table.at(e.xpath), e);
  }
  // The kept document is not re-read, but saving writes the re-read values.
  ASSERT_EQ(Thrown([&] { Input()->SaveAsXML(folder + "/after_reread.xml"); }), "");
  EXPECT_EQ(Canonical(folder + "/after_reread.xml"), Canonical(folder + "/nested.xml"));

  // One edit for each way a re-read can fail: a float where integers were, three elements instead
  // of two, an empty text where a number was, and an attribute whose stored XPath no longer finds
  // a node.
  const struct {
    const char* from;
    const char* to;
    const char* error;
  } edits[] = {
      {">265143 -842011<", ">1.5 2<", " Reread value does not match object type (found a float)!"},
      {">265143 -842011<", ">1 2 3<", " Reread values need to have the same dimensions !"},
      {">-589.105063<", "><", " Reread value does not match object type (found a string)!"},
      {"<item w=\"8117.4545\">", "<item>",
       "Unable reread the XML file, XML tree is not the same! Problematic XPath pattern: "
       "(/*[local-name()='data']/*[local-name()='item'][1]/*[local-name()='item'][1]/@*[local-name()='w']);"},
  };
  for (const auto& edit : edits) {
    // Each case starts from the unedited text, so the document differs from the loaded structure
    // by this one edit only.
    std::string text = original;
    text.replace(text.find(edit.from), std::string(edit.from).size(), edit.to);
    WriteFile(folder + "/nested.xml", text);
    const std::string header = Thrown([&] { Input()->RereadXMLFile(); });
    EXPECT_NE(header.find(edit.error), std::string::npos) << edit.to << ": " << header;
  }
}

TEST_F(InputXMLTest, SavingUnchangedValuesReproducesTheDocument) {
  const std::string folder = CopyNested();
  ASSERT_EQ(LoadFile(folder + "/nested.vyn"), "") << output_;
  // The name has no extension; the file is expected as saved.xml.
  ASSERT_EQ(Thrown([&] { Input()->SaveAsXML(folder + "/saved"); }), "");
  EXPECT_EQ(Canonical(folder + "/saved.xml"), Canonical(folder + "/nested.xml"));
}

TEST_F(InputXMLTest, SavingAChangedValueTouchesOnlyItsNodeAndKeepsChildElements) {
  const std::string folder = CopyNested();
  ASSERT_EQ(LoadFile(folder + "/nested.vyn"), "") << output_;
  // This element holds a text of its own beside a child element "sub". Writing the text must
  // replace just the text node, or the child would be lost.
  const std::string mixed = "/*[local-name()='data']/*[local-name()='mixed']";
  VynValue* value = Input()->GetContentTable().at(mixed);
  // Writes straight into the value's own data, so the next save picks up 42 without any further
  // call.
  value->GetData()->GetIntData()[0] = 42;
  VynValue* attribute = nullptr;
  // Takes the first match in table order. The "/@" directly after the index limits the search to
  // attributes of a second item itself, not of elements below it.
  for (const auto& [xpath, candidate] : Input()->GetAttributeTable())
    if (xpath.find("/*[local-name()='item'][2]/@") != std::string::npos && !attribute) attribute = candidate;
  ASSERT_NE(attribute, nullptr);
  // Both "&" and "<" must be escaped in an XML attribute; the text comes back unchanged only if
  // saving escapes them and loading reverses it.
  attribute->GetData()->SetString("a&b<c", 0);
  ASSERT_EQ(Thrown([&] { Input()->SaveAsXML(folder + "/changed.xml"); }), "");
  // Reading the saved file gives the changed values; every other value is as before.
  fs::copy_file(folder + "/changed.xml", folder + "/nested.xml", fs::copy_options::overwrite_existing);
  // This load replaces the model, so the value and attribute pointers taken above must not be used
  // from here on.
  ASSERT_EQ(LoadFile(folder + "/nested.vyn"), "") << output_;
  EXPECT_EQ(DataAt("Xml.Contents.data.mixed._Data"), "VynInt[1] {42}");
  EXPECT_EQ(DataAt("Xml.Contents.data.mixed.sub._Data"), "VynInt[1] {6}");
  size_t changed = 0;
  for (const AExpected& e : ReadExpected()) {
    const auto& table = e.table == "attribute" ? Input()->GetAttributeTable() : Input()->GetContentTable();
    const VynValue* now = table.at(e.xpath);
    const char* text = "";
    // The changed attribute is recognised by its new text, and the count after the loop makes sure
    // that exactly one value has it.
    if (e.table == "attribute" && now->GetData()->GetString(text, 0) == 0 && std::string(text) == "a&b<c") {
      ++changed;
      continue;
    }
    if (e.xpath == mixed) continue;
    ExpectValue(now, e);
  }
  EXPECT_EQ(changed, 1u);
}

TEST_F(InputXMLTest, SavedModelTextLoadsBackWithEqualValues) {
  const std::string folder = CopyNested();
  ASSERT_EQ(LoadFile(folder + "/nested.vyn"), "") << output_;
  ASSERT_EQ(Thrown([&] { Input()->SaveAsVynScript(folder + "/exported.vyn"); }), "");
  EXPECT_FALSE(fs::exists(folder + "/exported.vyn.vyn"));
  // The exported text has no enclosing Main, so the wrapper includes it inside one. The values
  // then lie under "Contents" instead of "Xml.Contents".
  WriteFile(folder + "/wrapper.vyn", "Main = {\n#include \"exported.vyn\"\n};\n");
  const std::vector<AExpected> expected = ReadExpected();
  // Kept as printed text, since the values themselves go away with the model when the wrapper is
  // loaded.
  std::vector<std::string> before;
  const std::string dumpPaths[] = {"data.item_00.item_00._Data", "data.item_00.item_00.w", "data.mixed._Data",
                                   "data.mixed.sub._Data", "data.item_01.w"};
  for (const std::string& path : dumpPaths) before.push_back(DataAt(("Xml.Contents." + path).c_str()));
  ASSERT_EQ(LoadFile(folder + "/wrapper.vyn"), "") << output_;
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(DataAt(("Contents." + dumpPaths[i]).c_str()), before[i]);

  // A file that cannot be opened is reported, and nothing is thrown.
  ASSERT_EQ(LoadFile(folder + "/nested.vyn"), "") << output_;
  const std::string printed = loadtest::CaptureOutput(
      [&] { EXPECT_EQ(Thrown([&] { Input()->SaveAsVynScript(folder + "/no/such/folder/out"); }), ""); });
  EXPECT_NE(printed.find("could not be opened"), std::string::npos) << printed;
}

}  // namespace

namespace {

class XMLOperationTest : public InputXMLTest {
 protected:
  // Runs the class operation on the input with the file argument (none when
  // empty), relative to the scratch folder.
  std::string Run(const char* operation, const std::string& argument, const std::string& folder) {
    auto arguments = IOsmira::ArgumentList::OfString(argument);
    std::string header;
    // Replaced on each run, so a check of the printed text sees the latest operation only.
    printed_ = loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader([&] {
        // An empty argument is passed as a null list, which stands for an operation called without
        // a file, rather than as a list made from an empty string.
        Input()->DoClassOperation(ACollectedStr::Get(operation), argument.empty() ? nullptr : arguments.get(),
                                  folder.c_str());
      });
    });
    return header;
  }
  std::string printed_;
};

TEST_F(XMLOperationTest, OperationsTakeTheirFileArgumentAndAddTheExtension) {
  const std::string folder = CopyNested();
  ASSERT_EQ(LoadFile(folder + "/nested.vyn"), "") << output_;
  for (const char* operation : {"Reread XML file", "Save as VynScript", "Save as XML"})
    EXPECT_NE(Input()->FindClassOperation(ACollectedStr::Get(operation)), nullptr) << operation;
  // A name that already ends in the extension is kept, otherwise the extension is added. The
  // comparison is case-sensitive: "op_c.VYN" does not count as having it and becomes
  // "op_c.VYN.vyn".
  const struct {
    const char* operation;
    const char* argument;
    const char* written;
  } cases[] = {
      {"Save as VynScript", "op_a", "op_a.vyn"},         {"Save as VynScript", "op_b.vyn", "op_b.vyn"},
      {"Save as VynScript", "op_c.VYN", "op_c.VYN.vyn"}, {"Save as XML", "op_d", "op_d.xml"},
      {"Save as XML", "op_e.xml", "op_e.xml"},
  };
  for (const auto& c : cases) {
    // The scratch folder outlives a run, so a file left from before would satisfy the existence
    // check without anything being written.
    fs::remove(folder + "/" + c.written);
    EXPECT_EQ(Run(c.operation, c.argument, folder), "") << c.argument << printed_;
    EXPECT_TRUE(fs::exists(folder + "/" + c.written)) << c.written;
  }
  // Refers to the last case of the loop, the XML save of op_e.xml.
  EXPECT_NE(printed_.find("... Successfully saved an XML file ("), std::string::npos) << printed_;
  // Without a file and without a user to ask, saving is cancelled.
  EXPECT_EQ(Run("Save as XML", "", folder), "");
  EXPECT_NE(printed_.find("...saving canceled"), std::string::npos) << printed_;
  // Re-reading needs no argument; without one it goes ahead, unlike saving.
  EXPECT_EQ(Run("Reread XML file", "", folder), "");
  EXPECT_NE(printed_.find("... Successfully reread ("), std::string::npos) << printed_;
}

}  // namespace
