#pragma once

// Which sanitizer the build runs under, for gcc (__SANITIZE_*__) and clang
// (__has_feature) alike:
//   VZ_ADDRESS_SANITIZER  the address sanitizer
//   VZ_THREAD_SANITIZER   the thread sanitizer
//   VZ_SANITIZER_HEAP     either: the system heap is the sanitizer's own
// The heap is the process's, not a file's: a sanitized build also defines the
// first two for its plain files, where only some folders are instrumented.

#if defined(__SANITIZE_ADDRESS__) && !defined(VZ_ADDRESS_SANITIZER)
#define VZ_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(VZ_THREAD_SANITIZER)
#define VZ_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(VZ_ADDRESS_SANITIZER)
#define VZ_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer) && !defined(VZ_THREAD_SANITIZER)
#define VZ_THREAD_SANITIZER 1
#endif
#endif
#if defined(VZ_ADDRESS_SANITIZER) || defined(VZ_THREAD_SANITIZER)
#define VZ_SANITIZER_HEAP 1
#endif

// Whether the process runs on a sanitizer's heap. A build that instruments
// only some folders compiles the rest without the macros above, and those
// plain files may still run in a program that carries the sanitizer's
// runtime (every program that links instrumented code does): they ask the
// runtime itself, so that all of a process's code takes the same heap.
#if !defined(VZ_SANITIZER_HEAP)
extern "C" void __asan_init() __attribute__((weak));
extern "C" void __tsan_init() __attribute__((weak));
#endif
inline bool VzSanitizerHeapInUse()
{
#if defined(VZ_SANITIZER_HEAP)
    return true;
#else
    return &__asan_init != nullptr || &__tsan_init != nullptr;
#endif
}
