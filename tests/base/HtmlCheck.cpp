/*
 * Parses an HTML fragment with libxml2 and answers questions about the result: the parser's
 * messages, an attribute's value or an element's text. The public functions share Parse, which
 * wraps the fragment in a whole page; the two lookups then search the tree with FindElement and
 * convert the found text with Take.
 */
#include "tests/base/HtmlCheck.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <memory>

namespace osmira::test {

namespace {

void CollectError(void* sink, xmlErrorPtr error) {
  if (error && error->message) *static_cast<std::string*>(sink) += error->message;
}

// Freeing the document frees its nodes too, so an xmlNode pointer is good only while its DocPtr
// lives.
struct DocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

DocPtr Parse(const std::string& fragment, std::string* errors) {
  const std::string page =
      "<!DOCTYPE html><html><head><title>t</title></head><body><div>" + fragment + "</div></body></html>";
  std::string sink;
  // The handler is set outside the parser context and points to a local string, so it must be
  // reset before Parse returns.
  xmlSetStructuredErrorFunc(&sink, CollectError);
  htmlParserCtxtPtr ctxt = htmlNewParserCtxt();
  DocPtr doc(
      htmlCtxtReadMemory(ctxt, page.data(), static_cast<int>(page.size()), "fragment.html", "UTF-8", HTML_PARSE_NONET));
  // Keeps a broken page without a message from looking like one that parsed cleanly.
  if (ctxt->wellFormed == 0 && sink.empty()) sink = "not well formed";
  htmlFreeParserCtxt(ctxt);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (errors) *errors = sink;
  return doc;
}

// Depth first in document order: the node, its children, then its next sibling.
xmlNode* FindElement(xmlNode* node, const char* name) {
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0)
      return node;
    if (xmlNode* found = FindElement(node->children, name)) return found;
  }
  return nullptr;
}

// Takes ownership of the text and releases it with xmlFree.
std::string Take(xmlChar* text) {
  if (!text) return "<missing>";
  std::string result(reinterpret_cast<const char*>(text));
  xmlFree(text);
  return result;
}

}  // namespace

std::string HtmlErrors(const std::string& fragment) {
  std::string errors;
  DocPtr doc = Parse(fragment, &errors);
  if (!doc) return "no document";
  return errors;
}

std::string HtmlAttribute(const std::string& fragment, const char* element, const char* attribute) {
  DocPtr doc = Parse(fragment, nullptr);
  xmlNode* node = doc ? FindElement(xmlDocGetRootElement(doc.get()), element) : nullptr;
  if (!node) return "<missing>";
  return Take(xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute)));
}

std::string HtmlElementText(const std::string& fragment, const char* element) {
  DocPtr doc = Parse(fragment, nullptr);
  xmlNode* node = doc ? FindElement(xmlDocGetRootElement(doc.get()), element) : nullptr;
  if (!node) return "<missing>";
  return Take(xmlNodeGetContent(node));
}

}  // namespace osmira::test
