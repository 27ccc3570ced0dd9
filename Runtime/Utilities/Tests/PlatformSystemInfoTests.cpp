/*
 * These tests compare the system queries with what the kernel reports through its own calls:
 * processor affinity, physical memory and time since boot. The processor count and the device
 * identifier must also stay the same from call to call.
 */
#include "Runtime/Utilities/PlatformSystemInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sched.h>
#include <string>
#include <time.h>
#include <unistd.h>

TEST(SystemInfoTests, ProcessorCountIsTheUsableProcessorsAndStaysCached)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    const int32_t count = GetProcessorCount();
    EXPECT_EQ(count, CPU_COUNT(&set));
    EXPECT_GE(count, 1);

    // Narrowing the affinity afterwards does not change the cached answer.
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first processor from the current mask, since one outside it might not be
    // permitted.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
        {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(GetProcessorCount(), count);
    // The affinity outlives this test, so the original mask is put back for those that follow.
    sched_setaffinity(0, sizeof(set), &set);
}

TEST(SystemInfoTests, PhysicalMemoryIsTheByteCountShiftedBy20)
{
    // Shifting by 20 divides by 1048576 and drops any partial megabyte.
    const uint64_t bytes = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGE_SIZE));
    EXPECT_EQ(GetPhysicalMemoryMB(), static_cast<int32_t>(bytes >> 20));
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
}

TEST(SystemInfoTests, SecondsSinceBootFollowTheKernelsUptime)
{
    timespec up;
    ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &up), 0);
    const double uptime = static_cast<double>(up.tv_sec) + static_cast<double>(up.tv_nsec) * 1e-9;
    const double first = GetSecondsSinceBoot();
    EXPECT_NEAR(first, uptime, 0.5);
    const double second = GetSecondsSinceBoot();
    EXPECT_GE(second, first);
}

TEST(SystemInfoTests, DeviceIdentifierIsStableText)
{
    const char* id = GetDeviceUniqueIdentifier();
    ASSERT_NE(id, nullptr);
    // The copy is needed because equal addresses alone would not reveal text rewritten in place.
    const std::string copy = id;
    EXPECT_EQ(GetDeviceUniqueIdentifier(), id) << "the text stays where it is";
    EXPECT_EQ(copy, GetDeviceUniqueIdentifier());
    EXPECT_EQ(copy.find('\n'), std::string::npos);
}
