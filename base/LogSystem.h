#pragma once
/// The process-wide log registry: named channels with levels, echo of
/// important texts on standard output, and file sinks made by a log
/// configuration.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum LogLevel : int32_t {
  LOG_DISABLED = -1,
  LOG_CRITICAL = 0,
  LOG_ERROR = 1,
  LOG_WARNING = 2,
  LOG_INFO = 3,
  LOG_PRINT = 4,
  LOG_DEBUG = 5,
  LOG_TRACE = 6,
};

/// "DISABLED" ... "TRACE"; the empty text outside -1..6.
const char* LogLevelName(int32_t level);

/// A constant channel descriptor: which channel, at which level.
struct LogChannel {
  const char* name;
  int32_t level;
};

/// The seven descriptors of one channel, CRITICAL to TRACE.
struct LogChannelSet {
  LogChannel Critical, Error, Warning, Info, Print, Debug, Trace;
};

constexpr LogChannelSet MakeLogChannelSet(const char* name) {
  return {{name, LOG_CRITICAL}, {name, LOG_ERROR}, {name, LOG_WARNING}, {name, LOG_INFO},
          {name, LOG_PRINT},    {name, LOG_DEBUG}, {name, LOG_TRACE}};
}

/// Channels by name: LogChan::SYSTEM.Info.
namespace LogChan {
#define X(id, text) inline constexpr LogChannelSet id = MakeLogChannelSet(text);
#include "base/LogChannels.def"
#undef X
}  // namespace LogChan

namespace detail {
/// The most detailed level any channel or sink could accept; a text above it
/// is rejected without a table lookup.
extern std::atomic<int32_t> gLogMostDetailedLevel;
}  // namespace detail

class LogSystem {
 public:
  static LogSystem& Instance();

  /// Echoes levels CRITICAL to PRINT on standard output and hands enabled
  /// texts to the file sinks (held back until the first configuration).
  void Write(const char* channel, std::string_view text, int32_t level);
  bool IsEnabled(const char* channel, int32_t level);
  void WriteToSinks(const char* channel, std::string_view text, int32_t level);
  /// The descriptors of the open log files that take the channel at the
  /// level, for writers that may neither lock nor allocate (signal handlers).
  std::vector<int> SinkDescriptors(const char* channel, int32_t level);

  /// Applies a log configuration: "SYSTEM+MATH=DEBUG,KIN=W". Throws
  /// std::filesystem::filesystem_error when the log folder cannot be made.
  void Configure(const std::string& text);
  /// Creates the folder and a new log file with its first line; returns its path.
  static std::string OpenLogFile(const std::string& folder, const std::string& description);

  const std::string& LogFolder() const { return logFolder_; }
  bool IsConfigured() const;

  /// True when no channel could accept the level: the cheap test before formatting.
  static bool Rejects(int32_t level) {
    return level > LOG_PRINT && level > detail::gLogMostDetailedLevel.load(std::memory_order_relaxed);
  }

  struct Impl;

 private:
  LogSystem();
  Impl* impl_;
  std::string logFolder_;
};

/// Formats with StrUtil::Format and writes to the descriptor's channel and level.
void Log(const LogChannel& channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Writes the text and a line end.
void LogLine(const LogChannel& channel, std::string_view text);
