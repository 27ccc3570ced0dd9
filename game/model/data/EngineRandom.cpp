/*
 * Serves random numbers from a seeded Mersenne Twister, or from the engine's global source while
 * no generator is set. Seeded draws are counted, so seed and count are enough for Restore to reach
 * the same point again. Any change in how many draws a method takes shifts all later results of a
 * seeded run.
 */
#include "game/model/data/EngineRandom.h"

#include <cmath>

#include "managed/engine/PlayerPrefs.h"

namespace Game
{
    uint32_t EngineRandom::Draw()
    {
        ++draws;
        return generator->NextUInt();
    }

    float EngineRandom::get_value()
    {
        if (!generator)
            return VezozEngine::Random::get_value();
        // Dividing by the largest 32-bit value lets the top draw give exactly 1; NextDouble
        // divides by one more and stays below it.
        return static_cast<float>(static_cast<double>(Draw()) / 4294967295.0);
    }

    float EngineRandom::Range(float min, float max)
    {
        if (!generator)
            return VezozEngine::Random::Range(min, max);
        const float t = get_value();
        return min + (max - min) * t;
    }

    int32_t EngineRandom::Range(int32_t min, int32_t max)
    {
        if (!generator)
            return VezozEngine::Random::Range(min, max);
        // Takes no draw and keeps the modulo below from dividing by zero.
        if (min == max)
            return min;
        // As the engine's: max is never returned; reversed bounds give (max, min].
        const int64_t span = static_cast<int64_t>(max) - static_cast<int64_t>(min);
        const uint64_t width = static_cast<uint64_t>(span < 0 ? -span : span);
        // Range(2, 5) with a draw of 7 gives 7 % 3 = 1, so 3; Range(5, 2) gives 4.
        const int64_t step = static_cast<int64_t>(static_cast<uint64_t>(Draw()) % width);
        return static_cast<int32_t>(span > 0 ? min + step : min - step);
    }

    double EngineRandom::NextDouble()
    {
        if (!generator)
        {
            const double v = VezozEngine::Random::get_value();
            return v >= 1.0 ? std::nextafter(1.0, 0.0) : v;
        }
        return static_cast<double>(Draw()) / 4294967296.0;
    }

    void EngineRandom::Seed(uint32_t s)
    {
        seed = s;
        draws = 0;
        generator = mrt::New<MersenneTwister>(static_cast<uint64_t>(s));
    }

    void EngineRandom::Unseed()
    {
        generator = nullptr;
        draws = 0;
    }

    void EngineRandom::Restore(uint32_t savedSeed, int64_t savedDraws)
    {
        Seed(savedSeed);
        // Bypasses Draw, as the count is set below.
        for (int64_t i = 0; i < savedDraws; ++i)
            generator->NextUInt();
        draws = savedDraws < 0 ? 0 : savedDraws;
    }

    void EngineRandom::Bind(mrt::ClassBuilder<EngineRandom>& c)
    {
        c.Field("seed", &EngineRandom::seed);
        c.Field("draws", &EngineRandom::draws);
    }
}
