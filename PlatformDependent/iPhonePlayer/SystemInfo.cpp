#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

#include <atomic>
#include <sched.h>
#include <unistd.h>

namespace
{
    int32_t QueryProcessorCount()
    {
        // The affinity mask is what this process may actually use (containers and
        // taskset narrow it); fall back on the online count when it is unavailable.
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0)
        {
            const int count = CPU_COUNT(&set);
            if (count > 0)
                return count;
        }
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? static_cast<int32_t>(online) : 1;
    }
}

int32_t GetProcessorCount()
{
    static std::atomic<int32_t> s_Count{0};
    int32_t count = s_Count.load(std::memory_order_relaxed);
    if (count == 0)
    {
        count = QueryProcessorCount();
        s_Count.store(count, std::memory_order_relaxed);
    }
    return count;
}

int32_t GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    const uint64_t bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    return static_cast<int32_t>(bytes >> 20);
}
