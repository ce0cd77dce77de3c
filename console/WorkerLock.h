#pragma once
/// The worker lock: a recursive lock that a thread can release completely
/// and take back to the same depth, so that a nested job loop, a dialog or a
/// host notification lets other threads in while the outer work waits.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace IOsmira {

class AWorkerLock {
 public:
  void lock();
  bool try_lock();
  void unlock();

  /// When the lock is free or held by the calling thread: releases every
  /// level this thread holds and answers how many; 0 when another thread
  /// holds it (nothing is released then).
  int ReleaseAll();
  /// Takes the lock depth times.
  void Reacquire(int depth);
  /// The levels the calling thread holds.
  int GetDepthOfThisThread() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;
  int depth_ = 0;
};

/// Releases the calling thread's levels for its lifetime.
class AWorkerLockRelease {
 public:
  explicit AWorkerLockRelease(AWorkerLock& lock) : lock_(lock), depth_(lock.ReleaseAll()) {}
  ~AWorkerLockRelease() { lock_.Reacquire(depth_); }
  AWorkerLockRelease(const AWorkerLockRelease&) = delete;
  AWorkerLockRelease& operator=(const AWorkerLockRelease&) = delete;

 private:
  AWorkerLock& lock_;
  int depth_;
};

}  // namespace IOsmira
