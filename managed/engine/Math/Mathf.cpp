/*
 * Implements the scalar maths that the vector, colour and rotation types build on. Trigonometry,
 * powers and logarithms are computed in double and narrowed once at the end, and conversions to
 * integers go through SaturateToInt32. The damping functions advance one step per call and carry
 * their state in the caller's currentVelocity. The angle versions first turn the target into the
 * nearest equivalent angle and then use the same step.
 */
#include "managed/engine/Math/Mathf.h"

#include <cmath>

#include "managed/engine/Application/Time.h"

// Has to be defined before the include beneath it, which supplies the icall::Mathf entries used in
// this file.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Mathf.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        float ChooseEpsilon()
        {
            // When denormals are flushed to zero the smallest denormal would act as 0, so the
            // smallest normal float is used instead.
            return VezozEngineInternal::FloatLimits::IsFlushToZeroEnabled ? VezozEngineInternal::FloatLimits::FLT_MIN_NORMAL
                                                                          : VezozEngineInternal::FloatLimits::FLT_MIN_DENORMAL;
        }

        // Nearest integer, halves to even, in double precision.
        double RoundHalfToEven(double f)
        {
            double integer;
            // modf gives the fraction the sign of f, which is why the negative branch tests
            // against -0.5.
            const double fraction = std::modf(f, &integer);
            if (f >= 0.0)
            {
                if (fraction != 0.5)
                    return std::floor(f + 0.5);
                // Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The branch
                // below mirrors this, with -2.5 giving -2 and -3.5 giving -4.
                return std::fmod(integer, 2.0) == 0.0 ? integer : integer + 1.0;
            }
            if (fraction != -0.5)
                return std::ceil(f - 0.5);
            return std::fmod(integer, 2.0) == 0.0 ? integer : integer - 1.0;
        }
    }

    // Computed from variables at start-up, so static initialisers in other source files must not
    // rely on it being set already.
    const float Mathf::Epsilon = ChooseEpsilon();

    int32_t SaturateToInt32(double value)
    {
        // NaN is the one value unequal to itself. It has to be caught first, since it would pass
        // both range tests and reach the cast.
        if (!(value == value))
            return 0;
        if (value >= 2147483647.0)
            return INT32_MAX;
        if (value <= -2147483648.0)
            return INT32_MIN;
        return static_cast<int32_t>(value);
    }

    uint8_t TruncateToByte(float value)
    {
        // Out-of-range values wrap instead of clamping: 300 gives 44 and -1 gives 255. Callers
        // that want a clamp must do it beforehand.
        return static_cast<uint8_t>(static_cast<uint32_t>(SaturateToInt32(value)) & 0xFFu);
    }

    int32_t Mathf::NextPowerOfTwo(int32_t value)
    {
        return icall::Mathf::NextPowerOfTwo(value);
    }

    float Mathf::Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    float Mathf::Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    float Mathf::Tan(float f) { return static_cast<float>(std::tan(static_cast<double>(f))); }
    float Mathf::Asin(float f) { return static_cast<float>(std::asin(static_cast<double>(f))); }
    float Mathf::Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
    float Mathf::Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
    float Mathf::Sqrt(float f) { return std::sqrt(f); }
    float Mathf::Abs(float f) { return std::fabs(f); }

    int32_t Mathf::Abs(int32_t value)
    {
        // Negation in unsigned arithmetic wraps the most negative value onto itself.
        return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
    }

    float Mathf::Min(const mrt::Ref<mrt::Array<float>>& values)
    {
        const int32_t length = values->Length();
        // An empty array gives 0, and the return also protects the read of element 0 below.
        if (length == 0)
            return 0.0f;
        float result = (*values)[0];
        for (int32_t i = 1; i < length; ++i)
            if ((*values)[i] < result)
                result = (*values)[i];
        return result;
    }

    float Mathf::Pow(float f, float p) { return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p))); }

    float Mathf::Log(float f, float p)
    {
        double quotient = std::log(static_cast<double>(f)) / std::log(static_cast<double>(p));
        // Looks like a no-op but turns negative zero into positive zero: Log(1, 0.5) divides 0 by
        // a negative logarithm and would otherwise return -0.
        if (quotient == 0.0)
            quotient = 0.0;
        return static_cast<float>(quotient);
    }

    float Mathf::Log(float f) { return static_cast<float>(std::log(static_cast<double>(f))); }
    float Mathf::Ceil(float f) { return std::ceil(f); }
    float Mathf::Floor(float f) { return std::floor(f); }
    float Mathf::Round(float f) { return static_cast<float>(RoundHalfToEven(f)); }
    int32_t Mathf::CeilToInt(float f) { return SaturateToInt32(std::ceil(static_cast<double>(f))); }
    int32_t Mathf::FloorToInt(float f) { return SaturateToInt32(std::floor(static_cast<double>(f))); }
    int32_t Mathf::RoundToInt(float f) { return SaturateToInt32(RoundHalfToEven(f)); }

    float Mathf::Clamp(float value, float min, float max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        // NaN fails both tests and is returned unchanged; Clamp01 behaves the same way.
        return value;
    }

    int32_t Mathf::Clamp(int32_t value, int32_t min, int32_t max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }

    float Mathf::Clamp01(float value)
    {
        if (value < 0.0f)
            return 0.0f;
        if (value > 1.0f)
            return 1.0f;
        return value;
    }

    float Mathf::Lerp(float a, float b, float t) { return (b - a) * Clamp01(t) + a; }

    float Mathf::InverseLerp(float a, float b, float value)
    {
        // Avoids dividing by zero for an empty range. A reversed range works: InverseLerp(20, 10,
        // 15) is -5 / -10 = 0.5.
        if (a == b)
            return 0.0f;
        return Clamp01((value - a) / (b - a));
    }

    bool Mathf::Approximately(float a, float b)
    {
        // The tolerance is a millionth of the larger magnitude, about 0.001 near 1000. The Epsilon
        // term takes over near zero, where the relative tolerance would vanish.
        return Abs(b - a) < Max(Max(Abs(a), Abs(b)) * 0.000001f, Epsilon * 8.0f);
    }

    float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
    {
        // The floor keeps omega finite when smoothTime is zero or negative.
        smoothTime = Max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        // A rational approximation of exp(-x). With smoothTime 0.5 and deltaTime 0.1, x is 0.4 and
        // decay is about 0.670.
        const float decay = 1.0f / ((x + 1.0f) + x * (x * 0.48f) + x * (x * (x * 0.235f)));
        float change = current - target;
        const float originalTarget = target;
        // Limits the distance that drives the step, and so the speed. An infinite maxSpeed leaves
        // it unlimited.
        const float maxChange = smoothTime * maxSpeed;
        if (change < -maxChange)
            change = -maxChange;
        else if (change > maxChange)
            change = maxChange;
        // From here target is the limited one; originalTarget keeps the real goal for the
        // overshoot test.
        target = current - change;
        const float temp = (omega * change + currentVelocity) * deltaTime;
        // Continuing the numbers above, moving from 0 to 10 at rest gives temp -4, an output of
        // about 0.62 and a new velocity of about 10.7.
        float output = target + decay * (change + temp);
        // True when the step passes the goal from either side, or reaches it from above. Output is
        // then set to the goal exactly, so callers can test for arrival with ==.
        if ((originalTarget - current > 0.0f) == (output > originalTarget))
        {
            output = originalTarget;
            currentVelocity = (output - originalTarget) / deltaTime;
        }
        else
        {
            currentVelocity = decay * (currentVelocity - omega * temp);
        }
        return output;
    }

    float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                                 float deltaTime)
    {
        // Takes the short way round: from 350 to 10 the target becomes 370. The result can
        // therefore lie outside 0..360.
        target = current + DeltaAngle(current, target);
        return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
    }

    float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime)
    {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, Time::get_deltaTime());
    }

    float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime)
    {
        return SmoothDampAngle(current, target, currentVelocity, smoothTime, Infinity, Time::get_deltaTime());
    }

    float Mathf::Repeat(float t, float length)
    {
        // Floor makes negative input wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp
        // catches rounding that strays just outside the range.
        return Clamp(t - Floor(t / length) * length, 0.0f, length);
    }

    float Mathf::DeltaAngle(float current, float target)
    {
        // From 350 to 10 the difference -340 wraps to 20. From 10 to 350 it is 340, which the next
        // step turns into -20.
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f)
            delta -= 360.0f;
        return delta;
    }

    void Mathf::Bind(mrt::ClassBuilder<Mathf>& c)
    {
        // None of the names bound here is overloaded, so each &Mathf::name refers to a single
        // function.
        c.Method("NextPowerOfTwo", &Mathf::NextPowerOfTwo);
        c.Method("Approximately", &Mathf::Approximately);
        c.Method("Clamp01", &Mathf::Clamp01);
        c.Method("Lerp", &Mathf::Lerp);
        c.Method("Repeat", &Mathf::Repeat);
        c.Method("DeltaAngle", &Mathf::DeltaAngle);
    }
}
