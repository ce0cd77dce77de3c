#include "base/CrashReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>

#include "base/AppFolders.h"
#include "base/FileWrite.h"
#include "base/Version.h"

// Everything below the installation runs inside a signal handler: no
// allocation, no locks, no stdio; texts are built in fixed buffers and
// written with write().

namespace {

/// A fixed-size text that silently stops growing when full.
template <size_t N>
class FixedText {
 public:
  FixedText& Add(std::string_view s) {
    const size_t n = s.size() < N - 1 - size_ ? s.size() : N - 1 - size_;
    std::memcpy(data_ + size_, s.data(), n);
    size_ += n;
    data_[size_] = 0;
    return *this;
  }
  FixedText& AddDecimal(uint64_t value, int width = 0) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
    while (n < width) digits[n++] = '0';
    return AddReversed(digits, n);
  }
  /// Lower case without leading zeros, or upper case padded to width.
  FixedText& AddHex(uint64_t value, bool upper, int width = 0) {
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[24];
    int n = 0;
    do {
      digits[n++] = alphabet[value & 0xF];
      value >>= 4;
    } while (value);
    while (n < width) digits[n++] = '0';
    return AddReversed(digits, n);
  }
  void Clear() { size_ = 0, data_[0] = 0; }
  const char* c_str() const { return data_; }
  std::string_view view() const { return {data_, size_}; }

 private:
  FixedText& AddReversed(const char* digits, int n) {
    char forward[24];
    for (int i = 0; i < n; ++i) forward[i] = digits[n - 1 - i];
    return Add(std::string_view(forward, static_cast<size_t>(n)));
  }
  char data_[N] = {};
  size_t size_ = 0;
};

using PathText = FixedText<PATH_MAX + 128>;

// Prepared at installation, read by the handlers.
struct CrashState {
  PathText folder;              // .../CrashDump
  FixedText<1024> versionLine;  // "Version: ..." with its line end
  long utcOffset = 0;           // seconds east of UTC when installed
  PathText reportPath;          // fixed at the first crash
  FixedText<64> fileName;       // within the folder
  bool pathKnown = false;
  void (*previousTerminate)() = nullptr;
};

CrashState gState;
std::atomic<bool> gHandling{false};
// A fault during the stack walk (a jump to an unmapped address leaves the
// unwinder reading it) returns here and the report goes on without the
// frames that could not be walked.
std::atomic<bool> gWalking{false};
sigjmp_buf gWalkAbort;
alignas(16) char gAlternateStack[256 * 1024];

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void DefaultCrashOutput(std::string_view text) { WriteAllToFd(STDOUT_FILENO, text); }

void SendCrashMessage(std::string_view text) {
  const CrashMessageSink& sink = GetCrashMessageSink();
  if (sink.output)
    sink.output(text);
  else
    DefaultCrashOutput(text);
}

// Local time from the offset taken at installation: the C library's
// conversion takes a lock that the crashed code may hold.
FixedText<32> TimeStampText() {
  const int64_t t = static_cast<int64_t>(std::time(nullptr)) + gState.utcOffset;
  int64_t days = t / 86400, secs = t % 86400;
  if (secs < 0) secs += 86400, --days;
  // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2);
  FixedText<32> text;
  text.AddDecimal(static_cast<uint64_t>(year), 4).Add("-").AddDecimal(month, 2).Add("-").AddDecimal(day, 2);
  text.Add("_").AddDecimal(secs / 3600, 2).Add("-").AddDecimal(secs / 60 % 60, 2).Add("-").AddDecimal(secs % 60, 2);
  return text;
}

// Makes the folder and its missing parents, each with mode 0700. False, with
// errno set, when the folder itself cannot be made.
bool MakeFolder(const char* folder) {
  PathText partial;
  for (const char* p = folder; *p; ++p) {
    if (*p == '/' && p != folder) {
      partial.Clear();
      partial.Add(std::string_view(folder, static_cast<size_t>(p - folder)));
      ::mkdir(partial.c_str(), 0700);
    }
  }
  return ::mkdir(folder, 0700) == 0 || errno == EEXIST;
}

// Opens the report for appending. The folder and the file are opened
// without following symbolic links, so a planted link cannot redirect the
// report.
int OpenReport() {
  const int dir = ::open(gState.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return -1;
  const int fd = ::openat(dir, gState.fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  ::close(dir);
  return fd;
}

bool AppendToReport(std::string_view text) {
  const int fd = OpenReport();
  if (fd < 0) return false;
  WriteAllToFd(fd, text);
  return ::close(fd) == 0;
}

// Fixes the report's path at the first crash, makes the folder and writes
// the header. False when the header could not be written.
bool StartReport() {
  if (gState.pathKnown) return true;
  gState.pathKnown = true;
  const FixedText<32> stamp = TimeStampText();
  gState.fileName.Add("CrashDump_").Add(stamp.view()).Add("_").AddDecimal(static_cast<uint64_t>(::getpid()));
  gState.fileName.Add(" .txt");
  gState.reportPath.Add(gState.folder.view()).Add("/").Add(gState.fileName.view());
  if (!MakeFolder(gState.folder.c_str())) {
    FixedText<PATH_MAX + 256> message;
    message.Add("Failed to create directory: ").Add(gState.reportPath.view()).Add("\n");
    SendCrashMessage(message.view());
  }
  FixedText<2048> header;
  header.Add("Timestamp (localtime) : ").Add(stamp.view()).Add("\n").Add(gState.versionLine.view());
  return AppendToReport(header.view());
}

// The frames from the faulting instruction on, one line each, as the C
// library writes them (module, symbol and offset, address).
void AppendStackFrames(uintptr_t faultPc) {
  static void* frames[128];
  std::memset(frames, 0, sizeof frames);
  if (sigsetjmp(gWalkAbort, 1) == 0) {
    gWalking = true;
    ::backtrace(frames, 128);
  }
  gWalking = false;
  // Counted rather than returned, so that the frames walked before a fault
  // in the walk are kept too.
  int count = 0;
  while (count < 128 && frames[count]) ++count;
  int first = 0;
  for (int i = 0; i < count; ++i)
    if (reinterpret_cast<uintptr_t>(frames[i]) == faultPc) {
      first = i;
      break;
    }
  const int fd = OpenReport();
  if (fd < 0) return;
  ::backtrace_symbols_fd(frames + first, count - first, fd);
  ::close(fd);
}

uintptr_t FaultPc(const void* context) {
#if defined(__x86_64__)
  return static_cast<uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#else
  (void)context;
  return 0;
#endif
}

// The page-fault error code tells reads, writes and instruction fetches
// from memory that may not be executed apart.
const char* AccessKind(const void* context) {
#if defined(__x86_64__)
  const auto error = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR];
  if (error & 0x10) return "DEP violation";
  return (error & 0x2) ? "writing" : "reading";
#else
  (void)context;
  return "UNKNOWN TYPE";
#endif
}

// Writes the report and tells the user where it is.
void ReportCrash(int code, uintptr_t address, const char* accessKind, uintptr_t faultAddress) {
  FixedText<256> line;
  line.Add("Unhandled exception occured on: '").AddHex(address, true, 16).Add("' with code: '");
  line.AddHex(static_cast<uint64_t>(code), false).Add("'");
  if (accessKind) line.Add(" Access violation ").Add(accessKind).Add(" location: ").AddHex(faultAddress, false);
  line.Add("\n");

  const bool headerWritten = StartReport();
  const bool written = AppendToReport(line.view()) && headerWritten;
  AppendStackFrames(address);

  FixedText<PATH_MAX + 512> message;
  message.Add("Osmira has encountered a problem and needs to close. We are sorry for the inconvience.\n");
  if (written)
    message.Add("We have created a crash dump of the error in the file: ");
  else
    message.Add("We could not write a crash dump of the error to the file: ");
  message.Add(gState.reportPath.view()).Add("\n");
  SendCrashMessage(message.view());
}

void DieOf(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

// Installed with SA_NODEFER, so that a fault inside the handler comes back
// here instead of killing the process before the user is told.
void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  if (gHandling.exchange(true)) {
    if (gWalking) siglongjmp(gWalkAbort, 1);
    // A fault while reporting, or the abort that follows the report of
    // std::terminate: end the process the usual way.
    return DieOf(signal);
  }
  const bool accessViolation = signal == SIGSEGV && info && info->si_code > 0;
  ReportCrash(signal, FaultPc(context), accessViolation ? AccessKind(context) : nullptr,
              accessViolation ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
  DieOf(signal);
}

void OnTerminate() {
  if (!gHandling.exchange(true))
    ReportCrash(SIGABRT, reinterpret_cast<uintptr_t>(__builtin_return_address(0)), nullptr, 0);
  // The library's own handler names the exception on standard error.
  if (gState.previousTerminate) gState.previousTerminate();
  std::abort();
}

void PrepareState() {
  gState.folder.Add(GetUserAppDataFolder()).Add("/CrashDump");
  std::string version = GetVersionString(1);
  for (size_t pos; (pos = version.find("\r\n")) != std::string::npos;) version.erase(pos, 1);
  gState.versionLine.Add("Version: ").Add(version).Add("\n");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  gState.utcOffset = local.tm_gmtoff;
  // The first call of backtrace loads the unwinder, which allocates.
  void* warmUp[4];
  ::backtrace(warmUp, 4);
}

}  // namespace

CrashMessageSink& GetCrashMessageSink() {
  static CrashMessageSink sink;
  return sink;
}

void InstallCrashHandler() {
  CrashMessageSink& sink = GetCrashMessageSink();
  if (sink.output) return;
  sink.output = DefaultCrashOutput;
  sink.installed = true;
  PrepareState();

  stack_t alternate{};
  alternate.ss_sp = gAlternateStack;
  alternate.ss_size = sizeof gAlternateStack;
  ::sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
  gState.previousTerminate = std::set_terminate(OnTerminate);
}
