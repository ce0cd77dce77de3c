#include "base/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/FileRead.h"

namespace {

std::string ErrorText() { return std::strerror(errno); }

// The permissions of a new file: those of the file it replaces, else what
// the process's file-creation mask lets a new file have.
mode_t NewFileMode(const struct stat* old) {
  if (old) return old->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view text) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::string(std::strerror(EINVAL));
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return std::string(std::strerror(EISDIR));
  if (exists && !S_ISREG(info.st_mode)) return std::string(NotRegularFileReason());

  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return ErrorText();
  std::optional<std::string> failure;
  if (::fchmod(fd, NewFileMode(exists ? &info : nullptr)) != 0 || !WriteAllToFd(fd, text) || ::fsync(fd) != 0)
    failure = ErrorText();
  if (::close(fd) != 0 && !failure) failure = ErrorText();
  if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0) failure = ErrorText();
  if (failure) ::unlink(temporary.c_str());
  return failure;
}

bool WriteAllToFd(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that makes no progress would otherwise spin for ever, in a
    // crash handler above all.
    if (n == 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}
