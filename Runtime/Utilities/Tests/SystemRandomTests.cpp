/*
 * Checks the system random source, the conversion of Unix time to 100-nanosecond ticks, and the
 * identifiers generated from random data. The device paths are parameters of the inner read
 * function, so missing and short devices can be imitated with ordinary files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/SystemRandom.h"
#include "Runtime/Utilities/Word.h"

TEST(SystemRandom, ReadsExactlyTheRequestedBytes)
{
    uint8_t a[32] = {};
    uint8_t b[32] = {};
    ASSERT_TRUE(ReadSystemRandomBytes(a, sizeof(a)));
    ASSERT_TRUE(ReadSystemRandomBytes(b, sizeof(b)));
    // Two equal runs of 32 random bytes are too unlikely to matter, so a match means the buffer
    // was not filled.
    EXPECT_NE(0, std::memcmp(a, b, sizeof(a)));
}

TEST(SystemRandom, FailsWhenDevicesAreMissingOrShort)
{
    uint8_t buf[16];
    EXPECT_FALSE(ReadRandomBytesFromDevices("/nonexistent/urandom", "/nonexistent/random", buf, sizeof(buf)));

    char path[] = "/tmp/vz_short_randomXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(8, write(fd, "12345678", 8));
    close(fd);
    // The file holds 8 bytes and 16 are asked for. A partial read counts as failure, and the
    // second device may be null.
    EXPECT_FALSE(ReadRandomBytesFromDevices(path, nullptr, buf, sizeof(buf)));
    // The fallback device is used when the first cannot be opened.
    EXPECT_TRUE(ReadRandomBytesFromDevices("/nonexistent/urandom", path, buf, 8));
    EXPECT_EQ(0, std::memcmp(buf, "12345678", 8));
    unlink(path);
}

TEST(Ticks, CountFromYearOneInHundredNanoseconds)
{
    EXPECT_EQ(621355968000000000LL, UnixSecondsToTicks(0));
    EXPECT_EQ(621355968000000000LL + 10000000LL, UnixSecondsToTicks(1));
    // 2000-01-01 00:00:00 UTC is 946,684,800 Unix seconds.
    EXPECT_EQ(630822816000000000LL, UnixSecondsToTicks(946684800));

    int64_t now = GetCurrentTimeTicks();
    int64_t seconds = static_cast<int64_t>(time(nullptr));
    // The clocks are read one after the other and time() drops the fraction of a second, so two
    // seconds of difference are allowed.
    EXPECT_NEAR(static_cast<double>(UnixSecondsToTicks(seconds)), static_cast<double>(now), 2.0 * 10000000.0);
}

TEST(GUID, GeneratedIdentifiersAreVersion4AndDistinct)
{
    GUID a = GenerateGUID();
    GUID b = GenerateGUID();
    EXPECT_NE(a, b);
    for (const GUID& g : {a, b})
    {
        uint8_t bytes[16];
        std::memcpy(bytes, g.data, 16);
        // Byte 6 holds the version in its high half, and byte 8 holds the variant in its top two
        // bits.
        EXPECT_EQ(0x40, bytes[6] & 0xF0);
        EXPECT_EQ(0x80, bytes[8] & 0xC0);
    }
    EXPECT_EQ(a.data[0] ^ a.data[1] ^ a.data[2] ^ a.data[3], GUIDHash(a));
}
