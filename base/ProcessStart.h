#pragma once
/// Starting other programs: always with an argument vector and never through
/// a shell, so no text that reaches a program's arguments is read as shell
/// syntax.

#include <sys/types.h>

#include <string>
#include <vector>

/// How StartProcess finds the program.
enum class ProgramLookup {
  /// The path is used as it is.
  Exact,
  /// A name without a slash is searched on the PATH of the process.
  SearchPath,
};

/// Starts program with words as its argument vector (words[0] is the name
/// the program sees), in folder (empty: the current folder), with the
/// environment envp (null: this process's). Standard streams and open
/// descriptors are inherited. Answers 0 and the process id, or the error
/// number of the failed start.
int StartProcess(const std::string& program, const std::vector<std::string>& words, const std::string& folder,
                 char* const* envp, ProgramLookup lookup, pid_t& pid);

/// True for a regular file that this process may execute.
bool IsExecutableFile(const std::string& path);
