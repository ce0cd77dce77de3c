#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace osmira::test {

std::string PathFromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  if (value && *value) return value;
  // Outside a test (a case list built at start-up) the failure is the whole
  // program's: GoogleTest keeps it through the run and fails the run for it.
  ADD_FAILURE() << variable
                << " is not set: the test registration sets it for each test process; run the program through "
                   "ctest (ctest -R <test>), or set it by hand";
  return std::string("/") + variable + "-is-not-set";
}

std::string SourcePath(const std::string& relative) {
  return PathFromEnvironment("OSMIRA_SOURCE_ROOT") + "/" + relative;
}

}  // namespace osmira::test
