/*
 * Transforms packed vertices by a matrix and writes them tightly packed, with normals, tangents, a
 * constant, extra bytes and padding as the flags ask. TransformVertices picks one of three paths:
 * TakesSpriteKernel and TakesStridedKernel test whether a ready kernel fits the request, and
 * everything else goes through the general loop. The two tests cannot both succeed, because the
 * sprite kernels need flags that the strided ones refuse. Mirroring is folded into the matrix
 * beforehand, so no path handles it per vertex.
 */
#include "Runtime/Graphics/Mesh/TransformVertices.h"

#include <cstring>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/VertexKernels.h"

namespace
{
// The sprite kernels serve sprites with a colour, no transformed normal or
// tangent, and the texture coordinate inside the source vertex.
bool TakesSpriteKernel(uint32_t flags, uint32_t sourceStride, const uint8_t* extraSource, uint32_t extraStride,
                       uint32_t extraBytes)
{
    // A stride of 20 is a 12-byte position plus 8 bytes of texture coordinates. Extra sizes of 8
    // to 11 all count as 8, since only whole groups of four bytes are copied. A generated tangent
    // without a generated normal is refused because no variant exists for it.
    return (flags & kTransformNegativeSign) != 0 && (flags & (kTransformNormal | kTransformTangent)) == 0 && sourceStride == 20 &&
           extraBytes >= 8 && extraBytes <= 11 && (flags & kTransformWriteConstant) != 0 &&
           !((flags & kTransformGenerateTangent) != 0 && (flags & kTransformGenerateNormal) == 0) &&
           (extraSource == nullptr || extraStride == sourceStride);
}

bool TakesStridedKernel(uint32_t flags, uint32_t sourceStride, const uint8_t* extraSource, uint32_t extraStride,
                        uint32_t extraBytes)
{
    // The strided kernels receive a single stride, so the extra data must advance in step with the
    // source.
    if (extraSource != nullptr && extraStride != sourceStride)
        return false;
    // The limit of 23 keeps extraBytes / 4 at 5 or less; 24 would index into the next row of the
    // kernel table.
    if (extraBytes > 23 || (flags & ~uint32_t(kTransformNormal | kTransformTangent)) != 0)
        return false;
    return (flags & kTransformTangent) == 0 || (flags & kTransformNormal) != 0;
}

Matrix4x4f MirroredMatrix(const Matrix4x4f& m, uint32_t flags)
{
    Matrix4x4f result = m;
    if (flags & (kTransformMirrorX | kTransformMirrorY))
        result.Scale(Vector3f((flags & kTransformMirrorX) ? -1.0f : 1.0f, (flags & kTransformMirrorY) ? -1.0f : 1.0f, 1.0f));
    return result;
}

// Applies no translation, as suits a direction. The arrays v and out must not overlap, because
// out[0] is written while v is still needed.
void ApplyDirection(const float* m3, const float* v, float* out)
{
    // m3 is column-major 3x3.
    for (int r = 0; r < 3; ++r)
        out[r] = m3[r] * v[0] + m3[3 + r] * v[1] + m3[6 + r] * v[2];
}
}

void TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source,
                       uint32_t sourceStride, const uint8_t* extraSource, uint32_t extraStride, uint32_t extraBytes,
                       uint32_t flags, uint32_t constant)
{
    if (vertexCount == 0)
        return;
    // The product is taken in 64 bits, as a large count times the stride can exceed 32.
    const uint8_t* end = source + uint64_t(vertexCount) * sourceStride;
    if (TakesSpriteKernel(flags, sourceStride, extraSource, extraStride, extraBytes))
    {
        const Matrix4x4f m = MirroredMatrix(matrix, flags);
        const int variant = (flags & kTransformGenerateTangent) ? 2 : (flags & kTransformGenerateNormal) ? 1 : 0;
        kTransformSpriteVerticesKernels[variant](source, end, m, destination, constant);
        return;
    }
    // With a stride of 0, end equals source and gives a kernel no range to walk. The general loop
    // counts vertices instead and reads the same one each time.
    if (TakesStridedKernel(flags, sourceStride, extraSource, extraStride, extraBytes) && sourceStride != 0)
    {
        const int row = (flags & kTransformTangent) ? 2 : (flags & kTransformNormal) ? 1 : 0;
        const uint32_t extra = extraSource != nullptr ? extraBytes : 0;
        // Each row has six entries, one per group of four extra bytes: a normal with 8 extra bytes
        // picks 6 * 1 + 2 = 8.
        kTransformVerticesStridedKernels[6 * row + extra / 4](source, end, extraSource, matrix, destination, sourceStride);
        return;
    }

    // The general loop.
    const Matrix4x4f m = MirroredMatrix(matrix, flags);
    float upper[9];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            upper[3 * c + r] = m.m_Data[4 * c + r];
    float normalMatrix[9];
    std::memcpy(normalMatrix, upper, sizeof(upper));
    // Under uneven scaling only the inverse transpose keeps normals perpendicular to their
    // surface: a scale of 2 along x becomes 0.5 for the normal. Tangents keep using the plain
    // matrix, and neither is normalised afterwards.
    if (flags & kTransformInverseTransposeNormals)
    {
        Matrix3x3f n;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                n.Get(r, c) = upper[3 * c + r];
        n.Invert();
        n.Transpose();
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                normalMatrix[3 * c + r] = n.Get(r, c);
    }
    const float s = (flags & kTransformNegativeSign) ? -1.0f : 1.0f;
    // This is the transformed z axis times the sign, so an identity matrix with the negative sign
    // gives (0, 0, -1). The generated tangent is the transformed x axis, with the sign as its
    // fourth component.
    const float generatedNormal[3] = {s * normalMatrix[6], s * normalMatrix[7], s * normalMatrix[8]};
    const float generatedTangent[4] = {upper[0], upper[1], upper[2], s};
    // Depends on what the source contains, not on whether the normal is written, so a normal can
    // be skipped over.
    const uint32_t tangentOffset = (flags & kTransformSourceHasNormal) ? 24 : 12;

    uint8_t* out = destination;
    for (uint32_t i = 0; i < vertexCount; ++i, source += sourceStride)
    {
        float v[3], r[3];
        std::memcpy(v, source, 12);
        for (int k = 0; k < 3; ++k)
            r[k] = m.m_Data[k] * v[0] + m.m_Data[4 + k] * v[1] + m.m_Data[8 + k] * v[2] + m.m_Data[12 + k];
        std::memcpy(out, r, 12);
        out += 12;
        if (flags & kTransformNormal)
        {
            std::memcpy(v, source + 12, 12);
            ApplyDirection(normalMatrix, v, r);
            std::memcpy(out, r, 12);
            out += 12;
        }
        else if (flags & kTransformGenerateNormal)
        {
            std::memcpy(out, generatedNormal, 12);
            out += 12;
        }
        if (flags & kTransformTangent)
        {
            std::memcpy(v, source + tangentOffset, 12);
            ApplyDirection(upper, v, r);
            std::memcpy(out, r, 12);
            // The tangent's fourth component is copied unchanged.
            std::memcpy(out + 12, source + tangentOffset + 12, 4);
            out += 16;
        }
        else if (flags & kTransformGenerateTangent)
        {
            std::memcpy(out, generatedTangent, 16);
            out += 16;
        }
        if (flags & kTransformWriteConstant)
        {
            std::memcpy(out, &constant, 4);
            out += 4;
        }
        if (extraSource != nullptr)
        {
            // The size is rounded down to a multiple of four, so 10 extra bytes copy 8.
            std::memcpy(out, extraSource + uint64_t(i) * extraStride, extraBytes & ~3u);
            out += extraBytes & ~3u;
        }
        if (flags & kTransformPadEightBytes)
        {
            std::memset(out, 0, 8);
            out += 8;
        }
    }
}
