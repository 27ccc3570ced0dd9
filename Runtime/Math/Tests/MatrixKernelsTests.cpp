/*
 * Checks the 4x4 float matrix product kernels bit for bit against a scalar reference, so even a
 * changed order of fused operations can fail a test. RandomMatrices supplies repeatable inputs,
 * RefProduct computes what the kernel must return, and SameBits compares the two. The tests cover
 * single and array products, with the output separate from the inputs or aliasing one of them, and
 * also transposition and zero counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixKernels.h"

namespace
{
// Storage is column-major: element (row, j) is m_Data[4 * j + row]. The first term is a rounded
// product and the other three are fused onto it in the order k = 1, 2, 3. Another order may round
// differently and break the bitwise comparisons.
Matrix4x4f RefProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r;
    for (int j = 0; j < 4; ++j)
        for (int row = 0; row < 4; ++row)
        {
            float t = a.m_Data[row] * b.m_Data[4 * j];
            for (int k = 1; k < 4; ++k)
                t = std::fmaf(a.m_Data[4 * k + row], b.m_Data[4 * j + k], t);
            r.m_Data[4 * j + row] = t;
        }
    return r;
}

// Compares all 16 floats as bytes, so unlike a float comparison it tells 0.0f from -0.0f.
bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, 64) == 0;
}

std::vector<Matrix4x4f> RandomMatrices(size_t n, uint32_t seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::vector<Matrix4x4f> result(n);
    for (Matrix4x4f& m : result)
        for (float& f : m.m_Data)
            f = value(engine);
    return result;
}
}

TEST(MatrixKernels, ProductFusesInColumnOrderInPlaceOrNot)
{
    const std::vector<Matrix4x4f> m = RandomMatrices(2, 7);
    const Matrix4x4f expected = RefProduct(m[0], m[1]);
    Matrix4x4f out;
    ConcatMatrices4x4f(m[0], m[1], out);
    EXPECT_TRUE(SameBits(out, expected));
    Matrix4x4f a = m[0], b = m[1];
    ConcatMatrices4x4f(a, b, a);
    EXPECT_TRUE(SameBits(a, expected));
    // The previous call overwrote a with the product, so it is restored before the output is
    // aliased to b.
    a = m[0];
    ConcatMatrices4x4f(a, b, b);
    EXPECT_TRUE(SameBits(b, expected));
    // The general product is this kernel.
    EXPECT_TRUE(SameBits(m[0] * m[1], expected));

    // The default constructor must give the identity here. Multiplying by 1 and adding zeros is
    // exact, so the input has to come back bit for bit.
    const Matrix4x4f identity;
    ConcatMatrices4x4f(identity, m[0], out);
    EXPECT_TRUE(SameBits(out, m[0]));
    ConcatMatrices4x4f(m[0], identity, out);
    EXPECT_TRUE(SameBits(out, m[0]));

    // Transposes in place first, then back into a separate matrix, which must restore the
    // original.
    Matrix4x4f t = m[0];
    TransposeMatrix4x4f(t, t);
    EXPECT_EQ(t.Get(1, 2), m[0].Get(2, 1));
    TransposeMatrix4x4f(t, out);
    EXPECT_TRUE(SameBits(out, m[0]));
}

TEST(MatrixKernels, ArrayProductsMatchSeparateAndInPlaceCalls)
{
    const size_t n = 5;
    const std::vector<Matrix4x4f> a = RandomMatrices(n, 11), b = RandomMatrices(n, 13);
    const Matrix4x4f base = RandomMatrices(1, 17)[0];

    std::vector<Matrix4x4f> out(n);
    ConcatMatrixArrays4x4f(a.data(), b.data(), out.data(), n);
    std::vector<Matrix4x4f> withBase(n);
    ConcatMatrixArraysWithBase4x4f(base, a.data(), b.data(), withBase.data(), n);
    for (size_t i = 0; i < n; ++i)
    {
        EXPECT_TRUE(SameBits(out[i], RefProduct(a[i], b[i]))) << i;
        // (base·a)·b, never base·(a·b).
        EXPECT_TRUE(SameBits(withBase[i], RefProduct(RefProduct(base, a[i]), b[i]))) << i;
    }

    // One run per aliasing case: output over a, output over b, and output over a with a base
    // matrix. Each is compared with the separate-output results verified above.
    std::vector<Matrix4x4f> inPlace = a;
    ConcatMatrixArrays4x4f(inPlace.data(), b.data(), inPlace.data(), n);
    std::vector<Matrix4x4f> inPlaceB = b;
    ConcatMatrixArrays4x4f(a.data(), inPlaceB.data(), inPlaceB.data(), n);
    std::vector<Matrix4x4f> skin = a;
    ConcatMatrixArraysWithBase4x4f(base, skin.data(), b.data(), skin.data(), n);
    for (size_t i = 0; i < n; ++i)
    {
        EXPECT_TRUE(SameBits(inPlace[i], out[i])) << i;
        EXPECT_TRUE(SameBits(inPlaceB[i], out[i])) << i;
        EXPECT_TRUE(SameBits(skin[i], withBase[i])) << i;
    }

    // A count of zero leaves the output untouched.
    std::vector<Matrix4x4f> untouched = b;
    ConcatMatrixArrays4x4f(a.data(), a.data(), untouched.data(), 0);
    ConcatMatrixArraysWithBase4x4f(base, a.data(), a.data(), untouched.data(), 0);
    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(SameBits(untouched[i], b[i]));
}
