#pragma once

// A field of particles for the particle benchmarks: positions spread over
// a cube, no animated velocity, random ages and seeds, one step each.

#include <cstddef>
#include <random>
#include <vector>

#include "Runtime/ParticleSystem/ParticleStorage.h"

inline void FillBenchParticles(ParticleStorage& storage, std::vector<float>& steps, size_t count, unsigned seed, float extent, float step)
{
    typedef ParticleStorage S;
    storage.Reserve(count);
    storage.SetSize(count);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(-extent, extent), age(0.0f, 100.0f);
    for (size_t i = 0; i < count; ++i)
    {
        for (S::FloatChannel c : {S::kPositionX, S::kPositionY, S::kPositionZ})
            storage.Get(c)[i] = place(random);
        for (S::FloatChannel c : {S::kAnimatedVelocityX, S::kAnimatedVelocityY, S::kAnimatedVelocityZ})
            storage.Get(c)[i] = 0.0f;
        storage.Get(S::kAgePercent)[i] = age(random);
        storage.Get(S::kRandomSeed)[i] = random();
    }
    steps.assign(count, step);
}
