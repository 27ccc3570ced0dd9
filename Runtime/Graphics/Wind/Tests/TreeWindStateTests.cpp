/*
 * Checks the wind of one tree against numbers worked out by hand. The tests write parameters and
 * running state straight into a TreeWindState, call one or two steps, and read the fields back, so
 * renaming or repurposing a field reaches them at once. Changes are timed from lastTime, which is
 * why several tests set it before SetTarget. Gust draws come from a generator shared by the whole
 * process, so tests that depend on it reset it first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Graphics/Wind/TreeWindState.h"

namespace
{
// A table whose entry i holds i, so that a read shows where it looked.
void FillIndexTable(float table[kTreeWindLevels])
{
    for (int i = 0; i < kTreeWindLevels; ++i)
        table[i] = float(i);
}

// Direction and target direction start equal, so a target along +x begins no direction change. The
// two responses differ, 2 and 4, so a duration shows which one it was computed from.
TreeWindState MakeTreeWind()
{
    TreeWindState state;
    state.strengthResponse = 2.0f;
    state.directionResponse = 4.0f;
    state.direction[0] = 1.0f;
    state.targetDirection[0] = 1.0f;
    return state;
}
} // namespace

TEST(WindGustRandom, FreshGeneratorDrawsTheSameFirstValuesEveryRun)
{
    WindGustRandom::ResetForTests();
    EXPECT_FLOAT_EQ(0.5841396f, WindGustRandom::Next());
    EXPECT_FLOAT_EQ(0.5840824f, WindGustRandom::Next());
    WindGustRandom::ResetForTests();
    const float r = WindGustRandom::Next();
    // The comma operator resets the generator before Range draws, so Range sees the same r. With r
    // near 0.584 the result is about 5.33; weighting the bounds the other way round would give
    // about 6.67.
    EXPECT_FLOAT_EQ(2.0f * r + 10.0f * (1.0f - r), (WindGustRandom::ResetForTests(), WindGustRandom::Range(2.0f, 10.0f)));
}

TEST(TreeWindState, LevelInterpolationReadsTheEntriesOfTheStrength)
{
    struct Case
    {
        float strength;
        int first, second;
        float weight;
    };
    // Strength 0.5 is level 4.5, hence entries 4 and 5 at weight 0.5. Strength 1 is level 9, which
    // has no entry above it, so both indices stay at 9.
    const Case cases[] = {{1.0f, 9, 9, 0.0f}, {0.5f, 4, 5, 0.5f}, {0.0f, 0, 1, 0.0f}, {-0.5f, 0, 0, 0.0f}, {2.0f, 9, 9, 0.0f}};
    float table[kTreeWindLevels];
    FillIndexTable(table);
    for (const Case& c : cases)
    {
        int first, second;
        float weight;
        TreeWindState::LevelEntries(c.strength, first, second, weight);
        EXPECT_EQ(c.first, first) << c.strength;
        EXPECT_EQ(c.second, second) << c.strength;
        EXPECT_FLOAT_EQ(c.weight, weight) << c.strength;
    }
    EXPECT_FLOAT_EQ(9.0f, TreeWindState::ReadLevel(table, 1.0f));
    EXPECT_FLOAT_EQ(4.5f, TreeWindState::ReadLevel(table, 0.5f));
}

TEST(TreeWindState, DirectionChangeLastsByHowFarItTurns)
{
    TreeWindState state = MakeTreeWind();
    state.lastTime = 10.0;
    const float reversed[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    // The dot product is -1, so the turn counts in full and lasts 4. The fourth value, strength 0,
    // equals the current target and starts nothing.
    state.SetTarget(reversed);
    EXPECT_DOUBLE_EQ(10.0, state.directionChangeStart);
    EXPECT_DOUBLE_EQ(14.0, state.directionChangeEnd) << "the full direction response";
    EXPECT_DOUBLE_EQ(0.0, state.strengthChangeEnd) << "the strength target did not change";

    TreeWindState same = MakeTreeWind();
    same.lastTime = 10.0;
    // Makes the stored target differ from the new one while the direction already matches it. The
    // dot product is then 1, which leaves the minimum duration, half of 4.
    same.targetDirection[0] = 0.0f;
    const float current[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    same.SetTarget(current);
    EXPECT_DOUBLE_EQ(12.0, same.directionChangeEnd) << "half of it";

    TreeWindState strengthOnly = MakeTreeWind();
    strengthOnly.lastTime = 10.0;
    const float stronger[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    strengthOnly.SetTarget(stronger);
    EXPECT_DOUBLE_EQ(0.0, strengthOnly.directionChangeEnd) << "no direction change started";
    EXPECT_DOUBLE_EQ(10.0, strengthOnly.strengthChangeStart);
    // Half of the strength range changes: 2 x 0.5 + 2 x 0.5 x 0.5 = 1.5, so the end is 11.5.
    EXPECT_DOUBLE_EQ(10.0 + 2.0 * 0.5 + 2.0 * 0.5 * 0.5, strengthOnly.strengthChangeEnd);
    EXPECT_FLOAT_EQ(0.5f, strengthOnly.strengthTarget);
}

TEST(TreeWindState, ZeroResponsesReachTheTargetsAtOnce)
{
    TreeWindState state = MakeTreeWind();
    state.strengthResponse = 0.0f;
    state.directionResponse = 0.0f;
    state.lastTime = 1.0;
    const float target[4] = {0.0f, 0.0f, 1.0f, 0.25f};
    state.SetTarget(target);
    // Start and end of both changes are 1.0. A change of no length counts as complete, so the
    // targets hold within this very call instead of dividing zero by zero.
    state.Advance(1, 1.0);
    EXPECT_FLOAT_EQ(0.0f, state.direction[0]);
    EXPECT_FLOAT_EQ(1.0f, state.direction[2]);
    EXPECT_FLOAT_EQ(0.25f, state.strength);
    EXPECT_FLOAT_EQ(0.25f, state.outputs[0][3]);
}

TEST(TreeWindState, CalmAdvanceKeepsTheWindAndSetsTheLastTime)
{
    TreeWindState state = MakeTreeWind();
    state.strength = 0.3f;
    state.gust = 0.2f;
    state.gustsEnabled = true;
    // A marker value: the calm path must not overwrite this component.
    state.outputs[5][3] = 7.0f;
    state.Advance(0, 5.0);
    EXPECT_FLOAT_EQ(1.0f, state.direction[0]);
    EXPECT_FLOAT_EQ(0.3f, state.strength);
    EXPECT_FLOAT_EQ(0.2f, state.gust);
    EXPECT_DOUBLE_EQ(5.0, state.lastTime);
    const float vector[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const float global[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float frond[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vector[i], state.outputs[0][i]);
        EXPECT_EQ(global[i], state.outputs[1][i]);
        EXPECT_EQ(frond[i], state.outputs[14][i]);
    }
    EXPECT_EQ(7.0f, state.outputs[5][3]) << "the anchor's length is left alone";
    EXPECT_EQ(1.0f, state.outputs[8][2]);

    // The next advance steps from the calm advance's time.
    state.oscillatorSpeeds[0][0] = 2.0f;
    // At strength 0 the level reads entries 0 and 1, so both get the speed. The step is 5.5 - 5.0
    // = 0.5, and 0.5 x 2 moves the oscillator by 1.
    state.oscillatorSpeeds[0][1] = 2.0f;
    state.strength = 0.0f;
    state.gust = 0.0f;
    state.gustsEnabled = false;
    state.Advance(1, 5.5);
    EXPECT_FLOAT_EQ(1.0f, state.oscillatorTimes[0]);
    EXPECT_FLOAT_EQ(1.0f, state.outputs[1][0]);
}

TEST(TreeWindState, SlowTwitchOscillatorGivesNoTwitchRate)
{
    TreeWindState state = MakeTreeWind();
    state.leaf1.twitchScale = 2.0f;
    state.leaf2.twitchScale = 2.0f;
    for (int i = 0; i < kTreeWindLevels; ++i)
    {
        // Just below the smallest speed whose reciprocal is taken, about 1.19e-7, so the rate is 0
        // and not a huge number.
        state.oscillatorSpeeds[5][i] = 1e-7f;
        state.oscillatorSpeeds[8][i] = 4.0f;
    }
    state.Advance(1, 0.0);
    EXPECT_EQ(0.0f, state.outputs[10][1]);
    EXPECT_FLOAT_EQ(0.25f * 2.0f * 10.0f, state.outputs[13][1]);
}

TEST(TreeWindState, GustTargetIsCutToWhatTheStrengthLeaves)
{
    WindGustRandom::ResetForTests();
    TreeWindState state = MakeTreeWind();
    state.strength = 0.7f;
    // Makes a start certain: the draw is at most 0.5, and the limit is 1e9 x 0.5 x 0.01.
    state.gustFrequency = 1e9f;
    state.gustStrengthMin = state.gustStrengthMax = 0.9f;
    state.gustDurationMin = state.gustDurationMax = 1.0f;
    state.gustRiseScale = state.gustFallScale = 1.0f;
    state.UpdateGust(1.0, 0.5);
    EXPECT_FLOAT_EQ(1.0f - 0.7f, float(state.gustTarget));
    EXPECT_DOUBLE_EQ(1.0, state.gustStart);
    EXPECT_GT(state.gustRiseEnd, 1.0);
    EXPECT_DOUBLE_EQ(state.gustRiseEnd + 1.0, state.gustFallStart);
}

TEST(TreeWindState, GustStartingInTheHoldRisesFromTheHeldValue)
{
    WindGustRandom::ResetForTests();
    TreeWindState state = MakeTreeWind();
    state.strength = 0.0f;
    state.strengthResponse = 1.0f;
    state.gustFrequency = 1e9f;
    state.gustStrengthMin = state.gustStrengthMax = 0.8f;
    state.gustDurationMin = state.gustDurationMax = 1.0f;
    state.gustRiseScale = state.gustFallScale = 1.0f;
    // Held: after the rise, before the fall.
    state.gust = 0.4f;
    // The hold is one of the two periods in which a gust may start; time 2 lies between the rise's
    // end at 1 and the fall's start at 10.
    state.gustTarget = 0.4;
    state.gustStart = 0.0;
    state.gustRiseEnd = 1.0;
    state.gustFallStart = 10.0;
    state.gustEnd = 12.0;
    state.UpdateGust(2.0, 0.1);
    EXPECT_DOUBLE_EQ(2.0, state.gustStart);
    EXPECT_FLOAT_EQ(0.4f, float(state.gustStartValue));
    // At the start of the rise the gust is still near the held value.
    EXPECT_NEAR(0.4 + (0.8 - 0.4) * (1.0 / (1.0 + std::exp(6.0))), state.gust, 1e-6);

    // During the rise no new gust can start.
    const double riseEnd = state.gustRiseEnd;
    // Halfway through the rise neither start condition is met, so even this frequency leaves
    // gustStart alone.
    state.UpdateGust(2.0 + (riseEnd - 2.0) * 0.5, 0.1);
    EXPECT_DOUBLE_EQ(2.0, state.gustStart);
}
