/*
 * Checks how per-instance values are written into the memory blocks that instanced shaders read.
 * The first tests call the small helpers directly: conversion to the property's data type, the LOD
 * fade pair, the shapes that are served and the warning for the rest. The last two run
 * FillInstancesFromArrays on a layout and a property sheet, covering instances beyond the end of
 * the caller's array and inverse matrices derived from the object-to-world array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/InstancingFill.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace InstancingFillTestsFile
{
InstancedProperty Property(uint8_t dataType, uint8_t components, uint16_t offset, uint16_t stride)
{
    InstancedProperty p{};
    // One byte holds both parts: the data type in the low bits and the shape from bit 4 up.
    p.type = uint8_t(dataType | (kInstancedVector << 4));
    p.components = components;
    p.offset = offset;
    p.stride = stride;
    p.builtin = 255;
    return p;
}

TEST(InstancingFill, ValuesAreConvertedToTheirDataTypeAndStrided)
{
    const float source[2][4] = {{2.7f, -2.7f, 65520.0f, 1.0f}, {-0.5f, 0.49f, -65519.0f, 1e10f}};
    std::vector<uint8_t> block(64, 0xCD);

    // With offset 8 and stride 24, element 0 fills bytes 8 to 23 and element 1 bytes 32 to 47. The
    // 0xCD filler must survive everywhere else.
    WriteInstancedValues(Property(kInstancedInteger, 4, 8, 24), block.data(), 0, &source[0][0], 4, 2);
    int32_t integers[2][4];
    std::memcpy(integers[0], &block[8], 16);
    std::memcpy(integers[1], &block[32], 16);
    // Integers are cut toward zero, so -2.7 becomes -2 and -0.5 becomes 0. A value beyond the
    // range, such as 1e10, stops at the largest int32.
    EXPECT_EQ(std::vector<int32_t>(integers[0], integers[0] + 4), (std::vector<int32_t>{2, -2, 65520, 1}));
    EXPECT_EQ(std::vector<int32_t>(integers[1], integers[1] + 4), (std::vector<int32_t>{0, 0, -65519, 2147483647}));
    EXPECT_EQ(block[7], 0xCD) << "nothing before the offset";
    EXPECT_EQ(block[24], 0xCD) << "nothing between the elements";

    std::vector<uint8_t> halves(32, 0);
    // Starting at element 1 with stride 8 puts the four halves into bytes 8 to 15.
    WriteInstancedValues(Property(kInstancedHalf, 4, 0, 8), halves.data(), 1, &source[0][0], 4, 1);
    uint16_t h[4];
    std::memcpy(h, &halves[8], sizeof(h));
    // The largest finite half is 65504, and 65520 lies midway between it and 65536, so rounding to
    // nearest even goes up to infinity.
    EXPECT_EQ(h[2], 0x7C00) << "65520 rounds away to infinity";
    EXPECT_EQ(h[3], 0x3C00);
    EXPECT_EQ(halves[0], 0) << "element 1 only";

    std::vector<uint8_t> floats(16, 0);
    // The source still advances 4 floats per element, but only three are written, so 1e10 is left
    // out.
    WriteInstancedValues(Property(kInstancedFloat, 3, 4, 16), floats.data(), 0, &source[1][0], 4, 1);
    float f[3];
    std::memcpy(f, &floats[4], sizeof(f));
    EXPECT_EQ(f[0], -0.5f);
    EXPECT_EQ(f[2], -65519.0f);
}

TEST(InstancingFill, LODFadeAndTheServedShapes)
{
    struct Fade
    {
        float fade, x, y;
    };
    // The second value is the first one rounded down to sixteenths and held at 15/16: 0.07 x 16 =
    // 1.12 gives 1/16 = 0.0625, and 1.0 gives 0.9375.
    for (const Fade& c : {Fade{-0.5f, 0.5f, 0.5f}, Fade{1.0f, 1.0f, 0.9375f}, Fade{0.0f, 0.0f, 0.0f}, Fade{0.07f, 0.07f, 0.0625f}})
    {
        float out[2];
        ComputeInstancedLODFade(c.fade, out);
        EXPECT_FLOAT_EQ(out[0], c.x) << c.fade;
        EXPECT_FLOAT_EQ(out[1], c.y) << c.fade;
    }
    // Data type and component count decide together: 32 components are served as floats but not as
    // halves, and 6 as halves but not as integers.
    EXPECT_FALSE(IsInstancedShapeServed(kInstancedFloat, 9)) << "a 3 x 3 matrix";
    EXPECT_TRUE(IsInstancedShapeServed(kInstancedFloat, 32));
    EXPECT_FALSE(IsInstancedShapeServed(kInstancedHalf, 32));
    EXPECT_TRUE(IsInstancedShapeServed(kInstancedHalf, 6));
    EXPECT_FALSE(IsInstancedShapeServed(kInstancedInteger, 6));
    GfxLogCapture log;
    WarnInstancedTypeNotSupported("_Rotation");
    EXPECT_EQ(log.messages, std::vector<std::string>{
                                "Instancing: Ignore property '_Rotation' because the data type is not supported. Values are undefined."});
}

TEST(InstancingFill, ArrayElementsBeyondTheCallersArrayTakeTheMaterialsValue)
{
    int32_t color = -1;
    FastPropertyName::Init(color, "_InstancedArrayColor");
    InstancingLayout layout;
    InstancedProperty p = Property(kInstancedFloat, 4, 0, 16);
    p.name = color;
    layout.properties.push_back(p);
    std::vector<Vector4f> colors(100);
    // The x value is the index, so each written element shows which array entry it came from.
    for (int i = 0; i < 100; ++i)
        colors[i] = Vector4f(float(i), 0, 0, 1);
    ShaderPropertySheet arrays(kMemTempAlloc);
    arrays.SetArrayProperty(color, kShaderPropVector, colors.data(), 100);
    InstancingDrawValues values;
    values.sheet = &arrays;
    for (bool materialHasColor : {true, false})
    {
        ShaderPropertySheet material(kMemTempAlloc);
        if (materialHasColor)
            material.SetVector(color, Vector4f(7, 8, 9, 10), 0);
        // The filler is not zero, so the zeros expected without a material colour must really have
        // been written.
        std::vector<uint8_t> block(150 * 16, 0xCD);
        uint8_t* blocks[1] = {block.data()};
        FillInstancesFromArrays(layout, blocks, 0, 150, &material, values);
        const float* element = reinterpret_cast<const float*>(block.data());
        EXPECT_EQ(element[99 * 4], 99.0f);
        // Element 100 is the first past the 100 colours. The last one, 149, must match it, so the
        // fallback value covers the whole tail.
        const std::vector<float> beyond(element + 100 * 4, element + 101 * 4);
        EXPECT_EQ(beyond, materialHasColor ? std::vector<float>({7, 8, 9, 10}) : std::vector<float>({0, 0, 0, 0}));
        EXPECT_EQ(std::vector<float>(element + 149 * 4, element + 150 * 4), beyond);
    }
}

TEST(InstancingFill, ArrayMatricesAndTheirInversesComeFromTheObjectToWorldArray)
{
    InstancingLayout layout;
    for (uint8_t b : {uint8_t(14), uint8_t(15)})
    {
        // Both matrices share a stride of 128 bytes, with builtin 14 at byte 0 and 15 at byte 64.
        // Counted in floats, the inverse starts at 16 and the second instance at 32.
        InstancedProperty m = Property(kInstancedFloat, 16, uint16_t(b == 14 ? 0 : 64), 128);
        // Property() marks everything as a vector, so the shape has to be replaced for a matrix.
        m.type = uint8_t(kInstancedFloat | (kInstancedMatrix << 4));
        m.builtin = b;
        m.name = GetInstancingBuiltin(b).sourceName;
        layout.properties.push_back(m);
    }
    Matrix4x4f moved = Matrix4x4f::identity;
    moved.SetTranslate(Vector3f(3, 0, 0));
    ShaderPropertySheet arrays(kMemTempAlloc);
    // Only the array of builtin 14 is supplied; the values for builtin 15 have to be computed from
    // it.
    arrays.SetArrayProperty(GetInstancingBuiltin(14).arrayName, kShaderPropMatrix, &moved, 1);
    InstancingDrawValues values;
    values.sheet = &arrays;
    std::vector<uint8_t> block(2 * 128, 0xCD);
    uint8_t* blocks[1] = {block.data()};
    // Without the contiguous-group bit each matrix is written alone; the
    // second instance is beyond the array and takes the default zeros.
    FillInstancesFromArrays(layout, blocks, 0, 2, nullptr, values);
    const float* element = reinterpret_cast<const float*>(block.data());
    // Float 12 of a column-major matrix is the x translation: 3 in the matrix and -3 in its
    // inverse.
    EXPECT_EQ(element[12], 3.0f);
    EXPECT_EQ(element[16 + 12], -3.0f) << "the affine inverse";
    EXPECT_EQ(element[32 + 12], 0.0f);
    EXPECT_EQ(element[32], 0.0f);
}
}
