#pragma once
/// The interior-point kernels run in every iteration, so they are built for
/// wider vector units as well as for the base x86-64, and the loader picks
/// the one the processor runs. The project compiles with -ffp-contract=off:
/// no clone fuses a multiply and an add, every clone rounds as the base one
/// does, and results agree to the bit on every processor. Sanitised builds
/// get no clones.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define OSMIRA_CLONED_KERNEL __attribute__((target_clones("arch=x86-64-v3", "default")))
/// For the passes that gain from 512-bit vectors too.
#define OSMIRA_CLONED_KERNEL_WIDE __attribute__((target_clones("avx512f", "avx2", "default")))
/// For a kernel whose plain stores should stay vector stores: the compiler
/// would otherwise hand a loop of them to memset.
#define OSMIRA_CLONED_STORE_KERNEL_WIDE \
  __attribute__((optimize("no-tree-loop-distribute-patterns"), target_clones("avx512f", "avx2", "default")))
/// For the 512-bit body of a kernel whose generic 64-byte vectors narrower
/// clones would split badly (their comparisons and selects become scalar
/// code): it runs where ProcessorHasAvx512() says so, and a cloned body
/// with narrower vectors elsewhere.
#define OSMIRA_AVX512_KERNEL __attribute__((target("avx512f")))
#define OSMIRA_HAS_AVX512_KERNELS 1
inline bool ProcessorHasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}
#else
#define OSMIRA_CLONED_KERNEL
#define OSMIRA_CLONED_KERNEL_WIDE
#define OSMIRA_CLONED_STORE_KERNEL_WIDE
#define OSMIRA_HAS_AVX512_KERNELS 0
#endif
