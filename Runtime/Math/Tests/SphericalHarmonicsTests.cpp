/*
 * Checks how SphericalHarmonicsL2 sums directional and ambient light and how it packs the sums
 * into seven shader vectors. The coefficients are stored channel by channel, nine each, so
 * coefficient k of channel c is sh[9 * c + k]. Some tests read them through GetCoefficient and
 * others use sh directly, so both views of that layout must agree.
 */
#include "Runtime/Math/SphericalHarmonics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(SphericalHarmonics, DirectionalLightAlongZ)
{
    SphericalHarmonicsL2 sh;
    const float white[4] = {1, 1, 1, 1};
    sh.AddDirectionalLight(Vector3f(0, 0, 1), white);
    // Along +Z only coefficients 0, 2 and 6 remain. The last is 0.074603878 * (1 - 1/3) =
    // 0.049735922.
    const float expected[9] = {0.079577468f, 0, 0.15915492f, 0, 0, 0, 0.049735922f, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(2.956793f * expected[k], sh.GetCoefficient(c, k), 1e-6f) << c << " " << k;
}

TEST(SphericalHarmonics, DirectionalLightWeightsPerCoefficient)
{
    // The folded weights: 1/(4 pi); 0.15915492 (y, z, x); 0.29841551 (xy, yz,
    // xz); 0.074603878 (z^2 - 1/3) and (x^2 - y^2); the colour channel scales
    // each channel.
    const Vector3f d = Normalize(Vector3f(0.3f, -0.5f, 0.8f));
    // The three channel values differ, so a swapped channel fails. The fourth component plays no
    // part in the expected values.
    const float color[4] = {1.0f, 0.5f, 2.0f, 1.0f};
    SphericalHarmonicsL2 sh;
    sh.AddDirectionalLight(d, color);
    const float w[9] = {0.079577468f,
                        0.15915492f * d.y,
                        0.15915492f * d.z,
                        0.15915492f * d.x,
                        0.29841551f * d.x * d.y,
                        0.29841551f * d.y * d.z,
                        0.074603878f * (d.z * d.z - 1.0f / 3.0f),
                        0.29841551f * d.x * d.z,
                        0.074603878f * (d.x * d.x - d.y * d.y)};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(w[k] * 2.956793f * color[c], sh.GetCoefficient(c, k), 2e-6f) << c << " " << k;
}

TEST(SphericalHarmonics, ShaderConstants)
{
    SphericalHarmonicsL2 sh;
    Vector4f out[7];
    // A new object holds all zeros, which leaves only the final w of 1. The memcmp also requires
    // the default table to match bit for bit.
    sh.GetShaderConstants(out);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Vector4f(0, 0, 0, 0), out[i]);
    EXPECT_EQ(Vector4f(0, 0, 0, 1), out[6]);
    EXPECT_EQ(0, std::memcmp(out, kDefaultSHShaderConstants, sizeof(out)));

    // Numbers 1 to 27 make each coefficient recognisable in the packed output.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.sh[i] = float(i + 1);
    sh.GetShaderConstants(out);
    // Channel c holds 9c + 1 .. 9c + 9.
    EXPECT_EQ(Vector4f(4, 2, 3, 1 - 7), out[0]);
    // The first three vectors hold coefficients 3, 1, 2 and then 0 minus 6 of their channel. For
    // channel 1 that is 13, 11, 12 and 10 - 16 = -6.
    EXPECT_EQ(Vector4f(13, 11, 12, 10 - 16), out[1]);
    EXPECT_EQ(Vector4f(22, 20, 21, 19 - 25), out[2]);
    // The next three hold coefficients 4, 5, three times 6, and 7: for channel 0 the third is 3 *
    // 7 = 21.
    EXPECT_EQ(Vector4f(5, 6, 21, 8), out[3]);
    EXPECT_EQ(Vector4f(14, 15, 48, 17), out[4]);
    EXPECT_EQ(Vector4f(23, 24, 75, 26), out[5]);
    // Coefficient 8 of the three channels shares the last vector, with w fixed at 1.
    EXPECT_EQ(Vector4f(9, 18, 27, 1), out[6]);

    // The names follow the order of the packed vectors, so index 5 names out[5].
    EXPECT_STREQ("vezoz_SHAr", kSHShaderConstantNames[0]);
    EXPECT_STREQ("vezoz_SHBb", kSHShaderConstantNames[5]);
    EXPECT_STREQ("vezoz_SHC", kSHShaderConstantNames[6]);
}

TEST(SphericalHarmonics, AddAmbientAddAndWeighted)
{
    SphericalHarmonicsL2 a, b;
    a.AddAmbient(Vector3f(1, 2, 3));
    EXPECT_EQ(1.0f, a.GetCoefficient(0, 0));
    EXPECT_EQ(2.0f, a.GetCoefficient(1, 0));
    EXPECT_EQ(3.0f, a.GetCoefficient(2, 0));
    EXPECT_EQ(0.0f, a.GetCoefficient(2, 1));
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        b.sh[i] = float(i);
    a.Add(b);
    EXPECT_EQ(1.0f, a.sh[0]);
    // Coefficient 0 of channel 1: ambient 2 plus 9 from b. The weighted add below then takes
    // sh[26] from 26 to 26 + 0.5 * 26 = 39.
    EXPECT_EQ(11.0f, a.sh[9]);
    EXPECT_EQ(26.0f, a.sh[26]);
    a.AddWeighted(b, 0.5f);
    EXPECT_EQ(39.0f, a.sh[26]);
    a.SetZero();
    for (float f : a.sh)
        EXPECT_EQ(0.0f, f);
}
