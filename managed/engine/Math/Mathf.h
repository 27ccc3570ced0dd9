#pragma once

// VezozEngine.Mathf: the single-precision helpers of scripts. Callers compare
// results exactly (a damped value with its target), so the formulas keep
// their operation order and constants; the build keeps -ffp-contract=off.

#include <bit>
#include <cstdint>
#include <limits>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngineInternal
{
    // The float limits behind Mathf.Epsilon, written once in this order.
    struct FloatLimits
    {
        static inline volatile float FLT_MIN_NORMAL = std::bit_cast<float>(0x00800000u);
        static inline volatile float FLT_MIN_DENORMAL = std::bit_cast<float>(0x00000001u);
        static inline bool IsFlushToZeroEnabled = true;
    };
}

namespace VezozEngine
{
    // Helpers the value types share. The hash of a float is its bit pattern;
    // float Equals counts two NaNs as equal (and 0 as -0).
    inline int32_t FloatHash(float f) { return std::bit_cast<int32_t>(f); }
    inline bool FloatEquals(float a, float b) { return a == b || (a != a && b != b); }
    // A C++ cast of an out-of-range float is undefined: these saturate, and
    // NaN gives 0.
    int32_t SaturateToInt32(double value);
    // Truncated toward zero and reduced to the low 8 bits; NaN gives 0.
    uint8_t TruncateToByte(float value);

    class Mathf final : public mrt::Object
    {
        MRT_CLASS(Mathf, mrt::Object)
    public:
        static const float Epsilon;
        static constexpr float Infinity = std::numeric_limits<float>::infinity();
        static constexpr float PI = 3.14159274f;
        // 0x3C8EFA35 and 0x42652EE1.
        static constexpr float Deg2Rad = std::bit_cast<float>(0x3C8EFA35u);
        static constexpr float Rad2Deg = std::bit_cast<float>(0x42652EE1u);

        // Internal call.
        static int32_t NextPowerOfTwo(int32_t value);

        static float Sin(float f);
        static float Cos(float f);
        static float Tan(float f);
        static float Asin(float f);
        static float Acos(float f);
        static float Atan2(float y, float x);
        static float Sqrt(float f);
        static float Abs(float f);
        // The most negative value is returned unchanged.
        static int32_t Abs(int32_t value);
        static float Min(float a, float b) { return a < b ? a : b; }
        static float Min(const mrt::Ref<mrt::Array<float>>& values);
        static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
        static float Max(float a, float b) { return a > b ? a : b; }
        static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
        static float Pow(float f, float p);
        static float Log(float f, float p);
        static float Log(float f);
        static float Ceil(float f);
        static float Floor(float f);
        // Halves to even.
        static float Round(float f);
        static int32_t CeilToInt(float f);
        static int32_t FloorToInt(float f);
        static int32_t RoundToInt(float f);
        static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
        // The minimum test comes first: Clamp(5, 10, 0) is 10.
        static float Clamp(float value, float min, float max);
        static int32_t Clamp(int32_t value, int32_t min, int32_t max);
        static float Clamp01(float value);
        static float Lerp(float a, float b, float t);
        static float InverseLerp(float a, float b, float value);
        static bool Approximately(float a, float b);
        static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                                float deltaTime);
        static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                                     float deltaTime);
        // With no speed limit, over the current frame's Time.deltaTime.
        static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime);
        static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime);
        static float Repeat(float t, float length);
        // In (-180, 180].
        static float DeltaAngle(float current, float target);

        static void Bind(mrt::ClassBuilder<Mathf>& c);
    };
}
