#include "base/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/LogSystem.h"
#include "base/TextCodec.h"

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Opens a regular file for reading; -1 with reason set otherwise. A path
// with an embedded zero byte would open a shorter name, so it is refused.
// Devices, pipes and folders are refused before anything is read: a pipe
// without a writer would block the open, and /dev/zero never ends. The open
// does not wait for a writer, so a pipe is refused at once.
int OpenForReading(const std::string& path, std::string& reason) {
  if (path.find('\0') != std::string::npos) {
    reason = std::strerror(EINVAL);
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : NotRegularFileReason();
    ::close(fd);
    return -1;
  }
  // Reads of a regular file never wait; the flag is cleared all the same.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

size_t ReadSome(int fd, char* into, size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd, into, count);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "read");
  }
}

// Reads to the end of the file: the size known from fstat in one go, then
// on in chunks for files that grew or whose size the kernel does not know.
std::string ReadAll(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw std::system_error(errno, std::generic_category(), "fstat");
  std::string text(static_cast<size_t>(info.st_size > 0 ? info.st_size : 0), '\0');
  size_t got = 0;
  while (got < text.size()) {
    const size_t n = ReadSome(fd, text.data() + got, text.size() - got);
    if (n == 0) break;
    got += n;
  }
  const bool atEnd = got < text.size();
  text.resize(got);
  if (atEnd) return text;
  char chunk[16384];
  while (const size_t n = ReadSome(fd, chunk, sizeof chunk)) text.append(chunk, n);
  return text;
}

// Every "\r\n" becomes "\n", from left to right; a lone "\r" stays.
void CollapseCrLf(std::string& text) {
  char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* in = begin;
  char* out = begin;
  while (const char* cr = static_cast<const char*>(std::memchr(in, '\r', static_cast<size_t>(end - in)))) {
    const size_t block = static_cast<size_t>(cr - in);
    if (out != in) std::memmove(out, in, block);
    out += block;
    in = cr + 1;
    if (in == end || *in != '\n') *out++ = '\r';
  }
  const size_t rest = static_cast<size_t>(end - in);
  if (out != in) std::memmove(out, in, rest);
  text.resize(static_cast<size_t>(out + rest - begin));
}

}  // namespace

const char* NotRegularFileReason() { return "Is a device, pipe or socket"; }

std::optional<std::string> NonRegularFileReason(const std::string& path) {
  struct stat info {};
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
    return std::nullopt;
  return S_ISDIR(info.st_mode) ? std::string(std::strerror(EISDIR)) : std::string(NotRegularFileReason());
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::string reason;
  FileDescriptor file(OpenForReading(path, reason));
  if (file.Get() < 0) {
    LogLine(LogChan::SYSTEM.Error, "Failed to open file: " + reason + "\n");
    return std::nullopt;
  }
  std::string text = ReadAll(file.Get());
  if (text.empty()) return std::string(" ");
  CollapseCrLf(text);
  return text;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
  if (path.find("&#") == std::string::npos) return ReadWholeFile(path);
  const auto wide = TextCodec::AnsiToWide(path);
  if (!wide) return std::nullopt;
  const auto decoded = TextCodec::detail::WideToUtf8Exact(*wide);
  if (!decoded) return std::nullopt;
  std::string reason;
  FileDescriptor file(OpenForReading(*decoded, reason));
  if (file.Get() < 0) return std::nullopt;
  std::string text = ReadAll(file.Get());
  CollapseCrLf(text);
  return text;
}
