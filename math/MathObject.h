#pragma once
/// The base of every numerical object: its own log stream on a channel
/// ("MATH" at INFO by default), and the report of NaN entries.

#include <cstddef>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "base/LogSystem.h"

namespace AMath {

/// A text stream that hands its whole buffered text to the log registry on
/// each flush, on the channel and at the level its buffer holds.
class OLogStream : public std::ostream {
 public:
  explicit OLogStream(const LogChannel& channel);
  OLogStream(const OLogStream&) = delete;
  OLogStream& operator=(const OLogStream&) = delete;
  ~OLogStream() override;

  /// Rebinds the stream; text buffered so far goes to the new channel.
  void SetChannel(const LogChannel& channel);
  const std::string& GetChannelName() const { return buffer_.channel; }
  int32_t GetLevel() const { return buffer_.level; }
  /// Whether text waits for the next flush.
  bool HasPendingText() const { return !buffer_.view().empty(); }

 private:
  class Buffer : public std::stringbuf {
   public:
    std::string channel;
    int32_t level = LOG_INFO;

   protected:
    int sync() override;
  };
  Buffer buffer_;
};

/// The process-wide stream on "MATH" at INFO; the solvers and the self-tests
/// write to it directly, and every new numerical object copies its binding.
OLogStream& MathLog();

/// Base of matrices, factorisations, solvers, filters and readers.
class CMathObject {
 public:
  CMathObject();
  /// A copy logs on "MATH" at INFO: the source's channel is not copied.
  CMathObject(const CMathObject&);
  CMathObject& operator=(const CMathObject&) { return *this; }
  virtual ~CMathObject();

  /// printf-style text written to the object's stream and flushed at once;
  /// returns the number of characters written.
  int PrintMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /// Binds the object to another channel; it then logs at DEBUG on it.
  void SetLogChannel(const LogChannelSet& channel);
  /// Binds the object to another channel at the given level: a solver whose
  /// texts are meant for the user logs at CRITICAL, which always reaches
  /// standard output.
  void SetLogChannel(const LogChannelSet& channel, int32_t level);
  const LogChannelSet& GetLogChannel() const { return *channel_; }
  /// The stream of the object's log output.
  std::ostream& Out() { return GetStream(); }
  /// Made on first use: a stream costs more to construct than a small
  /// matrix, and most objects never log.
  OLogStream& GetStream();

  /// Writes "<text>: <count> of <n> bad numbers (NAN, etc.)" on the DEBUG
  /// level of the channel when the array holds NaN entries (infinities are
  /// not counted); returns whether it wrote. Reads nothing when that level is
  /// not active or n is 0.
  static bool ReportBadNumbers(const LogChannelSet& channel, const double* values, size_t n, const char* text);

 private:
  /// Whether a message would reach the log or stdout now.
  bool WouldWrite() const;

  const LogChannelSet* channel_;
  /// The binding the stream takes when it is made.
  std::string streamChannel_;
  int32_t streamLevel_;
  std::unique_ptr<OLogStream> stream_;
};

}  // namespace AMath
