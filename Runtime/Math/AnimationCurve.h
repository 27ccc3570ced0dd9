#pragma once

// Keyframe curves: a time maps to a value by piecewise cubic segments between
// keys. One template serves float, Vector3f and Quaternionf values; the three
// instances are compiled once in AnimationCurve.cpp.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

// Bits of a key's weightedMode.
enum WeightedMode
{
    kNotWeighted = 0,
    kInWeighted = 1 << 0,
    kOutWeighted = 1 << 1,
    kBothWeighted = kInWeighted | kOutWeighted,
};

// Stored wrap behaviour before the first and after the last key.
enum InternalWrapMode
{
    kInternalWrapModePingPong = 0,
    kInternalWrapModeRepeat = 1,
    kInternalWrapModeClamp = 2,
    kInternalWrapModeDefault = 3,
};

// The wrap codes of the scripting side.
enum WrapMode
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModeClampForever = 8,
    kWrapModePingPong = 4,
};

// Default tangent weight, the float 0x3EAAAAAB.
inline constexpr float kDefaultWeight = 1.0f / 3.0f;

// Per-value-type helpers, so that one template handles all instances.
template<class T> struct CurveValueTraits;

template<> struct CurveValueTraits<float>
{
    static constexpr int kComponents = 1;
    static float Zero() { return 0.0f; }
    static float Broadcast(float v) { return v; }
    static float& Get(float& v, int) { return v; }
    static float Get(const float& v, int) { return v; }
};

template<> struct CurveValueTraits<Vector3f>
{
    static constexpr int kComponents = 3;
    static Vector3f Zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
    static Vector3f Broadcast(float v) { return Vector3f(v, v, v); }
    static float& Get(Vector3f& v, int i) { return v[i]; }
    static float Get(const Vector3f& v, int i) { return v[i]; }
};

template<> struct CurveValueTraits<Quaternionf>
{
    static constexpr int kComponents = 4;
    static Quaternionf Zero() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }
    static Quaternionf Broadcast(float v) { return Quaternionf(v, v, v, v); }
    static float& Get(Quaternionf& v, int i) { return v[i]; }
    static float Get(const Quaternionf& v, int i) { return v[i]; }
};

// Finite means the exponent bits are not all ones.
inline bool IsFiniteCurveFloat(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

inline bool IsPositiveInfinity(float f)
{
    return f == std::numeric_limits<float>::infinity();
}

// One key. The float key is seven 32-bit fields in this order; managed code
// exchanges arrays of them in exactly this layout.
template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;
    std::int32_t weightedMode;
    T inWeight;
    T outWeight;

    KeyframeTpl()
        : time(0.0f)
        , value(CurveValueTraits<T>::Zero())
        , inSlope(CurveValueTraits<T>::Zero())
        , outSlope(CurveValueTraits<T>::Zero())
        , weightedMode(kNotWeighted)
        , inWeight(CurveValueTraits<T>::Broadcast(kDefaultWeight))
        , outWeight(CurveValueTraits<T>::Broadcast(kDefaultWeight))
    {
    }

    KeyframeTpl(float t, const T& v)
        : time(t)
        , value(v)
        , inSlope(CurveValueTraits<T>::Zero())
        , outSlope(CurveValueTraits<T>::Zero())
        , weightedMode(kNotWeighted)
        , inWeight(CurveValueTraits<T>::Broadcast(kDefaultWeight))
        , outWeight(CurveValueTraits<T>::Broadcast(kDefaultWeight))
    {
    }

    static const char* GetTypeString() { return "Keyframe"; }

    bool IsInWeighted() const { return (weightedMode & kInWeighted) != 0; }
    bool IsOutWeighted() const { return (weightedMode & kOutWeighted) != 0; }

    // The value nodes of vector and rotation keys carry the flow-style
    // meta flag (0x200000; the flags' names live above the maths).
    static constexpr uint32_t kValueMetaFlags = std::is_same_v<T, float> ? 0u : 0x200000u;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value", kValueMetaFlags);
        transfer.Transfer(inSlope, "inSlope", kValueMetaFlags);
        transfer.Transfer(outSlope, "outSlope", kValueMetaFlags);
        transfer.Transfer(weightedMode, "weightedMode");
        transfer.Transfer(inWeight, "inWeight", kValueMetaFlags);
        transfer.Transfer(outWeight, "outWeight", kValueMetaFlags);
    }
};

typedef KeyframeTpl<float> Keyframe;
typedef KeyframeTpl<Vector3f> KeyframeVector3;
typedef KeyframeTpl<Quaternionf> KeyframeQuaternion;

// Cached cubic of one segment: value = d + dt * (c + dt * (b + dt * a)) with
// dt = t - time, valid for time <= t < timeEnd. Invalid when time is +inf.
template<class T>
struct AnimationCurveCache
{
    std::int32_t index;
    float time;
    float timeEnd;
    T a, b, c, d;

    AnimationCurveCache()
        : index(0)
        , time(std::numeric_limits<float>::infinity())
        , timeEnd(0.0f)
        , a(CurveValueTraits<T>::Zero())
        , b(CurveValueTraits<T>::Zero())
        , c(CurveValueTraits<T>::Zero())
        , d(CurveValueTraits<T>::Zero())
    {
    }

    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
    }

    bool Covers(float t) const { return time <= t && t < timeEnd; }
    T Evaluate(float t) const
    {
        const float dt = t - time;
        return d + (c + (b + a * dt) * dt) * dt;
    }
};

template<class T>
class AnimationCurveTpl
{
public:
    typedef T value_type;
    typedef KeyframeTpl<T> Keyframe;
    typedef dynamic_array<Keyframe> KeyframeContainer;
    typedef AnimationCurveCache<T> Cache;

    explicit AnimationCurveTpl(MemLabelId label = kMemDynamicArray)
        : m_Curve(label)
        , m_PreInfinity(kInternalWrapModeClamp)
        , m_PostInfinity(kInternalWrapModeClamp)
        , m_RotationOrder(kOrderZXY)
    {
    }

    // Evaluation. Without a cache record the curve's own cache is used and
    // updated; with one, the curve is only read.
    T Evaluate(float t, Cache* cache = nullptr) const;
    // Ends held, wrap modes ignored.
    T EvaluateClamp(float t, Cache* cache = nullptr) const;
    T EvaluateWithoutCache(float t) const;

    // (first key time, last key time); (+inf, -inf) when empty.
    std::pair<float, float> GetRange() const;
    // At least one key, and finite first and last times.
    bool IsValid() const;
    void InvalidateCache()
    {
        m_Cache.Invalidate();
        m_ClampCache.Invalidate();
    }
    // Drops keys whose time or value is not finite, keeping order.
    void RemoveInvalidKeys();

    void SetPreInfinity(int wrapMode);
    void SetPostInfinity(int wrapMode);
    int GetPreInfinity() const;
    int GetPostInfinity() const;
    static int WrapModeToInternal(int wrapMode);
    static int InternalToWrapMode(int internal);

    int GetKeyCount() const { return (int)m_Curve.size(); }
    const Keyframe& GetKey(int i) const { return m_Curve[i]; }
    Keyframe& GetKey(int i) { return m_Curve[i]; }
    KeyframeContainer& GetArray() { return m_Curve; }
    const KeyframeContainer& GetArray() const { return m_Curve; }

    // Evaluation steps that editing and reshaping reuse.
    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    float WrapTime(float t) const;

    // Key editing. Every change leaves both caches invalid.
    // Index of the inserted key, or -1 when a key has exactly that time.
    int AddKey(const Keyframe& key);
    void RemoveKeys(int first, int end);
    // New index of the moved key. A move that cannot be made keeps the key
    // at its old time.
    int MoveKey(int index, const Keyframe& key);
    // Left key of the segment strictly holding t, else -1.
    int FindSegment(float t) const;
    void RecalculateSplineSlope(int index, float bias = 0.0f);
    // Secant tangents on segment index; the caches are left to the caller.
    void SetSegmentLinear(int index);
    void MakeLinear();
    void AddLoopKey(float time);
    void ScaleTime(float factor);
    bool HasWeightedKeys() const;
    // Keeps the last rotation in the hemisphere of the one before it.
    void AlignLastKey()
        requires std::is_same_v<T, Quaternionf>;

    // Reshaping: a key inserted without changing the curve's shape.
    int InsertKeyPreservingShape(Cache& hint, float t);
    int FindSegmentWithHint(const Cache& hint, float t) const;
    int FindClosestKeyIndex(float t) const;

    static bool IsEqual(const AnimationCurveTpl& a, const AnimationCurveTpl& b);
    // Keys field by field as floats, so a curve with a NaN never equals itself.
    bool operator==(const AnimationCurveTpl& other) const { return IsEqual(*this, other); }

    static const char* GetTypeString() { return "AnimationCurve"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        transfer.Transfer(m_RotationOrder, "m_RotationOrder");
        if (transfer.IsReading())
            InvalidateCache();
    }

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    std::int32_t m_PreInfinity;
    std::int32_t m_PostInfinity;
    std::int32_t m_RotationOrder;

private:
    int LowerBound(float t) const;
    T EvaluateCached(float t, float s, float offset, Cache& cache) const;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVector3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuaternion;

// Segment evaluation.
template<class T> T EvaluateSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t);
template<class T> T HermiteInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t);
template<class T> T BezierInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t);
// u in [0, 1] at which the weighted Bezier's time reaches x.
float SolveBezierParameter(float x, float p1, float p2);

// The key at time x of a non-weighted segment.
template<class T> KeyframeTpl<T> InterpolateKeyAt(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float x);
// The key at time x of a weighted segment and the neighbours with their new
// tangent weights.
template<class T>
KeyframeTpl<T> InterpolateWeightedKeyAt(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float x,
                                        KeyframeTpl<T>& newLhs, KeyframeTpl<T>& newRhs);

// Cuts [start, end] of the source into the destination, shifted to start at
// 0. False, and the destination untouched, for an invalid source or a range
// of at most 0.001.
template<class T> bool ExtractCurveRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float end);

// Merges a float curve into one component of a vector or rotation curve.
void CombineIntoVector3Curve(const AnimationCurve& source, int component, AnimationCurveVector3& destination, float defaultValue);
void CombineIntoQuaternionCurve(const AnimationCurve& source, int component, AnimationCurveQuaternion& destination, float defaultValue);

// Replaces weighted segments by keys sampled at the rate; appends to output.
// False when nothing was weighted (output untouched).
template<class T>
bool BakeWeightedSegments(const AnimationCurveTpl<T>& source, dynamic_array<KeyframeTpl<T>>& output, float sampleRate);

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
