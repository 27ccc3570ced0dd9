/*
 * Sets, evaluates, measures and serialises a value that is a constant, a curve, or a random blend
 * between two of either. Reset, the setters, clamping and reading data all end in
 * RefreshPolynomial, which goes through BuildCurves to allocate the holders the mode needs and to
 * bake the scalar into their cubics. One flag then tells the evaluators whether to use those
 * cubics or the keys. The evaluators follow the holder pointers without a null test, so a curve
 * mode must have been refreshed before it is evaluated.
 */
#include "Runtime/ParticleSystem/MinMaxCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/ParticleSystem/CurvePolynomials.h"
#include "Runtime/ParticleSystem/LabelledAllocation.h"
#include "Runtime/ParticleSystem/ParticleTransferInstances.h"

namespace
{
typedef MinMaxCurve::CurveHolder MinMaxCurveHolder;

// The label goes in twice: once for the holder's own allocation, once as the constructor argument
// that its curve receives.
MinMaxCurveHolder* NewCurveHolder(MemLabelId label)
{
    return NewWithLabel<MinMaxCurveHolder>(label, alignof(MinMaxCurveHolder), label);
}

void SetTwoKeys(AnimationCurve& curve, const Keyframe& first, const Keyframe& second)
{
    AnimationCurve::KeyframeContainer& keys = curve.GetArray();
    keys.clear();
    keys.push_back(first);
    keys.push_back(second);
    // The key array was edited directly, so the curve's cache has to be dropped by hand
    // afterwards.
    curve.RemoveInvalidKeys();
    curve.InvalidateCache();
}

// Flat keys at 0 and 1: 1 when the constant is not (nearly) zero, else 0.
void SetDefaultCurveKeys(AnimationCurve& curve, float scalar)
{
    // Curve values are multiplied by the scalar on evaluation, so a constant of 5 becomes keys of
    // 1 and still evaluates to 1 x 5 = 5. A NaN fails the comparison and gives 0.
    const float v = std::fabs(scalar) > 1e-6f ? 1.0f : 0.0f;
    SetTwoKeys(curve, Keyframe(0.0f, v), Keyframe(1.0f, v));
}

// Both slopes facing the segment equal its rise over run, so the cubic is a straight line: with a
// scalar of 3, the value at 0.5 is 1.5.
void SetRampCurveKeys(AnimationCurve& curve)
{
    Keyframe first(0.0f, 0.0f);
    first.outSlope = 1.0f;
    Keyframe second(1.0f, 1.0f);
    second.inSlope = 1.0f;
    SetTwoKeys(curve, first, second);
}

bool IsCurveState(std::uint16_t mode)
{
    return mode == std::uint16_t(MinMaxCurveMode::Curve) || mode == std::uint16_t(MinMaxCurveMode::TwoCurves);
}

// Clamps a number, letting a NaN through.
float ClampScalarKeepNaN(float v, float lower, float upper)
{
    // Both comparisons are false for a NaN, which therefore reaches the final return unchanged.
    if (v < lower)
        return lower;
    if (v > upper)
        return upper;
    return v;
}
}

// The cubics are copied along with the keys, so a copied valid flag stays true without a rebuild.
MinMaxCurve::CurveHolder::CurveHolder(const CurveHolder& source, MemLabelId label) : curve(label), polynomial(source.polynomial)
{
    curve.m_Curve.assign(source.curve.m_Curve.begin(), source.curve.m_Curve.end());
    curve.m_PreInfinity = source.curve.m_PreInfinity;
    curve.m_PostInfinity = source.curve.m_PostInfinity;
    curve.m_RotationOrder = source.curve.m_RotationOrder;
}

void GetSegmentCubic(const AnimationCurve& curve, int lhs, float out[4])
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, lhs, lhs + 1, 0.0f);
    out[0] = cache.a;
    out[1] = cache.b;
    out[2] = cache.c;
    out[3] = cache.d;
}

bool TwoSegmentPolynomial::IsConvertible(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    // An empty or single-key curve is a constant, so its key time and weighting do not matter.
    if (n < 2)
        return true;
    for (int i = 0; i < n; ++i)
        if (curve.GetKey(i).weightedMode != kNotWeighted)
            return false;
    // Only the outer keys are checked here; a middle key may lie elsewhere and becomes the split.
    return std::fabs(curve.GetKey(0).time) <= 1e-4f && std::fabs(curve.GetKey(n - 1).time - 1.0f) <= 1e-4f;
}

bool TwoSegmentPolynomial::BuildFromCurve(TwoSegmentPolynomial& poly, const AnimationCurve& curve, float scale)
{
    // This test comes before any write, so a refused curve leaves the old coefficients as they
    // were.
    if (!IsConvertible(curve))
        return false;
    poly.splitTime = 1.0f;
    for (auto& segment : poly.segments)
        std::fill(segment, segment + 4, 0.0f);
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    // Only the constant term is set, in both segments, so the value is the same on either side of
    // the split.
    if (n == 1)
    {
        poly.segments[0][3] = poly.segments[1][3] = curve.GetKey(0).value * scale;
        return true;
    }
    // Segment 0 always has its key pair; with two keys segment 1 copies it
    // and starts at 1.
    GetSegmentCubic(curve, 0, poly.segments[0]);
    float split = 1.0f;
    if (n == 3)
    {
        GetSegmentCubic(curve, 1, poly.segments[1]);
        // Segment 1 runs in time local to the middle key: with keys at 0, 0.4 and 1, t = 0.7
        // evaluates it at x = 0.3.
        split = curve.GetKey(1).time;
    }
    else
        std::copy(poly.segments[0], poly.segments[0] + 4, poly.segments[1]);
    // With the scale in the coefficients, evaluation needs no further multiplication, but each
    // scale change needs a rebuild.
    for (auto& segment : poly.segments)
        for (float& c : segment)
            c *= scale;
    poly.splitTime = split;
    return true;
}

MinMaxCurve::MinMaxCurve(MemLabelId label)
    : m_Label(label), m_Mode(0), m_Flags(0), m_MinScalar(0.0f), m_Scalar(0.0f), m_MinCurve(nullptr), m_MaxCurve(nullptr)
{
    // Reset reads the flags and tests both holder pointers, so the initialisers above must have
    // set them first.
    Reset(MinMaxCurveMode::Constant, 1.0f);
}

MinMaxCurve::MinMaxCurve(const MinMaxCurve& other)
    : m_Label(other.m_Label), m_Mode(other.m_Mode), m_Flags(other.m_Flags), m_MinScalar(other.m_MinScalar),
      m_Scalar(other.m_Scalar), m_MinCurve(nullptr), m_MaxCurve(nullptr)
{
    if (other.m_MinCurve != nullptr)
        m_MinCurve = NewWithLabel<CurveHolder>(m_Label, alignof(CurveHolder), *other.m_MinCurve, m_Label);
    try
    {
        if (other.m_MaxCurve != nullptr)
            m_MaxCurve = NewWithLabel<CurveHolder>(m_Label, alignof(CurveHolder), *other.m_MaxCurve, m_Label);
    }
    catch (...)
    {
        // A throwing constructor never gets its destructor run, so the first holder must be freed
        // here.
        DeleteWithLabel(m_MinCurve, m_Label);
        throw;
    }
}

MinMaxCurve& MinMaxCurve::operator=(const MinMaxCurve& other)
{
    if (this != &other)
    {
        // The allocations that can throw happen in the copy, before this object changes. After the
        // swap, the copy's destructor frees the old holders.
        MinMaxCurve copy(other);
        Swap(copy);
    }
    return *this;
}

MinMaxCurve::~MinMaxCurve()
{
    DeleteWithLabel(m_MinCurve, m_Label);
    DeleteWithLabel(m_MaxCurve, m_Label);
}

void MinMaxCurve::Swap(MinMaxCurve& other)
{
    // The label must travel with the pointers, because the holders are freed under the label they
    // were allocated with.
    std::swap(m_Label, other.m_Label);
    std::swap(m_Mode, other.m_Mode);
    std::swap(m_Flags, other.m_Flags);
    std::swap(m_MinScalar, other.m_MinScalar);
    std::swap(m_Scalar, other.m_Scalar);
    std::swap(m_MinCurve, other.m_MinCurve);
    std::swap(m_MaxCurve, other.m_MaxCurve);
}

// Once made, the holder stays through later SetMode calls, so its keys are still there when a
// curve mode is chosen again.
AnimationCurve& MinMaxCurve::GetMaxCurve()
{
    if (m_MaxCurve == nullptr)
    {
        m_MaxCurve = NewCurveHolder(m_Label);
        SetDefaultCurveKeys(m_MaxCurve->curve, m_Scalar);
    }
    return m_MaxCurve->curve;
}

AnimationCurve& MinMaxCurve::GetMinCurve()
{
    if (m_MinCurve == nullptr)
    {
        m_MinCurve = NewCurveHolder(m_Label);
        SetDefaultCurveKeys(m_MinCurve->curve, m_MinScalar);
    }
    return m_MinCurve->curve;
}

bool MinMaxCurve::Reset(MinMaxCurveMode mode, float value)
{
    m_Mode = std::uint16_t(mode);
    SetPolynomialValid(false);
    // The scalars are set first because the default keys below are derived from them.
    m_MinScalar = value;
    m_Scalar = value;
    if (m_MinCurve != nullptr)
        SetDefaultCurveKeys(m_MinCurve->curve, m_MinScalar);
    if (m_MaxCurve != nullptr)
        SetDefaultCurveKeys(m_MaxCurve->curve, m_Scalar);
    if (IsCurveState(m_Mode))
    {
        // The curves the mode uses get a ramp over the flat defaults, so Reset(Curve, 5) rises
        // from 0 to 5. A holder the mode does not use keeps flat keys.
        SetRampCurveKeys(GetMaxCurve());
        if (mode == MinMaxCurveMode::TwoCurves)
            SetRampCurveKeys(GetMinCurve());
    }
    RefreshPolynomial();
    return IsPolynomialValid();
}

bool MinMaxCurve::BuildCurves()
{
    if (!IsCurveState(m_Mode))
        return false;
    GetMaxCurve();
    const bool built = TwoSegmentPolynomial::BuildFromCurve(m_MaxCurve->polynomial, m_MaxCurve->curve, m_Scalar);
    if (m_Mode != std::uint16_t(MinMaxCurveMode::TwoCurves))
        return built;
    // The min holder is made even when the max curve could not be converted, since evaluation from
    // keys dereferences it too.
    GetMinCurve();
    if (!built)
        return false;
    // Both curves share the one scalar and the one valid flag, so both must convert; the min
    // scalar plays no part in curve modes.
    return TwoSegmentPolynomial::BuildFromCurve(m_MinCurve->polynomial, m_MinCurve->curve, m_Scalar);
}

void MinMaxCurve::SetMode(MinMaxCurveMode mode)
{
    m_Mode = std::uint16_t(mode);
    RefreshPolynomial();
}

void MinMaxCurve::SetScalar(float scalar)
{
    m_Scalar = scalar;
    RefreshPolynomial();
}

void MinMaxCurve::SetMinScalar(float minScalar)
{
    m_MinScalar = minScalar;
    RefreshPolynomial();
}

void MinMaxCurve::ClampScalars(float lower, float upper)
{
    m_Scalar = ClampScalarKeepNaN(m_Scalar, lower, upper);
    // The refresh can come before the min scalar is clamped, as the coefficients depend on
    // m_Scalar alone.
    RefreshPolynomial();
    m_MinScalar = ClampScalarKeepNaN(m_MinScalar, lower, upper);
}

float MinMaxCurve::MaxCurveAt(float t) const
{
    // The polynomial already contains the scalar; the keys do not, so only that path multiplies.
    return IsPolynomialValid() ? m_MaxCurve->polynomial.Evaluate(t) : m_MaxCurve->curve.Evaluate(t) * m_Scalar;
}

float MinMaxCurve::MinCurveAt(float t) const
{
    return IsPolynomialValid() ? m_MinCurve->polynomial.Evaluate(t) : m_MinCurve->curve.Evaluate(t) * m_Scalar;
}

float MinMaxCurve::Evaluate(float t, float r) const
{
    switch (MinMaxCurveMode(m_Mode))
    {
        case MinMaxCurveMode::TwoConstants:
            // r = 0 gives the min and r = 1 the max: constants 2 and 6 with r = 0.25 give 3.
            // Neither the order of the constants nor the range of r is enforced.
            return m_MinScalar + (m_Scalar - m_MinScalar) * r;
        case MinMaxCurveMode::Curve:
            return MaxCurveAt(t);
        case MinMaxCurveMode::TwoCurves:
        {
            const float lo = MinCurveAt(t);
            return lo + (MaxCurveAt(t) - lo) * r;
        }
        default:
            return m_Scalar;
    }
}

void MinMaxCurve::EvaluateAtOneTime(float t, const float r[4], float out[4]) const
{
    switch (MinMaxCurveMode(m_Mode))
    {
        case MinMaxCurveMode::TwoConstants:
            for (int k = 0; k < 4; ++k)
                out[k] = m_MinScalar + (m_Scalar - m_MinScalar) * r[k];
            return;
        case MinMaxCurveMode::Curve:
            std::fill(out, out + 4, MaxCurveAt(t));
            return;
        case MinMaxCurveMode::TwoCurves:
        {
            const float lo = MinCurveAt(t);
            const float hi = MaxCurveAt(t);
            for (int k = 0; k < 4; ++k)
                out[k] = lo + (hi - lo) * r[k];
            return;
        }
        default:
            std::fill(out, out + 4, m_Scalar);
            return;
    }
}

// An empty curve leaves the range untouched, and a single key adds just its value.
void FindCurveMinMax(ValueRange& range, const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    range.Include(curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        float c[4];
        GetSegmentCubic(curve, i, c);
        // The extremes lie where the derivative 3 c0 x^2 + 2 c1 x + c2 is 0.
        float roots[2];
        const int count = SolveQuadratic(3.0f * c[0], 2.0f * c[1], c[2], roots);
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        // Roots are in segment-local time and count only inside the segment. For x - x^3 over [0,
        // 1] the derivative is zero at about -0.577 and 0.577; the first is dropped and the second
        // adds about 0.385, which the end values of 0 would miss.
        for (int k = 0; k < count; ++k)
            if (roots[k] >= 0.0f && start + roots[k] < end)
                range.Include(EvaluateCubicSegment(c, roots[k]));
        // The root test excludes the segment's end, so it is added here; it also serves as the
        // next segment's start.
        range.Include(EvaluateCubicSegment(c, end - start));
    }
}

ValueRange MinMaxCurve::FindMinMax(float* scalar) const
{
    if (scalar != nullptr)
        *scalar = m_Scalar;
    switch (MinMaxCurveMode(m_Mode))
    {
        case MinMaxCurveMode::TwoConstants:
            return {std::min(m_MinScalar, m_Scalar), std::max(m_MinScalar, m_Scalar)};
        case MinMaxCurveMode::Curve:
        case MinMaxCurveMode::TwoCurves:
        {
            // An inverted infinite range makes the first included value set both ends.
            ValueRange range = {INFINITY, -INFINITY};
            if (m_MaxCurve != nullptr)
                FindCurveMinMax(range, m_MaxCurve->curve);
            if (m_Mode == std::uint16_t(MinMaxCurveMode::TwoCurves) && m_MinCurve != nullptr)
                FindCurveMinMax(range, m_MinCurve->curve);
            range.lower *= m_Scalar;
            range.upper *= m_Scalar;
            // A negative scalar reverses the ends: {0, 1} times -2 is {0, -2}, swapped to {-2, 0}.
            if (m_Scalar < 0.0f)
                std::swap(range.lower, range.upper);
            return range;
        }
        default:
            // A constant's range is stretched to include zero: 5 gives {0, 5} and -3 gives {-3,
            // 0}.
            return m_Scalar > 0.0f ? ValueRange{0.0f, m_Scalar} : ValueRange{m_Scalar, 0.0f};
    }
}

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // Curves hold no references: only make the holders the mode uses.
        if (IsCurveState(m_Mode))
            GetMaxCurve();
        if (m_Mode == std::uint16_t(MinMaxCurveMode::TwoCurves))
            GetMinCurve();
        return;
    }
    // The mode goes first because it decides below which objects receive the curves.
    transfer.Transfer(m_Mode, "minMaxState");
    transfer.Align();
    transfer.Transfer(m_Scalar, "scalar");
    transfer.Transfer(m_MinScalar, "minScalar");
    if (transfer.IsReading())
    {
        // Data written by no setter: an unknown state reads as a constant.
        if (m_Mode > std::uint16_t(MinMaxCurveMode::TwoConstants))
            m_Mode = std::uint16_t(MinMaxCurveMode::Constant);
        if (transfer.IsVersionAtMost(1) && m_Mode == std::uint16_t(MinMaxCurveMode::TwoConstants))
        {
            // The two constants were kept as the curves' first keys.
            AnimationCurve oldMin(kMemTempAlloc);
            transfer.Transfer(oldMin, "minCurve");
            // Both old keys are relative to the old scalar, so it is saved before m_Scalar is
            // replaced: scalar 4 with first keys 0.5 and 1 gives constants 2 and 4.
            const float oldScalar = m_Scalar;
            m_MinScalar = oldMin.GetKeyCount() > 0 ? oldMin.GetKey(0).value * oldScalar : 0.0f;
            AnimationCurve oldMax(kMemTempAlloc);
            transfer.Transfer(oldMax, "maxCurve");
            m_Scalar = oldMax.GetKeyCount() > 0 ? oldMax.GetKey(0).value * oldScalar : 0.0f;
        }
    }
    // Both curve fields are transferred in every mode, so the field layout stays the same.
    // Temporaries stand in for curves the mode does not use, which avoids allocating holders; when
    // writing, keys left from an earlier curve mode are not stored.
    AnimationCurve unusedMax(kMemTempAlloc);
    AnimationCurve unusedMin(kMemTempAlloc);
    transfer.Transfer(IsCurveState(m_Mode) ? GetMaxCurve() : unusedMax, "maxCurve");
    transfer.Transfer(m_Mode == std::uint16_t(MinMaxCurveMode::TwoCurves) ? GetMinCurve() : unusedMin, "minCurve");
    // Reading fills the members and keys without the setters, so the coefficients and flag must be
    // rebuilt last.
    if (transfer.IsReading())
        RefreshPolynomial();
}

VZ_PARTICLE_TRANSFER_INSTANCES(MinMaxCurve)
