#pragma once
/// Timing aids for profiling: accumulating scope timers that report their
/// total when the process ends, a tic-toc stack, and the elapsed-time line.
///
///   static ScopeTimer timer("VynKinSPLine::UpdateAcc::4075");
///   ScopeTimer::Scope scope(timer);

#include <cstdint>
#include <string>

/// A named timer that lives for the whole process at one place in the code;
/// each Scope adds its duration and counts one pass. Its destructor writes
/// the report to PROFILE at DEBUG.
class ScopeTimer {
 public:
  /// name: a literal; the timer keeps the pointer.
  explicit ScopeTimer(const char* name);
  ~ScopeTimer();
  ScopeTimer(const ScopeTimer&) = delete;
  ScopeTimer& operator=(const ScopeTimer&) = delete;

  /// Feeds its timer with the time from construction to destruction.
  class Scope {
   public:
    explicit Scope(ScopeTimer& timer);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ScopeTimer& timer_;
    int64_t start_;
  };

  int64_t GetTotal() const { return total_; }  ///< nanoseconds
  uint64_t GetCount() const { return count_; }
  const char* GetName() const { return name_; }

  /// The report text; whole milliseconds, truncated, without a unit.
  static std::string FormatReport(const char* name, uint64_t count, int64_t totalNanoseconds);

  /// Monotonic clock in nanoseconds.
  static int64_t Now();
  /// Pushes a mark on the process-wide tic-toc stack.
  static void Tic(const char* name);
  /// Nanoseconds since the first mark (or since the stack was made when it
  /// holds none); removes every mark.
  static int64_t Toc();
  /// Writes "Elapsed Time : <seconds>\n" to SYSTEM at INFO.
  static void PrintElapsed(int milliseconds);

 private:
  int64_t total_ = 0;
  uint64_t count_ = 0;
  const char* name_;
};
