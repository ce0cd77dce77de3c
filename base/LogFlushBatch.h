#pragma once
/// Messages printed to standard output are flushed one by one, so that they
/// show at once and in order with what else the program writes. A loop that
/// prints one notice per object pays a system call for each; while a batch
/// lives, the printed messages stay in the stream's buffer, and the end of
/// the outermost batch flushes them together, in the order written. A batch
/// ended by an exception flushes too.

class LogFlushBatch {
 public:
  LogFlushBatch();
  ~LogFlushBatch();
  LogFlushBatch(const LogFlushBatch&) = delete;
  LogFlushBatch& operator=(const LogFlushBatch&) = delete;
};
