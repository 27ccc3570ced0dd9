/*
 * Checks that NormalizeRobust returns a unit vector and the inverse length, falls back to +Y with
 * inverse length 0 for vectors within epsilon, and copes with very large and very small
 * components.
 */
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

TEST(Vector3, NormalizeRobust)
{
    struct Case
    {
        Vector3f in;
        Vector3f expected;
        float invLength;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(1e-9f, -1e-9f, 0), Vector3f(0, 1, 0), 0.0f},  // all at most epsilon
        {Vector3f(3, 0, 4), Vector3f(0.6f, 0, 0.8f), 0.2f},
        {Vector3f(3, 0, -4), Vector3f(0.6f, 0, -0.8f), 0.2f},
        {Vector3f(-4, 0, 3), Vector3f(-0.8f, 0, 0.6f), 0.2f},
        {Vector3f(0, -2, 0), Vector3f(0, -1, 0), 0.5f},
        {Vector3f(0, 0, 1e-7f), Vector3f(0, 0, 1), 1e7f},
    };
    for (const Case& c : cases)
    {
        // No case expects -1, so an output left unwritten fails.
        float invLength = -1.0f;
        // With epsilon 1e-8, components of 1e-9 give the fallback while 1e-7 is still normalised.
        const Vector3f r = NormalizeRobust(c.in, invLength, 1e-8f);
        EXPECT_EQ(c.expected, r) << c.in.x << " " << c.in.y << " " << c.in.z;
        EXPECT_FLOAT_EQ(c.invLength, invLength);
    }
}

TEST(Vector3, NormalizeRobustAvoidsOverflowAndUnderflow)
{
    // The squared length of these overflows or underflows a float.
    const Vector3f huge(3e30f, 4e30f, 0), tiny(3e-30f, 0, 4e-30f);
    // Epsilon 0 lets the tiny vector count as nonzero. Squares near 1e61 or 1e-59 don't fit a
    // float, so the components need scaling first.
    const Vector3f h = NormalizeRobust(huge, 0.0f);
    EXPECT_FLOAT_EQ(0.6f, h.x);
    EXPECT_FLOAT_EQ(0.8f, h.y);
    const Vector3f t = NormalizeRobust(tiny, 0.0f);
    EXPECT_FLOAT_EQ(0.6f, t.x);
    EXPECT_FLOAT_EQ(0.8f, t.z);
}
