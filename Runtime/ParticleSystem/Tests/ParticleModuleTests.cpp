#include "Runtime/ParticleSystem/ParticleModule.h"

#include <gtest/gtest.h>

// This file's own names: its test program compiles as one unit.
namespace ParticleModuleTestsFile
{

TEST(ParticleModule, StartUpMakesTheRegistryAndForceFieldListShutdownFreesThem)
{
    ParticleModuleShutdown();
    EXPECT_EQ(nullptr, GetParticleSystemRegistry());
    EXPECT_EQ(nullptr, GetForceFieldList());
    ParticleModuleStartup();
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    ASSERT_NE(nullptr, registry);
    ASSERT_NE(nullptr, GetForceFieldList());
    EXPECT_EQ(0u, registry->systems.size());
    EXPECT_LE(32u, registry->systems.capacity());
    EXPECT_EQ(0u, registry->pendingFence);
    EXPECT_TRUE(GetForceFieldList()->empty());
    // Filled from the clock: no longer the seed-0 words.
    const RandomState seeded = registry->random;
    EXPECT_FALSE(seeded.x == 0u && seeded.y == 1u && seeded.z == 1812433254u && seeded.w == 1900727103u);
    // A second start-up keeps what the first made.
    ParticleModuleStartup();
    EXPECT_EQ(registry, GetParticleSystemRegistry());
    ParticleModuleShutdown();
    EXPECT_EQ(nullptr, GetParticleSystemRegistry());
    EXPECT_EQ(nullptr, GetForceFieldList());
    ParticleModuleShutdown();
}

} // namespace ParticleModuleTestsFile
