#pragma once
/// Parses rendered HTML with libxml2's HTML parser, for the tests of text
/// pieces and messages.

#include <string>

namespace osmira::test {

/// The parser's complaints about the fragment inside a body; empty when it
/// parses cleanly.
std::string HtmlErrors(const std::string& fragment);

/// The value of the attribute of the first element of that name, after
/// parsing; "<missing>" when there is none.
std::string HtmlAttribute(const std::string& fragment, const char* element, const char* attribute);
/// The text content of the first element of that name, after parsing.
std::string HtmlElementText(const std::string& fragment, const char* element);

}  // namespace osmira::test
