/*
 * Carries the log text of numerical objects from a formatted message through a string buffer to
 * the log registry, which receives it on flush. An object holds only a channel name and a level
 * until its stream is first needed; from then on the stream holds the binding. Before formatting,
 * a message is tested for whether it would be written at all.
 */
#include "math/MathObject.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/LogStream.h"
#include "base/StrUtil.h"

namespace AMath {

OLogStream::OLogStream(const LogChannel& channel) : std::ostream(nullptr) {
  buffer_.channel = channel.name ? channel.name : "";
  buffer_.level = channel.level;
  // The base is constructed before buffer_ exists, so it starts with a null buffer; attaching the
  // real one here also clears the error state that null buffer set.
  rdbuf(&buffer_);
}

// buffer_ is destroyed before the base, hence the detaching. Text not flushed by now is dropped.
OLogStream::~OLogStream() { rdbuf(nullptr); }

void OLogStream::SetChannel(const LogChannel& channel) {
  buffer_.channel = channel.name ? channel.name : "";
  buffer_.level = channel.level;
}

int OLogStream::Buffer::sync() {
  const std::string text = str();
  // The buffer is emptied before the text is passed on, so a flush reached from within Write would
  // not send it twice.
  if (!text.empty()) {
    str(std::string());
    LogSystem::Instance().Write(channel.c_str(), text, level);
  }
  return 0;
}

OLogStream& MathLog() {
  // Never destroyed: numerical objects torn down at exit may still log.
  static OLogStream* stream = new OLogStream(LogChan::MATH.Info);
  return *stream;
}

CMathObject::CMathObject()
    : channel_(&LogChan::MATH), streamChannel_(MathLog().GetChannelName()), streamLevel_(MathLog().GetLevel()) {}

CMathObject::CMathObject(const CMathObject&) : CMathObject() {}

CMathObject::~CMathObject() = default;

int CMathObject::PrintMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (!WouldWrite()) {
    // The solvers report every step: the text is only counted, not made.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    return std::max(length, 0);
  }
  const std::string text = StrUtil::VFormat(format, args);
  va_end(args);
  OLogStream& out = GetStream();
  out << text << std::flush;
  out.flush();
  return static_cast<int>(text.size());
}

bool CMathObject::WouldWrite() const {
  // Text already put in through Out() must leave with this message, so it forces the writing path.
  if (stream_ && stream_->HasPendingText()) return true;
  const std::string& channel = stream_ ? stream_->GetChannelName() : streamChannel_;
  const int32_t level = stream_ ? stream_->GetLevel() : streamLevel_;
  // Text at PRINT and above reaches stdout whatever the channel's level.
  return level <= LOG_PRINT || LogSystem::Instance().IsEnabled(channel.c_str(), level);
}

OLogStream& CMathObject::GetStream() {
  if (!stream_) stream_ = std::make_unique<OLogStream>(LogChannel{streamChannel_.c_str(), streamLevel_});
  return *stream_;
}

void CMathObject::SetLogChannel(const LogChannelSet& channel) { SetLogChannel(channel, LOG_DEBUG); }

void CMathObject::SetLogChannel(const LogChannelSet& channel, int32_t level) {
  channel_ = &channel;
  const LogChannel descriptor{channel.Debug.name, std::clamp<int32_t>(level, LOG_CRITICAL, LOG_TRACE)};
  // Once the stream exists, streamChannel_ and streamLevel_ are no longer read or updated.
  if (stream_) return stream_->SetChannel(descriptor);
  streamChannel_ = descriptor.name ? descriptor.name : "";
  streamLevel_ = descriptor.level;
}

bool CMathObject::ReportBadNumbers(const LogChannelSet& channel, const double* values, size_t n, const char* text) {
  if (n == 0 || !LogSystem::Instance().IsEnabled(channel.Debug.name, LOG_DEBUG)) return false;
  size_t bad = 0;
  for (size_t i = 0; i < n; ++i)
    if (values[i] != values[i]) ++bad;
  // Only a NaN differs from itself, which is what the loop above counts.
  if (bad == 0) return false;
  LogStream report(channel.Debug);
  report << (text ? text : "") << ": " << bad << " of " << n << " bad numbers (NAN, etc.)";
  return true;
}

}  // namespace AMath
