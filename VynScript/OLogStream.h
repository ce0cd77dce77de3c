#pragma once
/// An output stream whose text goes to a log channel in pieces: each flush
/// writes the text collected since the previous flush as one channel entry,
/// so that a long listing reaches the log while it is being written.

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

/// The stream's buffer: the text since the last flush, the channel and level.
class OLogStreamBuf : public std::stringbuf {
 public:
  OLogStreamBuf(std::string channel, int32_t level) : channel_(std::move(channel)), level_(level) {}

  const std::string& GetChannel() const { return channel_; }
  /// A log level, -1 DISABLED to 6 TRACE.
  int32_t GetLevel() const { return level_; }

 protected:
  /// Writes the buffered text (also an empty one) to the channel and empties
  /// the buffer; always succeeds.
  int sync() override;

 private:
  std::string channel_;
  int32_t level_;
};

class OLogStream : public std::ostream {
 public:
  OLogStream(const char* channel, int32_t level);
  OLogStream(const OLogStream&) = delete;
  OLogStream& operator=(const OLogStream&) = delete;
  /// Text written after the last flush is written to the channel, not lost.
  ~OLogStream() override;

  const OLogStreamBuf& GetBuffer() const { return buffer_; }

 private:
  OLogStreamBuf buffer_;
};
