/*
 * Multiplies and transposes 4x4 float matrices stored column by column, singly or over arrays. The
 * concatenation entry points all go through one product routine, which builds its result in a
 * local buffer and copies it out last.
 */
#include "Runtime/Math/MatrixKernels.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/KernelTarget.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
VZ_KERNEL_BODY void Product(const float* a, const float* b, float* out)
{
    float r[16];
    for (int j = 0; j < 4; ++j)
    {
        const float x = b[4 * j], y = b[4 * j + 1], z = b[4 * j + 2], w = b[4 * j + 3];
        for (int row = 0; row < 4; ++row)
        {
            float t = a[row] * x;
            t = std::fmaf(a[4 + row], y, t);
            t = std::fmaf(a[8 + row], z, t);
            t = std::fmaf(a[12 + row], w, t);
            r[4 * j + row] = t;
        }
    }
    std::memcpy(out, r, sizeof(r));
}
}

VZ_KERNEL_ENTRY void ConcatMatrices4x4f(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Product(a.m_Data, b.m_Data, out.m_Data);
}

void TransposeMatrix4x4f(const Matrix4x4f& m, Matrix4x4f& out)
{
    float r[16];
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            r[4 * row + c] = m.m_Data[4 * c + row];
    std::memcpy(out.m_Data, r, sizeof(r));
}

VZ_KERNEL_ENTRY void ConcatMatrixArrays4x4f(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    // Aliasing works element by element: with out equal to a + 1, writing out[0] would replace
    // a[1] before it is read.
    for (size_t i = 0; i < count; ++i)
        Product(a[i].m_Data, b[i].m_Data, out[i].m_Data);
}

VZ_KERNEL_ENTRY void ConcatMatrixArraysWithBase4x4f(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b,
                                                    Matrix4x4f* out, size_t count)
{
    // base may be an element of out, so without this copy an early write could change the base
    // used for later elements.
    float baseCopy[16];
    std::memcpy(baseCopy, base.m_Data, sizeof(baseCopy));
    for (size_t i = 0; i < count; ++i)
    {
        float t[16];
        Product(baseCopy, a[i].m_Data, t);
        Product(t, b[i].m_Data, out[i].m_Data);
    }
}
