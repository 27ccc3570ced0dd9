#pragma once

// The engine-random service: every draw from the engine's global random source
// and from class-library generators goes through it.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/data/MersenneTwister.h"

namespace Game
{
    // Every draw the game makes from the engine's global random source and
    // from class-library generators goes through here. In a seeded run it is
    // a MersenneTwister from the run seed, whose seed and draw count a save
    // can keep; otherwise it forwards to the engine.
    class EngineRandom final : public mrt::Object
    {
        MRT_CLASS(EngineRandom, mrt::Object)
    public:
        // The engine's Random.value: [0, 1], both ends reachable.
        float get_value();
        // The engine's Random.Range forms.
        float Range(float min, float max);
        int32_t Range(int32_t min, int32_t max);
        // A class-library style double in [0, 1).
        double NextDouble();

        void Seed(uint32_t seed);
        // Back to the engine's source.
        void Unseed();
        bool IsSeeded() const { return generator != nullptr; }
        // Restores a saved state: the seed, then the draws replayed.
        void Restore(uint32_t savedSeed, int64_t savedDraws);

        uint32_t seed = 0;
        int64_t draws = 0;
        mrt::Ref<MersenneTwister> generator;

        static void Bind(mrt::ClassBuilder<EngineRandom>& c);

    private:
        uint32_t Draw();
    };
}
