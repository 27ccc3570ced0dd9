/*
 * Checks the fast reciprocal and reciprocal square root, in coarse and refined forms, against
 * double-precision results. Zeros, infinities and a negative root are pinned separately, because
 * relative error says nothing about them.
 */
#include "Runtime/Math/FloatEstimates.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FloatEstimates, SpecialValues)
{
    // A plain Newton step would multiply 0 by infinity here and give NaN.
    EXPECT_EQ(INFINITY, ReciprocalRefined(0.0f));
    EXPECT_EQ(-INFINITY, ReciprocalRefined(-0.0f));
    EXPECT_EQ(0.0f, ReciprocalRefined(INFINITY));
    EXPECT_TRUE(std::signbit(ReciprocalRefined(-INFINITY)));
    // 1 / 1e38 is 1e-38, under the smallest normal float of about 1.18e-38.
    EXPECT_EQ(0.0f, ReciprocalRefined(1e38f)); // below the normal range: flushed
    EXPECT_EQ(INFINITY, ReciprocalSqrtRefined(0.0f));
    EXPECT_EQ(0.0f, ReciprocalSqrtRefined(INFINITY));
    EXPECT_TRUE(std::isnan(ReciprocalSqrtRefined(-1.0f)));
}

TEST(FloatEstimates, EstimatesAreCoarseAndRefinementsFull)
{
    float worstEstimate = 0.0f, worstRefined = 0.0f, worstSqrtEstimate = 0.0f, worstSqrtRefined = 0.0f;
    // Multiplying covers every power of ten equally, in about ten thousand steps, and the limits
    // keep the reciprocals in the normal range.
    for (float x = 1e-30f; x < 1e30f; x *= 1.0137f)
    {
        for (float v : {x, -x})
        {
            const double r = 1.0 / double(v);
            worstEstimate = std::fmax(worstEstimate, float(std::fabs(ReciprocalEstimate(v) / r - 1.0)));
            worstRefined = std::fmax(worstRefined, float(std::fabs(ReciprocalRefined(v) / r - 1.0)));
        }
        const double rs = 1.0 / std::sqrt(double(x));
        worstSqrtEstimate = std::fmax(worstSqrtEstimate, float(std::fabs(ReciprocalSqrtEstimate(x) / rs - 1.0)));
        worstSqrtRefined = std::fmax(worstSqrtRefined, float(std::fabs(ReciprocalSqrtRefined(x) / rs - 1.0)));
    }
    EXPECT_LT(worstEstimate, 2.0f / 512.0f);
    EXPECT_LT(worstSqrtEstimate, 2.0f / 512.0f);
    EXPECT_LT(worstRefined, 3e-7f);
    EXPECT_LT(worstSqrtRefined, 4e-7f);
}
