/*
 * Transforms packed or interleaved vertices through function tables whose entries are thin
 * wrappers around three body templates. Template arguments fix the bone count, channels and extra
 * bytes, so these choices cost no branch per vertex. Each body loads floats into locals,
 * transforms them and stores them at the destination. Matrices are column by column: element r of
 * column c is m[4 * c + r], with the translation at 12 to 14. The position helpers differ in the
 * order and fusing of their operations, so swapping one for another can change the last bits of a
 * result.
 */
#include "Runtime/Math/VertexKernels.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/KernelTarget.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
VZ_KERNEL_BODY void Load(const uint8_t* p, float* v, int n)
{
    // Copying bytes lets p have any alignment, which a cast to float* would not.
    std::memcpy(v, p, size_t(n) * 4);
}
VZ_KERNEL_BODY void Store(uint8_t* p, const float* v, int n)
{
    std::memcpy(p, v, size_t(n) * 4);
}

// c0·x, then fused additions of c1·y and c2·z.
VZ_KERNEL_BODY void TransformDirection(const float* m, const float* v, float* out)
{
    // Row r takes m[r], m[4 + r] and m[8 + r]. Column 3 stays out, so a direction is turned and
    // scaled but never moved.
    for (int r = 0; r < 3; ++r)
    {
        float t = m[r] * v[0];
        // fmaf rounds once for product and sum together; writing them apart can change the last
        // bit.
        t = std::fmaf(m[4 + r], v[1], t);
        t = std::fmaf(m[8 + r], v[2], t);
        // out must not overlap v, because out[0] is written before the later rows read v.
        out[r] = t;
    }
}

// Skinning: the translation is added last.
VZ_KERNEL_BODY void SkinPosition(const float* m, const float* v, float* out)
{
    // The rotated sum is complete before the translation joins it, so that addition has a rounding
    // of its own.
    TransformDirection(m, v, out);
    for (int r = 0; r < 3; ++r)
        out[r] = out[r] + m[12 + r];
}

// Strided row 0: translation first, then rounded products in order.
VZ_KERNEL_BODY void PositionRoundedProducts(const float* m, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
    {
        // Just the x term is fused here. The y and z products are rounded before they are added,
        // provided the compiler does not contract the two operations into one.
        float t = std::fmaf(m[r], v[0], m[12 + r]);
        t = t + m[4 + r] * v[1];
        t = t + m[8 + r] * v[2];
        out[r] = t;
    }
}

// Strided rows 1 and 2: translation first, then fused additions.
VZ_KERNEL_BODY void PositionFused(const float* m, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
    {
        // With m[r] = 2, v = (3, 0, 0) and a translation of 1, t goes from 1 to 7 and stays there.
        float t = m[12 + r];
        t = std::fmaf(m[r], v[0], t);
        t = std::fmaf(m[4 + r], v[1], t);
        t = std::fmaf(m[8 + r], v[2], t);
        out[r] = t;
    }
}

// The normal at 12 and the tangent at 24 of a vertex, as directions; the
// tangent's w is carried as stored.
template<int kDirections>
VZ_KERNEL_BODY void NormalAndTangent(const float* m, const uint8_t* source, uint8_t* destination)
{
    // kDirections 0 leaves the loop empty and writes nothing; 1 covers the normal and 2 the
    // tangent as well. The results are not renormalised, so a matrix that scales also scales them.
    float v[3], out[3];
    for (int d = 1; d <= kDirections; ++d)
    {
        Load(source + 12 * d, v, 3);
        TransformDirection(m, v, out);
        Store(destination + 12 * d, out, 3);
    }
    // The w lies behind the tangent's three floats, at 24 + 12 = 36.
    if constexpr (kDirections == 2)
        std::memcpy(destination + 36, source + 36, 4);
}

template<int kBones, int kChannels>
VZ_KERNEL_BODY void SkinBody(const Matrix4x4f* bones, const uint8_t* begin, const uint8_t* end, const void* influences,
                             uint8_t* destination)
{
    // Bytes per vertex: position 12, plus normal 12, plus tangent 16. An influence record is a
    // lone 4-byte index for one bone, otherwise a 4-byte weight and a 4-byte index per bone: 2 * 8
    // = 16 or 4 * 8 = 32.
    constexpr int kStride = kChannels == 1 ? 12 : kChannels == 2 ? 24 : 40;
    constexpr int kRecord = kBones == 1 ? 4 : kBones == 2 ? 16 : 32;
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    // The division rounds down, so trailing bytes short of a whole vertex are not processed.
    const size_t count = size_t(end - begin) / kStride;
    for (size_t i = 0; i < count; ++i, begin += kStride, destination += kStride, influence += kRecord)
    {
        float blended[16];
        const float* m;
        // A single bone has no weight: its matrix is used in place, without blending or copying.
        if constexpr (kBones == 1)
        {
            uint32_t index;
            std::memcpy(&index, influence, 4);
            m = bones[index].m_Data;
        }
        else
        {
            float w[kBones];
            uint32_t index[kBones];
            // All weights come first and all indices after them, so the indices start at byte 8
            // for two bones and at 16 for four.
            std::memcpy(w, influence, sizeof(w));
            std::memcpy(index, influence + sizeof(w), sizeof(index));
            const float* b0 = bones[index[0]].m_Data;
            // The first bone assigns, which spares clearing the array; the others add to it.
            // Elements 4 and 8 with weights 0.75 and 0.25 give 3 + 2 = 5. Weights are used as
            // stored, so a sum other than 1 scales the vertex.
            for (int k = 0; k < 16; ++k)
                blended[k] = b0[k] * w[0];
            for (int b = 1; b < kBones; ++b)
            {
                const float* bk = bones[index[b]].m_Data;
                for (int k = 0; k < 16; ++k)
                    blended[k] = std::fmaf(bk[k], w[b], blended[k]);
            }
            m = blended;
        }
        float v[4], out[3];
        Load(begin, v, 3);
        SkinPosition(m, v, out);
        Store(destination, out, 3);
        // Position is one of the channels, so kChannels - 1 directions remain. They go through the
        // same blended matrix as the position.
        NormalAndTangent<kChannels - 1>(m, begin, destination);
    }
}

template<int kRow, int kExtraBytes>
VZ_KERNEL_BODY void StridedBody(const uint8_t* begin, const uint8_t* end, const uint8_t* extra, const Matrix4x4f& matrix,
                                uint8_t* destination, uint32_t stride)
{
    constexpr int kTransformed = kRow == 0 ? 12 : kRow == 1 ? 24 : 40;
    float m[16];
    // A local copy cannot be altered by the byte stores through destination, so its values hold
    // for the whole loop.
    std::memcpy(m, matrix.m_Data, sizeof(m));
    // A stride of 0 gives no vertices instead of a division by zero.
    const size_t count = stride != 0 ? size_t(end - begin) / stride : 0;
    // The source advances by its stride, the destination by what was written: row 1 with 8 extra
    // bytes advances 24 + 8 = 32, whatever the stride.
    for (size_t i = 0; i < count; ++i, begin += stride, destination += kTransformed + kExtraBytes)
    {
        float v[3], out[3];
        Load(begin, v, 3);
        // Row 0 rounds differently from rows 1 and 2, so the same position may come out with other
        // last bits depending on the row.
        if constexpr (kRow == 0)
            PositionRoundedProducts(m, v, out);
        else
            PositionFused(m, v, out);
        Store(destination, out, 3);
        NormalAndTangent<kRow>(m, begin, destination);
        // Without extra bytes the pointer is neither read nor advanced, so its value does not
        // matter.
        if constexpr (kExtraBytes > 0)
        {
            // Bytes, not floats: patterns that are no valid float pass unchanged.
            std::memcpy(destination + kTransformed, extra, kExtraBytes);
            extra += stride;
        }
    }
}

template<int kVariant>
VZ_KERNEL_BODY void SpriteBody(const uint8_t* begin, const uint8_t* end, const Matrix4x4f& matrix, uint8_t* destination,
                               uint32_t color)
{
    // Position 12, colour 4 and texture coordinate 8 make 24; the normal adds 12 for 36, the
    // tangent another 16 for 52.
    constexpr int kOut = kVariant == 0 ? 24 : kVariant == 1 ? 36 : 52;
    float m[16];
    std::memcpy(m, matrix.m_Data, sizeof(m));
    // Both are the same for each vertex, so they are built once: the normal is the negated third
    // column, the tangent the first column with w = -1. An identity matrix gives (0, 0, -1) and
    // (1, 0, 0, -1). Any scale in the matrix stays in them.
    const float normal[3] = {-m[8], -m[9], -m[10]};
    const float tangent[4] = {m[0], m[1], m[2], -1.0f};
    const size_t count = size_t(end - begin) / 20;
    for (size_t i = 0; i < count; ++i, begin += 20, destination += kOut)
    {
        float v[3], out[3];
        Load(begin, v, 3);
        PositionRoundedProducts(m, v, out);
        Store(destination, out, 3);
        // p moves past each optional channel, so colour and texture coordinate directly follow
        // whatever was written.
        uint8_t* p = destination + 12;
        if constexpr (kVariant >= 1)
        {
            Store(p, normal, 3);
            p += 12;
        }
        if constexpr (kVariant == 2)
        {
            Store(p, tangent, 4);
            p += 16;
        }
        std::memcpy(p, &color, 4);
        // The texture coordinate is copied as bytes from behind the source's 12-byte position.
        std::memcpy(p + 4, begin + 12, 8);
    }
}

// Gives each instantiation a plain function with its own name, which the tables below can point
// to.
#define VZ_SKIN_KERNEL(bones, channels)                                                                                 \
    VZ_KERNEL_ENTRY void SkinVertices##bones##_##channels(const Matrix4x4f* m, const uint8_t* b, const uint8_t* e,     \
                                                          const void* w, uint8_t* d)                                   \
    {                                                                                                                   \
        SkinBody<bones, channels>(m, b, e, w, d);                                                                       \
    }
VZ_SKIN_KERNEL(1, 1)
VZ_SKIN_KERNEL(1, 2)
VZ_SKIN_KERNEL(1, 3)
VZ_SKIN_KERNEL(2, 1)
VZ_SKIN_KERNEL(2, 2)
VZ_SKIN_KERNEL(2, 3)
VZ_SKIN_KERNEL(4, 1)
VZ_SKIN_KERNEL(4, 2)
VZ_SKIN_KERNEL(4, 3)
#undef VZ_SKIN_KERNEL

#define VZ_STRIDED_KERNEL(row, extra)                                                                                   \
    VZ_KERNEL_ENTRY void TransformVerticesStrided##row##_##extra(const uint8_t* b, const uint8_t* e, const uint8_t* x, \
                                                                 const Matrix4x4f& m, uint8_t* d, uint32_t s)          \
    {                                                                                                                   \
        StridedBody<row, extra>(b, e, x, m, d, s);                                                                      \
    }
#define VZ_STRIDED_ROW(row)                                                                                             \
    VZ_STRIDED_KERNEL(row, 0)                                                                                           \
    VZ_STRIDED_KERNEL(row, 4)                                                                                           \
    VZ_STRIDED_KERNEL(row, 8)                                                                                           \
    VZ_STRIDED_KERNEL(row, 12)                                                                                          \
    VZ_STRIDED_KERNEL(row, 16)                                                                                          \
    VZ_STRIDED_KERNEL(row, 20)
VZ_STRIDED_ROW(0)
VZ_STRIDED_ROW(1)
VZ_STRIDED_ROW(2)
#undef VZ_STRIDED_ROW
#undef VZ_STRIDED_KERNEL

#define VZ_SPRITE_KERNEL(variant)                                                                                       \
    VZ_KERNEL_ENTRY void TransformSpriteVertices##variant(const uint8_t* b, const uint8_t* e, const Matrix4x4f& m,      \
                                                          uint8_t* d, uint32_t c)                                      \
    {                                                                                                                   \
        SpriteBody<variant>(b, e, m, d, c);                                                                             \
    }
VZ_SPRITE_KERNEL(0)
VZ_SPRITE_KERNEL(1)
VZ_SPRITE_KERNEL(2)
#undef VZ_SPRITE_KERNEL
}

// The second index is the channel count minus 1: [2][1] is four bones with position and normal.
const SkinVerticesKernel kSkinVerticesKernels[3][3] = {
    {&SkinVertices1_1, &SkinVertices1_2, &SkinVertices1_3},
    {&SkinVertices2_1, &SkinVertices2_2, &SkinVertices2_3},
    {&SkinVertices4_1, &SkinVertices4_2, &SkinVertices4_3},
};

// The order must stay by rising extra bytes, as callers compute the column from them.
#define VZ_STRIDED_ENTRIES(row)                                                                                         \
    &TransformVerticesStrided##row##_0, &TransformVerticesStrided##row##_4, &TransformVerticesStrided##row##_8,         \
        &TransformVerticesStrided##row##_12, &TransformVerticesStrided##row##_16, &TransformVerticesStrided##row##_20
// Row 1 with 12 extra bytes is entry 6 * 1 + 3 = 9.
const TransformVerticesStridedKernel kTransformVerticesStridedKernels[18] = {
    VZ_STRIDED_ENTRIES(0),
    VZ_STRIDED_ENTRIES(1),
    VZ_STRIDED_ENTRIES(2),
};
#undef VZ_STRIDED_ENTRIES

// The index is the variant number given to SpriteBody.
const TransformSpriteVerticesKernel kTransformSpriteVerticesKernels[3] = {
    &TransformSpriteVertices0,
    &TransformSpriteVertices1,
    &TransformSpriteVertices2,
};
