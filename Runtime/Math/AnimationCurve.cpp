// The animation curve, in this order:
//   key-array helpers and segment tests (AssignKeyArray .. IsFlatSegment)
//   interpolation: Hermite, weighted Bezier, one segment (SolveBezierParameter .. EvaluateSegment)
//   the evaluation cache and keys made by interpolation at a time (FillConstantCache .. InterpolateWeightedKeyAt)
//   curve ranges and combining curves into vector and rotation curves
//   baking weighted segments

#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>

#include "Runtime/Animation/AnimationKeyframeArrays.h"

namespace
{
// Has three uses here: as a slope it marks a stepped segment, as a cache end it means "until
// further notice", and with swapped signs it forms the range of an empty curve.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Keys closer than this in time count as one when tangents are estimated.
constexpr float kSlopeTimeEpsilon = 1e-5f;
// MoveKey keeps the old time when the new one is this close to a neighbour
// (the float 0x3727C5AC).
constexpr float kMoveKeyCollision = 1e-5f;

template<class T> using Traits = CurveValueTraits<T>;

// One name overloaded on the key type, so that the ExtractCurveRange template can call the
// matching array routine. The end pointer is one past the last key to copy.
void AssignKeyArray(dynamic_array<Keyframe>& keys, const Keyframe* first, const Keyframe* end)
{
    KeyframeArrayAssign(keys, first, end);
}
void AssignKeyArray(dynamic_array<KeyframeVector3>& keys, const KeyframeVector3* first, const KeyframeVector3* end)
{
    KeyframeVector3ArrayAssign(keys, first, end);
}
void AssignKeyArray(dynamic_array<KeyframeQuaternion>& keys, const KeyframeQuaternion* first, const KeyframeQuaternion* end)
{
    KeyframeQuaternionArrayAssign(keys, first, end);
}

// Components whose segment is stepped: the left key's out-slope or the right
// key's in-slope is +inf.
template<class T>
unsigned RawStepMask(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    // Bit i stands for component i. Minus infinity does not count as stepped.
    unsigned mask = 0;
    for (int i = 0; i < Traits<T>::kComponents; ++i)
        if (IsPositiveInfinity(Traits<T>::Get(lhs.outSlope, i)) || IsPositiveInfinity(Traits<T>::Get(rhs.inSlope, i)))
            mask |= 1u << i;
    return mask;
}

// The components whose value is held. A rotation steps as a whole: holding
// only some components would give an unrelated rotation.
template<class T>
unsigned ValueStepMask(unsigned rawMask)
{
    // A rotation with raw mask 0x2 gives 0xF, while a vector keeps 0x2. Callers that build keys
    // still use the raw mask for slopes.
    if constexpr (std::is_same_v<T, Quaternionf>)
        return rawMask != 0 ? 0xFu : 0u;
    else
        return rawMask;
}

// Looks at the two sides that face each other. The left key's in-weight and the right key's
// out-weight belong to the neighbouring segments.
template<class T>
bool IsWeightedSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    return lhs.IsOutWeighted() || rhs.IsInWeighted();
}

// m0 and m1 are slopes already multiplied by the segment length. The result is lv at u = 0 and rv
// at u = 1; halfway it is 0.5 lv + 0.125 m0 - 0.125 m1 + 0.5 rv.
float HermiteBasis(float u, float lv, float m0, float m1, float rv)
{
    const float u2 = u * u;
    const float u3 = u2 * u;
    return (2.0f * u3 - 3.0f * u2 + 1.0f) * lv + (u3 - 2.0f * u2 + u) * m0 + (u3 - u2) * m1 + (3.0f * u2 - 2.0f * u3) * rv;
}

// The curve is a Bezier in time and value, so the time is first turned into a parameter and the
// value is then read at that parameter. With both weights at one third the handles are evenly
// spaced in time and the parameter equals the time fraction. rt must differ from lt;
// BezierInterpolate returns earlier when they are equal.
float BezierComponent(float lt, float lv, float lout, float w1, float rt, float rv, float rin, float w2, float t)
{
    const float dx = rt - lt;
    const float u = SolveBezierParameter((t - lt) / dx, w1, 1.0f - w2);
    const float p0 = lv;
    const float p1 = lv + dx * lout * w1;
    const float p2 = rv - dx * rin * w2;
    const float p3 = rv;
    const float omu = 1.0f - u;
    return omu * omu * omu * p0 + 3.0f * u * omu * omu * p1 + 3.0f * u * u * omu * p2 + u * u * u * p3;
}

// Cube root as sign(v) * exp(log(|v|) / 3): logarithm in float, division and
// exponential in double.
float CubeRoot(float v)
{
    // The sign is taken off because the logarithm of a negative number is NaN; -8 gives -2. Zero
    // also works: its logarithm is minus infinity, and the exponential of that is 0.
    const double l = std::log(std::fabs(v));
    const double r = std::exp(l / 3.0);
    return v < 0.0f ? float(-r) : float(r);
}

// NaN fails both comparisons, so a root spoiled by rounding is rejected like one that is out of
// range.
bool InUnitRange(float u)
{
    return u >= 0.0f && u <= 1.0f;
}

template<class T>
KeyframeTpl<T> FlatKey(float time, const T& value)
{
    return KeyframeTpl<T>(time, value);
}

// Equal values and zero facing slopes keep the segment level whatever its weights, so a key inside
// can take the left value without solving anything. The comparison is exact: a tiny slope sends
// the segment down the general path.
template<class T>
bool IsFlatSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        if (Traits<T>::Get(lhs.value, i) != Traits<T>::Get(rhs.value, i))
            return false;
        if (Traits<T>::Get(lhs.outSlope, i) != 0.0f || Traits<T>::Get(rhs.inSlope, i) != 0.0f)
            return false;
    }
    return true;
}
}

// Finds the parameter at which a cubic with time control points 0, p1, p2 and 1 reaches time
// fraction x. Written as a u^3 + b u^2 + c u + d = 0, it is solved as a cubic, a quadratic or a
// line, depending on which leading coefficients exceed the epsilon, because dividing by a nearly
// zero one would ruin the result.
float SolveBezierParameter(float x, float p1, float p2)
{
    const float kEpsilon = 0.001f;
    const float a = 3.0f * p1 - 3.0f * p2 + 1.0f;
    const float b = 3.0f * p2 - 6.0f * p1;
    const float c = 3.0f * p1;
    const float d = -x;
    // Used when rounding pushes the roots outside 0..1: the answer is then the nearer end, 0 for x
    // = 0.3 and 1 for x = 0.5.
    const float fallback = x < 0.5f ? 0.0f : 1.0f;

    if (std::fabs(a) > kEpsilon)
    {
        // Shifting by p removes the square term. The sign of disc then tells the cases apart: zero
        // or more is handled with one real root from two cube roots, below zero there are three
        // real roots and the cosine form is needed.
        const float p = -b / (3.0f * a);
        const float q = p * p * p + (b * c - 3.0f * a * d) / (6.0f * a * a);
        const float r = c / (3.0f * a) - p * p;
        const float disc = q * q + r * r * r;
        if (disc >= 0.0f)
        {
            const float s = std::sqrt(disc);
            const float root = p + CubeRoot(q + s) + CubeRoot(q - s);
            return InUnitRange(root) ? root : fallback;
        }
        const float phi = std::atan2(std::sqrt(-disc), q);
        const float m = 2.0f * CubeRoot(std::sqrt(q * q - disc));
        const float third = phi / 3.0f;
        // Three roots spaced by a third of a turn, of which the first inside 0..1 wins. For p1 =
        // 0, p2 = 1, x = 0.5 we get p = 0.5, m = 1 and third = 30 degrees, so the candidates are
        // 1.366, -0.366 and 0.5, and 0.5 is returned.
        const float candidates[3] = {
            p + m * std::cos(third),
            p + m * std::cos(third + 2.0943952f),
            p + m * std::cos(third - 2.0943952f),
        };
        for (float candidate : candidates)
            if (InUnitRange(candidate))
                return candidate;
        return fallback;
    }
    if (std::fabs(b) > kEpsilon)
    {
        // A negative value under the root gives NaN, which fails both range tests and ends in the
        // fallback.
        const float s = std::sqrt(c * c - 4.0f * b * d);
        const float first = (-c - s) / (2.0f * b);
        if (InUnitRange(first))
            return first;
        const float second = (s - c) / (2.0f * b);
        if (InUnitRange(second))
            return second;
        return fallback;
    }
    // Evenly spaced handles end up here: p1 = 1/3 and p2 = 2/3 make a and b vanish and c equal 1,
    // so the parameter is x itself.
    if (std::fabs(c) > kEpsilon)
        return x / c;
    return 0.0f;
}

// Evaluates an unweighted segment component by component; a quaternion result is not normalised
// here. Two keys at the same time give the left value.
template<class T>
T HermiteInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    const float dx = rhs.time - lhs.time;
    float u = 0.0f;
    bool scaled = false;
    if (dx != 0.0f)
    {
        u = (t - lhs.time) / dx;
        scaled = true;
    }
    T result = lhs.value;
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        // With no length the tangents are set to 0 instead of multiplied, since zero times an
        // infinite slope would be NaN.
        const float m0 = scaled ? dx * Traits<T>::Get(lhs.outSlope, i) : 0.0f;
        const float m1 = scaled ? dx * Traits<T>::Get(rhs.inSlope, i) : 0.0f;
        Traits<T>::Get(result, i) = HermiteBasis(u, Traits<T>::Get(lhs.value, i), m0, m1, Traits<T>::Get(rhs.value, i));
    }
    return result;
}

// The weighted counterpart of HermiteInterpolate, with the same answer for keys at equal times.
template<class T>
T BezierInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    const float dx = rhs.time - lhs.time;
    if (dx == 0.0f)
        return lhs.value;
    T result = lhs.value;
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        // The mode flag decides, not the stored number: a weight kept in a key whose side is not
        // flagged is ignored in favour of the default.
        const float w1 = lhs.IsOutWeighted() ? Traits<T>::Get(lhs.outWeight, i) : kDefaultWeight;
        const float w2 = rhs.IsInWeighted() ? Traits<T>::Get(rhs.inWeight, i) : kDefaultWeight;
        Traits<T>::Get(result, i) = BezierComponent(lhs.time, Traits<T>::Get(lhs.value, i), Traits<T>::Get(lhs.outSlope, i), w1,
                                                    rhs.time, Traits<T>::Get(rhs.value, i), Traits<T>::Get(rhs.inSlope, i), w2, t);
    }
    return result;
}

// Picks the interpolation for the segment and then overwrites stepped components with the left
// value. The overwrite has to come last, because an infinite slope turns the interpolated number
// into infinity or NaN.
template<class T>
T EvaluateSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    T result = IsWeightedSegment(lhs, rhs) ? BezierInterpolate(lhs, rhs, t) : HermiteInterpolate(lhs, rhs, t);
    const unsigned stepped = ValueStepMask<T>(RawStepMask(lhs, rhs));
    for (int i = 0; i < Traits<T>::kComponents; ++i)
        if (stepped & (1u << i))
            Traits<T>::Get(result, i) = Traits<T>::Get(lhs.value, i);
    return result;
}

// ---------------------------------------------------------------------------
// Curve evaluation

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // An inverted range that contains no time, so FindSegment answers -1 for an empty curve
    // without a test of its own.
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

// Checks the two end times and nothing between them; values and slopes are not looked at.
template<class T>
bool AnimationCurveTpl<T>::IsValid() const
{
    return !m_Curve.empty() && IsFiniteCurveFloat(m_Curve.front().time) && IsFiniteCurveFloat(m_Curve.back().time);
}

// Index of the first key at or after t, or the key count when t lies behind the last key. Relies
// on ascending times, which AddKey maintains.
template<class T>
int AnimationCurveTpl<T>::LowerBound(float t) const
{
    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), t,
                                             [](const Keyframe& k, float time) { return k.time < time; });
    return int(found - m_Curve.begin());
}

// Sets lhs to the last key at or before t and rhs to the one after it. Playback usually moves a
// little at a time, so up to three segments on the matching side of the cached index are tried
// before the binary search. With keys at 0, 1, 2, 3, hint 0 and t = 1.5, key 1 is not later than t
// but key 2 is, giving lhs = 1 and rhs = 2. The curve must have a key.
template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int n = GetKeyCount();
    const int h = cache.index;
    // A caller's cache may outlive key edits; only a hint inside the array is
    // worth looking at.
    if (h >= 0 && h < n)
    {
        if (m_Curve[h].time < t)
        {
            for (int i = 0; i < 3; ++i)
            {
                if (h + 1 + i < n && m_Curve[h + 1 + i].time > t)
                {
                    lhs = h + i;
                    rhs = std::min(h + i + 1, n - 1);
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
            {
                if (h - i >= 0 && m_Curve[h - i].time <= t)
                {
                    lhs = h - i;
                    rhs = std::min(h - i + 1, n - 1);
                    return;
                }
            }
        }
    }
    const Keyframe* found = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
                                             [](float time, const Keyframe& k) { return time < k.time; });
    const int u = int(found - m_Curve.begin());
    // A wrapped time may round to just before the first key.
    lhs = std::max(u - 1, 0);
    // At or behind the last key, lhs and rhs are both the last key; the segment then has no length
    // and yields that key's value.
    rhs = std::min(u, n - 1);
}

template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    cache.index = lhs;
    // The offset moves the stored span to the caller's unwrapped time, so further calls in the
    // same repetition hit the cache. On a repeating curve from 0 to 2, t = 5 samples at 1 with
    // offset 4, and the segment is stored as 4..6.
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;

    // The lower limit keeps keys with equal times from causing a division by zero.
    const float dx = std::max(r.time - l.time, 0.0001f);
    const float dx2 = dx * dx;
    const unsigned stepped = ValueStepMask<T>(RawStepMask(l, r));
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        const float lv = Traits<T>::Get(l.value, i);
        // A constant polynomial. The general formula would mix infinite slopes into the
        // coefficients.
        if (stepped & (1u << i))
        {
            Traits<T>::Get(cache.a, i) = 0.0f;
            Traits<T>::Get(cache.b, i) = 0.0f;
            Traits<T>::Get(cache.c, i) = 0.0f;
            Traits<T>::Get(cache.d, i) = lv;
            continue;
        }
        const float dv = Traits<T>::Get(r.value, i) - lv;
        const float m0 = Traits<T>::Get(l.outSlope, i);
        const float m1 = Traits<T>::Get(r.inSlope, i);
        Traits<T>::Get(cache.a, i) = (m0 * dx + m1 * dx - 2.0f * dv) / dx / dx2;
        Traits<T>::Get(cache.b, i) = (3.0f * dv - 2.0f * m0 * dx - m1 * dx) / dx2;
        Traits<T>::Get(cache.c, i) = m0;
        Traits<T>::Get(cache.d, i) = lv;
    }
}

namespace
{
// With zero coefficients the cache returns the same value for the whole span. The index is left
// alone and goes on serving as a search hint.
template<class T>
void FillConstantCache(AnimationCurveCache<T>& cache, float time, float timeEnd, const T& value)
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.a = CurveValueTraits<T>::Zero();
    cache.b = CurveValueTraits<T>::Zero();
    cache.c = CurveValueTraits<T>::Zero();
    cache.d = value;
}
}

// t is the caller's time, s the same time brought into the key range, and offset their difference.
// The original t goes to EvaluateWithoutCache because that method wraps for itself.
template<class T>
T AnimationCurveTpl<T>::EvaluateCached(float t, float s, float offset, Cache& cache) const
{
    int lhs, rhs;
    FindIndexForSampling(cache, s, lhs, rhs);
    // Weighted segments need a parameter solve per time and are never cached.
    if (IsWeightedSegment(m_Curve[lhs], m_Curve[rhs]))
        return EvaluateWithoutCache(t);
    CalculateCacheData(cache, lhs, rhs, offset);
    return cache.Evaluate(t);
}

// A single key answers at once; otherwise the cache is asked before anything else, which is why
// editing methods have to invalidate it. Without an external cache this const method writes
// m_Cache, so callers on several threads share that state.
template<class T>
T AnimationCurveTpl<T>::Evaluate(float t, Cache* external) const
{
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    Cache& cache = external != nullptr ? *external : m_Cache;
    if (cache.Covers(t))
        return cache.Evaluate(t);
    if (!IsValid())
        return Traits<T>::Zero();

    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    const float length = last - first;
    // Keys that all share one time have no period to repeat over.
    const float repeated = length == 0.0f ? first : first + ((t - first) - length * std::floor((t - first) / length));

    // The last key's own time counts as outside: a repeating curve answers it with its first
    // value. WrapTime treats that time as inside, so the uncached path keeps the last value.
    if (t >= last)
    {
        if (m_PostInfinity == kInternalWrapModeClamp)
        {
            // Open-ended, so later times beyond the last key are served from the cache.
            FillConstantCache(cache, last, kInfinity, m_Curve.back().value);
            return cache.d;
        }
        if (m_PostInfinity == kInternalWrapModeRepeat)
        {
            // Rounding in the wrapped time can step just over either end, and the search below
            // should stay within the keys.
            const float s = std::min(std::max(repeated, first), last);
            return EvaluateCached(t, s, t - s, cache);
        }
        // Ping-pong ends up here, since its mirrored periods run through a segment backwards and
        // do not fit the cached forward polynomial. WrapTime treats the internal default mode as
        // repeat.
        return EvaluateWithoutCache(t);
    }
    if (t < first)
    {
        if (m_PreInfinity == kInternalWrapModeClamp)
        {
            // The span reaches 1000 back from the requested time; an earlier time misses and
            // refills it.
            FillConstantCache(cache, t - 1000.0f, first, m_Curve.front().value);
            return cache.d;
        }
        if (m_PreInfinity == kInternalWrapModeRepeat)
            return EvaluateCached(t, repeated, t - repeated, cache);
        return EvaluateWithoutCache(t);
    }
    return EvaluateCached(t, t, 0.0f, cache);
}

// Holds the end values outside the keys whatever wrap modes are set. Being a separate method, it
// has its own default cache: on a looping curve the same outside time gives another value in
// Evaluate. For that reason an external cache should not be passed to both.
template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t, Cache* external) const
{
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    // Callers are meant to test validity; an empty curve must not be read.
    if (n == 0)
        return Traits<T>::Zero();
    Cache& cache = external != nullptr ? *external : m_ClampCache;
    if (cache.Covers(t))
        return cache.Evaluate(t);

    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    if (t > last)
    {
        FillConstantCache(cache, last, kInfinity, m_Curve.back().value);
        return cache.d;
    }
    if (t < first)
    {
        FillConstantCache(cache, t - 1000.0f, first, m_Curve.front().value);
        return cache.d;
    }
    return EvaluateCached(t, t, 0.0f, cache);
}

// Maps a time into the key range by the wrap mode of the side it lies on; times from first to
// last, both included, pass unchanged. The curve must have a key, since the end keys are read
// straight away.
template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    const float length = last - first;
    const float x = t - first;
    auto pingPong = [&]() {
        if (length == 0.0f)
            return first;
        // Folds two lengths into one up-and-down period. For keys from 0 to 2, t = 3 gives y = 1
        // and maps to 1 on the way back, while t = 5 gives y = -1 and maps to 1 on the way up.
        const float doubled = 2.0f * length;
        const float y = x - doubled * std::floor(x / doubled) - length;
        return first + (length - std::fabs(y));
    };
    // The floor rounds towards minus infinity, so times before the first key wrap correctly too:
    // with keys from 0 to 2, -0.5 becomes 1.5.
    auto repeat = [&]() { return length == 0.0f ? first : first + (x - length * std::floor(x / length)); };

    if (t < first)
    {
        if (m_PreInfinity == kInternalWrapModeClamp)
            return first;
        if (m_PreInfinity == kInternalWrapModePingPong)
            return pingPong();
        return repeat();
    }
    if (t > last)
    {
        if (m_PostInfinity == kInternalWrapModeClamp)
            return last;
        if (m_PostInfinity == kInternalWrapModePingPong)
            return pingPong();
        return repeat();
    }
    return t;
}

template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    // Both guards come before WrapTime and the search, which need keys to read.
    const int n = GetKeyCount();
    if (n == 0)
        return Traits<T>::Zero();
    if (n == 1)
        return m_Curve[0].value;
    const float s = WrapTime(t);
    int lhs, rhs;
    // The own cache is only a search hint here and is not written.
    FindIndexForSampling(m_Cache, s, lhs, rhs);
    return EvaluateSegment(m_Curve[lhs], m_Curve[rhs], s);
}

// Closes the gaps in place and keeps the order. Slopes are not tested, because an infinite slope
// is the legitimate mark of a stepped segment. The caches are left alone, so the caller
// invalidates them.
template<class T>
void AnimationCurveTpl<T>::RemoveInvalidKeys()
{
    int kept = 0;
    const int n = GetKeyCount();
    for (int i = 0; i < n; ++i)
    {
        const Keyframe& k = m_Curve[i];
        bool finite = IsFiniteCurveFloat(k.time);
        for (int c = 0; c < Traits<T>::kComponents && finite; ++c)
            finite = IsFiniteCurveFloat(Traits<T>::Get(k.value, c));
        if (finite)
            m_Curve[kept++] = k;
    }
    m_Curve.resize_uninitialized(kept);
}

// Modes 1 and 3 both become a clamp, as does an unknown number. The difference is lost: setting 1
// and reading it back gives kWrapModeClampForever.
template<class T>
int AnimationCurveTpl<T>::WrapModeToInternal(int wrapMode)
{
    switch (wrapMode)
    {
        case 0: return kInternalWrapModeDefault;
        case 1: return kInternalWrapModeClamp;
        case 2: return kInternalWrapModeRepeat;
        case 3: return kInternalWrapModeClamp;
        case 4: return kInternalWrapModePingPong;
        default: return kInternalWrapModeClamp;
    }
}

template<class T>
int AnimationCurveTpl<T>::InternalToWrapMode(int internal)
{
    switch (internal)
    {
        case kInternalWrapModePingPong: return kWrapModePingPong;
        case kInternalWrapModeRepeat: return kWrapModeLoop;
        case kInternalWrapModeClamp: return kWrapModeClampForever;
        case kInternalWrapModeDefault: return kWrapModeDefault;
        default: return kWrapModeClampForever;
    }
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode)
{
    // Cached spans outside the key range were filled under the old mode and would go on answering
    // with it.
    m_PreInfinity = WrapModeToInternal(wrapMode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode)
{
    m_PostInfinity = WrapModeToInternal(wrapMode);
    InvalidateCache();
}

template<class T>
int AnimationCurveTpl<T>::GetPreInfinity() const
{
    return InternalToWrapMode(m_PreInfinity);
}

template<class T>
int AnimationCurveTpl<T>::GetPostInfinity() const
{
    return InternalToWrapMode(m_PostInfinity);
}

// ---------------------------------------------------------------------------
// Key editing

template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    // Inserts at the sorted position and returns the index. If a key has exactly this time, the
    // array stays as it is and the result is -1; callers such as MoveKey depend on that refusal.
    InvalidateCache();
    const int i = LowerBound(key.time);
    if (i < GetKeyCount() && m_Curve[i].time == key.time)
        return -1;
    m_Curve.insert(m_Curve.begin() + i, key);
    return i;
}

// Removes the half-open range from first to end. Limits outside the array are pulled in, and end
// is never below first, so a call with 3 and 1 removes nothing.
template<class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int end)
{
    InvalidateCache();
    const int n = GetKeyCount();
    first = std::clamp(first, 0, n);
    end = std::clamp(end, first, n);
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + end);
}

// Index of the left key of the segment around t, or -1 at or beyond either end. A time equal to an
// inner key belongs to the segment that ends there.
template<class T>
int AnimationCurveTpl<T>::FindSegment(float t) const
{
    const std::pair<float, float> range = GetRange();
    if (t <= range.first || t >= range.second)
        return -1;
    const int i = LowerBound(t);
    return std::max(std::min(i - 1, GetKeyCount() - 2), 0);
}

template<class T>
int AnimationCurveTpl<T>::MoveKey(int index, const Keyframe& key)
{
    // The index must be valid, as it is read before any check. The key is taken out first so that
    // it cannot collide with itself. Moving the middle key of 0, 1, 2 to time 2 finds no segment,
    // is refused by AddKey because 2 is taken, and puts the key back at 1.
    const float oldTime = m_Curve[index].time;
    RemoveKeys(index, index + 1);

    Keyframe moved = key;
    const int s = FindSegment(key.time);
    // The near-miss test applies inside the remaining key range. At or beyond the ends, the exact
    // comparison in AddKey decides.
    if (s >= 0)
    {
        const int last = GetKeyCount() - 1;
        auto collides = [&](int i) { return std::fabs(m_Curve[std::min(i, last)].time - key.time) < kMoveKeyCollision; };
        if ((s > 0 && collides(s - 1)) || collides(s) || collides(s + 1) || collides(last))
            moved.time = oldTime;
    }
    int result = AddKey(moved);
    if (result < 0 && moved.time != oldTime)
    {
        // The new time is taken by another key: keep the key at its old time
        // rather than lose it.
        moved.time = oldTime;
        result = AddKey(moved);
    }
    if (result < 0)
    {
        // Even the old time is taken (key arrays given equal times keep
        // them): put the key back where it was.
        m_Curve.insert(m_Curve.begin() + index, moved);
        result = index;
    }
    return result;
}

template<class T>
void AnimationCurveTpl<T>::RecalculateSplineSlope(int index, float bias)
{
    const int n = GetKeyCount();
    if (n < 2 || index < 0 || index >= n)
        return;
    // The first key takes index n - 2 as its previous neighbour and the last takes index 1 as its
    // next, which suits a curve whose last key repeats the first. With two keys that neighbour is
    // the key itself: the time difference is 0 and that side adds nothing. Keys (0, 0) and (1, 2)
    // with bias 0 give the first key slope 1.
    const int prev = index == 0 ? n - 2 : index - 1;
    const int next = index == n - 1 ? 1 : index + 1;
    Keyframe& k = m_Curve[index];
    const Keyframe& p = m_Curve[prev];
    const Keyframe& x = m_Curve[next];
    const float dtp = k.time - p.time;
    const float dtn = x.time - k.time;
    for (int c = 0; c < Traits<T>::kComponents; ++c)
    {
        const float v = Traits<T>::Get(k.value, c);
        const float left = std::fabs(dtp) > kSlopeTimeEpsilon ? (v - Traits<T>::Get(p.value, c)) / dtp : 0.0f;
        const float right = std::fabs(dtn) > kSlopeTimeEpsilon ? (Traits<T>::Get(x.value, c) - v) / dtn : 0.0f;
        // Bias 1 uses the left slope alone, -1 the right one and 0 their average: 2 on the left
        // and 4 on the right give 3.
        const float slope = (bias + 1.0f) * 0.5f * left + (1.0f - bias) * 0.5f * right;
        Traits<T>::Get(k.inSlope, c) = slope;
        Traits<T>::Get(k.outSlope, c) = slope;
    }
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetSegmentLinear(int index)
{
    if (index < 0 || index + 1 >= GetKeyCount())
        return;
    Keyframe& l = m_Curve[index];
    Keyframe& r = m_Curve[index + 1];
    const float dt = l.time - r.time;
    // Both differences are taken as left minus right, so the signs cancel: (0, 1) and (2, 5) give
    // -4 / -2 = 2.
    for (int c = 0; c < Traits<T>::kComponents; ++c)
    {
        const float slope = (Traits<T>::Get(l.value, c) - Traits<T>::Get(r.value, c)) / dt;
        Traits<T>::Get(l.outSlope, c) = slope;
        Traits<T>::Get(r.inSlope, c) = slope;
    }
}

// An inner key gets its in-slope from the segment before and its out-slope from the one after, so
// corners stay sharp.
template<class T>
void AnimationCurveTpl<T>::MakeLinear()
{
    for (int i = 0; i + 1 < GetKeyCount(); ++i)
        SetSegmentLinear(i);
}

template<class T>
void AnimationCurveTpl<T>::AddLoopKey(float time)
{
    if (!IsValid())
        return;
    const Keyframe& firstKey = m_Curve.front();
    // Built completely before AddKey is called, because inserting may move the array that firstKey
    // refers to. If the time is already taken, the existing key stays and the two end slopes are
    // still recomputed.
    Keyframe key(time, firstKey.value);
    key.inSlope = firstKey.outSlope;
    key.outSlope = firstKey.outSlope;
    AddKey(key);
    RecalculateSplineSlope(0, 0.0f);
    RecalculateSplineSlope(GetKeyCount() - 1, 0.0f);
}

template<class T>
void AnimationCurveTpl<T>::AlignLastKey()
    requires std::is_same_v<T, Quaternionf>
{
    // The requires-clause alone keeps the body out of other curves' explicit
    // instantiation on some compilers; the constexpr branch makes that certain.
    if constexpr (std::is_same_v<T, Quaternionf>)
    {
        const int n = GetKeyCount();
        if (n < 2)
            return;
        Keyframe& last = m_Curve[n - 1];
        // A quaternion and its negative are the same rotation, but a component-wise blend between
        // them takes the long way round. A negative dot product shows opposite signs, and flipping
        // the last key brings it to its neighbour's side; its slopes must then be worked out
        // again.
        if (Dot(last.value, m_Curve[n - 2].value) < 0.0f)
            last.value = -last.value;
        RecalculateSplineSlope(n - 1, 0.0f);
    }
}

// Slopes are value per time, so they shrink as time grows: with factor 2, a key at time 3 with
// slope 4 moves to 6 with slope 2. The factor has to be positive, since a negative one would
// reverse the key order and zero would divide by zero. Infinite slopes stay infinite, so steps
// survive.
template<class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    for (Keyframe& k : m_Curve)
    {
        k.time *= factor;
        for (int c = 0; c < Traits<T>::kComponents; ++c)
        {
            Traits<T>::Get(k.inSlope, c) /= factor;
            Traits<T>::Get(k.outSlope, c) /= factor;
        }
    }
    InvalidateCache();
}

// Goes by the key flags, so a weight on the outer side of an end key counts too. Fewer than two
// keys form no segment and give false.
template<class T>
bool AnimationCurveTpl<T>::HasWeightedKeys() const
{
    if (GetKeyCount() < 2)
        return false;
    for (const Keyframe& k : m_Curve)
        if (k.weightedMode != kNotWeighted)
            return true;
    return false;
}

// Exact comparison, including weights whose side is not flagged. The caches play no part.
template<class T>
bool AnimationCurveTpl<T>::IsEqual(const AnimationCurveTpl& a, const AnimationCurveTpl& b)
{
    if (a.GetKeyCount() != b.GetKeyCount())
        return false;
    for (int i = 0; i < a.GetKeyCount(); ++i)
    {
        const Keyframe& x = a.m_Curve[i];
        const Keyframe& y = b.m_Curve[i];
        if (x.time != y.time || !(x.value == y.value) || !(x.inSlope == y.inSlope) || !(x.outSlope == y.outSlope) ||
            !(x.inWeight == y.inWeight) || !(x.outWeight == y.outWeight) || x.weightedMode != y.weightedMode)
            return false;
    }
    return a.m_PreInfinity == b.m_PreInfinity && a.m_PostInfinity == b.m_PostInfinity && a.m_RotationOrder == b.m_RotationOrder;
}

// ---------------------------------------------------------------------------
// Keys inside segments

template<class T>
KeyframeTpl<T> InterpolateKeyAt(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float x)
{
    // Makes the key at time x that an unweighted segment can be split at: it lies on the curve and
    // has the curve's slope there, so both halves follow the old shape.
    if (IsFlatSegment(lhs, rhs))
        return FlatKey(x, lhs.value);
    const float dx = rhs.time - lhs.time;
    const float u = (x - lhs.time) / dx;
    // Times slightly outside are tolerated as rounding. Further out, the new key takes the value
    // of the nearer end instead of extending the cubic.
    if (u < -1e-5f)
        return FlatKey(x, lhs.value);
    if (u > 1.00001f)
        return FlatKey(x, rhs.value);

    KeyframeTpl<T> key(x, HermiteInterpolate(lhs, rhs, x));
    // The two masks differ for rotations. If component 1 alone has an infinite slope, the value of
    // all four is held, but only component 1 gets an infinite slope in the new key; that is enough
    // to make both new segments step.
    const unsigned raw = RawStepMask(lhs, rhs);
    const unsigned valueMask = ValueStepMask<T>(raw);
    const float u2 = u * u;
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        float slope;
        if (raw & (1u << i))
            slope = kInfinity;
        else if (dx > 1.7453293e-7f)
        {
            // The derivative of the Hermite form by u, divided by dx to make it a slope over time.
            // Values 0 and 4 with slopes 2 over a length of 2 give (-1 - 1 + 6) / 2 = 2 at the
            // middle.
            const float m0 = dx * Traits<T>::Get(lhs.outSlope, i);
            const float m1 = dx * Traits<T>::Get(rhs.inSlope, i);
            slope = ((6.0f * u2 - 6.0f * u) * Traits<T>::Get(lhs.value, i) + (3.0f * u2 - 4.0f * u + 1.0f) * m0 +
                     (3.0f * u2 - 2.0f * u) * m1 + (6.0f * u - 6.0f * u2) * Traits<T>::Get(rhs.value, i)) / dx;
        }
        else
            slope = 5729578.0f;  // near-vertical tangent
        Traits<T>::Get(key.inSlope, i) = slope;
        Traits<T>::Get(key.outSlope, i) = slope;
        if (valueMask & (1u << i))
            Traits<T>::Get(key.value, i) = Traits<T>::Get(lhs.value, i);
    }
    return key;
}

// Splits a weighted segment at time x. Splitting shortens the handles of the outer keys as well,
// so the changed neighbours are returned and the caller has to store them with the new key, or the
// shape changes. x must keep clear of both keys, because the weights are divided by u and 1 - u.
template<class T>
KeyframeTpl<T> InterpolateWeightedKeyAt(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float x,
                                        KeyframeTpl<T>& newLhs, KeyframeTpl<T>& newRhs)
{
    // Filled before the early returns, so the caller gets usable neighbours in those cases too.
    newLhs = lhs;
    newRhs = rhs;
    if (IsFlatSegment(lhs, rhs))
    {
        KeyframeTpl<T> key = lhs;
        key.time = x;
        return key;
    }
    const float dx = rhs.time - lhs.time;
    const float u = (x - lhs.time) / dx;
    if (u < -1e-5f)
        return FlatKey(x, lhs.value);
    if (u > 1.00001f)
        return FlatKey(x, rhs.value);

    // An unflagged side has to be flagged now, since its new weight generally differs from the
    // default and would otherwise be ignored.
    if (!newLhs.IsOutWeighted())
    {
        newLhs.outWeight = Traits<T>::Broadcast(kDefaultWeight);
        newLhs.weightedMode |= kOutWeighted;
    }
    if (!newRhs.IsInWeighted())
    {
        newRhs.inWeight = Traits<T>::Broadcast(kDefaultWeight);
        newRhs.weightedMode |= kInWeighted;
    }

    KeyframeTpl<T> key(x, lhs.value);
    key.weightedMode = kBothWeighted;
    for (int i = 0; i < Traits<T>::kComponents; ++i)
    {
        const float lv = Traits<T>::Get(lhs.value, i);
        const float rv = Traits<T>::Get(rhs.value, i);
        const float w1 = lhs.IsOutWeighted() ? Traits<T>::Get(lhs.outWeight, i) : kDefaultWeight;
        const float w2 = rhs.IsInWeighted() ? Traits<T>::Get(rhs.inWeight, i) : kDefaultWeight;
        const float m0 = dx * Traits<T>::Get(lhs.outSlope, i);
        const float m1 = dx * Traits<T>::Get(rhs.inSlope, i);
        // A stepped component cannot be split as a curve. The new key repeats the left value and
        // has infinite slopes on both sides, so both halves step.
        if (IsPositiveInfinity(m0) || IsPositiveInfinity(m1))
        {
            Traits<T>::Get(key.value, i) = lv;
            Traits<T>::Get(key.inWeight, i) = 0.0f;
            Traits<T>::Get(key.outWeight, i) = 0.0f;
            Traits<T>::Get(key.inSlope, i) = kInfinity;
            Traits<T>::Get(key.outSlope, i) = kInfinity;
            Traits<T>::Get(newLhs.outWeight, i) = 0.0f;
            Traits<T>::Get(newRhs.inWeight, i) = 0.0f;
            continue;
        }
        // Split the Bezier at the parameter of time u (de Casteljau).
        const float v = SolveBezierParameter(u, w1, 1.0f - w2);
        const float omv = 1.0f - v;
        const float y0 = lv, y1 = lv + m0 * w1, y2 = rv - m1 * w2, y3 = rv;
        // The x values are handle times as fractions of the segment, with control points at 0, w1,
        // 1 - w2 and 1. The final blend of x012 and x123 is not computed because it equals u by
        // the choice of v.
        const float x01 = v * w1;
        const float x12 = omv * w1 + v * (1.0f - w2);
        const float x23 = omv * (1.0f - w2) + v;
        const float y01 = omv * y0 + v * y1;
        const float y12 = omv * y1 + v * y2;
        const float y23 = omv * y2 + v * y3;
        const float x012 = omv * x01 + v * x12;
        const float x123 = omv * x12 + v * x23;
        const float y012 = omv * y01 + v * y12;
        const float y123 = omv * y12 + v * y23;

        Traits<T>::Get(key.value, i) = omv * y012 + v * y123;
        // A weight is a handle's length relative to its own new segment, the left one being u long
        // and the right one 1 - u. For weights of one third split at u = 0.5, x01 = 1/6, x012 =
        // 1/3, x123 = 2/3 and x23 = 5/6, so the four new weights are one third again.
        Traits<T>::Get(key.inWeight, i) = (u - x012) / u;
        Traits<T>::Get(key.outWeight, i) = (x123 - u) / (1.0f - u);
        // The line between the two inner points is the tangent at the split. Its time part is a
        // fraction of the segment, hence the last division by dx.
        const float slope = (y123 - y012) / (x123 - x012) / dx;
        Traits<T>::Get(key.inSlope, i) = slope;
        Traits<T>::Get(key.outSlope, i) = slope;
        Traits<T>::Get(newLhs.outWeight, i) = x01 / u;
        Traits<T>::Get(newRhs.inWeight, i) = (1.0f - x23) / (1.0f - u);
    }
    // If one component of a rotation steps, the others hold as well, although the loop has
    // interpolated them.
    if (ValueStepMask<T>(RawStepMask(lhs, rhs)) == 0xFu && Traits<T>::kComponents == 4)
        key.value = lhs.value;
    return key;
}

// Like FindIndexForSampling, but a time equal to a key belongs to the segment that ends there, and
// the result stays between 0 and n - 2 so that the following key exists. Times outside the keys
// map to the first or last segment. Needs at least two keys.
template<class T>
int AnimationCurveTpl<T>::FindSegmentWithHint(const Cache& hint, float t) const
{
    const int n = GetKeyCount();
    const int h = hint.index;
    if (h >= 0 && h < n)
    {
        if (m_Curve[h].time < t)
        {
            // Tested once for all three steps, so the loop can read ahead without further checks;
            // near the ends the binary search takes over.
            if (h + 3 < n)
                for (int i = 0; i < 3; ++i)
                    if (m_Curve[h + 1 + i].time > t)
                        return h + i;
        }
        else if (h - 3 >= 0)
        {
            for (int i = 0; i < 3; ++i)
                if (m_Curve[h - 1 - i].time < t)
                    return h - 1 - i;
        }
    }
    return std::max(std::min(LowerBound(t) - 1, n - 2), 0);
}

// A tie goes to the earlier key: with keys at 0 and 2, time 1 gives index 0. An empty curve gives
// -1.
template<class T>
int AnimationCurveTpl<T>::FindClosestKeyIndex(float t) const
{
    const int n = GetKeyCount();
    const int i = LowerBound(t);
    if (i == n)
        return n - 1;
    const int prev = i == 0 ? 0 : i - 1;
    if (std::fabs(m_Curve[i].time - t) < std::fabs(m_Curve[prev].time - t))
        return i;
    return prev;
}

// Adds a key at t without changing the curve between existing keys. Returns its index, or -1 for
// an empty curve or a time within 2e-6 of a key of the segment found, where a split would divide
// by almost nothing.
template<class T>
int AnimationCurveTpl<T>::InsertKeyPreservingShape(Cache& hint, float t)
{
    const int n = GetKeyCount();
    if (n == 0)
        return -1;
    Keyframe key;
    if (n >= 2)
    {
        const int s = FindSegmentWithHint(hint, t);
        hint.index = s;
        hint.time = m_Curve[s].time;
        if (std::fabs(t - m_Curve[s].time) < 2e-6f || std::fabs(t - m_Curve[s + 1].time) < 2e-6f)
            return -1;
        if (IsWeightedSegment(m_Curve[s], m_Curve[s + 1]))
        {
            // Separate objects are needed because the function still reads the old neighbours
            // after it has begun writing the new ones.
            Keyframe newLhs, newRhs;
            key = InterpolateWeightedKeyAt(m_Curve[s], m_Curve[s + 1], t, newLhs, newRhs);
            m_Curve[s] = newLhs;
            m_Curve[s + 1] = newRhs;
        }
        else
            key = InterpolateKeyAt(m_Curve[s], m_Curve[s + 1], t);
    }
    else
        key = Keyframe(t, m_Curve[0].value);
    const int result = AddKey(key);
    // The insertion shifts the indices behind it, so the remembered position no longer holds.
    hint.Invalidate();
    return result;
}

// ---------------------------------------------------------------------------
// Ranges, combining and baking

template<class T>
bool ExtractCurveRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float end)
{
    // Copies the keys that surround the requested range, replaces the outer ones by keys cut
    // exactly at its ends, and moves the result so that start becomes time 0. The destination
    // keeps its own wrap modes. An invalid source, or a clamped range of at most 0.001, returns
    // false before the destination is touched.
    typedef KeyframeTpl<T> Key;
    const float kThreshold = 0.001f;
    if (&source == &destination)
    {
        // Cutting a curve into itself: work from a copy of the keys.
        AnimationCurveTpl<T> copy(source);
        return ExtractCurveRange(copy, destination, start, end);
    }
    if (!source.IsValid())
        return false;
    const std::pair<float, float> range = source.GetRange();
    const float s = std::min(std::max(start, range.first), range.second);
    const float e = std::min(std::max(end, range.first), range.second);
    if (std::fabs(s - e) <= kThreshold)
        return false;

    const int n = source.GetKeyCount();
    int i = source.FindClosestKeyIndex(s);
    int j = source.FindClosestKeyIndex(e);
    // Measured against the closest keys before i and j move outwards: an end within the threshold
    // of a key uses that key uncut. With keys at 0, 1, 2 and start 0.6, the closest key is 1, ds
    // is 0.4, i steps back to 0, and the first key is later replaced by one cut at 0.6.
    const float ds = std::fabs(s - source.GetKey(i).time);
    const float de = std::fabs(e - source.GetKey(j).time);
    if (i > 0 && source.GetKey(i).time - s > kThreshold)
        --i;
    if (j < n - 1 && e - source.GetKey(j).time > kThreshold)
        ++j;

    dynamic_array<Key>& keys = destination.m_Curve;
    const size_t room = size_t(std::max(j - i, 0)) + 3;
    if (keys.capacity() < room)
        KeyframeArrayReserve(keys, room, true);
    AssignKeyArray(keys, source.m_Curve.begin() + i, source.m_Curve.begin() + j + 1);
    destination.RemoveInvalidKeys();
    destination.InvalidateCache();

    // Read after the invalid keys are gone, since fewer may remain than were copied.
    const int count = destination.GetKeyCount();
    if (ds > kThreshold && count >= 2)
    {
        if (IsWeightedSegment(keys[0], keys[1]))
        {
            Key newLhs, newRhs;
            const Key key = InterpolateWeightedKeyAt(keys[0], keys[1], s, newLhs, newRhs);
            // The cut key takes the place of the outer one, whose new weights are not needed. The
            // inner neighbour has to be stored, because its handle was shortened.
            keys[0] = key;
            keys[1] = newRhs;
        }
        else
            keys[0] = InterpolateKeyAt(keys[0], keys[1], s);
    }
    // Runs on the keys as the start cut left them, so a range inside one segment is split twice in
    // a row.
    if (de > kThreshold && count >= 2)
    {
        if (IsWeightedSegment(keys[count - 2], keys[count - 1]))
        {
            Key newLhs, newRhs;
            const Key key = InterpolateWeightedKeyAt(keys[count - 2], keys[count - 1], e, newLhs, newRhs);
            keys[count - 1] = key;
            keys[count - 2] = newLhs;
        }
        else
            keys[count - 1] = InterpolateKeyAt(keys[count - 2], keys[count - 1], e);
    }
    // Subtracts the requested start, not the clamped one: a curve beginning at 0 that is cut from
    // -1 has its first key at 1.
    for (Key& k : keys)
        k.time -= start;
    destination.InvalidateCache();
    return destination.IsValid();
}

namespace
{
// Merges a scalar curve into component c of a larger one. Both curves first get keys at each
// other's times without a change of shape, after which component c can be copied key by key. An
// empty destination takes over the source's times directly.
template<class T>
void CombineIntoCurve(const AnimationCurve& src, int c, AnimationCurveTpl<T>& dst, float defaultValue)
{
    typedef KeyframeTpl<T> Key;
    // Component 0 decides the wrap modes of the whole curve; later components leave them as they
    // are.
    if (c == 0)
    {
        dst.SetPreInfinity(src.GetPreInfinity());
        dst.SetPostInfinity(src.GetPostInfinity());
    }
    const int srcCount = src.GetKeyCount();

    if (dst.GetKeyCount() == 0)
    {
        KeyframeArrayReserve(dst.m_Curve, size_t(srcCount), true);
        dst.m_Curve.resize_uninitialized(srcCount);
        for (int i = 0; i < srcCount; ++i)
        {
            const Keyframe& s = src.GetKey(i);
            Key k(s.time, Traits<T>::Broadcast(defaultValue));
            k.weightedMode = s.weightedMode;
            Traits<T>::Get(k.value, c) = s.value;
            Traits<T>::Get(k.inSlope, c) = s.inSlope;
            Traits<T>::Get(k.outSlope, c) = s.outSlope;
            Traits<T>::Get(k.inWeight, c) = s.inWeight;
            Traits<T>::Get(k.outWeight, c) = s.outWeight;
            dst.m_Curve[i] = k;
        }
        dst.InvalidateCache();
        dst.m_RotationOrder = src.m_RotationOrder;
        return;
    }

    if (srcCount > 0)
    {
        // A key added outside the destination's range repeats its end value. Clearing the slope on
        // that side keeps the added stretch level.
        if (src.GetKey(0).time < dst.GetKey(0).time)
            dst.GetKey(0).inSlope = Traits<T>::Zero();
        if (src.GetKey(srcCount - 1).time > dst.GetKey(dst.GetKeyCount() - 1).time)
            dst.GetKey(dst.GetKeyCount() - 1).outSlope = Traits<T>::Zero();
    }

    AnimationCurveCache<T> hint;
    for (int i = 0; i < srcCount; ++i)
    {
        const float time = src.GetKey(i).time;
        if (dst.IsValid() && dst.GetKeyCount() > 1)
            dst.InsertKeyPreservingShape(hint, time);
        else
        {
            // One key means a constant curve, so a copy at the new time keeps its shape. AddKey
            // refuses the copy if the time is the same.
            Key k = dst.GetKey(0);
            k.time = time;
            dst.AddKey(k);
            hint.Invalidate();
        }
    }

    if (src.IsValid() && srcCount > 1)
    {
        // The source is const but needs the destination's times too, so the extra keys go into a
        // copy.
        AnimationCurve copy(src.m_Curve.get_memory_label());
        copy.m_Curve = src.m_Curve;
        copy.m_PreInfinity = src.m_PreInfinity;
        copy.m_PostInfinity = src.m_PostInfinity;
        copy.m_RotationOrder = src.m_RotationOrder;
        const int dstLast = dst.GetKeyCount() - 1;
        if (dst.GetKey(0).time < copy.GetKey(0).time)
            copy.GetKey(0).inSlope = 0.0f;
        if (copy.GetKey(copy.GetKeyCount() - 1).time < dst.GetKey(dstLast).time)
            copy.GetKey(copy.GetKeyCount() - 1).outSlope = 0.0f;
        AnimationCurve::Cache copyHint;
        for (int i = 0; i < dst.GetKeyCount(); ++i)
            copy.InsertKeyPreservingShape(copyHint, dst.GetKey(i).time);

        // Both now hold the same times; keys refused as too close to an
        // existing one can leave the counts apart, so walk the shorter.
        const int count = std::min(dst.GetKeyCount(), copy.GetKeyCount());
        for (int i = 0; i < count; ++i)
        {
            Key& d = dst.GetKey(i);
            const Keyframe& s = copy.GetKey(i);
            Traits<T>::Get(d.value, c) = s.value;
            Traits<T>::Get(d.inSlope, c) = s.inSlope;
            Traits<T>::Get(d.outSlope, c) = s.outSlope;
            // The flag belongs to the whole key, not to one component. Turning it on makes the
            // other components use their stored weights, so these are set to the default they had
            // been using implicitly.
            if (s.IsInWeighted() && !d.IsInWeighted())
            {
                d.weightedMode |= kInWeighted;
                d.inWeight = Traits<T>::Broadcast(kDefaultWeight);
            }
            if (s.IsOutWeighted() && !d.IsOutWeighted())
            {
                d.weightedMode |= kOutWeighted;
                d.outWeight = Traits<T>::Broadcast(kDefaultWeight);
            }
            Traits<T>::Get(d.inWeight, c) = s.inWeight;
            Traits<T>::Get(d.outWeight, c) = s.outWeight;
        }
    }
    else
    {
        // A single key contributes its constant value. A source that is empty or has an infinite
        // end time contributes 0.
        const float value = srcCount == 1 ? src.GetKey(0).value : 0.0f;
        for (int i = 0; i < dst.GetKeyCount(); ++i)
        {
            Key& d = dst.GetKey(i);
            Traits<T>::Get(d.value, c) = value;
            Traits<T>::Get(d.inSlope, c) = 0.0f;
            Traits<T>::Get(d.outSlope, c) = 0.0f;
        }
    }
    dst.InvalidateCache();
}
}

void CombineIntoVector3Curve(const AnimationCurve& source, int component, AnimationCurveVector3& destination, float defaultValue)
{
    // Other component numbers are ignored, and the destination stays unchanged.
    if (component < 0 || component > 2)
        return;
    CombineIntoCurve(source, component, destination, defaultValue);
}

void CombineIntoQuaternionCurve(const AnimationCurve& source, int component, AnimationCurveQuaternion& destination, float defaultValue)
{
    if (component < 0 || component > 3)
        return;
    CombineIntoCurve(source, component, destination, defaultValue);
}

// Appends a copy of the curve in which weighted segments are replaced by straight pieces sampled
// at sampleRate. Without a weighted segment, or with fewer than two keys, it returns false and
// appends nothing, so the caller can go on using the source.
template<class T>
bool BakeWeightedSegments(const AnimationCurveTpl<T>& source, dynamic_array<KeyframeTpl<T>>& output, float sampleRate)
{
    typedef KeyframeTpl<T> Key;
    const int n = source.GetKeyCount();
    if (n < 2)
        return false;
    // Secant tangents between the last two output keys.
    auto linearizeLast = [&output]() {
        Key& l = output[output.size() - 2];
        Key& r = output[output.size() - 1];
        const float dt = l.time - r.time;
        for (int c = 0; c < Traits<T>::kComponents; ++c)
        {
            const float slope = (Traits<T>::Get(l.value, c) - Traits<T>::Get(r.value, c)) / dt;
            Traits<T>::Get(l.outSlope, c) = slope;
            Traits<T>::Get(r.inSlope, c) = slope;
        }
    };

    bool started = false;
    for (int j = 0; j + 1 < n; ++j)
    {
        const Key& l = source.GetKey(j);
        const Key& r = source.GetKey(j + 1);
        if (IsWeightedSegment(l, r))
        {
            // Output begins with the first weighted segment: the keys before it are copied as they
            // are, and its left key is rebuilt without weights. The out-slope follows from
            // linearizeLast once the next key is there.
            if (!started)
            {
                for (int i = 0; i < j; ++i)
                    output.push_back(source.GetKey(i));
                Key first(l.time, l.value);
                first.inSlope = l.inSlope;
                output.push_back(first);
            }
            // Both ends are rounded to the nearest frame and samples are taken strictly between
            // them. Keys at 0 and 0.1 with 30 samples per second give frames 0 and 3, so samples
            // are added at 1/30 and 2/30, and the right key follows at its own time.
            const float f0 = std::floor(l.time * sampleRate + 0.5f);
            const float f1 = std::floor(r.time * sampleRate + 0.5f);
            for (float f = f0 + 1.0f; f < f1; f += 1.0f)
            {
                const float time = f / sampleRate;
                output.push_back(Key(time, source.Evaluate(time)));
                linearizeLast();
            }
            Key end(r.time, r.value);
            // Kept for an unweighted segment that may follow. If the next one is weighted, its
            // first sample replaces this slope.
            end.outSlope = r.outSlope;
            output.push_back(end);
            linearizeLast();
            started = true;
        }
        else if (started)
            output.push_back(r);
    }
    return started;
}

// The template bodies live in this source file, so other files can link only against the value
// types instantiated here; a new type needs its own line below. CombineIntoCurve is missing from
// the list because the two wrappers above already instantiate it.
#define INSTANTIATE_CURVE(T)                                                                                             \
    template class AnimationCurveTpl<T>;                                                                                 \
    template T EvaluateSegment<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                                   \
    template T HermiteInterpolate<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                                \
    template T BezierInterpolate<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                                 \
    template KeyframeTpl<T> InterpolateKeyAt<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                     \
    template KeyframeTpl<T> InterpolateWeightedKeyAt<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float,             \
                                                        KeyframeTpl<T>&, KeyframeTpl<T>&);                               \
    template bool ExtractCurveRange<T>(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float, float);                \
    template bool BakeWeightedSegments<T>(const AnimationCurveTpl<T>&, dynamic_array<KeyframeTpl<T>>&, float);

INSTANTIATE_CURVE(float)
INSTANTIATE_CURVE(Vector3f)
INSTANTIATE_CURVE(Quaternionf)
