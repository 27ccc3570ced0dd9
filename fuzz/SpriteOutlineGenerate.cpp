// Runs the outline tracer and the triangulation on arbitrary RGBA blocks of
// up to 64 x 64 pixels with arbitrary settings: the first six bytes give the
// width, the height, the alpha threshold, the dilation, the reduction (or
// automatic detail) and the extrusion; the rest are the pixels, padded with
// zeros. Every index handed out must name an output vertex.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/2D/Common/SpriteOutlineDriver.h"
#include "Runtime/2D/Common/SpriteOutlineGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int32_t width = int32_t(data[0] % 64) + 1;
    const int32_t height = int32_t(data[1] % 64) + 1;
    const uint8_t threshold = data[2];
    const int32_t dilation = int32_t(data[3] % 34);
    const float reduction = float(data[4]) / 200.0f - 0.1f;
    const float extrude = float(int8_t(data[5])) / 32.0f;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    std::memcpy(pixels.data(), data + 6, std::min(pixels.size(), size - 6));

    SpriteOutlineGenerator generator;
    generator.Generate(pixels.data(), width, height, threshold, dilation, reduction, extrude);
    Rectf rect;
    generator.GetPathsRect(rect);
    for (size_t i = 0; i < generator.paths.size(); ++i)
        CleanPathCopy(generator, int32_t(i));
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    if (TriangulateOutline(generator, vertices, indices, (data[5] & 1) != 0))
        for (uint16_t index : indices)
            if (index >= vertices.size())
                __builtin_trap();

    // The same block through the sprite's driver, as a tight mesh would be made.
    SpriteOutlineSettings settings;
    settings.alphaTolerance = threshold;
    settings.dilation = dilation;
    settings.detail = reduction < 0.0f ? -1.0f : 1.0f - reduction;
    SpriteMeshData* mesh = SpriteMeshData::Create(kMemTempAlloc);
    Rectf bounds;
    SpriteOutlineOutput out;
    out.mesh = mesh;
    out.bounds = &bounds;
    GenerateSpriteOutlineFromPixels(pixels.data(), width, height, Rectf(0, 0, float(width), float(height)),
                                    Vector2f(0, 0), settings, out);
    if (!IsSpriteMeshSound(*mesh))
        __builtin_trap();
    mesh->Release();
    return 0;
}
