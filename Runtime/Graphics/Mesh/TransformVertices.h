#pragma once

// Copies vertices into a common space for dynamic batching and sprite
// batching: positions (and optionally normals and tangents) through a
// matrix, optional generated normal, tangent and constant, then the
// remaining bytes of each vertex unchanged. The destination is dense.

#include <cstdint>

class Matrix4x4f;

enum TransformVerticesFlags : uint32_t
{
    kTransformNormal = 0x001,
    kTransformTangent = 0x002,
    kTransformSourceHasNormal = 0x004,
    kTransformGenerateNormal = 0x008,
    kTransformWriteConstant = 0x010,
    kTransformPadEightBytes = 0x020,
    kTransformGenerateTangent = 0x040,
    kTransformInverseTransposeNormals = 0x080,
    kTransformNegativeSign = 0x100,
    kTransformMirrorX = 0x200,
    kTransformMirrorY = 0x400,
};

// extraBytes is a multiple of 4; extraSource may be null.
void TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source,
                       uint32_t sourceStride, const uint8_t* extraSource, uint32_t extraStride, uint32_t extraBytes,
                       uint32_t flags, uint32_t constant);
