/*
 * Keeps an owner thread and a depth behind a mutex that is held just long enough to read or change
 * them. A thread that finds another owner sleeps on the condition variable until the depth is back
 * at 0. The owner is set exactly while the depth is above 0, so every path that empties the depth
 * also clears the owner.
 */
#include "console/WorkerLock.h"

namespace IOsmira {

void AWorkerLock::lock() {
  std::unique_lock<std::mutex> guard(mutex_);
  const std::thread::id self = std::this_thread::get_id();
  released_.wait(guard, [&] { return depth_ == 0 || owner_ == self; });
  owner_ = self;
  ++depth_;
}

bool AWorkerLock::try_lock() {
  std::lock_guard<std::mutex> guard(mutex_);
  const std::thread::id self = std::this_thread::get_id();
  if (depth_ != 0 && owner_ != self) return false;
  owner_ = self;
  ++depth_;
  return true;
}

void AWorkerLock::unlock() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    released_.notify_all();
  }
}

int AWorkerLock::ReleaseAll() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return 0;
  const int depth = depth_;
  depth_ = 0;
  owner_ = std::thread::id();
  released_.notify_all();
  return depth;
}

// A depth of 0, as ReleaseAll answers to a thread that held nothing, takes no lock.
void AWorkerLock::Reacquire(int depth) {
  for (int i = 0; i < depth; ++i) lock();
}

int AWorkerLock::GetDepthOfThisThread() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return owner_ == std::this_thread::get_id() ? depth_ : 0;
}

}  // namespace IOsmira
