/*
 * Checks the projection of cube map faces into spherical harmonics against values that can be
 * worked out by hand. Small face images are built in memory, wrapped in an ImageReference and
 * passed to AddCubeFaceToSphericalHarmonics with axes taken from a shared table. Calls add to the
 * coefficient object they are given, so one object fed with six faces holds the whole sphere,
 * while a fresh one holds a single face.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Graphics/CubemapSphericalHarmonics.h"

namespace CubemapSphericalHarmonicsTestsFile
{

namespace
{
struct FaceFrame
{
    Vector3f u, v, c;
};
// The centre directions run +X, -X, +Y, -Y, +Z, -Z, so index 2 used below is the +Y face and index
// 4 the +Z face.
const FaceFrame kCubeFrames[6] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},  {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},   {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
};

// A width x width ARGBFloat face of one colour.
void FillFace(float* pixels, int width, float r, float g, float b)
{
    for (int i = 0; i < width * width; ++i)
    {
        // Alpha comes first in memory, then red, green and blue, which makes a pixel 16 bytes.
        const float argb[4] = {1.0f, r, g, b};
        std::memcpy(pixels + i * 4, argb, sizeof(argb));
    }
}
}

TEST(CubemapSphericalHarmonics, AUniformCubeGivesOnlyBandZero)
{
    const float color[3] = {0.25f, 0.5f, 1.0f};
    float pixels[2 * 2 * 4];
    FillFace(pixels, 2, color[0], color[1], color[2]);
    const ImageReference face(2, 2, 2 * 16, 6, pixels);
    SphericalHarmonicsL2 sh;
    for (const FaceFrame& f : kCubeFrames)
        AddCubeFaceToSphericalHarmonics(sh, face, f.u, f.v, f.c, false);
    // The constant basis function squared, integrated over the sphere: 0.0795776 * 12.56637 is
    // about 1, so the expected coefficients are about the colour itself, 0.25, 0.5 and 1.0.
    const double band0 = 0.282095 * 0.282095 * 4.0 * 3.14159265358979323846;
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(sh.GetCoefficient(c, 0), band0 * color[c], 1e-5) << "channel " << c;
        for (int k = 1; k < 9; ++k)
            EXPECT_NEAR(sh.GetCoefficient(c, k), 0.0, 1e-5) << "channel " << c << " coefficient " << k;
    }

    // An 8-bit face of another size adds the same sixth of the sphere.
    uint8_t argb32[3 * 3 * 4];
    for (int i = 0; i < 9; ++i)
    {
        // Red 255 is 1.0 and blue 51 is 51 / 255 = 0.2, the colour of the float face below. The
        // alphas differ, 0 here and 1 there, so alpha must not affect the sums.
        const uint8_t p[4] = {0, 255, 0, 51};
        std::memcpy(argb32 + i * 4, p, 4);
    }
    SphericalHarmonicsL2 bytes;
    AddCubeFaceToSphericalHarmonics(bytes, ImageReference(3, 3, 12, 5, argb32), kCubeFrames[4].u, kCubeFrames[4].v,
                                    kCubeFrames[4].c, false);
    SphericalHarmonicsL2 floats;
    float same[3 * 3 * 4];
    FillFace(same, 3, 1.0f, 0.0f, 0.2f);
    AddCubeFaceToSphericalHarmonics(floats, ImageReference(3, 3, 48, 6, same), kCubeFrames[4].u, kCubeFrames[4].v,
                                    kCubeFrames[4].c, false);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(bytes.sh[i], floats.sh[i], 1e-6) << i;
}

TEST(CubemapSphericalHarmonics, OtherFormatsAddNothingAndSRGBGoesLinear)
{
    uint8_t rgb[2 * 2 * 3] = {};
    SphericalHarmonicsL2 sh;
    AddCubeFaceToSphericalHarmonics(sh, ImageReference(2, 2, 6, 3, rgb), kCubeFrames[0].u, kCubeFrames[0].v,
                                    kCubeFrames[0].c, false);
    for (float v : sh.sh)
        EXPECT_EQ(v, 0.0f);

    float two[2 * 2 * 4], linear[2 * 2 * 4];
    FillFace(two, 2, 2.0f, 0.5f, 0.0f);
    // Above 1 the conversion is a plain 2.2 power, so 2.0 becomes about 4.59, while 0.5 follows
    // the sRGB curve to about 0.214.
    FillFace(linear, 2, std::pow(2.0f, 2.2f), std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 0.0f);
    SphericalHarmonicsL2 fromSRGB, fromLinear;
    AddCubeFaceToSphericalHarmonics(fromSRGB, ImageReference(2, 2, 32, 6, two), kCubeFrames[2].u, kCubeFrames[2].v,
                                    kCubeFrames[2].c, true);
    AddCubeFaceToSphericalHarmonics(fromLinear, ImageReference(2, 2, 32, 6, linear), kCubeFrames[2].u, kCubeFrames[2].v,
                                    kCubeFrames[2].c, false);
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_FLOAT_EQ(fromSRGB.sh[i], fromLinear.sh[i]) << i;
}

}
