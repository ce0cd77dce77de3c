#pragma once
/// Where a test program finds its fixtures and the programs it starts.
///
/// The test registration (osmira_test) hands them to each process in its
/// environment: the source folder as OSMIRA_SOURCE_ROOT, a fixture folder or
/// a helper program under a variable of its own. They are never compiled in:
/// an absolute path in a build flag made every such object miss the compiler
/// cache in a clone at another folder, which CI's fresh clone always is. Run
/// a test program by hand through `ctest -R <name>`, or set the variables.

#include <string>

namespace osmira::test {

/// The value of an environment variable the registration sets to a path. A
/// missing or empty one is a failure that names the variable: of the test
/// that asks, or, asked before the tests run, of the whole program. The path
/// given then names the variable and exists nowhere.
std::string PathFromEnvironment(const char* variable);

/// A path relative to the project's source folder ("tests/VynModelLib") as a
/// path under OSMIRA_SOURCE_ROOT.
std::string SourcePath(const std::string& relative);

}  // namespace osmira::test
