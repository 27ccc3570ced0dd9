/*
 * Checks the Fontconfig source against the fonts of the machine, and the installing and removing
 * of a source with a fake.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/SystemFonts/SystemFonts.h"

namespace SystemFontsTestsFile
{
// The machine's Fontconfig: only DejaVu Sans is relied on (a build package).
TEST(SystemFonts, FontconfigListsAndMatchesOnlyTheAskedFamily)
{
    FontconfigSystemFontSource source;
    const std::vector<SystemFontInfo> fonts = source.EnumerateSystemFonts();
    const auto dejavu = std::find_if(fonts.begin(), fonts.end(), [](const SystemFontInfo& f) {
        return f.familyName == "DejaVu Sans" && !f.bold && !f.italic;
    });
    // Without this font there is nothing to compare with, so the test skips instead of failing.
    if (dejavu == fonts.end())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    EXPECT_FALSE(dejavu->path.empty());
    EXPECT_GE(dejavu->faceIndex, 0);

    const SystemFontInfo match = source.QuerySystemFont("DejaVu Sans", true, false);
    EXPECT_EQ(match.familyName, "DejaVu Sans");
    EXPECT_FALSE(match.path.empty());
    EXPECT_TRUE(source.QuerySystemFont("No Such Family Anywhere", false, false).path.empty())
        << "a substitute of another family is no answer";
}

TEST(SystemFonts, TheInstalledSourceIsAskedUntilRemoved)
{
    FakeSystemFontSource fake;
    SystemFontInfo info;
    info.familyName = "Fake Sans";
    info.path = "/fonts/fake.ttf";
    // The sole entry is bold, so the regular query below has to fall back to another style of the
    // family.
    info.bold = true;
    fake.fonts.push_back(info);
    ISystemFontSource* previous = SetSystemFontSource(&fake);
    EXPECT_EQ(GetSystemFontSource().QuerySystemFont("Fake Sans", false, false).path, "/fonts/fake.ttf")
        << "another style of the family";
    EXPECT_TRUE(GetSystemFontSource().QuerySystemFont("Other", false, false).path.empty());
    // A query that finds nothing is recorded too, in call order.
    EXPECT_EQ(fake.queries, (std::vector<std::string>{"Fake Sans", "Other"}));
    // The fake is local to this test, so it must be uninstalled before it goes out of scope.
    SetSystemFontSource(nullptr);
    EXPECT_NE(&GetSystemFontSource(), &fake);
    (void)previous;
}
}
