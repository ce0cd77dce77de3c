#include "base/LogSystem.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "base/AppFolders.h"
#include "base/LogFlushBatch.h"
#include "base/LogStream.h"
#include "base/StrUtil.h"

namespace detail {
std::atomic<int32_t> gLogMostDetailedLevel{LOG_CRITICAL};
}

namespace {

// The batches open on any thread; printed messages are flushed only at zero.
std::atomic<int32_t> gFlushBatchDepth{0};

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

struct LogSink {
  std::set<std::string> channels;
  std::string description;
  int32_t level = LOG_DEBUG;
  std::string path;
  FILE* file = nullptr;

  ~LogSink() {
    if (file) std::fclose(file);
  }
  bool Accepts(std::string_view channel) const {
    return channels.count("ALL") > 0 || channels.find(std::string(channel)) != channels.end();
  }
};

struct PendingEntry {
  std::string channel;
  std::string text;
  int32_t level;
};

struct LevelLetter {
  char letter;
  int32_t level;
  const char* suffix;
};

constexpr LevelLetter kLevelLetters[] = {
    {'C', LOG_CRITICAL, "=CRITICAL"}, {'E', LOG_ERROR, "=ERROR"}, {'W', LOG_WARNING, "=WARNING"},
    {'I', LOG_INFO, "=INFO"},         {'P', LOG_PRINT, "=PRINT"}, {'D', LOG_DEBUG, "=DEBUG"},
    {'T', LOG_TRACE, "=TRACE"},
};

std::string EntryTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[64];
  const size_t n = std::strftime(buffer, sizeof buffer, "%Y:%m:%d-%H:%M:%S", &local);
  return std::string(buffer, n);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

struct LogSystem::Impl {
  std::recursive_mutex mutex;
  std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>> levels;
  int32_t allLevel = LOG_CRITICAL;
  std::vector<std::unique_ptr<LogSink>> sinks;
  bool configured = false;
  std::vector<PendingEntry> pending;
  std::string remembered = "_";  // names no channel, so the empty text still configures

  int32_t ChannelLevel(std::string_view channel) {
    auto it = levels.find(channel);
    if (it == levels.end()) it = levels.emplace(std::string(channel), LOG_CRITICAL).first;
    return it->second;
  }

  void UpdateMostDetailedLevel() {
    int32_t most = std::max<int32_t>(allLevel, LOG_CRITICAL);
    for (const auto& [name, level] : levels) most = std::max(most, level);
    detail::gLogMostDetailedLevel.store(most, std::memory_order_relaxed);
  }
};

const char* LogLevelName(int32_t level) {
  static const char* const kNames[] = {"DISABLED", "CRITICAL", "ERROR", "WARNING", "INFO", "PRINT", "DEBUG", "TRACE"};
  if (level < LOG_DISABLED || level > LOG_TRACE) return "";
  return kNames[level + 1];
}

LogSystem& LogSystem::Instance() {
  // Never destroyed: objects torn down at exit may still log. Sinks are
  // flushed after every entry, so nothing is lost.
  static LogSystem* instance = new LogSystem;
  return *instance;
}

LogSystem::LogSystem() : impl_(new Impl), logFolder_(GetUserAppDataFolder() + "/logs") {}

bool LogSystem::IsConfigured() const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return impl_->configured;
}

bool LogSystem::IsEnabled(const char* channel, int32_t level) {
  if (!channel || Rejects(level)) return false;
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return level <= impl_->ChannelLevel(channel) || level <= impl_->allLevel;
}

void LogSystem::Write(const char* channel, std::string_view text, int32_t level) {
  if (!channel) return;
  const bool enabled = IsEnabled(channel, level);
  if (level > LOG_PRINT && !enabled) return;
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  if (level <= LOG_PRINT) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (gFlushBatchDepth.load(std::memory_order_relaxed) == 0) std::fflush(stdout);
  }
  if (!impl_->configured)
    impl_->pending.push_back({channel, std::string(text), level});
  else if (enabled)
    WriteToSinks(channel, text, level);
}

void LogSystem::WriteToSinks(const char* channel, std::string_view text, int32_t level) {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  if (impl_->sinks.empty() || text.empty()) return;
  const std::vector<std::string> lines = Split(std::string(text), '\n');
  std::string header = "\n";
  header.append(EntryTimeText()).append(" ").append(channel).append(" ").append(LogLevelName(level)).append("  ");
  for (const auto& sink : impl_->sinks) {
    if (level > sink->level || !sink->Accepts(channel) || !sink->file) continue;
    for (size_t i = 0; i < lines.size(); ++i) {
      const bool edge = i == 0 || i + 1 == lines.size();
      if (edge && lines[i].empty()) continue;
      std::fputs(header.c_str(), sink->file);
      std::fwrite(lines[i].data(), 1, lines[i].size(), sink->file);
    }
    std::fflush(sink->file);
  }
}

std::vector<int> LogSystem::SinkDescriptors(const char* channel, int32_t level) {
  Impl& s = *impl_;
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  std::vector<int> descriptors;
  for (const auto& sink : s.sinks)
    if (sink->file && level <= sink->level && sink->Accepts(channel)) descriptors.push_back(fileno(sink->file));
  return descriptors;
}

std::string LogSystem::OpenLogFile(const std::string& folder, const std::string& description) {
  static const std::string pidText = std::to_string(static_cast<long>(getpid()));
  std::filesystem::create_directories(folder);
  const std::string stamp = LocalTimeStampText();
  std::string path = folder + "/" + stamp + "_" + description + "_" + pidText + " .txt";
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "Create timestamp (localtime) : %s\n", stamp.c_str());
    std::fclose(f);
  }
  return path;
}

void LogSystem::Configure(const std::string& text) {
  Impl& s = *impl_;
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (text == s.remembered) return;
  s.remembered = text;

  s.sinks.clear();
  s.levels.clear();
  s.allLevel = LOG_DISABLED;

  std::string normalised;
  for (char c : text)
    if (c != ' ') normalised.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));

  // A log folder that cannot be made throws out of here; the sinks made
  // before it stay and must stay visible to the cheap level test.
  struct RefreshLevel {
    Impl& s;
    ~RefreshLevel() { s.UpdateMostDetailedLevel(); }
  } refresh{s};

  for (const std::string& entry : Split(normalised, ',')) {
    const size_t eq = entry.find('=');
    const std::string key = entry.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : entry.substr(eq + 1);

    auto sink = std::make_unique<LogSink>();
    for (std::string name : Split(key, '+')) {
      std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
      if (name.empty()) continue;
      if (name == "ALL") {
        sink->channels = {"ALL"};
        sink->description = "ALL";
        break;
      }
      sink->channels.insert(name);
      if (!sink->description.empty()) sink->description += "+";
      sink->description += name;
    }
    sink->level = LOG_DEBUG;
    if (!value.empty()) {
      for (const LevelLetter& l : kLevelLetters)
        if (l.letter == value[0]) {
          sink->level = l.level;
          sink->description += l.suffix;
        }
    }
    if (sink->channels.empty()) continue;

    sink->path = OpenLogFile(logFolder_, sink->description);
    sink->file = std::fopen(sink->path.c_str(), "a");
    if (!sink->file)
      std::fprintf(stderr, "Cannot open log file \"%s\": %s\n", sink->path.c_str(), std::strerror(errno));

    for (const std::string& name : sink->channels) {
      if (name == "ALL") {
        s.allLevel = std::max(s.allLevel, sink->level);
      } else {
        auto [it, added] = s.levels.emplace(name, sink->level);
        if (!added) it->second = std::max(it->second, sink->level);
      }
    }
    s.sinks.push_back(std::move(sink));
  }

  if (!s.configured) {
    s.configured = true;
    std::vector<PendingEntry> pending;
    pending.swap(s.pending);
    for (const PendingEntry& e : pending) WriteToSinks(e.channel.c_str(), e.text, e.level);
  }
}

void Log(const LogChannel& channel, const char* format, ...) {
  if (LogSystem::Rejects(channel.level)) return;
  va_list args;
  va_start(args, format);
  const std::string text = StrUtil::VFormat(format, args);
  va_end(args);
  LogSystem::Instance().Write(channel.name, text, channel.level);
}

void LogLine(const LogChannel& channel, std::string_view text) {
  std::string line(text);
  line += "\n";
  LogSystem::Instance().Write(channel.name, line, channel.level);
}

LogStream::~LogStream() { LogSystem::Instance().Write(channel_.c_str(), str(), level_); }

LogFlushBatch::LogFlushBatch() { gFlushBatchDepth.fetch_add(1, std::memory_order_relaxed); }

LogFlushBatch::~LogFlushBatch() {
  // The stream locks itself; a message written meanwhile lands whole before
  // or after this flush.
  if (gFlushBatchDepth.fetch_sub(1, std::memory_order_relaxed) == 1) std::fflush(stdout);
}
