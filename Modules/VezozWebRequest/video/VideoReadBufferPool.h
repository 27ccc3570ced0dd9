#pragma once

// The process-wide pool of read buffers of file-region clips: eight size
// classes of 128 KiB to 16 MiB, the last released buffer lent out first, and
// a one-second timer that frees what stays idle.

#include <cstdint>

namespace VideoReadBufferPool
{
    constexpr int kClassCount = 8;
    constexpr uint32_t kSmallestClassSize = 128u * 1024u;
    constexpr uint32_t kLargestSize = 16u * 1024u * 1024u;

    // The class a request of `size` bytes (1 to 16 MiB) falls in.
    int SizeClassOf(uint32_t size);
    inline uint32_t ClassBufferSize(int sizeClass) { return kSmallestClassSize << sizeClass; }

    // A buffer of the class's full size. A request of 0 bytes gets no buffer
    // (null) and never reaches the classes.
    void* Acquire(uint32_t size);
    // `size` is the one the buffer was acquired with.
    void Release(void* buffer, uint32_t size);

    // One tick of the trimming timer; the timer calls it every second.
    void Trim();
    int32_t PooledCount();
    int32_t PooledCountOfClass(int sizeClass);
    bool IsTimerRunning();
    // Frees every pooled buffer and stops the timer (engine shut-down).
    void Destroy();
}
