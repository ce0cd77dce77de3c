#pragma once
/// The largest single heap block a piece of code asks for, as the sanitised
/// build's allocator reports it: a test bounds it to show that a system is
/// held by its non-zeros, not as a square array. The sanitiser's hooks see
/// malloc and operator new alike; in a build without them nothing is
/// recorded and Available() says so.

#include <cstddef>

namespace osmira::test {

class LargestAllocation {
 public:
  /// Starts recording (from zero); one recording at a time.
  LargestAllocation();
  /// Stops recording.
  ~LargestAllocation();
  LargestAllocation(const LargestAllocation&) = delete;
  LargestAllocation& operator=(const LargestAllocation&) = delete;

  /// The largest block in bytes since construction.
  size_t Bytes() const;
  /// Whether allocations can be seen in this build.
  static bool Available();
};

}  // namespace osmira::test
