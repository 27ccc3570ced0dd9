#include "Runtime/Misc/PlatformServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ScriptingGraphicsCaps.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Display.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

// This file's own names: its test program compiles as one unit.
namespace PlatformServicesTestsFile
{

// The slots of a table of function pointers that hold none.
std::vector<size_t> UnsetEntries(const PlatformServices& table)
{
    static_assert(sizeof(PlatformServices) % sizeof(void*) == 0, "a table of function pointers only");
    uintptr_t slots[sizeof(PlatformServices) / sizeof(void*)];
    std::memcpy(slots, &table, sizeof(table));
    std::vector<size_t> unset;
    for (size_t i = 0; i < sizeof(slots) / sizeof(slots[0]); ++i)
        if (slots[i] == 0)
            unset.push_back(i);
    return unset;
}

namespace
{
    int s_SizeQueries = 0;
    void CountedSize(void*, int32_t* w, int32_t* h)
    {
        ++s_SizeQueries;
        *w = 640;
        *h = 480;
    }
    int32_t SecondDisplay(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
    {
        *rx = x - 100;
        *ry = y - 50;
        return 1;
    }
    int32_t Tablet() { return 2; }
    int32_t Phone() { return 1; }

    // Hands the engine a table for one case and gives the stand-in back after.
    struct HandedTable
    {
        PlatformServices previous = GetPlatformServices();
        explicit HandedTable(const PlatformServices& table) { SetPlatformServices(table); }
        ~HandedTable() { SetPlatformServices(previous); }
    };
}

TEST(PlatformServices, EveryEntryOfTheNoShellTableAndOfTheOneInForceIsSet)
{
    EXPECT_EQ(UnsetEntries(NoPlatformServices()), std::vector<size_t>());
    EXPECT_EQ(UnsetEntries(GetPlatformServices()), std::vector<size_t>());
}

// The engine keeps a copy: what the caller changes afterwards is not seen.
TEST(PlatformServices, TheEngineCallsThroughACopyOfTheTableItWasHanded)
{
    PlatformServices table = NoPlatformServices();
    table.relativeMouseAt = &SecondDisplay;
    table.deviceType = &Tablet;
    HandedTable handed(table);
    table.deviceType = &Phone;

    int32_t rx = 0;
    int32_t ry = 0;
    EXPECT_EQ(DisplayBindings::RelativeMouseAtImpl(300, 200, &rx, &ry), 1);
    EXPECT_EQ(rx, 200);
    EXPECT_EQ(ry, 150);
    EXPECT_EQ(SystemInfoBindings::GetDeviceType(), 2);
}

// Without a display handle the platform is not asked and the outputs stay.
TEST(PlatformServices, ADisplaySizeIsAskedOnlyForADisplay)
{
    PlatformServices table = NoPlatformServices();
    table.displaySystemSize = &CountedSize;
    table.displayRenderingSize = &CountedSize;
    HandedTable handed(table);
    s_SizeQueries = 0;

    int32_t w = -1;
    int32_t h = -1;
    DisplayBindings::GetSystemExtImpl(nullptr, &w, &h);
    DisplayBindings::GetRenderingExtImpl(nullptr, &w, &h);
    EXPECT_EQ(s_SizeQueries, 0);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);

    int display = 0;
    DisplayBindings::GetRenderingExtImpl(&display, &w, &h);
    EXPECT_EQ(s_SizeQueries, 1);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

} // namespace PlatformServicesTestsFile
