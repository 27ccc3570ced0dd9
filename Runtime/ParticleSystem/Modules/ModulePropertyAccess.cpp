/*
 * Stores single animated floats into curves, gradients and ranges, and reads gradient channels
 * back. Curve and range writes put the raw value in place first, wait for the system, and only
 * then bring it within limits, so an out-of-range value is briefly stored. Gradient writes neither
 * wait nor clamp, which leaves any waiting to their caller.
 */
#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"

#include <cstddef>

namespace particle_property
{
namespace
{
    // Both scalars raised to at least lowest, the polynomial rebuilt between.
    void RaiseCurveScalars(MinMaxCurve& curve, float lowest)
    {
        curve.SetScalar(AtLeast(curve.GetScalar(), lowest));
        curve.SetMinScalar(AtLeast(curve.GetMinScalar(), lowest));
    }

    // Components 0-3 of the min colour, 4-7 of the max colour; null past them.
    template<class Gradient>
    auto GradientComponent(Gradient& gradient, std::uint32_t component) -> decltype(&gradient.minColor.r)
    {
        // Without this test the mask below would fold component 8 onto red of the max colour.
        if (component >= 8)
            return nullptr;
        auto& color = component < 4 ? gradient.minColor : gradient.maxColor;
        // The low two bits pick the channel: component 6 is in the max colour, and 6 & 3 = 2 gives
        // blue.
        switch (component & 3u)
        {
            case 0: return &color.r;
            case 1: return &color.g;
            case 2: return &color.b;
            default: return &color.a;
        }
    }
} // namespace

void WriteCurve(ParticleSystem& system, bool completeFences, MinMaxCurve& curve, bool minScalar, float value,
                CurveClamp clamp)
{
    // Storing the scalar rebuilds the polynomial form.
    if (minScalar)
        curve.SetMinScalar(value);
    else
        curve.SetScalar(value);
    Wait(system, completeFences);
    // The clamps rebuild it again, which only matters when they change a
    // scalar; a NaN passes them.
    struct Bounds
    {
        float lower, upper;
    };
    // Indexed by the CurveClamp value, so rows must follow the enumerator order; the assertion
    // below checks their number, not their order.
    static constexpr Bounds kBounds[] = {
        {-__builtin_inff(), __builtin_inff()}, {-100000.0f, 100000.0f}, {0.0f, 100000.0f},
        {-1745.3292236328125f, 1745.3292236328125f}, {0.0f, 10000000.0f}, {0.0f, 1.0f}, {0.0f, 2.0f},
        {0.0f, 0.99989998340606689f}, {0.0f, __builtin_inff()}, {0.0001f, __builtin_inff()},
    };
    static_assert(sizeof(kBounds) / sizeof(kBounds[0]) == size_t(CurveClamp::AtLeastTenThousandth) + 1);
    const Bounds bounds = kBounds[size_t(clamp)];
    // Negated comparisons make a NaN count as inside; v >= lower would send it on to the clamps.
    const auto inside = [&](float v) { return !(v < bounds.lower) && !(v > bounds.upper); };
    // Both scalars are tested, not just the one written. With AtLeastZero, a written -0.5 fails
    // here and is raised to 0, while 3 returns without another rebuild.
    if (inside(curve.GetScalar()) && inside(curve.GetMinScalar()))
        return;
    switch (clamp)
    {
        // Infinite bounds hold every value, so Rebuild has already returned above.
        case CurveClamp::Rebuild: break;
        case CurveClamp::Symmetric100000: curve.ClampScalarsSymmetric100000(); break;
        case CurveClamp::Positive100000: curve.ClampScalarsPositive100000(); break;
        case CurveClamp::Angle: curve.ClampScalarsAngle(); break;
        case CurveClamp::Positive10000000: curve.ClampScalarsPositive10000000(); break;
        case CurveClamp::Unit: curve.ClampScalarsUnit(); break;
        case CurveClamp::ZeroToTwo: curve.ClampScalarsZeroToTwo(); break;
        case CurveClamp::BelowOne: curve.ClampScalarsBelowOne(); break;
        case CurveClamp::AtLeastZero: RaiseCurveScalars(curve, 0.0f); break;
        case CurveClamp::AtLeastTenThousandth: RaiseCurveScalars(curve, 0.0001f); break;
    }
}

float ReadGradientColor(const MinMaxGradient& gradient, std::uint32_t component)
{
    const float* channel = GradientComponent(gradient, component);
    // Components past 7 read as 0, and writes to them are dropped.
    return channel != nullptr ? *channel : 0.0f;
}

void WriteGradientColor(MinMaxGradient& gradient, std::uint32_t component, float value)
{
    if (float* channel = GradientComponent(gradient, component))
        *channel = value;
}

void WriteRangeComponent(ParticleSystem& system, bool completeFences, Vector2f& range, std::uint32_t component, float value)
{
    Component(range, component) = value;
    Wait(system, completeFences);
    // Writing one component also lifts a negative value in the other; a NaN stays, since it does
    // not compare below 0.
    range.x = AtLeast(range.x, 0.0f);
    range.y = AtLeast(range.y, 0.0f);
}
} // namespace particle_property
