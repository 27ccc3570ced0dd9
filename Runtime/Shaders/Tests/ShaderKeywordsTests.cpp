/*
 * Tests the process-wide table that gives shader keywords their indices, the text form of keyword
 * sets, the merging of material keywords for the length of one call, and the ids of shader tags.
 * Tests that expect exact indices from the keyword table run in a fixture that rebuilds it before
 * and after each of them. The others compare names or set fixed indices themselves, so the state
 * of the table does not matter to them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    // The keyword map is process-wide: these tests count from the built-in
    // names alone, and leave no names of theirs to the tests that follow.
    class FreshShaderKeywords : public testing::Test
    {
    protected:
        void SetUp() override { Reset(); }
        void TearDown() override { Reset(); }
        // Cleanup must come first so that Init numbers the built-in names from 0 again. Running it
        // before a test matters as well: a name left by an earlier test would already hold index
        // 33.
        static void Reset()
        {
            CleanupShaderKeywords();
            InitShaderKeywords();
        }
    };
}

// The last built-in keyword checked has index 32, so the first new name gets 33. Asking again with
// another second argument returns the same index, and an index without a name gives an empty
// string.
TEST_F(FreshShaderKeywords, BuiltInKeywordsHoldTheirIndicesAndUserOnesFollow)
{
    EXPECT_EQ(0, GetShaderKeywordIndex("SPOT", 1));
    EXPECT_EQ(25, GetShaderKeywordIndex("INSTANCING_ON", 1));
    EXPECT_EQ(26, GetShaderKeywordIndex("PROCEDURAL_INSTANCING_ON", 1));
    EXPECT_EQ(32, GetShaderKeywordIndex("EDITOR_VISUALIZATION", 1));
    EXPECT_EQ(33, GetShaderKeywordIndex("_MY_FIRST_KEYWORD", 1));
    EXPECT_EQ(33, GetShaderKeywordIndex("_MY_FIRST_KEYWORD", 6));
    // Case matters.
    EXPECT_EQ(34, GetShaderKeywordIndex("fog_exp", 1));
    EXPECT_EQ("FOG_EXP", std::string(GetShaderKeywordName(18).c_str()));
    EXPECT_EQ("", std::string(GetShaderKeywordName(200).c_str()));
}

// The text is ordered by name and not by index. '_' sorts after the capital letters, so _EMISSION
// comes last, and FOG_EXP comes before the longer FOG_EXP2.
TEST(ShaderKeywords, TextAndSetsConvertBothWays)
{
    struct Case
    {
        const char* text;
        const char* sorted;
    };
    const Case cases[] = {
        {"FOG_EXP2 FOG_EXP _EMISSION SPOT", "FOG_EXP FOG_EXP2 SPOT _EMISSION"},
        {"A  B ", "A B"},
        {"", ""},
        {"   ", ""},
        // Only the space separates: a tab is part of a name.
        {"X\tY", "X\tY"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ShaderKeywordSet set;
        ParseShaderKeywordString(c.text, set);
        core::string joined;
        ShaderKeywordSetToString(set, joined);
        EXPECT_STREQ(c.sorted, joined.c_str());
    }
    // A list of names keeps its duplicates, so "a" appears twice in the result.
    std::vector<core::string> names = {"b", "a", "a"};
    core::string joined;
    SortAndJoinShaderKeywordNames(names, joined);
    EXPECT_STREQ("a a b", joined.c_str());
}

TEST_F(FreshShaderKeywords, TheMapStopsAt256NamesAndSaysSoOnce)
{
    // Fill the map until the 256th name takes index 255.
    for (int i = 0; GetShaderKeywordIndex(("_FILL_" + std::to_string(i)).c_str(), 1) < 255; ++i)
    {
    }
    // Starts only after the table is full, so the capture holds nothing but the messages about the
    // refused name.
    GfxLogCapture log;
    // A refused name gets 255, the index the last accepted name also holds. The second request
    // returns the same and must add no message.
    EXPECT_EQ(255, GetShaderKeywordIndex("_ONE_TOO_MANY", 1));
    EXPECT_EQ(255, GetShaderKeywordIndex("_ONE_TOO_MANY", 1));
    ASSERT_EQ(1u, log.messages.size());
    const std::string& message = log.messages[0];
    EXPECT_EQ(0u, message.find("Maximum number (256) of shader keywords exceeded, keyword _ONE_TOO_MANY will be ignored.\n"
                               "You will have to delete some shaders or make them use less keywords.\n"
                               "Keywords used in project now: "));
    // Names listed in byte order: upper case before '_'.
    EXPECT_LT(message.find(" SPOT"), message.find(" _EMISSION"));
    // The refused name is not in the list.
    EXPECT_EQ(std::string::npos, message.find("_ONE_TOO_MANY", message.find("now:")));
}

namespace
{
    // A context needs only a member called keywords for the call under test.
    struct Context
    {
        ShaderKeywordSet keywords;
    };
}

// During the call the context holds both its own keyword 3 and the material's 40. Afterwards 40
// must be gone, both on a normal return and when the callback throws.
TEST(ShaderKeywords, ApplyingWithMaterialKeywordsGivesTheContextItsSetBack)
{
    Context context;
    context.keywords.Enable(3);
    ShaderKeywordSet material;
    material.Enable(40);
    ShaderKeywordSet seen;
    int32_t result = ApplyWithMaterialKeywords(context, material, [&] {
        seen = context.keywords;
        return 7;
    });
    EXPECT_EQ(7, result);
    EXPECT_TRUE(seen.IsEnabled(3) && seen.IsEnabled(40));
    EXPECT_TRUE(context.keywords.IsEnabled(3));
    EXPECT_FALSE(context.keywords.IsEnabled(40));
    // The callback names its return type because a body that only throws would otherwise be
    // deduced as void.
    EXPECT_THROW(ApplyWithMaterialKeywords(context, material, [&]() -> int32_t { throw std::runtime_error("pass"); }),
                 std::runtime_error);
    EXPECT_FALSE(context.keywords.IsEnabled(40));
}

// Looking up "lightmode" finds the built-in tag, whose spelling stays LIGHTMODE. The empty tag has
// id 0, and an id out of range gives a fixed text. The highest light mode id checked is 27, and
// "Opaque" follows it with 28.
TEST(ShaderTags, TagsIgnoreLetterCaseAndKeepTheirFirstSpelling)
{
    EXPECT_EQ(1, GetShaderTagID("lightmode"));
    EXPECT_STREQ("LIGHTMODE", GetShaderTagName(1).c_str());
    EXPECT_EQ(0, GetShaderTagID(""));
    EXPECT_STREQ("", GetShaderTagName(0).c_str());
    EXPECT_STREQ("<unknown tag>", GetShaderTagName(5000).c_str());
    // Light modes: the case-folded ones reuse old ids, the rest follow 17.
    EXPECT_EQ(4, GetPassLightModeTagID(1));
    EXPECT_EQ(2, GetPassLightModeTagID(8));
    EXPECT_EQ(18, GetPassLightModeTagID(0));
    EXPECT_EQ(27, GetPassLightModeTagID(14));
    EXPECT_EQ(28, GetShaderTagID("Opaque"));
    EXPECT_EQ(28, GetShaderTagID("OPAQUE"));
    EXPECT_STREQ("Opaque", GetShaderTagName(28).c_str());
}
