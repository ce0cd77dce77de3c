// "Export landmarks" and "Import target landmarks": the source landmarks of
// a radial-basis-function transform with their names and descriptions in a
// small XML file, and target landmarks read back into Points1, matched by
// order or by name.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <strings.h>

#include <charconv>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>

#include "VynModelLib/VynFunTransform3DRBF.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueClasses.h"
#include "base/FileRead.h"
#include "base/LogStream.h"
#include "base/LogSystem.h"

namespace {

// Files are data: no network access; DTDs are neither loaded nor their
// entities substituted (libxml2's defaults without those options).
constexpr int kXmlOptions = XML_PARSE_NONET;
constexpr const char* kFilter = "XML Files (*.xml)|*.xml||";
constexpr const char* kExportTitle = "Exporting landmarks...";
constexpr const char* kImportTitle = "Importing target landmarks into memory...";

// Releases the whole tree with xmlFreeDoc, including the nodes attached to it, so the early
// returns further down need no cleanup of their own.
struct ADocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using ADoc = std::unique_ptr<xmlDoc, ADocFree>;

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The type is tested first because a parsed file also holds text nodes for the whitespace between
// elements. Case matters here, unlike for the root name, which ImportTargetLandmarks compares
// without case.
bool Named(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, X(name)) == 0;
}

// xmlNodeGetContent returns an allocated copy that the caller must release, so the text is copied
// before xmlFree. A null result gives an empty text.
std::string TextOf(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// The shortest text that reads back to the same double.
std::string Shortest(double value) {
  // to_chars writes no terminating zero, so the string is built from two pointers. The shortest
  // form of a double takes at most 24 characters, as in -1.7976931348623157e+308, so the buffer
  // cannot run out.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// An element whose text is taken as it is: '&' and '<' stay characters.
void AddTextChild(xmlNode* parent, const char* name, const std::string& text) {
  // The child is created empty because xmlNewChild parses its content argument for entity
  // references, so a name like "A&B" would be misread there.
  xmlNode* child = xmlNewChild(parent, nullptr, X(name), nullptr);
  xmlNodeAddContent(child, X(text.c_str()));
}

// Up to three numbers into row; the ones the text lacks keep their values.
void ReadCoordinate(const std::string& text, double* row) {
  // Each number passes through a local variable because a failed extraction can store zero, which
  // must not reach the row. With 7 8 9 in the row, the text "1.5 2" leaves 1.5 2 9.
  std::istringstream in(text);
  for (int c = 0; c < 3; ++c) {
    double value;
    if (!(in >> value)) return;
    row[c] = value;
  }
}

// Gives an empty text for an index past the end, a failed read or a null pointer, so PointNames
// and PointDescriptions may be shorter than Points0.
std::string ElementText(const AData& texts, int index) {
  const char* text = nullptr;
  if (index >= texts.GetNumberOfElements() || texts.GetString(&text, index) != 0 || !text) return {};
  return text;
}

// A path in argument 0 wins, and the dialog opens only without one. If the path is still empty
// afterwards, both callers stop with a message.
std::string ChoosePath(const IOsmira::ArgumentList* arguments, const char* context, const char* title, bool open,
                       int32_t flags) {
  std::string path;
  GetOperationArgument(arguments, 0, context, path);
  if (path.empty()) GetScriptDialogHost().ShowOpenFileDialog(path, title, open, "", "", title, flags, kFilter);
  return path;
}

}  // namespace

// Writes Points0 as it stands, before the pre-transforms, with one Point element per row.
int VynFunTransform3DRBF::ExportLandmarks(const std::string& path) {
  const int32_t n = ExtentOf0(points0_);
  if (n < 1) {
    LogStream(LogChan::SYSTEM.Error) << "Could not find any points in Points0 to export\n";
    return 0;
  }
  ADoc doc(xmlNewDoc(X("1.0")));
  xmlNode* root = xmlNewNode(nullptr, X("Entities"));
  xmlDocSetRootElement(doc.get(), root);
  const double* p0 = points0_->GetData()->GetDoubleData();
  for (int32_t i = 0; i < n; ++i) {
    xmlNode* point = xmlNewChild(root, nullptr, X("Point"), nullptr);
    // Coordinates lie row after row, so landmark 2 starts at p0[6].
    const double* row = p0 + 3 * i;
    AddTextChild(point, "Coordinate", Shortest(row[0]) + " " + Shortest(row[1]) + " " + Shortest(row[2]));
    const std::string name = ElementText(*pointNames_->GetData(), i);
    // An empty name is left out, not written as an empty element, since a single Name in the file
    // switches the import from matching by order to matching by name.
    if (!name.empty()) AddTextChild(point, "Name", name);
    const std::string description = ElementText(*pointDescriptions_->GetData(), i);
    if (!description.empty()) AddTextChild(point, "Description", description);
  }
  if (xmlSaveFormatFile(path.c_str(), doc.get(), 1) < 0) {
    LogStream(LogChan::SYSTEM.Error) << "Could not write the landmark file: " << path << "\n";
    return 0;
  }
  return 1;
}

// Works in two passes: the first counts points and names and so decides how to match, the second
// writes through ReadPointInto. One Name anywhere selects matching by name for the whole file.
bool VynFunTransform3DRBF::ImportTargetLandmarks(const std::string& path) {
  if (NonRegularFileReason(path)) return false;
  ADoc doc(xmlReadFile(path.c_str(), nullptr, kXmlOptions));
  const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!root) return false;
  if (xmlStrcasecmp(root->name, X("Entities")) != 0) {
    LogStream(LogChan::SYSTEM.Error) << "Unexpected root keyword: " << reinterpret_cast<const char*>(root->name)
                                     << "\n";
    return false;
  }
  if (!root->children) {
    LogStream(LogChan::SYSTEM.Error) << "... Problem reading the XML structure.\n";
    return false;
  }
  int32_t points = 0;
  int32_t names = 0;
  for (const xmlNode* point = root->children; point; point = point->next) {
    if (!Named(point, "Point")) continue;
    ++points;
    for (const xmlNode* child = point->children; child; child = child->next) names += Named(child, "Name") ? 1 : 0;
  }
  if (!hasTargets_)
    LogStream(LogChan::SYSTEM.Warning)
        << "Points1 is not defined in the model: the imported target landmarks will not be used.\n";
  AData& targets = *points1_->GetData();
  if (names == 0) {
    // Tested before Points1 is touched, so a file refused here leaves the targets as they were.
    if (points != n_) {
      LogStream(LogChan::SYSTEM.Error)
          << "... The number of read points (" << points
          << ") does not correspond to the size of Points0 and Name identifiers are not present.\n This option is "
             "not supported yet. Please contact Osmira team\n";
      return false;
    }
    // A point without coordinates keeps its source position, never a zero
    // target.
    if (ExtentOf0(points1_) != n_) targets.CopyFrom(*points0_->GetData());
    // Counts Point elements only, not whitespace or other nodes, and stays below n_ because of the
    // count test above.
    int32_t j = 0;
    for (const xmlNode* point = root->children; point; point = point->next) {
      if (!Named(point, "Point")) continue;
      ReadPointInto(point, j++);
    }
    return true;
  }
  // Only an empty Points1 is filled from Points0. Otherwise, rows that the file does not name keep
  // their present targets.
  if (ExtentOf0(points1_) < 1) {
    LogStream(LogChan::SYSTEM.Warning) << "Points1 array was not initialized, copying Points0...\n";
    targets.CopyFrom(*points0_->GetData());
    LogStream(LogChan::SYSTEM.Info) << "Proceeding to reading landmark XML file...\n";
  }
  std::unordered_map<std::string, int32_t> table;
  const AData& nameData = *pointNames_->GetData();
  for (int32_t j = 0; j < nameData.GetNumberOfElements(); ++j) {
    // An empty entry names its row like any other text (the first of two
    // equal texts keeps its row).
    table.emplace(ElementText(nameData, j), j);
  }
  // The table holds distinct texts, so duplicates shorten it: the names A, A, B for three
  // landmarks give two entries, and the import is refused.
  if (static_cast<int32_t>(table.size()) < n_) {
    LogStream(LogChan::SYSTEM.Error) << "... PointNames is required for loading a landmark set with given names.\n";
    return false;
  }
  for (const xmlNode* point = root->children; point; point = point->next) {
    if (!Named(point, "Point")) continue;
    const xmlNode* name = point->children;
    while (name && !Named(name, "Name")) name = name->next;
    // In a file matched by name, a point without one has no row to go to and is passed over. The
    // same happens below to a name that PointNames lacks.
    if (!name) continue;
    const auto found = table.find(TextOf(name));
    if (found == table.end() || found->second >= ExtentOf0(points1_)) continue;
    ReadPointInto(point, found->second);
  }
  return true;
}

// The caller must pass a row that exists in Points1, because the coordinates go straight into its
// buffer at 3 * row.
void VynFunTransform3DRBF::ReadPointInto(const void* node, int32_t row) {
  const auto* point = static_cast<const xmlNode*>(node);
  for (const xmlNode* child = point->children; child; child = child->next) {
    if (Named(child, "Coordinate")) {
      ReadCoordinate(TextOf(child), points1_->GetData()->GetDoubleData() + 3 * row);
    } else if (Named(child, "Description")) {
      AData& descriptions = *pointDescriptions_->GetData();
      // The array grows only when the row lies beyond it, to one entry per row of Points0. The
      // test after it catches a row that is still out of range.
      if (row >= descriptions.GetNumberOfElements()) descriptions.SetScalarCount(ExtentOf0(points0_));
      if (row < descriptions.GetNumberOfElements()) descriptions.SetString(TextOf(child).c_str(), row);
    }
  }
}

// ExportLandmarks gets the file name that the temporary value resolves to, while the messages show
// the chosen path. An empty path counts as canceled, and no temporary value is created.
void VynFunTransform3DRBF::ExportLandmarksOperation(const ACollectedStr&, const IOsmira::ArgumentList* arguments,
                                                    const char* context) {
  LogLine(LogChan::SYSTEM.Info, GetCompleteName(this) + " :  " + kExportTitle);
  const std::string path = ChoosePath(arguments, context, kExportTitle, false, 6);
  if (path.empty()) {
    LogLine(LogChan::SYSTEM.Info, "...Export operation canceled");
    return;
  }
  VynFileVar* file = NewTempFileVar(path);
  const std::string local(file->GetData()->GetFileName(0).Str());
  const int written = ExportLandmarks(local);
  DeleteTempFileVar(file, written == 1);
  if (written == 1) LogLine(LogChan::SYSTEM.Info, "...Landmarks have been successfully exported to: " + path);
}

void VynFunTransform3DRBF::ImportTargetLandmarksOperation(const ACollectedStr&, const IOsmira::ArgumentList* arguments,
                                                          const char* context) {
  LogLine(LogChan::SYSTEM.Info, GetCompleteName(this) + " :  " + kImportTitle);
  const std::string path = ChoosePath(arguments, context, kImportTitle, true, 4100);
  if (path.empty()) {
    LogLine(LogChan::SYSTEM.Info, "...Target landmarks have not been imported");
    return;
  }
  VynFileVar* file = NewTempFileVar(path);
  const std::string local(file->GetData()->GetFileName(0).Str());
  if (ImportTargetLandmarks(local))
    LogLine(LogChan::SYSTEM.Info,
            "...Target landmarks have been successfully imported (" + GetCompleteName(this) + ".Points1)");
  else
    LogLine(LogChan::SYSTEM.Info, "...Problems with importing landmarks. Please check xml file");
  // The import only reads the file, so the flag is false whether it succeeded or not.
  DeleteTempFileVar(file, false);
}

// The table entries receive the addresses of the two handlers, so these are static and outlive the
// call. The declared file argument is the one ChoosePath reads at index 0.
void RegisterRBFTransformClassOperations() {
  static bool done = false;
  if (done) return;
  done = true;
  using AHandler = CDoClassOperationFunctionContainerOf<VynFunTransform3DRBF>;
  static const AHandler exportLandmarks(&VynFunTransform3DRBF::ExportLandmarksOperation);
  static const AHandler importLandmarks(&VynFunTransform3DRBF::ImportTargetLandmarksOperation);
  const ClassOperationArgument file{"f", "file", "Path of design data file", 1, "design-data-file"};
  RegisterClassOperations("VynFunTransform3DRBF",
                          {MakeClassOperationEntry("Export landmarks", &exportLandmarks, {file}),
                           MakeClassOperationEntry("Import target landmarks", &importLandmarks, {file})});
}
