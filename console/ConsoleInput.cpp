#include "console/ConsoleInput.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace IOsmira {

bool ReadConsoleLine(std::FILE* input, std::string& out, const std::function<bool()>& stopped) {
  out.clear();
  bool any = false;
  for (;;) {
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
