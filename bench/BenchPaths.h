#pragma once
// Where a benchmark program finds its models and the libraries it loads, and
// where it may leave its scratch files.
//
// The smoke test's registration (osmira_bench) hands the source folder to
// the program as OSMIRA_SOURCE_ROOT, and a library it loads under a variable
// of its own. They are never compiled in: an absolute path in a build flag
// made the object miss the compiler cache in a clone at another folder. Run
// a program by hand with OSMIRA_SOURCE_ROOT set to the source folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace osmira::bench {

/// The value of an environment variable the registration sets to a path. A
/// missing one ends the program with a message that names it: without its
/// inputs no benchmark of the program can run.
inline std::string PathFromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  if (value && *value) return value;
  std::fprintf(stderr,
               "%s is not set: the benchmark's registration sets it for its smoke test; run the program through "
               "ctest (ctest -R bench/<name>), or set it by hand\n",
               variable);
  std::exit(2);
}

/// A path relative to the project's source folder ("bench/VynModelLib/x.vyn")
/// as a path under OSMIRA_SOURCE_ROOT.
inline std::string SourcePath(const std::string& relative) {
  return PathFromEnvironment("OSMIRA_SOURCE_ROOT") + "/" + relative;
}

/// The folder of the running program, in the build tree: generated models
/// are written there and removed after loading.
inline std::string ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

}  // namespace osmira::bench
