#include "base/ScopeTimer.h"

#include <chrono>
#include <sstream>
#include <vector>

#include "base/LogStream.h"
#include "base/LogSystem.h"
#include "base/StrUtil.h"

namespace {

struct TicMark {
  int64_t time;
  const char* name;
};

struct TicTocStack {
  int64_t created = ScopeTimer::Now();
  std::vector<TicMark> marks;
  TicTocStack() { marks.reserve(100); }
};

TicTocStack& GetTicTocStack() {
  static TicTocStack stack;
  return stack;
}

}  // namespace

ScopeTimer::ScopeTimer(const char* name) : name_(name) {
  // The registry must exist before the timer so that it can still take the
  // report when static objects are torn down at exit.
  LogSystem::Instance();
}

ScopeTimer::~ScopeTimer() {
  LogStream out(LogChan::PROFILE.Debug);
  out << FormatReport(name_, count_, total_);
}

std::string ScopeTimer::FormatReport(const char* name, uint64_t count, int64_t totalNanoseconds) {
  std::ostringstream text;
  text << "\nSCOPE TIMER RESULT   " << (name ? name : "") << " (" << count
       << " entries) total time spent: " << totalNanoseconds / 1000000 << "\n";
  return text.str();
}

ScopeTimer::Scope::Scope(ScopeTimer& timer) : timer_(timer), start_(Now()) {}

ScopeTimer::Scope::~Scope() {
  timer_.total_ += Now() - start_;
  ++timer_.count_;
}

int64_t ScopeTimer::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ScopeTimer::Tic(const char* name) { GetTicTocStack().marks.push_back({Now(), name}); }

int64_t ScopeTimer::Toc() {
  TicTocStack& stack = GetTicTocStack();
  const int64_t from = stack.marks.empty() ? stack.created : stack.marks.front().time;
  stack.marks.clear();
  return Now() - from;
}

void ScopeTimer::PrintElapsed(int milliseconds) {
  const std::string text = StrUtil::Format("Elapsed Time : %f\n", milliseconds / 1000.0);
  LogSystem::Instance().Write(LogChan::SYSTEM.Info.name, text, LOG_INFO);
}
