/*
 * Checks the vertex bytes that TransformVertices writes for several flag combinations, by
 * comparing single floats of its output with values worked out by hand. Each test passes a small
 * interleaved source through the Transform helper, which returns the output as floats.
 * Translations and a uniform scale of 2 keep the expected results exact, so EXPECT_EQ is enough.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Math/Matrix4x4.h"

// This file's own names: its test program compiles as one unit.
namespace TransformVerticesTestsFile
{

namespace
{
std::vector<float> Transform(const Matrix4x4f& m, const std::vector<float>& source, uint32_t stride, uint32_t count,
                       const float* extra, uint32_t extraStride, uint32_t extraBytes, uint32_t flags, uint32_t constant,
                       size_t outFloats)
{
    // Four floats of -99 follow the expected output, so a write just past it can be seen.
    std::vector<float> out(outFloats + 4, -99.0f);
    TransformVertices(reinterpret_cast<uint8_t*>(out.data()), m, count, reinterpret_cast<const uint8_t*>(source.data()), stride,
                      reinterpret_cast<const uint8_t*>(extra), extraStride, extraBytes, flags, constant);
    return out;
}
}

TEST(TransformVertices, PositionsWithExtraBytesAreTwentyBytesEach)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10.0f, 20.0f, 30.0f));
    // position, then 8 bytes to copy, in a 20-byte vertex.
    const std::vector<float> source = {1, 2, 3, 0.25f, 0.5f, 4, 5, 6, 0.75f, 1.0f};
    // Both strides are 20 bytes; the extra data starts at float 3, right after the first position.
    const std::vector<float> out = Transform(m, source, 20, 2, source.data() + 3, 20, 8, 0, 0, 10);
    const float expected[10] = {11, 22, 33, 0.25f, 0.5f, 14, 25, 36, 0.75f, 1.0f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(out[10], -99.0f) << "nothing past the last vertex";
}

TEST(TransformVertices, SpritesMirrorAndGenerateNormalAndTangent)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    const std::vector<float> sprite = {2, 3, 4, 0.5f, 0.25f};
    uint32_t color = 0x11223344u;
    // Mirrored in x, colour then texture coordinate.
    std::vector<float> out = Transform(m, sprite, 20, 1, sprite.data() + 3, 20, 8, 0x200 | 0x100 | 0x010, color, 6);
    // The mirror comes before the matrix: -2 + 1 is -1, while mirroring afterwards would give -3.
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 3.0f);
    uint32_t stored;
    // The colour is raw bits in a float slot, so it is copied out instead of converted.
    std::memcpy(&stored, &out[3], 4);
    EXPECT_EQ(stored, color);
    EXPECT_EQ(out[4], 0.5f);

    // Generated normal (minus the z axis) and tangent with w = -1.
    out = Transform(m, sprite, 20, 1, sprite.data() + 3, 20, 8, 0x008 | 0x040 | 0x100 | 0x010, color, 13);
    const float expected[10] = {3, 3, 4, 0, 0, -1, 1, 0, 0, -1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    // Position, normal and tangent take floats 0 to 9 and the colour float 10, so the texture
    // coordinate starts at 11.
    EXPECT_EQ(out[11], 0.5f);
}

TEST(TransformVertices, NormalsAndTangentsAreNotRenormalised)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    // position, normal, tangent.
    const std::vector<float> source = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f};
    struct Case
    {
        uint32_t flags;
        float normalY, tangentZ;
    };
    // Under the scale of 2 a unit normal comes out as 2, or as 0.5 once 0x080 is added; the
    // tangent stays at 2 in each case.
    const Case cases[] = {
        {0x001 | 0x002 | 0x004, 2.0f, 2.0f},
        {0x001 | 0x002 | 0x004 | 0x080, 0.5f, 2.0f},
        // Through the general loop: the constant after normal and tangent.
        {0x001 | 0x002 | 0x004 | 0x010, 2.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        const std::vector<float> out = Transform(m, source, 40, 1, nullptr, 0, 0, c.flags, 7, 11);
        EXPECT_EQ(out[0], 2.0f);
        EXPECT_EQ(out[4], c.normalY);
        EXPECT_EQ(out[8], c.tangentZ);
        EXPECT_EQ(out[9], 0.5f) << "tangent w as stored";
    }
    // Without a normal in the source the tangent is read at byte 12.
    const std::vector<float> noNormal = {1, 0, 0, 0, 0, 1, -1};
    const std::vector<float> out = Transform(m, noNormal, 28, 1, nullptr, 0, 0, 0x002 | 0x010, 7, 8);
    // The output is position, then tangent at floats 3 to 6, so float 5 is the tangent's z, 1
    // scaled to 2, and float 6 its unchanged w.
    EXPECT_EQ(out[5], 2.0f);
    EXPECT_EQ(out[6], -1.0f);
}

}  // namespace TransformVerticesTestsFile
