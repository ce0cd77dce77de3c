#pragma once
/// A text stream bound to a log channel and level; what was written to it
/// goes to the log when it is destroyed.

#include <sstream>
#include <string>

#include "base/LogSystem.h"

class LogStream : public std::ostringstream {
 public:
  explicit LogStream(const LogChannel& channel) : channel_(channel.name), level_(channel.level) {}
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;
  virtual ~LogStream();

  const std::string& GetChannel() const { return channel_; }
  int32_t GetLevel() const { return level_; }

 private:
  std::string channel_;
  int32_t level_;
};
