/*
 * Checks the mapping between key names and codes in both directions, including names and codes
 * that have no partner. Each test calls BuildKeyNameMap before its first lookup.
 */
#include "Runtime/Input/KeyCodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(KeyCodesTests, NamesAndCodesMapBothWays)
{
    BuildKeyNameMap();
    struct Case
    {
        const char* name;
        int32_t code;
    } cases[] = {
        {"backspace", 8}, {"tab", 9}, {"clear", 12}, {"return", 13}, {"pause", 19}, {"escape", 27},
        {"space", 32}, {"!", 33}, {"0", 48}, {"9", 57}, {"@", 64}, {"[", 91}, {"`", 96}, {"a", 97},
        {"z", 122}, {"{", 123}, {"~", 126}, {"delete", 127}, {"world 0", 160}, {"world 95", 255},
        {"[0]", 256}, {"[9]", 265}, {"[.]", 266}, {"[+]", 270}, {"enter", 271}, {"equals", 272},
        {"up", 273}, {"left", 276}, {"insert", 277}, {"page down", 281}, {"f1", 282}, {"f15", 296},
        {"numlock", 300}, {"scroll lock", 302}, {"right shift", 303}, {"left cmd", 310},
        {"left super", 311}, {"alt gr", 313}, {"undo", 322}, {"mouse 0", 323}, {"mouse 6", 329},
        {"joystick button 0", 330}, {"joystick button 19", 349}, {"joystick 1 button 0", 350},
        {"joystick 16 button 19", 669},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetKeyCodeForName(c.name), c.code) << c.name;
        EXPECT_EQ(KeyCodeToName(c.code), c.name) << c.code;
    }
}

TEST(KeyCodesTests, UnnamedCodesAndUnknownNamesGiveEmptyAndZero)
{
    BuildKeyNameMap();
    // Matching is case-sensitive, so "A" and "Space" fail where "a" and "space" succeed. The
    // numbered names are each one past the last valid index.
    for (const char* name : {"", "A", "Z", "joystick 17 button 0", "joystick button 20", "mouse 7", "f16", "Space"})
        EXPECT_EQ(GetKeyCodeForName(name), 0) << name;
    EXPECT_EQ(GetKeyCodeForName(nullptr), 0);
    for (int32_t code : {0, 7, 10, 11, 14, 18, 20, 26, 28, 31, 65, 90, 128, 159, 297, 299, 670, -1, 100000})
        EXPECT_EQ(KeyCodeToName(code), "") << code;

    // Every name is unique, so each named code maps back to itself.
    std::set<std::string> names;
    int named = 0;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        const core::string name = KeyCodeToName(code);
        if (name.empty())
            continue;
        ++named;
        // The insert fails on a duplicate name, which would make the way back from name to code
        // ambiguous.
        EXPECT_TRUE(names.insert(name.c_str()).second) << name.c_str();
        EXPECT_EQ(GetKeyCodeForName(name), code);
    }
    // The subtracted numbers are the runs of unnamed codes: 0-7, 10-11, 14-18, 20-26, 28-31,
    // 65-90, 128-159 and 297-299, 87 in total. Naming a code inside a run changes this sum.
    EXPECT_EQ(named, kKeyCodeCount - 8 - 2 - 5 - 7 - 4 - 26 - 32 - 3);
}

// The code is 330 + row * 20 + button, so row 16 with button 19 gives 330 + 320 + 19 = 669. A row
// or button out of range gives 0, the same value as an unknown name.
TEST(KeyCodesTests, JoystickButtonCodesCoverSeventeenRowsOfTwentyButtons)
{
    BuildKeyNameMap();
    EXPECT_EQ(GetJoystickButtonKeyCode(0, 0), 330);
    EXPECT_EQ(GetJoystickButtonKeyCode(1, 0), GetKeyCodeForName("joystick 1 button 0"));
    EXPECT_EQ(GetJoystickButtonKeyCode(16, 19), 669);
    EXPECT_EQ(GetJoystickButtonKeyCode(17, 0), 0);
    EXPECT_EQ(GetJoystickButtonKeyCode(0, 20), 0);
    EXPECT_EQ(GetJoystickButtonKeyCode(-1, 0), 0);
    EXPECT_EQ(GetJoystickButtonKeyCode(0, -1), 0);
}
