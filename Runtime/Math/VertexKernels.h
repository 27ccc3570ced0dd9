#pragma once

// The per-vertex arithmetic of skinning, the batching transform and sprite
// drawing. Pure functions over the caller's memory: they allocate, check and
// report nothing, and touch no byte outside the ranges they are given.
// Ranges are [begin, end) and hold whole vertices.

#include <cstdint>

class Matrix4x4f;

// A vertex's bone influences are the mesh's records (BoneWeights2 and
// BoneWeights4 of Runtime/Graphics/Mesh/Mesh.h): weights, then indices.

// Source and destination hold packed position (12), position and normal
// (24) or position, normal and tangent (40) vertices.
using SkinVerticesKernel = void (*)(const Matrix4x4f* bones, const uint8_t* begin, const uint8_t* end,
                                    const void* influences, uint8_t* destination);
// Indexed by [bones per vertex 1, 2, 4 as 0, 1, 2][channel set 0, 1, 2].
extern const SkinVerticesKernel kSkinVerticesKernels[3][3];

// The source has position at 0, normal at 12 and tangent at 24 of each
// stride; extra bytes are copied from the extra source, which advances by
// the same stride. The destination is packed.
using TransformVerticesStridedKernel = void (*)(const uint8_t* begin, const uint8_t* end, const uint8_t* extra,
                                                const Matrix4x4f& matrix, uint8_t* destination, uint32_t stride);
// Entry 6 x row + column: row 0 position, 1 with normal, 2 with tangent;
// column = extra bytes / 4.
extern const TransformVerticesStridedKernel kTransformVerticesStridedKernels[18];

// 20-byte sprite vertices (position, texture coordinate) to position,
// optionally the constant normal and tangent, the colour and the texture
// coordinate.
using TransformSpriteVerticesKernel = void (*)(const uint8_t* begin, const uint8_t* end, const Matrix4x4f& matrix,
                                               uint8_t* destination, uint32_t color);
// 0 position only, 1 with normal, 2 with normal and tangent.
extern const TransformSpriteVerticesKernel kTransformSpriteVerticesKernels[3];
