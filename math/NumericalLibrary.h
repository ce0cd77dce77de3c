#pragma once
/// Services of the BLAS/LAPACK library that the numerical core relies on:
/// the 64-byte aligned block allocator every matrix uses, and the thread
/// settings the application applies to the library.

#include <cstddef>
#include <cstdint>

namespace AMath {

/// Alignment of every element block handed to BLAS and LAPACK.
inline constexpr size_t kBlockAlignment = 64;

/// A 64-byte aligned block of `bytes` bytes; throws std::bad_alloc when the
/// block cannot be had. Zero bytes give null.
void* AllocAligned(size_t bytes);
/// Releases a block of AllocAligned; null is ignored.
void FreeAligned(void* block) noexcept;

/// Sets the number of threads the library may use inside one call (at least 1).
void SetLibraryThreads(int32_t threads);
int32_t GetLibraryThreads();

/// Dynamic threads and the reproducibility branch have no counterpart in the
/// library in use; they are kept as settings that the system reports and logs.
void SetLibraryDynamicThreads(bool on);
bool GetLibraryDynamicThreads();
void SetLibraryReproducibilityBranch(int32_t branch);
int32_t GetLibraryReproducibilityBranch();

}  // namespace AMath
