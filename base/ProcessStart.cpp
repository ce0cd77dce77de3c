#include "base/ProcessStart.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

int StartProcess(const std::string& program, const std::vector<std::string>& words, const std::string& folder,
                 char* const* envp, ProgramLookup lookup, pid_t& pid) {
  if (program.empty()) return ENOENT;
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (const int error = posix_spawn_file_actions_init(&actions)) return error;
  int error = 0;
  if (!folder.empty()) error = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (error == 0) {
    char* const* environment = envp ? envp : environ;
    error = lookup == ProgramLookup::SearchPath
                ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environment)
                : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment);
  }
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}
