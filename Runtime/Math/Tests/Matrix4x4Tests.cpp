/*
 * Checks 4x4 transforms: storage layout, building from translation, rotation and scale, products,
 * inverses, projections, scale analysis and array transforms. Matrices are stored by column and
 * act on column vectors, so the right-hand factor of a product applies first. Most expectations
 * come from identities, such as a matrix times its inverse, or from small numbers worked by hand.
 * Inversions that fail must return false and clear the output to zeros.
 */
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Lets a test list a matrix in reading order. Storage is by column, so rows[1] ends up in element
// 4.
Matrix4x4f FromRows(const float rows[16])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[4 * r + c];
    return m;
}

void ExpectNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float eps)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], eps) << "element " << i;
}

// Normalises the axis, so any non-zero vector will do, then stores the sine and cosine of the half
// angle.
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const Vector3f a = Normalize(axis) * std::sin(angle * 0.5f);
    return Quaternionf(a.x, a.y, a.z, std::cos(angle * 0.5f));
}

// The comparison is exact, and a NaN counts as non-zero.
bool IsAllZero(const Matrix4x4f& m)
{
    for (float f : m.m_Data)
        if (f != 0.0f)
            return false;
    return true;
}
}

TEST(Matrix4x4, LayoutIsColumnMajorWithTranslationInColumnThree)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    EXPECT_EQ(1.0f, m[12]);
    EXPECT_EQ(2.0f, m[13]);
    EXPECT_EQ(3.0f, m[14]);
    EXPECT_EQ(1.0f, m[15]);
    // A point picks up the translation on top of its own coordinates; MultiplyVector3 would leave
    // it out.
    EXPECT_EQ(Vector3f(11, 22, 33), m.MultiplyPoint3(Vector3f(10, 20, 30)));
    // Get returns a reference, so row 1 of column 2 can be written through it and shows up as
    // element 9.
    m.Get(1, 2) = 7.0f;
    EXPECT_EQ(7.0f, m[4 * 2 + 1]);
    EXPECT_EQ(Vector3f(10, 20, 30), Matrix4x4f().MultiplyVector3(Vector3f(10, 20, 30)));
}

TEST(Matrix4x4, QuaternionToMatrixFollowsTheRotationFormula)
{
    // A quarter turn about Z maps +X to +Y.
    Matrix4x4f m;
    // Angle 1.5707964 is a quarter turn. The exact checks below cover elements outside the 3x3
    // part, which must not pick up rounding.
    QuaternionToMatrix(AxisAngle(Vector3f(0, 0, 1), 1.5707964f), m);
    const Vector3f v = m.MultiplyVector3(Vector3f(1, 0, 0));
    EXPECT_NEAR(0.0f, v.x, 1e-6f);
    EXPECT_NEAR(1.0f, v.y, 1e-6f);
    EXPECT_EQ(0.0f, m[3]);
    EXPECT_EQ(0.0f, m[12]);
    EXPECT_EQ(1.0f, m[15]);

    // No normalisation: a scaled quaternion gives the raw formula.
    const Quaternionf q(1, 2, 3, 4);
    QuaternionToMatrix(q, m);
    // Gives 1 - 26 = -25. Elements (1, 0) and (0, 1) are 28 and -20, differing only in the sign of
    // the z * w term, so a transposed result would be caught.
    EXPECT_EQ(1.0f - 2.0f * (4.0f + 9.0f), m.Get(0, 0));
    EXPECT_EQ(2.0f * (2.0f + 12.0f), m.Get(1, 0));
    EXPECT_EQ(2.0f * (3.0f - 8.0f), m.Get(2, 0));
    EXPECT_EQ(2.0f * (2.0f - 12.0f), m.Get(0, 1));
    EXPECT_EQ(2.0f * (6.0f + 4.0f), m.Get(2, 1));
    EXPECT_EQ(2.0f * (6.0f - 4.0f), m.Get(1, 2));
}

TEST(Matrix4x4, TRSAndTRInverseCompose)
{
    const Quaternionf q = AxisAngle(Vector3f(1, 2, 3), 0.7f);
    const Vector3f p(4, -5, 6);
    Matrix4x4f tr, inv, trs;
    tr.SetTR(p, q);
    inv.SetTRInverse(p, q);
    // Checked on both sides, with a translation that the inverse has to rotate back as well as
    // negate.
    ExpectNear(Matrix4x4f::identity, tr * inv, 1e-5f);
    ExpectNear(Matrix4x4f::identity, inv * tr, 1e-5f);

    trs.SetTRS(p, q, Vector3f(2, 3, 4));
    // A translation, rotation and scale matrix is the unscaled one with its first three columns
    // multiplied by the scale.
    Matrix4x4f expected = tr;
    expected.Scale(Vector3f(2, 3, 4));
    ExpectNear(expected, trs, 1e-6f);
    EXPECT_EQ(trs.GetPosition(), p);

    // Translate is this * translation(v).
    Matrix4x4f t, byTranslate = tr;
    t.SetTranslate(Vector3f(1, 2, 3));
    byTranslate.Translate(Vector3f(1, 2, 3));
    ExpectNear(tr * t, byTranslate, 1e-5f);
}

TEST(Matrix4x4, BasisSetters)
{
    const Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9);
    // The same matrix is reused, so a setter that left old elements behind would show up in the
    // rows and columns checked next.
    Matrix4x4f m;
    m.SetBasis(x, y, z);
    EXPECT_EQ(Vector4f(1, 2, 3, 0), m.GetColumn(0));
    EXPECT_EQ(Vector4f(7, 8, 9, 0), m.GetColumn(2));
    EXPECT_EQ(Vector4f(0, 0, 0, 1), m.GetColumn(3));
    // The axes now become rows, which for orthonormal axes would be the inverse rotation.
    m.SetBasisTransposed(x, y, z);
    EXPECT_EQ(Vector4f(1, 2, 3, 0), m.GetRow(0));
    EXPECT_EQ(Vector4f(7, 8, 9, 0), m.GetRow(2));
    EXPECT_EQ(Vector4f(0, 0, 0, 1), m.GetRow(3));
    m.SetPositionAndAxes(Vector3f(-1, -2, -3), x, y, z);
    EXPECT_EQ(Vector4f(-1, -2, -3, 1), m.GetColumn(3));
    EXPECT_EQ(Vector4f(4, 5, 6, 0), m.GetColumn(1));
}

TEST(Matrix4x4, ProductsComposeRightToLeft)
{
    Matrix4x4f t, s;
    t.SetTranslate(Vector3f(1, 0, 0));
    s.SetScale(Vector3f(2, 2, 2));
    // Scale first, then translate.
    EXPECT_EQ(Vector3f(3, 0, 0), (t * s).MultiplyPoint3(Vector3f(1, 0, 0)));
    // The in-place product must put its argument on the right; the other order would give 2 * (1 +
    // 1) = 4 for the point above.
    Matrix4x4f inPlace = t;
    inPlace.MultiplyInPlace(s);
    EXPECT_EQ(t * s, inPlace);

    Matrix4x4f a, b, out;
    a.SetTRS(Vector3f(1, 2, 3), AxisAngle(Vector3f(0, 1, 0), 0.3f), Vector3f(1, 2, 3));
    b.SetTRS(Vector3f(-3, 1, 2), AxisAngle(Vector3f(1, 0, 1), 1.3f), Vector3f(2, 1, 1));
    // Both inputs have the bottom row 0 0 0 1, so the full product has it too and the shorter
    // product must agree with it.
    MultiplyMatrices3x4(a, b, out);
    ExpectNear(a * b, out, 1e-5f);
    EXPECT_EQ(Vector4f(0, 0, 0, 1), out.GetRow(3));
}

TEST(Matrix4x4, InvertFull)
{
    const float rows[16] = {2, 0, 1, 3, 1, 3, 0, -1, 0, 1, 4, 2, 1, 0, 0, 1};
    const Matrix4x4f m = FromRows(rows);
    Matrix4x4f inv;
    ASSERT_TRUE(InvertMatrix4x4Full(m, inv));
    ExpectNear(Matrix4x4f::identity, m * inv, 1e-5f);

    // Into itself.
    Matrix4x4f same = m;
    // Input and output are the same array here, so the function must not overwrite elements that
    // it still has to read. The result must match the separate-output one exactly.
    ASSERT_TRUE(InvertMatrix4x4Full(same.m_Data, same.m_Data));
    EXPECT_EQ(inv, same);

    // Needs row exchanges: zero pivots on the diagonal.
    const float permutedRows[16] = {0, 1, 0, 0, 0, 0, 0, 2, 3, 0, 0, 0, 0, 0, 4, 0};
    const Matrix4x4f p = FromRows(permutedRows);
    ASSERT_TRUE(InvertMatrix4x4Full(p, inv));
    ExpectNear(Matrix4x4f::identity, p * inv, 1e-6f);
    ExpectNear(Matrix4x4f::identity, inv * p, 1e-6f);
}

TEST(Matrix4x4, InvertFullOfSingularMatricesFailsWithZeros)
{
    // One matrix has an all-zero column and the other a second row twice its first, so neither can
    // be inverted.
    const float zeroColumn[16] = {1, 0, 2, 3, 4, 0, 5, 6, 7, 0, 8, 9, 1, 0, 2, 1};
    const float dependentRows[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 0, 1};
    for (const float* rows : {zeroColumn, dependentRows})
    {
        Matrix4x4f out;
        EXPECT_FALSE(InvertMatrix4x4Full(FromRows(rows), out));
        EXPECT_TRUE(IsAllZero(out));
    }
}

TEST(Matrix4x4, InvertAffine)
{
    Matrix4x4f m, inv;
    // The scale is non-uniform, so transposing the rotation part would not be enough to invert it.
    m.SetTRS(Vector3f(1, 2, 3), AxisAngle(Vector3f(1, 1, 0), 0.9f), Vector3f(2, 0.5f, 3));
    ASSERT_TRUE(InvertMatrix4x4Affine(m, inv));
    ExpectNear(Matrix4x4f::identity, m * inv, 1e-5f);
    EXPECT_EQ(Vector4f(0, 0, 0, 1), inv.GetRow(3));

    // det^2 against 1e-25: uniform scale 1e-5 gives 1e-30, 1e-4 gives 1e-24.
    m.SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f));
    EXPECT_FALSE(InvertMatrix4x4Affine(m, inv));
    EXPECT_TRUE(IsAllZero(inv));
    m.SetScale(Vector3f(1e-4f, 1e-4f, 1e-4f));
    EXPECT_TRUE(InvertMatrix4x4Affine(m, inv));
    // The inverse of a scale of 1e-4 is 1e4. Both the input and the stated tolerance are in float,
    // so a deviation of 1 is allowed.
    EXPECT_NEAR(1e4f, inv[0], 1.0f);
}

TEST(Matrix4x4, Determinant)
{
    const float rows[16] = {2, 0, 1, 3, 1, 3, 0, -1, 0, 1, 4, 2, 1, 0, 0, 1};
    // Integer entries: the float sum is exact.
    EXPECT_EQ(-4.0f, FromRows(rows).GetDeterminant());
    Matrix4x4f s;
    s.SetScale(Vector3f(2, 3, 4));
    EXPECT_EQ(24.0f, s.GetDeterminant());
}

TEST(Matrix4x4, Projections)
{
    Matrix4x4f m;
    // A 90 degree field of view gives a cotangent of 1 for y, and the aspect of 2 halves it for x.
    // With planes n = 1 and f = 101 the depth terms are -(f + n) / (f - n) and -2fn / (f - n).
    m.SetPerspective(90.0f, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(0.5f, m.Get(0, 0), 1e-6f);
    EXPECT_NEAR(1.0f, m.Get(1, 1), 1e-6f);
    EXPECT_FLOAT_EQ(102.0f / -100.0f, m.Get(2, 2));
    EXPECT_FLOAT_EQ(202.0f / -100.0f, m.Get(2, 3));
    EXPECT_EQ(-1.0f, m.Get(3, 2));
    EXPECT_EQ(0.0f, m.Get(3, 3));
    // Near and far planes map to clip z -1 and +1.
    for (float depth : {1.0f, 101.0f})
    {
        // The view looks down -Z, so depth 1 is z = -1. That gives clip z = 1.02 - 2.02 = -1 with
        // w = 1; depth 101 gives 103.02 - 2.02 = 101 with w = 101.
        const Vector4f clip = m.MultiplyVector4(Vector4f(0, 0, -depth, 1));
        EXPECT_NEAR(depth == 1.0f ? -1.0f : 1.0f, clip.z / clip.w, 1e-5f);
    }

    // Takes the cotangent directly and uses it for both axes, as for an aspect of 1.
    m.SetPerspectiveCotan(3.0f, 1.0f, 101.0f);
    EXPECT_EQ(3.0f, m.Get(0, 0));
    EXPECT_EQ(3.0f, m.Get(1, 1));

    // The x range -2 to 6 is 8 wide and centred on 2, so the scale is 2 / 8 and the offset -4 / 8.
    // Depth 1 to 11 gives -2 / 10 and -12 / 10.
    m.SetOrtho(-2, 6, -1, 3, 1, 11);
    EXPECT_EQ(0.25f, m.Get(0, 0));
    EXPECT_EQ(-0.5f, m.Get(0, 3));
    EXPECT_EQ(0.5f, m.Get(1, 1));
    EXPECT_EQ(-0.5f, m.Get(1, 3));
    EXPECT_EQ(-0.2f, m.Get(2, 2));
    EXPECT_EQ(-12.0f / 10.0f, m.Get(2, 3));
    EXPECT_EQ(1.0f, m.Get(3, 3));
}

TEST(Matrix4x4, AdjustDepthRangeKeepsTheProjectionKind)
{
    Matrix4x4f adjusted, fresh;
    adjusted.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    // Only the new planes are passed, so the function has to tell from the matrix itself whether
    // it is perspective or orthographic. The result must equal a projection built with those
    // planes from the start.
    adjusted.AdjustDepthRange(1.0f, 50.0f);
    fresh.SetPerspective(60.0f, 1.5f, 1.0f, 50.0f);
    ExpectNear(fresh, adjusted, 1e-6f);

    adjusted.SetOrtho(-1, 1, -1, 1, 0.3f, 1000.0f);
    adjusted.AdjustDepthRange(1.0f, 50.0f);
    fresh.SetOrtho(-1, 1, -1, 1, 1.0f, 50.0f);
    ExpectNear(fresh, adjusted, 1e-6f);
}

TEST(Matrix4x4, ClassifyScale)
{
    // Tiny deviations fall within the tolerance, and mirroring one axis still counts as uniform. A
    // zero scale counts as non-uniform, even when all three axes are zero.
    struct Case
    {
        Vector3f scale;
        int expected;
    } cases[] = {
        {Vector3f(1, 1, 1), kNoScaleTransform},
        {Vector3f(1.000001f, 1, 0.999999f), kNoScaleTransform},
        {Vector3f(2, 2, 2), kUniformScaleTransform},
        {Vector3f(-2, 2, 2), kUniformScaleTransform},
        {Vector3f(1, 2, 3), kNonUniformScaleTransform},
        {Vector3f(0, 0, 0), kNonUniformScaleTransform},
        {Vector3f(1, 1, 0), kNonUniformScaleTransform},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        // Rotation and translation are included to show that they do not affect the answer.
        m.SetTRS(Vector3f(5, 6, 7), AxisAngle(Vector3f(1, 2, 3), 0.4f), c.scale);
        EXPECT_EQ(c.expected, ClassifyMatrixScale(m, 1e-5f)) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST(Matrix4x4, LossyScaleReportsMirroringOnX)
{
    const Quaternionf q = AxisAngle(Vector3f(0, 1, 1), 0.8f);
    // Each mirror has determinant -24. Mirroring along another axis differs from mirroring along X
    // only by a rotation, so the axis cannot be recovered and the sign is always put on x.
    const Vector3f mirrors[] = {Vector3f(-2, 3, 4), Vector3f(2, -3, 4), Vector3f(2, 3, -4)};
    for (const Vector3f& s : mirrors)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(0, 0, 0), q, s);
        const Vector3f lossy = m.GetLossyScale();
        EXPECT_NEAR(-2.0f, lossy.x, 1e-5f);
        EXPECT_NEAR(3.0f, lossy.y, 1e-5f);
        EXPECT_NEAR(4.0f, lossy.z, 1e-5f);
    }
    Matrix4x4f m;
    m.SetScale(Vector3f(3, 4, 5));
    EXPECT_EQ(3.0f, m.GetAxisXLength());
    EXPECT_EQ(Vector3f(3, 4, 5), m.GetLossyScale());
}

TEST(Matrix4x4, CompareApproximatelyFailsOnNaN)
{
    Matrix4x4f a, b;
    // The difference is exactly 0.5, which shows that the tolerance itself still passes.
    b[5] += 0.5f;
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(a, b, 0.5f));
    EXPECT_FALSE(Matrix4x4f::CompareApproximately(a, b, 0.25f));
    // Comparisons with NaN are false, so the test has to be written as "within tolerance" and not
    // as "not beyond it".
    b[5] = std::nanf("");
    EXPECT_FALSE(Matrix4x4f::CompareApproximately(a, b, 1e30f));
}

TEST(Matrix4x4, TransformArraysWithStrides)
{
    // The pad makes the input stride larger than the output stride, so a function that used one
    // stride for both would read the wrong floats.
    struct Vertex
    {
        Vector3f position;
        float pad;
    };
    Vertex in[3] = {{Vector3f(1, 0, 0), 9}, {Vector3f(0, 1, 0), 9}, {Vector3f(0, 0, 1), 9}};
    Vector3f out[3];
    Matrix4x4f m;
    m.SetTRS(Vector3f(10, 20, 30), Quaternionf::identity(), Vector3f(2, 3, 4));
    // Points get scale and then translation: (1, 0, 0) becomes 2 + 10 = 12 in x. The vector
    // version below leaves the translation out.
    Matrix4x4f::TransformPoints3(m, &in[0].position, sizeof(Vertex), out, sizeof(Vector3f), 3);
    EXPECT_EQ(Vector3f(12, 20, 30), out[0]);
    EXPECT_EQ(Vector3f(10, 23, 30), out[1]);
    EXPECT_EQ(Vector3f(10, 20, 34), out[2]);
    Matrix4x4f::TransformVectors3(m, &in[0].position, sizeof(Vertex), out, sizeof(Vector3f), 3);
    EXPECT_EQ(Vector3f(0, 0, 4), out[2]);
    EXPECT_EQ(9.0f, in[1].pad);
}

TEST(Matrix4x4, CopyNegateZRow)
{
    float src[16], dst[16];
    for (int i = 0; i < 16; ++i)
        src[i] = float(i + 1);
    CopyMatrix4x4fNegateZRow(0, src, dst);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(src[i], dst[i]);
    // A non-zero flag negates elements 2, 6, 10 and 14, the third row in column storage. With 0
    // the copy is plain.
    CopyMatrix4x4fNegateZRow(1, src, dst);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 4 == 2 ? -src[i] : src[i], dst[i]) << i;
}

TEST(Matrix4x4, SharedConstants)
{
    // A default-constructed matrix is the identity, which other tests here rely on when they start
    // from an unset matrix.
    EXPECT_EQ(Matrix4x4f(), Matrix4x4f::identity);
    EXPECT_EQ(Vector3f(1, 1, 1), Vector3f::one);
    EXPECT_EQ(Vector3f(0, 0, 1), Vector3f::zAxis);
    EXPECT_TRUE(std::isinf(Vector3f::infinityVec.y));
}
