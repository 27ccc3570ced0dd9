/*
 * Checks the initial module from its defaults and random seeding, through writing and reading with
 * clamped values and the conversion of older records, to the gravity its Update adds to particle
 * velocities. The gravity test drives one storage, one settings record and one state through a
 * series of stages, so what a stage leaves behind carries into the next unless MakeParticles puts
 * the velocities back. Expectations use the physics module's gravity when there is one and a fixed
 * vector otherwise, and a log callback counts the warning for the second case.
 */
#include "Runtime/ParticleSystem/Modules/InitialModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/Tests/OldValueLayouts.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// This file's own names: its test program compiles as one unit.
namespace InitialModuleTestsFile
{

namespace
{
// Counts the gravity warnings logged while it lives.
struct GravityWarningCount
{
    int count = 0;
    // Static because the log takes a plain function and a context pointer; self brings the counter
    // back. Entries without text are passed over before strstr, which must not be given null.
    static void Capture(void* self, const LogEntry& entry, LogType, bool)
    {
        if (entry.message != nullptr && std::strstr(entry.message, "uses a gravityModifier") != nullptr)
            ++static_cast<GravityWarningCount*>(self)->count;
    }
    GravityWarningCount() { RegisterLogCallback(&Capture, this); }
    // Unregisters the same function and pointer pair that was registered. Otherwise the log would
    // go on calling into a counter that no longer exists.
    ~GravityWarningCount() { UnregisterLogCallback(&Capture, this); }
};

// n particles at rest with their own seeds.
void MakeParticles(ParticleStorage& storage, size_t n)
{
    // Room for 32 leaves space for the rounded-up block written below: with n = 6 the loop fills
    // (6 + 3) / 4 * 4 = 8 lanes.
    storage.Reserve(32);
    storage.SetSize(n);
    // The lanes of the last block too: the passes run whole blocks.
    for (size_t i = 0; i < (n + 3) / 4 * 4; ++i)
    {
        for (auto c : {ParticleStorage::kVelocityX, ParticleStorage::kVelocityY, ParticleStorage::kVelocityZ})
            storage.Get(c)[i] = 0.0f;
        // A nonzero start, so that a test can see Update clear the animated velocity.
        for (auto c : {ParticleStorage::kAnimatedVelocityX, ParticleStorage::kAnimatedVelocityY, ParticleStorage::kAnimatedVelocityZ})
            storage.Get(c)[i] = 3.0f;
        // The gravity test rebuilds these seeds from the index to predict each particle's random
        // factor, so the formula must stay the same in both places.
        storage.Get(ParticleStorage::kRandomSeed)[i] = std::uint32_t(i * 7919);
    }
}
}

TEST(InitialModule, NewModuleDefaults)
{
    const InitialModule m;
    EXPECT_TRUE(m.enabled);
    EXPECT_EQ(5.0f, m.startLifetime.GetScalar());
    EXPECT_EQ(5.0f, m.startSpeed.GetScalar());
    EXPECT_EQ(1.0f, m.startSizeZ.GetScalar());
    EXPECT_EQ(0.0f, m.startRotation.GetScalar());
    EXPECT_EQ(MinMaxCurveMode::Constant, m.gravityModifier.GetMode());
    EXPECT_EQ(0.0f, m.gravityModifier.GetScalar());
    EXPECT_EQ(0, m.startColor.GetMode());
    EXPECT_EQ(1000, m.maxNumParticles);
    // The generator keeps four lanes side by side: word w of lane k is at w * 4 + k. Unseeded, all
    // four lanes hold the same words.
    const std::uint32_t words[4] = {0u, 1u, 1812433254u, 1900727103u};
    for (int w = 0; w < 4; ++w)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(words[w], m.random.words[w * 4 + k]) << w << " " << k;
    EXPECT_EQ(0xFFFFFFFFu, m.inherited.color);
    EXPECT_TRUE(std::isinf(m.inherited.timeOverride));

    InitialModule seeded;
    ParticleSystemReadOnlyState settings;
    settings.randomSeed = 5;
    seeded.SetRandomSeed(settings);
    // Seeding sets the lanes 367 apart, 5, 372, 739 and 1106, so they no longer run in step.
    const std::uint32_t first[4] = {5u, 372u, 739u, 1106u};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(first[k], seeded.random.words[k]);
}

TEST(InitialModule, TransferClampsAndStoresEnabled)
{
    InitialModule m;
    m.enabled = false;
    m.startLifetime.Reset(MinMaxCurveMode::Constant, 0.0f);
    m.randomizeRotationDirection = 1.7f;
    m.maxNumParticles = -5;
    m.startSize.Reset(MinMaxCurveMode::Constant, -2.0f);
    m.gravityModifier.Reset(MinMaxCurveMode::Constant, 1e9f);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(m, data);
    // The first byte is 1 although m.enabled is false: this module is always written as enabled.
    EXPECT_EQ(1, data[0]);
    InitialModule back;
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_EQ(0.0001f, back.startLifetime.GetScalar());
    EXPECT_EQ(1.0f, back.randomizeRotationDirection);
    EXPECT_EQ(0, back.maxNumParticles);
    EXPECT_EQ(0.0f, back.startSize.GetScalar());
    EXPECT_EQ(100000.0f, back.gravityModifier.GetScalar());

    // Through the module's own type tree, byte for byte.
    TypeTree tree;
    BuildTypeTreeForValue(back, "InitialModule", tree);
    InitialModule viaTree;
    ASSERT_TRUE(ReadValueWithTypeTree(viaTree, "InitialModule", tree, data));
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToVector(viaTree, again);
    ASSERT_EQ(data.size(), again.size());
    // Written again from the object that was read, so both buffers come from clamped values and an
    // out-of-range original cannot make them differ. The sizes were compared first, as memcmp
    // reads data.size() bytes from each.
    WriteObjectToVector(back, data);
    EXPECT_EQ(0, std::memcmp(data.data(), again.data(), data.size()));
}

TEST(InitialModule, OlderVersionsConvert)
{
    OldInitialModule old;
    old.gravityModifier = 0.3f;
    old.version = 1;
    old.inheritVelocity = 0.75f;
    TypeTree tree;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    for (int version : {1, 2})
    {
        old.version = version;
        // The tree is rebuilt for each version, because the reader matches the bytes against the
        // layout it describes.
        BuildTypeTreeForValue(old, "InitialModule", tree);
        WriteObjectToVector(old, data);
        InitialModule m;
        ASSERT_TRUE(ReadValueWithTypeTree(m, "InitialModule", tree, data)) << version;
        EXPECT_EQ(MinMaxCurveMode::Constant, m.gravityModifier.GetMode());
        EXPECT_EQ(0.3f, m.gravityModifier.GetScalar());
        // Only version 1 hands its inherited velocity over; version 2 has the same 0.75 in the old
        // record and must still give 0.
        EXPECT_EQ(version == 1 ? 0.75f : 0.0f, m.legacyInheritVelocity) << version;
    }
}

TEST(InitialModule, GravityByModifierMode)
{
    GravityWarningCount warnings;
    ParticleSystemReadOnlyState settings;
    settings.moveWithTransform = 1;
    ParticleSystemState state;
    ParticleStorage storage(kMemParticles);
    MakeParticles(storage, 6);
    // Eight steps for six particles, as whole blocks are processed. The second block has twice the
    // step of the first, so a step taken from the wrong block shows.
    const float dt[8] = {0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f};
    float gravity[3] = {0.0f, -9.81f, 0.0f};
    if (IPhysics* physics = GetIPhysics())
        physics->GetGravity(gravity);

    // A zero modifier: no change, the animated velocity still cleared.
    InitialModule m;
    m.Update(settings, state, storage, 0, 6, dt, false);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(0.0f, storage.Get(ParticleStorage::kVelocityY)[i]);
        EXPECT_EQ(0.0f, storage.Get(ParticleStorage::kAnimatedVelocityZ)[i]);
    }

    // One modifier: gravity times dt for every particle, in two steps; the
    // warning of a missing physics module is told once.
    m.gravityModifier.Reset(MinMaxCurveMode::Constant, 1.0f);
    InitialModule other;
    other.gravityModifier.Reset(MinMaxCurveMode::Constant, 2.0f);
    m.Update(settings, state, storage, 0, 6, dt, false);
    other.Update(settings, state, storage, 0, 6, dt, false);
    // Modifiers 1 and 2 add up to 3. With the fallback gravity, particle 1 gets -9.81 * 0.1 * 3 =
    // -2.943 and particle 5, with a step of 0.2, gets -5.886.
    EXPECT_FLOAT_EQ(gravity[1] * 0.1f * 3.0f, storage.Get(ParticleStorage::kVelocityY)[1]);
    EXPECT_FLOAT_EQ(gravity[1] * 0.2f * 3.0f, storage.Get(ParticleStorage::kVelocityY)[5]);
    if (GetIPhysics() == nullptr)
    {
        EXPECT_EQ(1, warnings.count);
    }

    // Two constants: each particle its own factor in [0.5, 1], the same in
    // every step.
    MakeParticles(storage, 6);
    m.gravityModifier.Reset(MinMaxCurveMode::TwoConstants, 1.0f);
    // Reset gave the upper constant, 1; this sets the lower one.
    m.gravityModifier.SetMinScalar(0.5f);
    m.Update(settings, state, storage, 0, 6, dt, false);
    float firstStep[6];
    for (size_t i = 0; i < 6; ++i)
    {
        firstStep[i] = storage.Get(ParticleStorage::kVelocityY)[i];
        // Dividing gravity and the step back out leaves the particle's own factor, which must
        // match the curve evaluated with its seed plus the salt.
        const float factor = firstStep[i] / (gravity[1] * dt[i]);
        EXPECT_GE(factor, 0.5f - 1e-5f);
        EXPECT_LE(factor, 1.0f + 1e-5f);
        EXPECT_FLOAT_EQ(m.gravityModifier.Evaluate(0.0f, GenerateRandom01(std::uint32_t(i * 7919) + kGravityModifierSalt)), factor);
    }
    // Without this, one factor shared by all particles could satisfy the range checks.
    EXPECT_NE(firstStep[0], firstStep[1]);
    m.Update(settings, state, storage, 0, 6, dt, false);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(2.0f * firstStep[i], storage.Get(ParticleStorage::kVelocityY)[i]);

    // A curve over the cycle: at cycle time 2.5 of 5, the curve at 0.5.
    MakeParticles(storage, 6);
    // The scalar 2 times the curve's 0.5 at mid-cycle gives the factor 1.0 expected below.
    m.gravityModifier.Reset(MinMaxCurveMode::Curve, 2.0f);
    state.cycleTime = 2.5f;
    m.Update(settings, state, storage, 0, 6, dt, false);
    EXPECT_FLOAT_EQ(gravity[1] * 1.0f * 0.1f, storage.Get(ParticleStorage::kVelocityY)[0]);

    // Local space: the increment is turned into the system's frame.
    MakeParticles(storage, 6);
    m.gravityModifier.Reset(MinMaxCurveMode::Constant, 1.0f);
    settings.moveWithTransform = 0;
    state.cycleTime = 0.0f;
    // A quarter turn about z.
    const Quaternionf quarter(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    // The offset of 5 must not reach the velocity: gravity is a direction, so only the rotation
    // applies. The fallback (0, -9.81, 0) turns into (9.81, 0, 0), giving about 0.981 along x
    // after a step of 0.1.
    state.worldToLocal.SetTR(Vector3f(5.0f, 0.0f, 0.0f), quarter);
    m.Update(settings, state, storage, 0, 6, dt, false);
    const Vector3f expected = state.worldToLocal.MultiplyVector3(Vector3f(gravity[0], gravity[1], gravity[2]) * 0.1f);
    EXPECT_FLOAT_EQ(expected.x, storage.Get(ParticleStorage::kVelocityX)[0]);
    // Unturned gravity would leave x at 0, so this confirms that the rotation mattered.
    EXPECT_GT(std::fabs(expected.x), 0.5f);

    // Angular velocity is cleared when asked and present.
    storage.EnsureAngularVelocity();
    storage.Get(ParticleStorage::kAngularVelocityZ)[2] = 4.0f;
    m.Update(settings, state, storage, 0, 6, dt, true);
    EXPECT_EQ(0.0f, storage.Get(ParticleStorage::kAngularVelocityZ)[2]);
}
}
