#pragma once

// The vertex and matrix kernels fuse their products with std::fmaf exactly
// where their results are meant to fuse. Each kernel is built twice, for
// processors with fused multiply-add and for those without, and the loader
// picks one, so the fused steps are single instructions where the processor
// has them and stay correct (if slower) where it has not.

// The thread sanitizer's runtime is not up yet when the loader runs the
// clones' resolvers, so its builds keep one kernel.
#if defined(__SANITIZE_THREAD__)
#define VZ_THREAD_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VZ_THREAD_SANITIZER_BUILD 1
#endif
#endif

// Clang (the fuzz build's compiler) leaves the cloned entry points of a
// shared library unresolved, so only GCC builds clone.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(VZ_NO_KERNEL_CLONES) && \
    !defined(VZ_THREAD_SANITIZER_BUILD)
#define VZ_KERNEL_ENTRY __attribute__((target_clones("fma", "default")))
#else
#define VZ_KERNEL_ENTRY
#endif
#define VZ_KERNEL_BODY inline __attribute__((always_inline))
