/*
 * Checks PseudoInverse3x3 on invertible, zero, rank-deficient and nearly singular matrices.
 * Helpers build inputs from row-ordered literals or from chosen singular values, multiply them,
 * and compare the 3x3 part within a tolerance. Invertible inputs are compared with the ordinary
 * inverse, while the general singular ones are checked through algebraic properties of the result.
 */
#include "Runtime/Math/PseudoInverse.h"

#include <gtest/gtest.h>

#include <cmath>

// This file's own names: its test program compiles as one unit.
namespace PseudoInverseTestsFile
{

namespace
{
// r lists the matrix row by row, so r[5] lands in row 1, column 2.
SimdMatrix3x3f FromRows(const float r[9])
{
    SimdMatrix3x3f m;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            m.Get(row, c) = r[3 * row + c];
    for (int c = 0; c < 3; ++c)
        m.column[c].w = 12345.0f; // ignored on input
    return m;
}

// Sets only the nine matrix elements of r; ExpectNear reads no others, so the w lanes don't
// matter.
SimdMatrix3x3f Multiply(const SimdMatrix3x3f& a, const SimdMatrix3x3f& b)
{
    SimdMatrix3x3f r;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            r.Get(row, c) = a.Get(row, 0) * b.Get(0, c) + a.Get(row, 1) * b.Get(1, c) + a.Get(row, 2) * b.Get(2, c);
    return r;
}

void ExpectNear(const SimdMatrix3x3f& expected, const SimdMatrix3x3f& actual, float eps)
{
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected.Get(row, c), actual.Get(row, c), eps) << "(" << row << ", " << c << ")";
}

// U * diag(s) * V^T with fixed rotations U and V.
SimdMatrix3x3f WithSingularValues(float s0, float s1, float s2)
{
    // Normalised quaternions give orthogonal U and V, which makes s0, s1 and s2 the singular
    // values of the result up to rounding.
    Matrix3x3f u, v;
    QuaternionToMatrix3x3(Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.8f)), u);
    QuaternionToMatrix3x3(Normalize(Quaternionf(-0.6f, 0.1f, 0.2f, 0.7f)), v);
    const float s[3] = {s0, s1, s2};
    SimdMatrix3x3f m;
    // V is read as (c, k) rather than (k, c), which applies its transpose.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.Get(r, c) = u.Get(r, 0) * s[0] * v.Get(c, 0) + u.Get(r, 1) * s[1] * v.Get(c, 1) + u.Get(r, 2) * s[2] * v.Get(c, 2);
    return m;
}
}

TEST(PseudoInverse, EqualsTheInverseOfWellConditionedMatrices)
{
    // The third case swaps axes: its inverse has rows (0, 0, 1), (0, -1/3, 0) and (0.5, 0, 0).
    const float cases[][9] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},
        {2, 1, 0, 0, 3, 1, 1, 0, 4},
        {0, 0, 2, 0, -3, 0, 1, 0, 0}, // needs sorting and a negative singular value
        {-1, 2, 0.5f, 0.3f, 1, -2, 2, 0, 1},
    };
    for (const auto& rows : cases)
    {
        const SimdMatrix3x3f a = FromRows(rows);
        Matrix3x3f inverse(rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8]);
        // Invert works in place. If it reports failure there is no expected value, so the test
        // stops here.
        ASSERT_TRUE(inverse.Invert());
        SimdMatrix3x3f expected;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                expected.Get(r, c) = inverse.Get(r, c);
        ExpectNear(expected, PseudoInverse3x3(a), 2e-5f);
    }
}

TEST(PseudoInverse, ZeroAndRankOneDiagonal)
{
    const float zero[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // With a tolerance of 0 the result must be exactly zero: a zero singular value contributes
    // nothing instead of an infinite reciprocal.
    ExpectNear(FromRows(zero), PseudoInverse3x3(FromRows(zero)), 0.0f);

    const float rankOne[9] = {2, 0, 0, 0, 0, 0, 0, 0, 0};
    const float expected[9] = {0.5f, 0, 0, 0, 0, 0, 0, 0, 0};
    ExpectNear(FromRows(expected), PseudoInverse3x3(FromRows(rankOne)), 1e-6f);
}

TEST(PseudoInverse, RankTwoGivesAProjection)
{
    // Third column is the sum of the first two.
    const float rows[9] = {1, 2, 3, 0, 1, 1, 2, -1, 1};
    const SimdMatrix3x3f a = FromRows(rows);
    const SimdMatrix3x3f p = PseudoInverse3x3(a);
    // Dividing by the vanishing third singular value would show up here as an infinity or NaN.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_TRUE(std::isfinite(p.Get(r, c)));
    // A A+ A = A and A+ A is a symmetric idempotent of rank two.
    ExpectNear(a, Multiply(Multiply(a, p), a), 1e-4f);
    const SimdMatrix3x3f proj = Multiply(p, a);
    ExpectNear(proj, Multiply(proj, proj), 1e-4f);
    float trace = 0.0f;
    // The trace of a projection equals its rank, since its eigenvalues are 1, 1 and 0 here.
    for (int i = 0; i < 3; ++i)
    {
        trace += proj.Get(i, i);
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(proj.Get(i, j), proj.Get(j, i), 1e-4f);
    }
    EXPECT_NEAR(2.0f, trace, 1e-4f);
}

TEST(PseudoInverse, DropsSingularValuesBelowTheThreshold)
{
    const SimdMatrix3x3f a = WithSingularValues(1.0f, 1e-3f, 1e-7f);
    const SimdMatrix3x3f p = PseudoInverse3x3(a);
    // The pseudo-inverse of the matrix without its 1e-7 direction.
    const SimdMatrix3x3f truncated = WithSingularValues(1.0f, 1e-3f, 0.0f);
    // The trace is 2 only if the directions of 1 and 1e-3 both survive; losing the second would
    // give about 1. The tolerance is loose because entries of p in the hundreds magnify rounding
    // errors.
    const SimdMatrix3x3f proj = Multiply(p, truncated);
    float trace = 0.0f;
    for (int i = 0; i < 3; ++i)
        trace += proj.Get(i, i);
    EXPECT_NEAR(2.0f, trace, 1e-2f);
    // Norm of A+ is 1 / 1e-3, not 1 / 1e-7.
    float largest = 0.0f;
    // The largest entry of a 3x3 matrix lies between a third of its norm and the norm itself, here
    // about 333 to 1000. Keeping the 1e-7 direction would push it into the millions, and dropping
    // the 1e-3 one would leave it at 1 or less.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            largest = std::fmax(largest, std::fabs(p.Get(r, c)));
    EXPECT_LT(largest, 1.1e3f);
    EXPECT_GT(largest, 1e2f);
}

}  // namespace PseudoInverseTestsFile
