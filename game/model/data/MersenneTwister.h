#pragma once

// The model's reproducible generator: MT19937 (32-bit), seeded by one value
// or by a key array. The company owns one and counts its draws; staff, rules
// and screens make their own from fixed or derived seeds.

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class MersenneTwister final : public mrt::Object
    {
        MRT_CLASS(MersenneTwister, mrt::Object)
    public:
        static constexpr int32_t kN = 624;
        static constexpr const char* kNegativeSeedError = "MersenneTwister: a seed is never negative: ";

        // Seeded from the wall clock (milliseconds since 1970).
        MersenneTwister();
        // A negative seed is logged and raises OverflowException.
        explicit MersenneTwister(int32_t seed);
        // Only the low 32 bits count.
        explicit MersenneTwister(uint64_t seed);
        explicit MersenneTwister(const mrt::Ref<mrt::Array<uint64_t>>& key);

        uint32_t NextUInt();
        // [0, 1)
        double NextDouble();
        // [0, 1]
        double NextDoubleClosed();
        // [0, n) for n > 0.
        int32_t NextInt(int32_t n);
        double NextSign();

        // The nearest unsigned value (halves to even); a negative value is
        // logged and, like one beyond 2^64, raises OverflowException.
        static uint64_t ToSeed(double x);
        // The first count NextDouble values of a generator made with this
        // seed (as the constructor takes it), without making one: only the
        // part of the state they depend on is computed. count <= 227.
        static void FirstDoubles(int32_t seed, double* out, int32_t count);
        void SeedWith(uint64_t s);
        void SeedWithArray(const mrt::Ref<mrt::Array<uint64_t>>& key);

        mrt::Ref<mrt::Array<uint64_t>> mt;
        int32_t mti = kN + 1;

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        static void Bind(mrt::ClassBuilder<MersenneTwister>& c);

    private:
        void Generate();
    };
}
