/*
 * Checks the decode vectors for chosen usage modes, first unscaled and then scaled by an
 * intensity, through one helper that compares the four components separately within gtest's
 * tolerance of four units in the last place.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/TextureDecodeValues.h"

// This file's own names: its test program compiles as one unit.
namespace TextureDecodeValuesTestsFile
{

namespace
{
void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}
}

TEST(TextureDecodeValues, ByUsageModeAndLinearFlag)
{
    struct Case { int32_t usage; bool linear; float x, y, z, w; };
    const Case cases[] = {
        {5, false, 5, 1, 0, 1}, {5, true, 34.493244f, 2.2f, 0, 1}, {1, true, 4.5947938f, 1, 0, 0},
        {7, false, 2, 1, 0, 0}, {4, true, 2, 1, -1, 0}, {3, true, 1, 1, 0, 0}, {12, false, 1, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The trace puts the usage mode into a failure message, since the rows share the same
        // assertions.
        SCOPED_TRACE(c.usage);
        ExpectVector(GetTextureDecodeValues(c.usage, c.linear), c.x, c.y, c.z, c.w);
    }
}

TEST(TextureDecodeValues, ScaledByAnIntensity)
{
    ExpectVector(GetTextureDecodeValuesForIntensity(0, false, 1, 0.5f), 0.21404114f, 1, 0, 0);
    ExpectVector(GetTextureDecodeValuesForIntensity(0, false, 0, 0.5f), 0.5f, 1, 0, 0);
    // Mode 1 doubles the intensity before converting it: 0.25 becomes 0.5, and ((0.5 + 0.055) /
    // 1.055) ^ 2.4 is 0.21404114.
    ExpectVector(GetTextureDecodeValuesForIntensity(1, true, 1, 0.25f), 0.21404114f, 1, 0, 0);
    ExpectVector(GetTextureDecodeValuesForIntensity(2, false, 0, 2.0f), 10, 1, 0, 1);
    ExpectVector(GetTextureDecodeValuesForIntensity(5, true, 1, 1.0f), 34.493244f, 2.2f, 0, 1);
}

}  // namespace TextureDecodeValuesTestsFile
