#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// This file's own names: its test program compiles as one unit.
namespace IosPlatformServicesTestsFile
{

// The slots of the table that hold no function: the engine would call null.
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

TEST(IosPlatformServices, TheShellAnswersEveryEntryAndItsProgramsRunOnIt)
{
    const PlatformServices& shell = IosPlayerPlatformServices();
    EXPECT_EQ(UnsetEntries(shell), std::vector<size_t>());
    // Handed in as the program started.
    EXPECT_EQ(GetPlatformServices().createScreenManager, shell.createScreenManager);
    EXPECT_EQ(GetPlatformServices().getTouch, shell.getTouch);
}

} // namespace IosPlatformServicesTestsFile
