#pragma once

// Numbers: clamps, remapping, parity, median and two geometric limits; the
// shared random source and an object-held generator; a grid of flags.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Random.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Math/Vector.h"

namespace TallowinCommonCore
{
    class MathHelpers final : public mrt::Object
    {
        MRT_CLASS(MathHelpers, mrt::Object)
    public:
        // Odd count: the middle value; even: the mean of the two middle ones.
        // An empty sequence raises the list's index error.
        static float Median(const mrt::Ref<mrt::List<float>>& values);
        static bool IsEven(int32_t value) { return (value & 1) == 0; }
        static double Clamp01(double value);
        // The upper bound is tested first: with min > max, values above max give max.
        static double Clamp(double value, double min, double max);
        static float Remap(float value, float fromMin, float fromMax, float toMin, float toMax);
        static VezozEngine::Vector2 LimitDistance(VezozEngine::Vector2 centre, VezozEngine::Vector2 point, float radius);
        static VezozEngine::Vector3 ClosestPointOnSegment(VezozEngine::Vector3 start, VezozEngine::Vector3 end, VezozEngine::Vector3 point);
    };

    class RandomSource final : public mrt::Object
    {
        MRT_CLASS(RandomSource, mrt::Object)
    public:
        // Null until one of the seeding operations ran.
        static inline mrt::Ref<mrt::Random> shared;
        static mrt::Ref<mrt::Random> get_Shared() { return shared; }
        static void set_Shared(mrt::Ref<mrt::Random> value) { shared = std::move(value); }
        static void Seed();
        static void Seed(int32_t seed);
        // Draws on the engine's generator until the result differs from excluded;
        // a range of fewer than two values takes one draw.
        static int32_t RangeExcept(int32_t min, int32_t maxExclusive, int32_t excluded);
        static bool Chance(float p);
    };

    class RandomGenerator final : public mrt::Object
    {
        MRT_CLASS(RandomGenerator, mrt::Object)
    public:
        RandomGenerator();
        explicit RandomGenerator(int32_t seed);
        void Reseed(int32_t seed);
        float NextValue();
        float Range(float min, float max);
        int32_t Range(int32_t min, int32_t maxExclusive);

    private:
        mrt::Ref<mrt::Random> random;
    };

    class BoolGrid final : public mrt::Object
    {
        MRT_CLASS(BoolGrid, mrt::Object)
    public:
        BoolGrid(int32_t width, int32_t height, bool fill);
        // Outside the rows: the list's index error.
        bool Get(int32_t x, int32_t y);
        void Set(int32_t x, int32_t y, bool value);
        int32_t get_Width() const { return Width; }
        void set_Width(int32_t value) { Width = value; }
        int32_t get_Height() const { return Height; }
        void set_Height(int32_t value) { Height = value; }

    private:
        mrt::Ref<mrt::List<mrt::Ref<mrt::List<bool>>>> rows;
        int32_t Width = 1;
        int32_t Height = 1;
    };

    void RegisterMathHelpersClasses(mrt::Assembly& assembly);
}
