/*
 * Turns sprite colours into packed vertex colours, sets up the mask's stencil test, packs and
 * unpacks shared-exponent colours, and weighs a point against a triangle's corners. The stencil
 * functions form a chain: a description is filled from the mask mode, a device state is created
 * from it, and that state is bound later. An unknown mode yields null, which the binding step
 * skips, leaving the device's state as it was. The encoder and decoder must agree on the exponent
 * bias of 15 and nine mantissa bits per channel.
 */
#include "Runtime/2D/Common/SpriteUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"

ColorRGBA32 SpriteColorToVertexColor(const ColorRGBAf& color)
{
    ColorRGBAf c = color;
    if (GetActiveColorSpace() == 1)
    {
        c.r = GammaToLinearSpace(c.r);
        c.g = GammaToLinearSpace(c.g);
        c.b = GammaToLinearSpace(c.b);
    }
    auto channel = [](float v) {
        const float clamped = std::clamp(v, 0.0f, 1.0f);
        // Adding 0.5 rounds to the nearest step instead of cutting off: 0.5 gives 127.5 + 0.5, so
        // 128.
        return uint8_t(clamped * 255.0f + 0.5f);
    };
    ColorRGBA32 out;
    out.r = channel(c.r);
    out.g = channel(c.g);
    out.b = channel(c.b);
    out.a = channel(c.a);
    return out;
}

bool GetSpriteMaskStencilDesc(int32_t maskInteraction, GfxStencilState& s)
{
    s = GfxStencilState();
    switch (maskInteraction)
    {
    case 0:
        return true;
    case 1:
    case 2:
        s.stencilEnable = 1;
        s.readMask = 0xFF;
        // With no writable bits the sprite is tested against the mask's stencil values but leaves
        // them unchanged.
        s.writeMask = 0;
        s.stencilFuncFront = s.stencilFuncBack = maskInteraction == 1 ? 4 : 5;
        return true;
    default:
        return false;
    }
}

DeviceStencilState* CreateSpriteMaskStencilState(GfxDevice& device, int32_t maskInteraction)
{
    GfxStencilState desc;
    if (!GetSpriteMaskStencilDesc(maskInteraction, desc))
        return nullptr;
    return device.CreateStencilState(&desc);
}

void SetSpriteMaskStencilState(GfxDevice& device, const DeviceStencilState* state)
{
    if (state != nullptr)
        device.SetStencilState(state, 1);
}

uint32_t EncodeRGB9E5(float r, float g, float b)
{
    const float kMax = 65408.0f;
    // The negated comparison also turns NaN into 0.
    auto clampChannel = [kMax](float v) { return !(v > 0.0f) ? 0.0f : (v > kMax ? kMax : v); };
    const float rc = clampChannel(r), gc = clampChannel(g), bc = clampChannel(b);
    const float maxc = std::max(rc, std::max(gc, bc));
    int32_t exponent = std::max(-16, int32_t(std::floor(std::log2(maxc > 0.0f ? maxc : 1e-30f)))) + 1 + 15;
    if (maxc == 0.0f)
        exponent = 0;
    double denom = std::pow(2.0, double(exponent - 15 - 9));
    int32_t maxm = int32_t(std::floor(double(maxc) / denom + 0.5));
    // Rounding can carry the largest channel to 512, one more than nine bits hold. 0.9999 starts
    // at exponent 15 and rounds to 512, so the step doubles and it is stored as 256 at exponent
    // 16.
    if (maxm == 512)
    {
        denom *= 2.0;
        ++exponent;
    }
    auto mantissa = [denom](float v) { return uint32_t(std::floor(double(v) / denom + 0.5)); };
    if (exponent < 0)
        exponent = 0;
    return (mantissa(rc) & 0x1FFu) | ((mantissa(gc) & 0x1FFu) << 9) | ((mantissa(bc) & 0x1FFu) << 18) |
           (uint32_t(exponent) << 27);
}

Vector4f DecodeRGB9E5(uint32_t value)
{
    const int32_t exponent = int32_t(value >> 27);
    const double scale = std::pow(2.0, double(exponent - 24));
    return Vector4f(float((value & 0x1FFu) * scale), float(((value >> 9) & 0x1FFu) * scale),
                    float(((value >> 18) & 0x1FFu) * scale), 1.0f);
}

Vector3f ComputeTriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
    const Vector3f ab = b - a, ac = c - a;
    const Vector3f n(ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x);
    const float nx = std::fabs(n.x), ny = std::fabs(n.y), nz = std::fabs(n.z);
    int32_t drop = 0;
    if (ny > nx && ny >= nz)
        drop = 1;
    else if (nz > nx && nz > ny)
        drop = 2;
    auto u = [drop](const Vector3f& v) { return drop == 0 ? v.y : v.x; };
    auto w = [drop](const Vector3f& v) { return drop == 2 ? v.y : v.z; };
    auto cross2 = [&](const Vector3f& o, const Vector3f& s, const Vector3f& t) {
        return (u(s) - u(o)) * (w(t) - w(o)) - (w(s) - w(o)) * (u(t) - u(o));
    };
    const float area = cross2(a, b, c);
    // A triangle without area can't be divided by; all the weight goes to A.
    if (area == 0.0f)
        return Vector3f(1.0f, 0.0f, 0.0f);
    // Dropping an axis may mirror the triangle, but the sign flips in both areas and cancels here.
    const float wa = cross2(p, b, c) / area;
    const float wb = cross2(a, p, c) / area;
    return Vector3f(wa, wb, 1.0f - wa - wb);
}
