#pragma once

#include <cstdint>

class Matrix4x4f;

// Packed position (12), with normal (24) or with tangent (40) vertices
// through the vectorised kernel of (bones per vertex, channel set); false
// when no such kernel exists.
bool RunPackedSkinKernel(const Matrix4x4f* bones, const uint8_t* source, uint8_t* destination, uint32_t vertexCount,
                         const void* influences, int32_t bonesPerVertex, int32_t channelSet);
