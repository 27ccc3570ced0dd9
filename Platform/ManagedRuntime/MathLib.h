// System.Math: the members whose behaviour differs from <cmath>
// (banker's rounding, Sign of NaN, Clamp argument checks).
#pragma once

// The rest are the compiler's built-ins, the functions <cmath> names, so that
// including this costs no <cmath>.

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
inline double Abs(double v) { return __builtin_fabs(v); }
inline double Floor(double v) { return __builtin_floor(v); }
inline double Ceiling(double v) { return __builtin_ceil(v); }
inline double Truncate(double v) { return __builtin_trunc(v); }
inline double Sqrt(double v) { return __builtin_sqrt(v); }
inline double Pow(double x, double y) { return __builtin_pow(x, y); }
inline double Exp(double v) { return __builtin_exp(v); }
inline double Log(double v) { return __builtin_log(v); }
inline double Log(double v, double base) { return __builtin_log(v) / __builtin_log(base); }
inline double Log10(double v) { return __builtin_log10(v); }
inline double Sin(double v) { return __builtin_sin(v); }
inline double Cos(double v) { return __builtin_cos(v); }
inline double Tan(double v) { return __builtin_tan(v); }
inline double Asin(double v) { return __builtin_asin(v); }
inline double Acos(double v) { return __builtin_acos(v); }
inline double Atan(double v) { return __builtin_atan(v); }
inline double Atan2(double y, double x) { return __builtin_atan2(y, x); }
template <class T> constexpr T Max(T a, T b) { return a > b ? a : b; }
template <class T> constexpr T Min(T a, T b) { return a < b ? a : b; }
inline double Max(double a, double b) { return __builtin_isnan(a) || __builtin_isnan(b) ? __builtin_nan("") : (a > b ? a : b); }
inline double Min(double a, double b) { return __builtin_isnan(a) || __builtin_isnan(b) ? __builtin_nan("") : (a < b ? a : b); }

} // namespace mrt::Math
