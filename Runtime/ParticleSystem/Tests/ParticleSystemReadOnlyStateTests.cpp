/*
 * Checks how a particle system's state is reset, clamped, serialized and advanced in time. Most
 * tests fill a SystemObject, write it to a byte vector and read it back, comparing both the live
 * fields and the raw bytes. Older layouts are imitated by filling an OldSystemObject, picking its
 * version and reading it into a current object through ReadAsStored. The last test skips
 * serialization and drives the consistency check and the clock directly. Each test builds its own
 * objects, so none depends on another having run.
 */
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/ParticleSystem/Tests/OldValueLayouts.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// This file's own names: its test program compiles as one unit.
namespace ParticleSystemReadOnlyStateTestsFile
{

TEST(ParticleSystemReadOnlyState, DefaultsAndResetKeepTheCustomTransform)
{
    SystemObject o;
    ParticleSystemReadOnlyState& s = o.state;
    EXPECT_EQ(5.0f, s.lengthInSec);
    EXPECT_TRUE(s.looping);
    EXPECT_TRUE(s.autoRandomSeed);
    EXPECT_EQ(1, s.scalingMode);
    EXPECT_EQ(MinMaxCurveMode::Constant, s.startDelay.GetMode());
    EXPECT_EQ(0.0f, s.startDelay.GetScalar());
    // Set together with two ordinary fields so that one Reset call shows both outcomes: the
    // reference survives, while the length and the loop range return to their defaults.
    s.moveWithCustomTransform = PPtr<Transform>(InstanceID(42));
    s.lengthInSec = 9.0f;
    s.ringBufferLoopRange = Vector2f(0.5f, 0.5f);
    s.Reset();
    EXPECT_EQ(InstanceID(42), s.moveWithCustomTransform.GetInstanceID());
    EXPECT_EQ(5.0f, s.lengthInSec);
    EXPECT_EQ(1.0f, s.ringBufferLoopRange.y);
}

TEST(ParticleSystemReadOnlyState, EveryPassClampsItsFields)
{
    SystemObject o;
    ParticleSystemReadOnlyState& s = o.state;
    s.lengthInSec = 0.01f;
    s.simulationSpeed = 500.0f;
    s.stopAction = 9;
    s.cullingMode = -2;
    s.ringBufferMode = 5;
    s.scalingMode = 7;
    s.moveWithTransform = -1;
    // Each component is clamped to 0..1 on its own and the pair is not reordered: (1.5, -0.5)
    // becomes (1, 0), leaving x above y.
    s.ringBufferLoopRange = Vector2f(1.5f, -0.5f);
    s.startDelay.Reset(MinMaxCurveMode::TwoConstants, -2.0f);
    s.startDelay.SetMinScalar(-1.0f);
    // The writer stores the values as held and brings the live ones into range.
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(o, data);
    EXPECT_EQ(0.05f, s.lengthInSec);
    EXPECT_EQ(100.0f, s.simulationSpeed);
    EXPECT_EQ(3, s.stopAction);
    EXPECT_EQ(0, s.cullingMode);
    EXPECT_EQ(2, s.ringBufferMode);
    EXPECT_EQ(2, s.scalingMode);
    EXPECT_EQ(0, s.moveWithTransform);
    EXPECT_EQ(1.0f, s.ringBufferLoopRange.x);
    EXPECT_EQ(0.0f, s.ringBufferLoopRange.y);
    EXPECT_EQ(0.0f, s.startDelay.GetScalar());
    EXPECT_EQ(0.0f, s.startDelay.GetMinScalar());
    float stored;
    // The length is the first value in the stream, so the leading four bytes still hold 0.01
    // although the live field is now 0.05.
    std::memcpy(&stored, data.data(), sizeof(stored));
    EXPECT_EQ(0.01f, stored);

    SystemObject back;
    // The bytes hold out-of-range values, so the limits seen below come from the read: a stop
    // action written as 9 arrives as 3.
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_EQ(0.05f, back.state.lengthInSec);
    EXPECT_EQ(3, back.state.stopAction);
    EXPECT_EQ(2, back.state.scalingMode);
    EXPECT_EQ(0.0f, back.state.startDelay.GetMinScalar());

    // Large values and the other ends.
    OldSystemObject old;
    old.version = 6;
    old.lengthInSec = 250000.0f;
    old.simulationSpeed = -3.0f;
    old.moveWithTransform = 5;
    SystemObject viaTree;
    ASSERT_TRUE(ReadAsStored(old, viaTree, "ParticleSystem"));
    EXPECT_EQ(100000.0f, viaTree.state.lengthInSec);
    EXPECT_EQ(0.0f, viaTree.state.simulationSpeed);
    EXPECT_EQ(2, viaTree.state.moveWithTransform);
}

TEST(ParticleSystemReadOnlyState, AutomaticSeedIsNotStored)
{
    SystemObject o;
    o.state.randomSeed = 1234;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(o, data);
    std::int32_t stored;
    // The seed is the last value in the stream, hence the offset of four bytes from the end. These
    // tests break if a field is written after it.
    std::memcpy(&stored, data.data() + data.size() - 4, sizeof(stored));
    EXPECT_EQ(0, stored);
    const std::int32_t other = 99;
    // Plants a nonzero seed in the stream, then reads into the same object. Keeping 1234 shows
    // that the stored seed is ignored while the automatic seed is on; a fresh object could not
    // show that.
    std::memcpy(data.data() + data.size() - 4, &other, sizeof(other));
    ASSERT_TRUE(ReadObjectFromVector(o, data));
    EXPECT_EQ(1234, o.state.randomSeed);
    // A fixed seed is kept both ways.
    o.state.autoRandomSeed = false;
    WriteObjectToVector(o, data);
    SystemObject back;
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_FALSE(back.state.autoRandomSeed);
    EXPECT_EQ(1234, back.state.randomSeed);
}

TEST(ParticleSystemReadOnlyState, OlderVersionsConvert)
{
    // In version 3 the seed decides the mode: 0 means automatic, 42 means fixed. In version 4 a
    // stored 42 leaves the automatic seed on. The old flag maps true to 0 and false to 1 in the
    // integer field.
    struct Case
    {
        int version;
        std::int32_t seed;
        bool withTransform;
        bool autoSeed;
        std::int32_t space;
    } cases[] = {
        {3, 0, true, true, 0},
        {3, 42, false, false, 1},
        {4, 42, true, true, 0},
    };
    for (const Case& c : cases)
    {
        OldSystemObject old;
        old.version = c.version;
        old.randomSeed = c.seed;
        old.moveWithTransformBool = c.withTransform;
        SystemObject o;
        // A marker that separates a seed taken from the data from one left alone: version 3
        // overwrites it, even with 0, and version 4 leaves 7.
        o.state.randomSeed = 7;
        ASSERT_TRUE(ReadAsStored(old, o, "ParticleSystem")) << c.version;
        EXPECT_EQ(c.autoSeed, o.state.autoRandomSeed) << c.version << " " << c.seed;
        EXPECT_EQ(c.version <= 3 ? c.seed : 7, o.state.randomSeed) << c.version << " " << c.seed;
        EXPECT_EQ(c.space, o.state.moveWithTransform) << c.version;
        EXPECT_EQ(1, o.state.scalingMode);
    }
    OldSystemObject first;
    // Version 1 holds the start delay as a plain float, which becomes a Constant curve with that
    // scalar. Its scaling mode ends as 2, where versions 3 and 4 give 1.
    first.version = 1;
    first.startDelayValue = 2.5f;
    SystemObject o;
    ASSERT_TRUE(ReadAsStored(first, o, "ParticleSystem"));
    EXPECT_EQ(2, o.state.scalingMode);
    EXPECT_EQ(MinMaxCurveMode::Constant, o.state.startDelay.GetMode());
    EXPECT_EQ(2.5f, o.state.startDelay.GetScalar());
}

TEST(ParticleSystemReadOnlyState, ConsistencyAndCycleTime)
{
    ParticleSystemReadOnlyState s;
    s.looping = false;
    s.prewarm = true;
    s.CheckConsistency();
    EXPECT_FALSE(s.prewarm);
    s.looping = true;
    s.prewarm = true;
    // Prewarm survives with looping on, but it excludes a start delay, so the two-constant curve
    // of 3 collapses to a Constant 0.
    s.startDelay.Reset(MinMaxCurveMode::TwoConstants, 3.0f);
    s.CheckConsistency();
    EXPECT_TRUE(s.prewarm);
    EXPECT_EQ(MinMaxCurveMode::Constant, s.startDelay.GetMode());
    EXPECT_EQ(0.0f, s.startDelay.GetScalar());

    ParticleSystemState clock;
    clock.cycleTime = 4.5f;
    // The length is still the default 5, so 4.5 + 1 = 5.5 wraps to 0.5 and counts one loop.
    clock.AdvanceCycleTime(s, 1.0f);
    EXPECT_FLOAT_EQ(0.5f, clock.cycleTime);
    EXPECT_EQ(1, clock.loopCount);
    clock.cycleTime = 0.0f;
    // A call takes off the length at most once, however long the step: 12 - 5 leaves 7, and the
    // loop count rises by one only.
    clock.AdvanceCycleTime(s, 12.0f);
    EXPECT_EQ(7.0f, clock.cycleTime);
    EXPECT_EQ(2, clock.loopCount);

    s.looping = false;
    clock.cycleTime = 4.5f;
    // Without looping, time stops at the length: 5.5 is cut to 5, a further step stays there, and
    // the loop count remains 2.
    clock.AdvanceCycleTime(s, 1.0f);
    EXPECT_EQ(5.0f, clock.cycleTime);
    clock.AdvanceCycleTime(s, 1.0f);
    EXPECT_EQ(5.0f, clock.cycleTime);
    EXPECT_EQ(2, clock.loopCount);
}
}
