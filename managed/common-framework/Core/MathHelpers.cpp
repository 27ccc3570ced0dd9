/*
 * Implements stateless number and vector helpers, two sources of random numbers and a grid of
 * flags. The shared generator is replaced whole by each Seed call, while RangeExcept and Chance
 * draw from the engine's generator and so don't depend on that seed. RandomGenerator owns its
 * generator, so its sequence is separate from both. Bad indexes are left to the lists to report.
 */
#include "managed/common-framework/Core/MathHelpers.h"

#include <algorithm>
#include <vector>

#include "managed/engine/PlayerPrefs.h"

namespace TallowinCommonCore
{
    using VezozEngine::Vector2;
    using VezozEngine::Vector3;

    float MathHelpers::Median(const mrt::Ref<mrt::List<float>>& values)
    {
        // The copy is what gets sorted, so the caller's list keeps its order.
        mrt::Ref<mrt::List<float>> sorted = mrt::New<mrt::List<float>>();
        for (int32_t i = 0; i < values->Count(); ++i)
            sorted->Add((*values)[i]);
        sorted->Sort([](float a, float b) { return a < b; });
        const int32_t n = sorted->Count();
        // With 5 values this picks index 2; with 4 values the line below averages indexes 1 and 2.
        if (n % 2 == 1)
            return (*sorted)[(n + 1) / 2 - 1];
        return ((*sorted)[n / 2 - 1] + (*sorted)[n / 2]) * 0.5f;
    }

    double MathHelpers::Clamp01(double value)
    {
        // NaN fails both comparisons and is returned as it came.
        if (value <= 0.0)
            return 0.0;
        if (value > 1.0)
            return 1.0;
        return value;
    }

    double MathHelpers::Clamp(double value, double min, double max)
    {
        if (value > max)
            return max;
        if (value < min)
            return min;
        return value;
    }

    float MathHelpers::Remap(float value, float fromMin, float fromMax, float toMin, float toMax)
    {
        // Nothing is clamped: from 0..10 to 100..200, 5 gives 150 and 15 gives 250. fromMin and
        // fromMax must differ, since their difference is the divisor.
        return (value - fromMin) / (fromMax - fromMin) * (toMax - toMin) + toMin;
    }

    Vector2 MathHelpers::LimitDistance(Vector2 centre, Vector2 point, float radius)
    {
        if (Vector2::Distance(centre, point) <= radius)
            return point;
        return centre + (point - centre).get_normalized() * radius;
    }

    Vector3 MathHelpers::ClosestPointOnSegment(Vector3 start, Vector3 end, Vector3 point)
    {
        // The unit direction makes t a distance from start, so it can be compared with the
        // segment's length below.
        const Vector3 direction = Vector3::Normalize(end - start);
        const float t = Vector3::Dot(direction, point - start);
        if (t <= 0.0f)
            return start;
        if (t >= Vector3::Distance(start, end))
            return end;
        return start + direction * t;
    }

    void RandomSource::Seed() { shared = mrt::New<mrt::Random>(mrt::TickCount()); }
    void RandomSource::Seed(int32_t seed) { shared = mrt::New<mrt::Random>(seed); }

    int32_t RandomSource::RangeExcept(int32_t min, int32_t maxExclusive, int32_t excluded)
    {
        // Without this exit, a range holding just the excluded value, such as 3 to 4 without 3,
        // would loop forever. The 64-bit subtraction keeps extreme bounds from overflowing.
        if (static_cast<int64_t>(maxExclusive) - min < 2)
            return VezozEngine::Random::Range(min, maxExclusive);
        int32_t value;
        do
            value = VezozEngine::Random::Range(min, maxExclusive);
        while (value == excluded);
        return value;
    }

    // The first test keeps a zero chance false even when the draw is exactly 0.
    bool RandomSource::Chance(float p) { return p > 0.0f && p >= VezozEngine::Random::Range(0.0f, 1.0f); }

    RandomGenerator::RandomGenerator() : random(mrt::New<mrt::Random>()) {}
    RandomGenerator::RandomGenerator(int32_t seed) : random(mrt::New<mrt::Random>(seed)) {}
    void RandomGenerator::Reseed(int32_t seed) { random = mrt::New<mrt::Random>(seed); }
    float RandomGenerator::NextValue() { return static_cast<float>(random->NextDouble()); }
    float RandomGenerator::Range(float min, float max) { return static_cast<float>(random->NextDouble() * (max - min) + min); }
    int32_t RandomGenerator::Range(int32_t min, int32_t maxExclusive) { return random->Next(min, maxExclusive); }

    // Stored row by row: the outer list is indexed by y and the inner one by x.
    BoolGrid::BoolGrid(int32_t width, int32_t height, bool fill) : rows(mrt::New<mrt::List<mrt::Ref<mrt::List<bool>>>>())
    {
        for (int32_t y = 0; y < height; ++y)
        {
            mrt::Ref<mrt::List<bool>> row = mrt::New<mrt::List<bool>>();
            for (int32_t x = 0; x < width; ++x)
                row->Add(fill);
            rows->Add(row);
        }
        // Get and Set don't consult these sizes; the lists alone set their limits.
        Width = width;
        Height = height;
    }

    bool BoolGrid::Get(int32_t x, int32_t y) { return (*(*rows)[y])[x]; }
    void BoolGrid::Set(int32_t x, int32_t y, bool value) { (*(*rows)[y])[x] = value; }

    void RegisterMathHelpersClasses(mrt::Assembly& assembly)
    {
        assembly.Register<MathHelpers>("TallowinCommonCore", "MathHelpers");
        assembly.Register<RandomSource>("TallowinCommonCore", "RandomSource");
        assembly.Register<RandomGenerator>("TallowinCommonCore", "RandomGenerator");
        assembly.Register<BoolGrid>("TallowinCommonCore", "BoolGrid");
    }
}
