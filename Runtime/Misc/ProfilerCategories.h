#pragma once

// The profiler's vocabulary without a profiler: the fixed category table
// with display colours, the static marker list, and the conversion of the
// high-resolution clock to nanoseconds and seconds.

#include <cstdint>

enum
{
    kProfilerCategoryCount = 29,
    kProfilerCategoryInternal = 22,
};

struct ProfilerCategory
{
    const char* name;
    // 0xRRGGBBAA, and the same as bytes.
    uint32_t color;
    uint8_t r, g, b, a;
};

// Null name and zero colour past the table.
const char* GetProfilerCategoryName(int32_t index);
uint32_t GetProfilerCategoryColor(int32_t index);
const ProfilerCategory* GetProfilerCategory(int32_t index);

// Declared as a static object by code that times something.
struct ProfilerMarker
{
    int32_t id;
    uint16_t flags;
    uint16_t categoryIndex;
    const char* name;
    void* metadata;
    ProfilerMarker* next;
};

// Fills the record and puts it at the front of the static marker list; no
// profiler exists in this player to register it with.
void InitializeProfilerMarker(ProfilerMarker& marker, uint16_t category, const char* name, uint16_t flags);
ProfilerMarker* GetFirstProfilerMarker();

// Always null: no profiler collects samples in this player.
class Profiler;
Profiler* GetProfiler();

// The high-resolution clock, in ticks.
uint64_t GetProfilerTicks();
// ticks x numerator / denominator in unsigned 64-bit arithmetic; 0 when the
// denominator is 0.
uint64_t TicksToNanoseconds(uint64_t ticks);
double TicksToSeconds(uint64_t ticks);
// The timebase as read from the system at start; tests set their own.
void SetProfilerTimebase(uint32_t numerator, uint32_t denominator);
void GetProfilerTimebase(uint32_t& numerator, uint32_t& denominator);
