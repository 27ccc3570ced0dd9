/*
 * Checks the skinning, strided and sprite vertex kernels byte for byte against scalar references
 * that fix the order of rounding. Each test loops over the variants in a kernel table, runs a
 * batch of random vertices, and compares the output with the Ref functions. It then repeats a
 * single vertex in GuardedBlock memory, where touching a byte past the end faults. A last test
 * uses plain numbers to show how scale affects directions.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VertexKernels.h"

namespace
{
// The reference: one scalar step per rounded or fused operation, in the
// order the kernels promise.
void RefDirection(const float* m, const float* v, float* out)
{
    // Uses only the upper 3x3 part, without translation. The x term is a rounded product; y and
    // then z are fused onto it.
    for (int r = 0; r < 3; ++r)
        out[r] = std::fmaf(m[8 + r], v[2], std::fmaf(m[4 + r], v[1], m[r] * v[0]));
}

// A vertex is a position at byte 0, then a direction at 12 and another at 24 followed by a fourth
// float at 36, as far as channels reaches. An influence record is one 32-bit index for a single
// bone, otherwise all weights followed by all indices.
void RefSkin(const Matrix4x4f* bones, int bonesPerVertex, int channels, const uint8_t* src, const uint8_t* influence,
             uint8_t* dst)
{
    float m[16];
    // A single bone carries no weight, so its matrix is used as it stands.
    if (bonesPerVertex == 1)
    {
        uint32_t i;
        std::memcpy(&i, influence, 4);
        std::memcpy(m, bones[i].m_Data, 64);
    }
    else
    {
        float w[4];
        uint32_t idx[4];
        std::memcpy(w, influence, 4 * bonesPerVertex);
        // With four bones the weights fill bytes 0 to 15 and the indices bytes 16 to 31.
        std::memcpy(idx, influence + 4 * bonesPerVertex, 4 * bonesPerVertex);
        for (int k = 0; k < 16; ++k)
        {
            // The matrices are blended first and the vertex is transformed once. Transforming by
            // each bone and blending the results would round differently. Weights are used as
            // given, with no scaling to a sum of 1.
            m[k] = bones[idx[0]].m_Data[k] * w[0];
            for (int b = 1; b < bonesPerVertex; ++b)
                m[k] = std::fmaf(bones[idx[b]].m_Data[k], w[b], m[k]);
        }
    }
    float v[3], out[3];
    std::memcpy(v, src, 12);
    RefDirection(m, v, out);
    // Translation comes last, as a separate rounded addition. RefStridedPosition starts from it
    // instead, so the two are not interchangeable bit for bit.
    for (int r = 0; r < 3; ++r)
        out[r] = out[r] + m[12 + r];
    std::memcpy(dst, out, 12);
    for (int c = 1; c < channels; ++c)
    {
        std::memcpy(v, src + 12 * c, 12);
        RefDirection(m, v, out);
        std::memcpy(dst + 12 * c, out, 12);
    }
    // The fourth float of the last channel is copied as raw bytes and takes no part in the
    // transform.
    if (channels == 3)
        std::memcpy(dst + 36, src + 36, 4);
}

// Row 0 fuses only the x term onto the translation, then adds y and z as rounded products. The
// other rows fuse all three terms. The plain expressions must keep their two roundings: a build
// that contracts them into fused steps would change the reference.
void RefStridedPosition(const float* m, int row, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
    {
        if (row == 0)
        {
            float t = std::fmaf(m[r], v[0], m[12 + r]);
            t = t + m[4 + r] * v[1];
            out[r] = t + m[8 + r] * v[2];
        }
        else
            out[r] = std::fmaf(m[8 + r], v[2], std::fmaf(m[4 + r], v[1], std::fmaf(m[r], v[0], m[12 + r])));
    }
}

// The fixed seed makes runs repeatable, and each test owns its instance, so test order does not
// affect the data.
struct Random
{
    std::mt19937 engine{20261219u};
    float Next() { return std::uniform_real_distribution<float>(-4.0f, 4.0f)(engine); }
    // n must not be zero.
    uint32_t Below(uint32_t n) { return engine() % n; }
    // Writes whole floats only; up to three bytes at the end of an odd-sized buffer would keep
    // their values.
    void Fill(std::vector<uint8_t>& bytes)
    {
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        {
            const float f = Next();
            std::memcpy(&bytes[i], &f, 4);
        }
    }
    Matrix4x4f Matrix()
    {
        Matrix4x4f m;
        for (float& f : m.m_Data)
            f = Next();
        return m;
    }
};

// A block of memory with an inaccessible page right behind it: a range
// placed to end at the page boundary faults on any byte past its end.
class GuardedBlock
{
public:
    GuardedBlock()
    {
        m_Page = size_t(sysconf(_SC_PAGESIZE));
        m_Base = static_cast<uint8_t*>(mmap(nullptr, 2 * m_Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // Only the second page is closed, so m_Base up to m_Base + m_Page stays usable.
        mprotect(m_Base + m_Page, m_Page, PROT_NONE);
    }
    ~GuardedBlock() { munmap(m_Base, 2 * m_Page); }
    // A copy would unmap the same pages a second time.
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;
    // size bytes that end at the guard page, filled from bytes.
    uint8_t* Place(const std::vector<uint8_t>& bytes)
    {
        // The data must fit in one page. With 4096-byte pages, 40 bytes start at offset 4056 and
        // end exactly at the guard.
        uint8_t* p = m_Base + m_Page - bytes.size();
        // An empty vector has no data pointer to copy from.
        if (!bytes.empty())
            std::memcpy(p, bytes.data(), bytes.size());
        return p;
    }
    uint8_t* PlaceEmpty(size_t size)
    {
        uint8_t* p = m_Base + m_Page - size;
        // The fill pattern makes output bytes the kernel skipped show up in the comparison.
        std::memset(p, 0xCD, size);
        return p;
    }

private:
    size_t m_Page = 0;
    uint8_t* m_Base = nullptr;
};

// The index into this table is also the first index of the skinning kernels and selects the
// matching influence size. The stride table goes with the second index, which is the channel count
// minus one.
const int kBoneCounts[3] = {1, 2, 4};
const int kChannelStrides[3] = {12, 24, 40};
// Several bones take 4 bytes of weight and 4 of index each: 2 * 8 = 16 and 4 * 8 = 32. One bone
// takes just its index.
const int kInfluenceSizes[3] = {4, 16, 32};
}

TEST(VertexKernels, SkinningEqualsTheScalarOrderBitForBit)
{
    Random random;
    std::vector<Matrix4x4f> bones(8);
    for (Matrix4x4f& b : bones)
        b = random.Matrix();
    // An odd count leaves a remainder for any kernel that works in even batches.
    const uint32_t count = 37;
    for (int bi = 0; bi < 3; ++bi)
        for (int ci = 0; ci < 3; ++ci)
        {
            SCOPED_TRACE(testing::Message() << kBoneCounts[bi] << " bones, stride " << kChannelStrides[ci]);
            const int stride = kChannelStrides[ci];
            std::vector<uint8_t> source(count * stride);
            random.Fill(source);
            std::vector<uint8_t> influences(count * kInfluenceSizes[bi]);
            // This also puts float patterns in the index slots. The loop below must replace them,
            // or they would be read as indices far beyond the eight bones.
            random.Fill(influences);
            for (uint32_t v = 0; v < count; ++v)
            {
                uint8_t* record = &influences[v * kInfluenceSizes[bi]];
                const int n = kBoneCounts[bi];
                for (int b = 0; b < n; ++b)
                {
                    const uint32_t index = random.Below(8);
                    // Indices follow the n weights, or start at 0 for a single bone. For n = 4 and
                    // b = 1 the offset is 16 + 4 = 20.
                    std::memcpy(record + (n == 1 ? 0 : 4 * n) + 4 * b, &index, 4);
                }
            }
            std::vector<uint8_t> out(count * stride, 0), expected(count * stride, 0);
            kSkinVerticesKernels[bi][ci](bones.data(), source.data(), source.data() + source.size(), influences.data(), out.data());
            for (uint32_t v = 0; v < count; ++v)
                RefSkin(bones.data(), kBoneCounts[bi], ci + 1, &source[v * stride], &influences[v * kInfluenceSizes[bi]],
                        &expected[v * stride]);
            EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size()), 0);

            // One vertex against the guard page: exactly one vertex written.
            GuardedBlock src, inf, dst;
            const std::vector<uint8_t> one(source.begin(), source.begin() + stride);
            const std::vector<uint8_t> oneInfluence(influences.begin(), influences.begin() + kInfluenceSizes[bi]);
            uint8_t* s = src.Place(one);
            uint8_t* w = inf.Place(oneInfluence);
            uint8_t* d = dst.PlaceEmpty(size_t(stride));
            kSkinVerticesKernels[bi][ci](bones.data(), s, s + stride, w, d);
            // The same first vertex was already computed by the reference, so its expected bytes
            // are reused.
            EXPECT_EQ(std::memcmp(d, expected.data(), size_t(stride)), 0);
            // An empty range writes nothing.
            kSkinVerticesKernels[bi][ci](bones.data(), s, s, w, nullptr);
        }
}

TEST(VertexKernels, StridedEqualsTheScalarOrderAndCopiesExtraBytesExactly)
{
    Random random;
    const Matrix4x4f m = random.Matrix();
    const uint32_t count = 29;
    // 40 bytes of vertex data and up to 20 extra bytes fit in each 64-byte record.
    const uint32_t stride = 64;
    std::vector<uint8_t> source(count * stride);
    random.Fill(source);
    // Extra bytes that are no valid float: signalling NaN patterns.
    for (uint32_t v = 0; v < count; ++v)
        for (int k = 0; k < 20; k += 4)
        {
            // All exponent bits are set, and the added values are too small to reach the quiet
            // bit. Float arithmetic on such a pattern would set that bit, so only a plain copy
            // passes.
            const uint32_t bits = 0x7F800001u + v + uint32_t(k);
            std::memcpy(&source[v * stride + 40 + k], &bits, 4);
        }
    // row counts the directions after the position and column the extra 4-byte words. Row 2 with
    // column 3 uses kernel 6 * 2 + 3 = 15 and writes 40 + 12 = 52 bytes per vertex.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 6; ++column)
        {
            SCOPED_TRACE(testing::Message() << "row " << row << ", extra " << column * 4);
            const int transformed = row == 0 ? 12 : row == 1 ? 24 : 40;
            const int outStride = transformed + 4 * column;
            std::vector<uint8_t> out(count * outStride, 0), expected(count * outStride, 0);
            // The extra pointer starts inside the first source record, and one stride advances
            // both.
            kTransformVerticesStridedKernels[6 * row + column](source.data(), source.data() + source.size(), source.data() + 40, m,
                                                               out.data(), stride);
            for (uint32_t v = 0; v < count; ++v)
            {
                const uint8_t* s = &source[v * stride];
                uint8_t* e = &expected[v * outStride];
                float p[3], r[3];
                std::memcpy(p, s, 12);
                RefStridedPosition(m.m_Data, row, p, r);
                std::memcpy(e, r, 12);
                for (int c = 1; c <= row; ++c)
                {
                    std::memcpy(p, s + 12 * c, 12);
                    RefDirection(m.m_Data, p, r);
                    std::memcpy(e + 12 * c, r, 12);
                }
                if (row == 2)
                    std::memcpy(e + 36, s + 36, 4);
                // Extra bytes go right behind the transformed part, whose size depends on row.
                std::memcpy(e + transformed, s + 40, size_t(4 * column));
            }
            EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size()), 0);

            // One vertex, with source, extra bytes and destination each
            // against a guard page.
            GuardedBlock src, extra, dst;
            uint8_t* s = src.Place(std::vector<uint8_t>(source.begin(), source.begin() + 40));
            // For column 0 the block is empty and x is the first byte of the guard page, so
            // reading any extra byte faults.
            uint8_t* x = extra.Place(std::vector<uint8_t>(source.begin() + 40, source.begin() + 40 + 4 * column));
            uint8_t* d = dst.PlaceEmpty(size_t(outStride));
            // The end pointer and a stride of 40 together describe exactly one vertex.
            kTransformVerticesStridedKernels[6 * row + column](s, s + 40, x, m, d, 40);
            EXPECT_EQ(std::memcmp(d, expected.data(), size_t(outStride)), 0);
        }
}

TEST(VertexKernels, SpritesGetTheConstantNormalTangentAndColour)
{
    Random random;
    const Matrix4x4f m = random.Matrix();
    const uint32_t count = 9;
    std::vector<uint8_t> source(count * 20);
    random.Fill(source);
    for (int variant = 0; variant < 3; ++variant)
    {
        SCOPED_TRACE(variant);
        // Position, colour and the 8 trailing bytes make 24. A normal adds 12, and a tangent
        // another 16.
        const int outStride = variant == 0 ? 24 : variant == 1 ? 36 : 52;
        std::vector<uint8_t> out(count * outStride, 0);
        kTransformSpriteVerticesKernels[variant](source.data(), source.data() + source.size(), m, out.data(), 0xFFFFFFFFu);
        for (uint32_t v = 0; v < count; ++v)
        {
            const uint8_t* o = &out[v * outStride];
            float p[3], r[3];
            std::memcpy(p, &source[v * 20], 12);
            // Sprite positions must round in the order of row 0, the position-only strided case.
            RefStridedPosition(m.m_Data, 0, p, r);
            EXPECT_EQ(std::memcmp(o, r, 12), 0);
            int at = 12;
            if (variant >= 1)
            {
                // The normal is the negated third matrix column and the tangent below is the first
                // column with w = -1. Neither is normalised, so a scaled matrix gives scaled
                // vectors.
                const float normal[3] = {-m.m_Data[8], -m.m_Data[9], -m.m_Data[10]};
                EXPECT_EQ(std::memcmp(o + at, normal, 12), 0);
                at += 12;
            }
            if (variant == 2)
            {
                const float tangent[4] = {m.m_Data[0], m.m_Data[1], m.m_Data[2], -1.0f};
                EXPECT_EQ(std::memcmp(o + at, tangent, 16), 0);
                at += 16;
            }
            // All four colour bytes are equal, so this comparison does not depend on byte order.
            EXPECT_EQ(std::memcmp(o + at, "\xFF\xFF\xFF\xFF", 4), 0);
            EXPECT_EQ(std::memcmp(o + at + 4, &source[v * 20 + 12], 8), 0);
        }
        GuardedBlock src, dst;
        uint8_t* s = src.Place(std::vector<uint8_t>(source.begin(), source.begin() + 20));
        uint8_t* d = dst.PlaceEmpty(size_t(outStride));
        kTransformSpriteVerticesKernels[variant](s, s + 20, m, d, 0xFFFFFFFFu);
        // The first vertex of out was checked against the reference in the loop above, so it can
        // serve as the expected result.
        EXPECT_EQ(std::memcmp(d, out.data(), size_t(outStride)), 0);
    }
}

TEST(VertexKernels, ScaledBonesScaleNormalsAndKeepTangentW)
{
    Matrix4x4f bone;
    // A scale of 2 turns the direction (0, 1, 0) into (0, 2, 0), which shows that the kernel does
    // not renormalise. The final -0.25 must stay as it is.
    bone.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    const float vertex[10] = {1, 2, 3, 0, 1, 0, 1, 0, 0, -0.25f};
    const uint32_t index = 0;
    float out[10];
    // Entry [0][2] is one bone with three channels. Ten floats are 40 bytes, so the end pointer
    // marks a single vertex.
    kSkinVerticesKernels[0][2](&bone, reinterpret_cast<const uint8_t*>(vertex), reinterpret_cast<const uint8_t*>(vertex + 10),
                               &index, reinterpret_cast<uint8_t*>(out));
    const float expected[10] = {2, 4, 6, 0, 2, 0, 2, 0, 0, -0.25f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}
