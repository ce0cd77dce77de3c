/*
 * Locates shared test data through an environment variable and converts paths for the readers; an
 * unset variable, missing file or unconvertible path yields an empty string.
 */
#include "tests/math/dataio/DataIOTestUtil.h"

#include <cstdlib>
#include <filesystem>

#include "base/TextCodec.h"

namespace osmira::test {

std::string RealDataFile(const std::string& relative) {
  const char* root = std::getenv("OSMIRA_REALDATA");
  if (!root) return {};
  const std::string path = std::string(root) + "/" + relative;
  return std::filesystem::exists(path) ? path : std::string();
}

std::u16string WidePath(const std::string& utf8) { return TextCodec::Utf8ToWide(utf8).value_or(u""); }

}  // namespace osmira::test
