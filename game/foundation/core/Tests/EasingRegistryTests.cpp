/*
 * Checks the easing curves by value and the shared function objects by identity. AllShared pairs
 * the shared getters with names, so that one loop can test the end points of all the listed curves
 * and name the one that fails. The other tests recompute single points from the formulas, and the
 * MakePow factories are tried with exponents of their own.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/foundation/core/EasingRegistry.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace EasingRegistryTestsFile
{

using Game::EasingFunction;
using Game::EasingRegistry;

namespace
{
    struct Named
    {
        const char* name;
        // A pointer to the getter, not the function object, so building the table requests no
        // easing function; that happens when a test calls get.
        const mrt::Ref<EasingFunction>& (*get)();
    };

    const std::vector<Named>& AllShared()
    {
        static const std::vector<Named> s_All = {
            {"Linear", &EasingRegistry::Linear},         {"Default", &EasingRegistry::Default},
            {"QuadraticIn", &EasingRegistry::QuadraticIn}, {"QuadraticOut", &EasingRegistry::QuadraticOut},
            {"QuadraticInOut", &EasingRegistry::QuadraticInOut}, {"BackIn", &EasingRegistry::BackIn},
            {"BackOut", &EasingRegistry::BackOut},       {"BackInOut", &EasingRegistry::BackInOut},
            {"SineIn", &EasingRegistry::SineIn},         {"SineOut", &EasingRegistry::SineOut},
            {"SineInOut", &EasingRegistry::SineInOut},   {"BounceIn", &EasingRegistry::BounceIn},
            {"BounceOut", &EasingRegistry::BounceOut},
        };
        return s_All;
    }
}

TEST(EasingRegistry, EveryFunctionStartsAtZeroAndEndsAtOne)
{
    for (const Named& f : AllShared())
    {
        // The small tolerance leaves room for rounding, since a curve built on sines need not hit
        // 0 or 1 exactly.
        EXPECT_NEAR(f.get()->Invoke(0.0), 0.0, 1e-15) << f.name;
        EXPECT_NEAR(f.get()->Invoke(1.0), 1.0, 1e-15) << f.name;
    }
}

TEST(EasingRegistry, BackInDipsBelowZeroWithItsOvershoot)
{
    double v = EasingRegistry::BackIn()->Invoke(0.5);
    EXPECT_LT(v, 0.0);
    // With overshoot 1.7 the curve is t * t * (2.7 * t - 1.7), so at 0.5 it is 0.25 * (1.35 - 1.7)
    // = -0.0875.
    EXPECT_NEAR(v, -0.0875, 1e-12);
}

TEST(EasingRegistry, BackInOutUsesTheScaledOvershoot)
{
    // In the first half the curve runs on u = 2t and is halved. For t = 0.25, u is 0.5 and the
    // result is 0.125 * (1.79625 - 2.5925), about -0.0995; the plain 1.7 would give -0.04375.
    const double s = 1.7 * 1.525;
    const double t = 0.25;
    const double u = 2.0 * t;
    const double expected = 0.5 * u * u * ((s + 1.0) * u - s);
    EXPECT_DOUBLE_EQ(EasingRegistry::BackInOut()->Invoke(t), expected);
    EXPECT_NEAR(s, 2.5925, 1e-12);
    // With the plain 1.7 the dip would be shallower.
    EXPECT_LT(expected, 0.5 * u * u * ((1.7 + 1.0) * u - 1.7));
}

TEST(EasingRegistry, BounceOutAtFourEleventhsTakesTheSecondPiece)
{
    const double t = 0.36363636363636365;
    // 4/11 - 6/11 is -2/11, so the second piece gives 7.5625 * 4/121 + 0.75 = 1, the same height
    // at which the first piece, 7.5625 * t * t, ends.
    const double u = t - 0.5454545454545454;
    EXPECT_DOUBLE_EQ(EasingRegistry::EvaluateBounceOut(t), 7.5625 * u * u + 0.75);
    EXPECT_DOUBLE_EQ(EasingRegistry::EvaluateBounceOut(0.36363636363636), 7.5625 * 0.36363636363636 * 0.36363636363636);
    // BounceIn is BounceOut mirrored, 1 - out(1 - t), so 0.25 reads the other curve at 0.75.
    EXPECT_DOUBLE_EQ(EasingRegistry::BounceIn()->Invoke(0.25), 1.0 - EasingRegistry::EvaluateBounceOut(0.75));
}

TEST(EasingRegistry, SharedFunctionsAreMadeOnceAndAliasesAreOneObject)
{
    EXPECT_EQ(EasingRegistry::Default(), EasingRegistry::Linear());
    EXPECT_EQ(EasingRegistry::BounceOut(), EasingRegistry::BounceOutCache());
    EXPECT_EQ(EasingRegistry::QuadraticIn(), EasingRegistry::QuadraticIn());
    EXPECT_NE(EasingRegistry::QuadraticIn(), EasingRegistry::QuadraticOut());
}

TEST(EasingRegistry, FactoriesCaptureTheirExponent)
{
    EXPECT_DOUBLE_EQ(EasingRegistry::MakePowInOut(2.0)->Invoke(0.5), 0.5);
    EXPECT_DOUBLE_EQ(EasingRegistry::MakePowIn(3.0)->Invoke(0.5), 0.125);
    // The out form mirrors the in form: 1 - (1 - 0.5)^3 = 0.875.
    EXPECT_DOUBLE_EQ(EasingRegistry::MakePowOut(3.0)->Invoke(0.5), 0.875);
    // The second half mirrors the first: 2 * (1 - 0.75) = 0.5, squared 0.25, halved and taken from
    // 1 gives 0.875.
    EXPECT_DOUBLE_EQ(EasingRegistry::QuadraticInOut()->Invoke(0.75), 1.0 - 0.5 * 0.25);
    // No clamping: outside 0..1 the formula extrapolates.
    EXPECT_DOUBLE_EQ(EasingRegistry::Linear()->Invoke(1.5), 1.5);
}

}  // namespace EasingRegistryTestsFile
