#pragma once
// What every fuzz harness sets up before its first input: a quiet process
// and, for the readers that only take a file name, a scratch file that goes
// when the run ends.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/LogSystem.h"

namespace fuzz {

/// Silences the log and sends standard output to /dev/null: the code under
/// test logs and prints on every input, and would keep log lines in memory
/// for log files that are never configured. Ends the process when /dev/null
/// cannot be opened (libFuzzer ignores what its start-up hook answers).
inline void QuietProcess() {
  LogSystem::Instance().Configure(",");
  if (std::freopen("/dev/null", "w", stdout)) return;
  std::perror("/dev/null");
  std::exit(1);
}

namespace detail {
inline std::vector<std::string>& ScratchFiles() {
  static std::vector<std::string>* files = [] {
    // libFuzzer ends a timed run with exit(): the scratch files go with it.
    std::atexit([] {
      for (const std::string& file : ScratchFiles()) std::remove(file.c_str());
    });
    return new std::vector<std::string>();
  }();
  return *files;
}
}  // namespace detail

/// A path in /tmp of this process ("osmira_<name>_<pid><extension>"); the
/// file it names is removed when the process exits.
inline std::string ScratchPath(const std::string& name, const std::string& extension) {
  std::string path = "/tmp/osmira_" + name + "_" + std::to_string(getpid()) + extension;
  detail::ScratchFiles().push_back(path);
  return path;
}

/// Writes the input as the whole file; false when it cannot be written.
inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace fuzz
