#include "VynScript/OLogStream.h"

#include "base/LogSystem.h"

int OLogStreamBuf::sync() {
  const std::string text = str();
  str(std::string());
  LogSystem::Instance().Write(channel_.c_str(), text, level_);
  return 0;
}

OLogStream::OLogStream(const char* channel, int32_t level)
    : std::ostream(nullptr), buffer_(channel ? channel : "", level) {
  rdbuf(&buffer_);
}

OLogStream::~OLogStream() {
  // The last piece of a listing would be lost if the writer forgot its flush.
  if (!buffer_.view().empty()) flush();
  rdbuf(nullptr);
}
