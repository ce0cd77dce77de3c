#include "console/ConsoleInput.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace IOsmira {

namespace {

// The wake-up pipe: a stop signal that comes after the prompt last looked at
// the stop flag but before it sleeps in the read would otherwise be lost (and
// a signal taken on another thread never breaks this thread's read at all).
// A byte in the pipe makes the wait return whenever the signal came.
std::atomic<int> gWakeRead{-1};
std::atomic<int> gWakeWrite{-1};

bool OpenWakePipe() {
  if (gWakeRead.load() >= 0) return true;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  gWakeRead.store(ends[0]);
  gWakeWrite.store(ends[1]);
  return true;
}

void DrainWakePipe(int fd) {
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}

// Bytes the stream has buffered, which a read returns without the system.
size_t BufferedBytes(std::FILE* input) {
#if defined(__GLIBC__)
  return static_cast<size_t>(input->_IO_read_end - input->_IO_read_ptr);
#else
  return 0;
#endif
}

// Waits until the stream's descriptor has input (or its end, or an error,
// which the read then reports). False when stopped() says to give up.
bool WaitForInput(std::FILE* input, const std::function<bool()>& stopped) {
  const int fd = fileno(input);
  if (fd < 0 || BufferedBytes(input) > 0 || !OpenWakePipe()) return !stopped();
  const int wake = gWakeRead.load();
  for (;;) {
    if (stopped()) return false;
    pollfd waits[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return true;
    }
    if (waits[1].revents != 0) DrainWakePipe(wake);
    if (waits[0].revents != 0) return !stopped();
  }
}

}  // namespace

void WakeConsoleInput() {
  const int saved = errno;
  const int fd = gWakeWrite.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = saved;
}

bool ReadConsoleLine(std::FILE* input, std::string& out, const std::function<bool()>& stopped) {
  out.clear();
  bool any = false;
  for (;;) {
    if (stopped && !WaitForInput(input, stopped)) return false;
    errno = 0;
    const int c = std::fgetc(input);
    if (c == EOF) {
      if (std::ferror(input) && errno == EINTR) {
        std::clearerr(input);
        if (stopped && stopped()) return false;
        continue;
      }
      return any;
    }
    any = true;
    if (c == '\n') return true;
    out.push_back(static_cast<char>(c));
  }
}

int ReadConsoleKey(std::FILE* input) {
  const int fd = fileno(input);
  termios saved{};
  if (fd >= 0 && isatty(fd) && tcgetattr(fd, &saved) == 0) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    unsigned char key = 0;
    ssize_t n;
    do {
      n = read(fd, &key, 1);
    } while (n < 0 && errno == EINTR);
    tcsetattr(fd, TCSANOW, &saved);
    if (n <= 0) return -1;
    return key == '\n' ? '\r' : key;
  }
  std::string line;
  if (!ReadConsoleLine(input, line, nullptr)) return -1;
  return line.empty() ? '\r' : static_cast<unsigned char>(line[0]);
}

}  // namespace IOsmira
