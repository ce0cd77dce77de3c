// Parsing follows the project's safe libxml2 options: no network, no DTD
// loading and no entity substitution, so neither external entities nor
// nested entity definitions are ever fetched or expanded.
#include "VynModelLib/VynInputXMLNodes.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "VynScript/ObjectMessages.h"
#include "base/FileRead.h"

namespace xmlinput {

namespace {
constexpr int kXmlOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

std::string NameOf(const xmlNode* node) { return node->name ? reinterpret_cast<const char*>(node->name) : ""; }

struct ContextFree {
  void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct ResultFree {
  void operator()(xmlXPathObject* result) const { xmlXPathFreeObject(result); }
};
}  // namespace

void Refuse(const VynObject* owner, const std::string& text) { RaiseObjectError(owner, text.c_str()); }

xmlDoc* ParseFile(const std::string& file) {
  return NonRegularFileReason(file) ? nullptr : xmlReadFile(file.c_str(), nullptr, kXmlOptions);
}

ASiblingWalk::ASiblingWalk(const xmlNode* first, std::string parentPath) : parentPath_(std::move(parentPath)) {
  for (const xmlNode* node = first; node; node = node->next) {
    if (node->type == XML_DTD_NODE) continue;
    const std::string name = NameOf(node);
    ++names_[name].total;
    if (node->type == XML_ELEMENT_NODE) ++elements_[name].total;
  }
}

ASiblingWalk::AStep ASiblingWalk::Visit(const xmlNode* node) {
  AStep step;
  const std::string name = NameOf(node);
  ACounts& counts = names_[name];
  step.index = counts.total > 1 ? counts.seen : -1;
  ++counts.seen;
  if (node->type == XML_TEXT_NODE) {
    step.xpath = parentPath_;
  } else {
    step.xpath = parentPath_ + "/*[local-name()='" + name + "']";
    if (node->type == XML_ELEMENT_NODE) {
      ACounts& elements = elements_[name];
      ++elements.seen;
      if (elements.total > 1) step.xpath += "[" + std::to_string(elements.seen) + "]";
    }
  }
  return step;
}

std::string ASiblingWalk::AttributePath(const std::string& elementPath, const xmlAttr* attribute) {
  return elementPath + "/@*[local-name()='" + reinterpret_cast<const char*>(attribute->name) + "']";
}

bool IsBlankText(const xmlNode* node) {
  if (!node || !node->content) return true;
  for (const xmlChar* c = node->content; *c; ++c)
    if (*c != '\n' && *c != '\t' && *c != '\v' && *c != '\f' && *c != '\r' && *c != ' ') return false;
  return true;
}

const char* const kEntityBudgetExceeded =
    "The entity references in the attribute values expand to more than ten times the document's size; the document "
    "is not read.";

uint64_t EntityBudget(uint64_t documentBytes) {
  constexpr uint64_t kFloor = 10000;
  return documentBytes < (UINT64_MAX - kFloor) / 10 ? 10 * documentBytes + kFloor : UINT64_MAX;
}

std::optional<std::string> AttributeText(const xmlAttr* attribute, uint64_t& budget) {
  // An entity's replacement may itself hold references; the walk keeps the
  // node lists it is in, deepest last, and counts only expanded bytes.
  constexpr size_t kMaxNesting = 64;
  std::vector<const xmlNode*> pending;
  std::string text;
  const xmlNode* node = attribute->children;
  for (;;) {
    if (!node) {
      if (pending.empty()) return text;
      node = pending.back()->next;
      pending.pop_back();
      continue;
    }
    const char* piece = nullptr;
    const xmlNode* expansion = nullptr;
    if (node->type == XML_TEXT_NODE) {
      piece = reinterpret_cast<const char*>(node->content);
    } else if (node->type == XML_ENTITY_REF_NODE) {
      const xmlEntity* entity = xmlGetDocEntity(attribute->doc, node->name);
      if (entity)
        expansion = entity->children;
      else
        piece = reinterpret_cast<const char*>(node->content);
    }
    if (piece) {
      const size_t length = std::strlen(piece);
      if (!pending.empty()) {
        if (length > budget) return std::nullopt;
        budget -= length;
      }
      text.append(piece, length);
    }
    if (expansion) {
      if (pending.size() >= kMaxNesting) return std::nullopt;
      pending.push_back(node);
      node = expansion;
    } else {
      node = node->next;
    }
  }
}

xmlNode* OwnTextNode(const xmlNode* element) {
  xmlNode* first = nullptr;
  for (xmlNode* child = element->children; child; child = child->next) {
    if (child->type != XML_TEXT_NODE) continue;
    if (!IsBlankText(child)) return child;
    if (!first) first = child;
  }
  return first;
}

xmlNode* SelectFirst(xmlDoc* doc, const std::string& xpath) {
  std::unique_ptr<xmlXPathContext, ContextFree> context(xmlXPathNewContext(doc));
  if (!context) return nullptr;
  std::unique_ptr<xmlXPathObject, ResultFree> result(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context.get()));
  if (!result || !result->nodesetval || result->nodesetval->nodeNr < 1) return nullptr;
  return result->nodesetval->nodeTab[0];
}

}  // namespace xmlinput
