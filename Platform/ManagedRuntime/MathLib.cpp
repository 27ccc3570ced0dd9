/*
 * Math calls that check their arguments or pick a rounding rule; they share no state, and a
 * rejected argument throws before a result is computed.
 */
#include "Platform/ManagedRuntime/MathLib.h"

#include <cmath>
#include <cstdint>

#include "Platform/ManagedRuntime/Exception.h"

namespace mrt::Math {

static double RoundHalfEven(double v)
{
    double r = std::round(v); // halves away from zero
    // Exact ties only: 2.5 halves to 1.25, rounds to 1 and doubles to 2, while 3.5 goes through
    // 1.75 to 4.
    if (std::fabs(v - std::trunc(v)) == 0.5)
        r = 2.0 * std::round(v / 2.0);
    return r;
}

double Round(double value, int32_t digits, MidpointRounding mode)
{
    if (digits < 0 || digits > 15)
        Throw<ArgumentOutOfRangeException>("digits", "Rounding digits must be between 0 and 15, inclusive.");
    // NaN and the infinities come back unchanged, but a bad digit count has already thrown.
    if (!std::isfinite(value))
        return value;
    double scale = std::pow(10.0, digits);
    double v = value * scale;
    double r = mode == MidpointRounding::AwayFromZero ? std::round(v) : RoundHalfEven(v);
    return digits == 0 ? r : r / scale;
}

int32_t Sign(double value)
{
    // NaN fails both comparisons below and would otherwise come out as 0.
    if (std::isnan(value))
        Throw<ArithmeticException>("Function does not accept floating point Not-a-Number values.");
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

double Clamp(double value, double min, double max)
{
    if (min > max)
        Throw<ArgumentException>("'min' cannot be greater than 'max'.");
    // A NaN value fails both comparisons and is returned as is.
    return value < min ? min : (value > max ? max : value);
}

int32_t Clamp(int32_t value, int32_t min, int32_t max)
{
    if (min > max)
        Throw<ArgumentException>("'min' cannot be greater than 'max'.");
    return value < min ? min : (value > max ? max : value);
}

int32_t Abs(int32_t value)
{
    // Negating INT32_MIN overflows, which is undefined for signed integers, so it is caught first.
    if (value == INT32_MIN)
        Throw<OverflowException>("Negating the minimum value of a twos complement number is invalid.");
    return value < 0 ? -value : value;
}

int64_t Abs(int64_t value)
{
    if (value == INT64_MIN)
        Throw<OverflowException>("Negating the minimum value of a twos complement number is invalid.");
    return value < 0 ? -value : value;
}

} // namespace mrt::Math
