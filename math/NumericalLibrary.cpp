/*
 * Allocates aligned blocks and applies thread settings to OpenBLAS. Only the thread count reaches
 * the library; the other two settings are plain globals without locking, set and read back here.
 */
#include "math/NumericalLibrary.h"

#include <cblas.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/LogSystem.h"

namespace AMath {

namespace {
bool gDynamicThreads = false;
int32_t gReproducibilityBranch = 4;
}  // namespace

// Rounds the size up to whole alignment units: 100 bytes become 163 / 64 * 64 = 128.
void* AllocAligned(size_t bytes) {
  if (bytes == 0) return nullptr;
  // aligned_alloc wants a multiple of the alignment.
  const size_t rounded = (bytes + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
  // Close to the largest size_t the sum above wraps round, which shows as a rounded size below the
  // requested one.
  if (rounded < bytes) throw std::bad_alloc();
  void* block = std::aligned_alloc(kBlockAlignment, rounded);
  if (!block) throw std::bad_alloc();
  return block;
}

void FreeAligned(void* block) noexcept { std::free(block); }

void SetLibraryThreads(int32_t threads) {
  // Zero and negative counts become 1.
  threads = std::max<int32_t>(threads, 1);
  openblas_set_num_threads(threads);
  Log(LogChan::MATH.Debug, "Numerical library threads: %d\n", static_cast<int>(threads));
}

int32_t GetLibraryThreads() { return openblas_get_num_threads(); }

void SetLibraryDynamicThreads(bool on) {
  gDynamicThreads = on;
  Log(LogChan::MATH.Debug, "Numerical library dynamic threads: %s\n", on ? "On" : "Off");
}

bool GetLibraryDynamicThreads() { return gDynamicThreads; }

void SetLibraryReproducibilityBranch(int32_t branch) {
  gReproducibilityBranch = branch;
  Log(LogChan::MATH.Debug, "Numerical library reproducibility branch: %d\n", static_cast<int>(branch));
}

int32_t GetLibraryReproducibilityBranch() { return gReproducibilityBranch; }

}  // namespace AMath
