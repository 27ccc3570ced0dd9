/*
 * Fills a buffer from an operating system random device and turns clock readings into integer tick
 * counts.
 */
#include "Runtime/Utilities/SystemRandom.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

bool ReadRandomBytesFromDevices(const char* primary, const char* fallback, void* buffer, size_t count)
{
    int fd = primary != nullptr ? open(primary, O_RDONLY | O_CLOEXEC) : -1;
    // The fallback is used only when the first open fails, not when a read comes up short.
    if (fd < 0 && fallback != nullptr)
        fd = open(fallback, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t n;
    // A signal can interrupt the read, so EINTR repeats it.
    do
    {
        n = read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    close(fd);
    return n >= 0 && static_cast<size_t>(n) == count;
}

bool ReadSystemRandomBytes(void* buffer, size_t count)
{
    return ReadRandomBytesFromDevices("/dev/urandom", "/dev/random", buffer, count);
}

int64_t GetCurrentTimeTicks()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    // Both parts become 100 ns units: 1 s and 5 us add 10,000,050 to the epoch offset.
    return static_cast<int64_t>(tv.tv_sec) * 10000000LL + static_cast<int64_t>(tv.tv_usec) * 10LL + kTicksAtUnixEpoch;
}

int64_t UnixSecondsToTicks(int64_t seconds)
{
    return seconds * 10000000LL + kTicksAtUnixEpoch;
}

uint64_t GetAbsoluteTimeTicks()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<uint64_t>(ts.tv_nsec);
}
