#include "Runtime/Utilities/PlatformSystemInfo.h"

#include "Platform/AppShell/Clock.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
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

namespace
{
    bool ReadIdentifierFile(const char* path, char* out, size_t capacity)
    {
        FILE* file = std::fopen(path, "r");
        if (file == nullptr)
            return false;
        size_t length = std::fread(out, 1, capacity - 1, file);
        std::fclose(file);
        while (length > 0 && std::isspace(static_cast<unsigned char>(out[length - 1])))
            --length;
        out[length] = '\0';
        return length > 0;
    }
}

double GetSecondsSinceBoot()
{
    // The process clock: the kernel's time since boot, or the stepped clock of
    // tests and the headless driver. It never jumps when the wall clock is set.
    return appshell::GetClockSeconds();
}

const char* GetDeviceUniqueIdentifier()
{
    static char s_Identifier[128];
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        if (!ReadIdentifierFile("/etc/machine-id", s_Identifier, sizeof(s_Identifier)) &&
            !ReadIdentifierFile("/var/lib/dbus/machine-id", s_Identifier, sizeof(s_Identifier)))
        {
            if (gethostname(s_Identifier, sizeof(s_Identifier) - 1) != 0)
                s_Identifier[0] = '\0';
            s_Identifier[sizeof(s_Identifier) - 1] = '\0';
        }
    });
    return s_Identifier;
}
