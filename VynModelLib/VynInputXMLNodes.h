#pragma once
/// The node rules the XML input shares between loading, re-reading and
/// saving: the safe parse, sibling indices, the XPath of a node, blank
/// texts, and the own text of an element. Only the XML input's sources
/// include this header.

#include <libxml/tree.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

class VynObject;

namespace xmlinput {

/// Reports the text as an error of type 5 on owner and throws it.
[[noreturn]] void Refuse(const VynObject* owner, const std::string& text);

/// Parses without network access, DTD loading or entity substitution;
/// white-space text is kept. Null when the file is not well-formed.
xmlDoc* ParseFile(const std::string& file);

/// One walk along a sibling list, in order: for each node, its index among
/// same-named siblings (-1 when its name is unique there) and its XPath.
/// XPaths step from the root through child elements by local name, with
/// the position among same-named element siblings when there are several.
class ASiblingWalk {
 public:
  /// parentPath: the XPath of the siblings' parent ("" for the document).
  ASiblingWalk(const xmlNode* first, std::string parentPath);
  struct AStep {
    int32_t index = -1;
    /// The node's XPath; a text node is addressed through its parent.
    std::string xpath;
  };
  /// The next node of the list; every node is visited once, in order.
  AStep Visit(const xmlNode* node);
  /// The XPath of an attribute of an element whose XPath is elementPath.
  static std::string AttributePath(const std::string& elementPath, const xmlAttr* attribute);

 private:
  struct ACounts {
    int32_t total = 0;
    int32_t seen = 0;
  };
  std::unordered_map<std::string, ACounts> names_;
  std::unordered_map<std::string, ACounts> elements_;
  std::string parentPath_;
};

/// True for a missing node, no content, or white space only.
bool IsBlankText(const xmlNode* node);

/// The bytes entity references may add to the attribute values of a
/// document of the given size, all values together: ten times its size and
/// a little, the allowance the parser gives the entities in its content.
uint64_t EntityBudget(uint64_t documentBytes);

/// The text of an attribute with its entity references in-line; what they
/// add is taken from budget. Nothing when the budget does not hold it or
/// the references nest too deeply: a document of a few megabytes could
/// otherwise expand to gigabytes.
std::optional<std::string> AttributeText(const xmlAttr* attribute, uint64_t& budget);

/// The message of a document refused by AttributeText.
extern const char* const kEntityBudgetExceeded;

/// The element's own text node, the one a text value is read from: its
/// first text child that is not blank, else its first text child; null
/// when it has none.
xmlNode* OwnTextNode(const xmlNode* element);

/// The first node the XPath selects in doc; null when none.
xmlNode* SelectFirst(xmlDoc* doc, const std::string& xpath);

}  // namespace xmlinput
