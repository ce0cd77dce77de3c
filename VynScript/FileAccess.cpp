// The temporary copies of file elements of URI form: filling a copy from its
// source (a whole file, or the XML nodes an "xpointer(...)" fragment selects
// by XPath) and writing it back. libxml2 parses without network access,
// without loading DTDs and without substituting entities.

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "VynScript/FileMessages.h"
#include "VynScript/Parser/FileData.h"
#include "base/FileRead.h"
#include "base/TextCodec.h"

namespace {

constexpr int kXmlOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
constexpr size_t kCopyBlock = 512;

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XPathObjectFree {
  void operator()(xmlXPathObject* result) const { xmlXPathFreeObject(result); }
};
struct BufferFree {
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;
using XPathPtr = std::unique_ptr<xmlXPathObject, XPathObjectFree>;

void Report(const TFileData& record, const char* explanation) {
  AErrorInFile(record.completeSourcePath.CStr(), explanation, 0, true).Report();
}

bool IsLocalScheme(const TFileData& record) {
  const std::string_view scheme = record.scheme.Str();
  if (scheme.empty()) return true;
  if (scheme.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(scheme[i])) != "file"[i]) return false;
  return true;
}

// The XPath expression of an "xpointer(...)" fragment; empty for the whole file.
std::string FindXPath(std::string_view fragment) {
  if (fragment.size() <= 7) return {};
  for (size_t i = 0; i < 8; ++i)
    if (std::tolower(static_cast<unsigned char>(fragment[i])) != "xpointer"[i]) return {};
  if (fragment.size() < 9) return {};
  const size_t open = fragment.find('(', 8);
  const size_t close = fragment.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || open + 1 >= close) return {};
  return std::string(fragment.substr(open + 1, close - open - 1));
}

// A path as written may hold character references; a path that does not
// decode is used as it stands, and then usually names no file.
std::string DecodePath(const ACollectedStr& path) {
  std::string decoded;
  if (!TextCodec::DecodeEntitiesToAnsi(path.Str(), decoded)) return std::string(path.Str());
  return decoded;
}

std::optional<std::string> DecodeSourcePath(const TFileData& record) {
  std::string decoded;
  if (!TextCodec::DecodeEntitiesToAnsi(record.completeSourcePath.Str(), decoded)) return std::nullopt;
  return decoded;
}

// Temporary copies live in the process's private folder: a link put in the
// place of one is not followed.
std::FILE* OpenTempForWriting(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) close(fd);
  return file;
}

std::FILE* OpenTempForReading(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

// Copies in blocks; false when a read or write failed.
bool CopyStream(std::FILE* from, std::FILE* to) {
  char block[kCopyBlock];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, from)) > 0)
    if (std::fwrite(block, 1, n, to) != n) return false;
  return std::ferror(from) == 0;
}

bool ReadWhole(std::FILE* file, std::string& out) {
  char block[kCopyBlock];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) out.append(block, n);
  return std::ferror(file) == 0;
}

// What filling writes for one selected node: the content of its first CDATA
// section when it has one (and cdata is asked for), else the node with its
// own tags.
xmlNode* FindFirstCData(xmlNode* node) {
  for (xmlNode* child = node->children; child != nullptr; child = child->next)
    if (child->type == XML_CDATA_SECTION_NODE) return child;
  return nullptr;
}

std::string SerialiseNode(xmlDoc* doc, xmlNode* node, bool cdata) {
  if (cdata) {
    if (xmlNode* section = FindFirstCData(node))
      return section->content ? reinterpret_cast<char*>(section->content) : "";
  }
  std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
  if (!buffer) return {};
  xmlNodeDump(buffer.get(), doc, node, 0, 1);
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
}

// Parses the source and evaluates the expression. On failure reports
// prefix + the problem and answers null.
struct Selection {
  DocPtr doc;
  XPathPtr result;
  int count() const { return result && result->nodesetval ? result->nodesetval->nodeNr : 0; }
  xmlNode* node(int i) const { return result->nodesetval->nodeTab[i]; }
};

std::optional<Selection> Select(const TFileData& record, const std::string& xpath, const std::string& prefix,
                                const char* notXml) {
  Selection selection;
  const std::optional<std::string> path = DecodeSourcePath(record);
  if (path && !NonRegularFileReason(*path)) selection.doc.reset(xmlReadFile(path->c_str(), nullptr, kXmlOptions));
  if (!selection.doc) {
    Report(record, (prefix + notXml).c_str());
    return std::nullopt;
  }
  xmlXPathContext* context = xmlXPathNewContext(selection.doc.get());
  if (context == nullptr) {
    Report(record, (prefix + "Creation of XPath context for parsing XPointer failed.").c_str());
    return std::nullopt;
  }
  selection.result.reset(xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context));
  xmlXPathFreeContext(context);
  if (!selection.result) {
    Report(record, (prefix + "Evaluation of XPointer failed.").c_str());
    return std::nullopt;
  }
  return selection;
}

constexpr const char* kFillPrefix = "Unable to create temporary file - ";
constexpr const char* kWritePrefix = "Unable to write to file - ";
constexpr const char* kNoNodes =
    "Evaluation of XPointer returned no nodes found - Please check XPointer specification.";

// Filling from selected nodes; false when the copy stays unfilled.
bool FillFromXml(const TFileData& record, const std::string& xpath) {
  std::optional<Selection> selection =
      Select(record, xpath, kFillPrefix, "Filename URI does not specify a valid XML-formatted file.");
  if (!selection) return false;
  if (selection->count() == 0) {
    Report(record, (std::string(kFillPrefix) + kNoNodes).c_str());
    return true;
  }
  std::string content;
  for (int i = 0; i < selection->count(); ++i)
    content += SerialiseNode(selection->doc.get(), selection->node(i), selection->count() == 1);
  std::FILE* temp = OpenTempForWriting(std::string(record.completeLocalPath.Str()));
  const bool written = temp != nullptr && std::fwrite(content.data(), 1, content.size(), temp) == content.size();
  if (temp == nullptr || std::fclose(temp) != 0 || !written)
    Report(record, (std::string(kFillPrefix) + "The temporary file could not be written.").c_str());
  return true;
}

void FillFromFile(const TFileData& record) {
  std::FILE* temp = OpenTempForWriting(std::string(record.completeLocalPath.Str()));
  if (temp == nullptr) {
    Report(record, (std::string(kFillPrefix) + "The temporary file could not be written.").c_str());
    return;
  }
  const std::string sourcePath = DecodePath(record.completeSourcePath);
  std::FILE* source = NonRegularFileReason(sourcePath) ? nullptr : std::fopen(sourcePath.c_str(), "rb");
  bool copied = source != nullptr && CopyStream(source, temp);
  if (source != nullptr) std::fclose(source);
  copied = std::fclose(temp) == 0 && copied;
  if (source == nullptr)
    Report(record, (std::string(kFillPrefix) + "The source file could not be read.").c_str());
  else if (!copied)
    Report(record, (std::string(kFillPrefix) + "The temporary file could not be written.").c_str());
}

// The name as the tags write it, prefix included.
std::string TagName(const xmlNode* node) {
  std::string name = node->name != nullptr ? reinterpret_cast<const char*>(node->name) : "";
  if (node->ns != nullptr && node->ns->prefix != nullptr)
    name = reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
  return name;
}

// True when element carries node's own tags, as filling wrote them. The
// tags are compared as written: a copy does not repeat the namespace
// declarations of the node's ancestors.
bool IsSameElement(const xmlNode* element, const xmlNode* node) { return TagName(element) == TagName(node); }

// Replaces what filling took from node by the copy's content: a CDATA
// section's text goes back into that section; a node written with its tags
// is replaced by the copy's root element, so a round trip does not nest.
// Any other element becomes the node's only child, and so does content that
// is not one XML element, as a CDATA section.
bool PutBack(xmlDoc* doc, xmlNode* target, const std::string& content) {
  if (content.size() > static_cast<size_t>(INT_MAX)) return false;
  const int length = static_cast<int>(content.size());
  const auto* text = reinterpret_cast<const xmlChar*>(content.data());
  if (xmlNode* section = FindFirstCData(target)) {
    xmlNode* replacement = xmlNewCDataBlock(doc, text, length);
    xmlReplaceNode(section, replacement);
    xmlFreeNode(section);
    return true;
  }
  DocPtr copyDoc(xmlReadMemory(content.data(), length, nullptr, nullptr, kXmlOptions));
  xmlNode* root = copyDoc ? xmlDocGetRootElement(copyDoc.get()) : nullptr;
  const bool element = root != nullptr && target->type == XML_ELEMENT_NODE;
  if (element && IsSameElement(root, target)) {
    xmlNode* copy = xmlDocCopyNode(root, doc, 1);
    if (copy == nullptr) return false;
    if (target == xmlDocGetRootElement(doc)) {
      xmlDocSetRootElement(doc, copy);
    } else {
      xmlReplaceNode(target, copy);
    }
    xmlReconciliateNs(doc, copy);
    xmlFreeNode(target);
    return true;
  }
  xmlNode* child = element ? xmlDocCopyNode(root, doc, 1) : xmlNewCDataBlock(doc, text, length);
  if (child == nullptr) return false;
  while (xmlNode* old = target->children) {
    xmlUnlinkNode(old);
    xmlFreeNode(old);
  }
  if (xmlAddChild(target, child) == nullptr) {
    xmlFreeNode(child);
    return false;
  }
  if (element) xmlReconciliateNs(doc, child);
  return true;
}

bool WriteBackXml(const TFileData& record, const std::string& xpath, const std::string& content) {
  std::optional<Selection> selection =
      Select(record, xpath, kWritePrefix, "Filename URI does not specify a valid XML formatted file.");
  if (!selection) return false;
  if (selection->count() == 0) {
    Report(record, (std::string(kWritePrefix) + kNoNodes).c_str());
    return false;
  }
  if (selection->count() > 1) {
    Report(record, (std::string(kWritePrefix) +
                    "Evaluation of XPointer returned multiple nodes - Please use an XPointer specifying a single node.")
                       .c_str());
    return false;
  }
  xmlDoc* doc = selection->doc.get();
  xmlNode* target = selection->node(0);
  // An unchanged copy leaves the source exactly as it is.
  if (SerialiseNode(doc, target, true) == content) return true;
  selection->result.reset();  // the node set must not outlive a replaced node
  if (!PutBack(doc, target, content)) {
    Report(record, (std::string(kWritePrefix) + "The temporary file could not be put into the document.").c_str());
    return false;
  }
  xmlChar* bytes = nullptr;
  int size = 0;
  xmlDocDumpMemory(doc, &bytes, &size);
  std::FILE* source = bytes != nullptr ? std::fopen(DecodePath(record.completeSourcePath).c_str(), "wb") : nullptr;
  bool saved =
      source != nullptr && std::fwrite(bytes, 1, static_cast<size_t>(size), source) == static_cast<size_t>(size);
  if (source != nullptr) saved = std::fclose(source) == 0 && saved;
  xmlFree(bytes);
  if (!saved) Report(record, (std::string(kWritePrefix) + "The source file could not be written.").c_str());
  return saved;
}

void WriteBackFile(const TFileData& record, std::FILE* temp) {
  std::FILE* source = std::fopen(DecodePath(record.completeSourcePath).c_str(), "wb");
  const bool copied = source != nullptr && CopyStream(temp, source);
  if (source == nullptr || std::fclose(source) != 0 || !copied)
    Report(record, (std::string(kWritePrefix) + "The source file could not be written.").c_str());
}

}  // namespace

void AFileData::Materialise(int index) {
  TFileData& record = elements_[index];
  if (!record.HasUriForm()) return;
  if (!IsLocalScheme(record)) {
    Report(record,
           (std::string(kFillPrefix) + "Filename URI scheme is not supported - Only file is supported.").c_str());
    return;
  }
  if (record.localName.IsEmpty()) {
    Report(record, (std::string(kFillPrefix) + "No temporary file can be made in the temporary folder.").c_str());
    return;
  }
  const std::string xpath = FindXPath(record.fragment.Str());
  if (!xpath.empty()) {
    if (!FillFromXml(record, xpath)) return;
  } else {
    FillFromFile(record);
  }
  record.materialised = true;
}

bool AFileData::WriteBack(int index) {
  const TFileData& record = elements_[index];
  if (!record.HasUriForm()) return false;
  if (!IsLocalScheme(record)) {
    Report(record,
           (std::string(kWritePrefix) + "Filename URI scheme is not supported - Only file is supported.").c_str());
    return false;
  }
  std::FILE* temp =
      record.localName.IsEmpty() ? nullptr : OpenTempForReading(std::string(record.completeLocalPath.Str()));
  if (temp == nullptr) {
    Report(record, (std::string(kWritePrefix) + "The temporary file could not be read.").c_str());
    return false;
  }
  const std::string xpath = FindXPath(record.fragment.Str());
  if (xpath.empty()) {
    WriteBackFile(record, temp);
    std::fclose(temp);
    return false;
  }
  std::string content;
  const bool read = ReadWhole(temp, content);
  std::fclose(temp);
  if (!read) {
    Report(record, (std::string(kWritePrefix) + "The temporary file could not be read.").c_str());
    return false;
  }
  return WriteBackXml(record, xpath, content);
}
