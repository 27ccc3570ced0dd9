/*
 * Serves category, marker and clock queries from static data. The category table is expanded once
 * from a compact source list, markers form a lock-free linked list that grows at the front, and
 * tick conversions read a timebase kept in a single atomic word. The three parts share no state.
 */
#include "Runtime/Misc/ProfilerCategories.h"

#include <atomic>
#include <ctime>

namespace
{
    struct CategorySource
    {
        const char* name;
        uint32_t color;
    };
    // The position is the category index, so the order matters: kProfilerCategoryInternal is 22
    // and must land on "Internal".
    const CategorySource kCategories[kProfilerCategoryCount] = {
        {"Render", 0x7b9e05ff},     {"Scripts", 0x3488a7ff},    {"Managed Jobs", 0x3488a7ff},
        {"Zudiz Jobs", 0x3488a7ff}, {"GUI", 0x7a7b1eff},        {"Physics", 0xcc7000ff},
        {"Animation", 0x5ab2bcff},  {"AI", 0x7a7b1eff},         {"Audio", 0x50a05dff},
        {"Video", 0x7a7b1eff},      {"Particles", 0x7a7b1eff},  {"Gi", 0x882807ff},
        {"Network", 0x7a7b1eff},    {"Loading", 0x7a7b1eff},    {"Other", 0x7a7b1eff},
        {"GC", 0x72680cff},         {"VSync", 0xc5a206ff},      {"Overhead", 0x7a7b1eff},
        {"PlayerLoop", 0x7a7b1eff}, {"Director", 0x7a7b1eff},   {"VR", 0x7a7b1eff},
        {"NativeMem", 0xb2194cff},  {"Internal", 0x646464bf},   {"FileIO", 0x7a7b1eff},
        {"UI Layout", 0x614985ff},  {"UI Render", 0x614985ff},  {"VFX", 0x7a7b1eff},
        {"Build Interface", 0x4ec9b0ff}, {"Input", 0x4ec9f0ff},
    };

    struct CategoryTable
    {
        ProfilerCategory entries[kProfilerCategoryCount];
        CategoryTable()
        {
            for (int32_t i = 0; i < kProfilerCategoryCount; ++i)
            {
                const uint32_t c = kCategories[i].color;
                // Each cast keeps the low eight bits after the shift: 0x7b9e05ff gives r 0x7b, g
                // 0x9e, b 0x05 and a 0xff.
                entries[i] = ProfilerCategory{kCategories[i].name, c, uint8_t(c >> 24), uint8_t(c >> 16),
                                              uint8_t(c >> 8), uint8_t(c)};
            }
        }
    };
    const CategoryTable& Categories()
    {
        // Built on the first call, once even if threads race; entry pointers handed out stay valid
        // because the table is static.
        static const CategoryTable s_Table;
        return s_Table;
    }

    std::atomic<ProfilerMarker*> s_FirstMarker{nullptr};

    // The monotonic clock counts nanoseconds: a 1/1 timebase.
    std::atomic<uint64_t> s_Timebase{(uint64_t(1) << 32) | 1u};
}

const ProfilerCategory* GetProfilerCategory(int32_t index)
{
    return index >= 0 && index < kProfilerCategoryCount ? &Categories().entries[index] : nullptr;
}

const char* GetProfilerCategoryName(int32_t index)
{
    const ProfilerCategory* category = GetProfilerCategory(index);
    return category != nullptr ? category->name : nullptr;
}

uint32_t GetProfilerCategoryColor(int32_t index)
{
    const ProfilerCategory* category = GetProfilerCategory(index);
    return category != nullptr ? category->color : 0;
}

void InitializeProfilerMarker(ProfilerMarker& marker, uint16_t category, const char* name, uint16_t flags)
{
    marker.id = -1;
    marker.flags = flags;
    marker.categoryIndex = category;
    marker.name = name;
    marker.metadata = nullptr;
    // A failed exchange reloads first with the current head, and the loop links to that instead.
    // Release makes the filled fields visible to a reader that acquires the head. The marker must
    // stay alive while listed, and be added once: pushing the head again would link it to itself.
    ProfilerMarker* first = s_FirstMarker.load(std::memory_order_relaxed);
    do
        marker.next = first;
    while (!s_FirstMarker.compare_exchange_weak(first, &marker, std::memory_order_release, std::memory_order_relaxed));
}

ProfilerMarker* GetFirstProfilerMarker()
{
    return s_FirstMarker.load(std::memory_order_acquire);
}

Profiler* GetProfiler()
{
    return nullptr;
}

uint64_t GetProfilerTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

void SetProfilerTimebase(uint32_t numerator, uint32_t denominator)
{
    s_Timebase.store((uint64_t(numerator) << 32) | denominator, std::memory_order_relaxed);
}

void GetProfilerTimebase(uint32_t& numerator, uint32_t& denominator)
{
    const uint64_t timebase = s_Timebase.load(std::memory_order_relaxed);
    numerator = uint32_t(timebase >> 32);
    denominator = uint32_t(timebase);
}

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    uint32_t numerator, denominator;
    GetProfilerTimebase(numerator, denominator);
    if (denominator == 0)
        return 0;
    // Multiplying first keeps the fraction until the end: 10 ticks at 125/3 give 1250 / 3 = 416,
    // while dividing first would give 375.
    return ticks * numerator / denominator;
}

double TicksToSeconds(uint64_t ticks)
{
    uint32_t numerator, denominator;
    GetProfilerTimebase(numerator, denominator);
    // The 1e-9 turns nanoseconds into seconds: 3000000000 ticks at 1/1 give 3.0.
    const double factor = denominator == 0 ? 0.0 : double(numerator) / double(denominator) * 1e-9;
    return double(ticks) * factor;
}
