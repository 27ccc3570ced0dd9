// System.Math: the members whose behaviour differs from <cmath>
// (banker's rounding, Sign of NaN, Clamp argument checks).
#pragma once

#include <cmath>
#include <cstdint>

namespace mrt::Math {

constexpr double PI = 3.14159265358979323846;
constexpr double E = 2.7182818284590452354;

enum class MidpointRounding { ToEven, AwayFromZero };

// Round to `digits` decimals (0..15), halves to even unless told otherwise.
// ArgumentOutOfRangeException for other digit counts.
double Round(double value, int32_t digits = 0, MidpointRounding mode = MidpointRounding::ToEven);
inline double Round(double value, MidpointRounding mode) { return Round(value, 0, mode); }
// ArithmeticException for NaN.
int32_t Sign(double value);
inline int32_t Sign(int64_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }
// ArgumentException when min > max.
double Clamp(double value, double min, double max);
int32_t Clamp(int32_t value, int32_t min, int32_t max);
// OverflowException for the minimum value, which has no positive.
int32_t Abs(int32_t value);
int64_t Abs(int64_t value);
inline double Abs(double v) { return std::fabs(v); }
inline double Floor(double v) { return std::floor(v); }
inline double Ceiling(double v) { return std::ceil(v); }
inline double Truncate(double v) { return std::trunc(v); }
inline double Sqrt(double v) { return std::sqrt(v); }
inline double Pow(double x, double y) { return std::pow(x, y); }
inline double Exp(double v) { return std::exp(v); }
inline double Log(double v) { return std::log(v); }
inline double Log(double v, double base) { return std::log(v) / std::log(base); }
inline double Log10(double v) { return std::log10(v); }
inline double Sin(double v) { return std::sin(v); }
inline double Cos(double v) { return std::cos(v); }
inline double Tan(double v) { return std::tan(v); }
inline double Asin(double v) { return std::asin(v); }
inline double Acos(double v) { return std::acos(v); }
inline double Atan(double v) { return std::atan(v); }
inline double Atan2(double y, double x) { return std::atan2(y, x); }
template <class T> constexpr T Max(T a, T b) { return a > b ? a : b; }
template <class T> constexpr T Min(T a, T b) { return a < b ? a : b; }
inline double Max(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : (a > b ? a : b); }
inline double Min(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : (a < b ? a : b); }

} // namespace mrt::Math
