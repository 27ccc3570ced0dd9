#pragma once
// Random bytes and time readings of the operating system.
#include <cstddef>
#include <cstdint>

// Random bytes of the operating system: "/dev/urandom", else "/dev/random"
// opened non-blocking. True only when exactly `count` bytes were read.
bool ReadSystemRandomBytes(void* buffer, size_t count);

// The same over two given device paths (tests point it at missing or short
// files).
bool ReadRandomBytesFromDevices(const char* primary, const char* fallback, void* buffer, size_t count);

// Wall-clock time in 100-nanosecond ticks since 0001-01-01 00:00.
int64_t GetCurrentTimeTicks();
int64_t UnixSecondsToTicks(int64_t seconds);
inline constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;

// Monotonic high-resolution tick count (nanoseconds); the seed mixer's
// stand-in for the processor's absolute time.
uint64_t GetAbsoluteTimeTicks();
