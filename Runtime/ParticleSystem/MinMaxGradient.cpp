/*
 * Turns a mode number, two colours and up to two gradients into packed particle colours, four
 * lanes at a time. SetMode and Transfer both make the gradients that the current mode needs, and
 * evaluation relies on that, since it dereferences them directly. The plain Evaluate4 looks up
 * whether each gradient blends or is fixed and passes control to one of four template variants, so
 * that choice is made once per call and not per lane. BuildColorTables bakes the same gradients
 * into tables, under the same rules about which mode uses which gradient.
 */
#include "Runtime/ParticleSystem/MinMaxGradient.h"

#include "Runtime/ParticleSystem/LabelledAllocation.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/ParticleTransferInstances.h"

namespace
{
// The mode is held as a raw 16-bit number, so these let the switch and the comparisons work on it
// without casting back to the enum.
constexpr std::uint16_t kMinMaxOneGradient = std::uint16_t(MinMaxGradientMode::OneGradient);
constexpr std::uint16_t kMinMaxTwoColors = std::uint16_t(MinMaxGradientMode::TwoColors);
constexpr std::uint16_t kMinMaxTwoGradients = std::uint16_t(MinMaxGradientMode::TwoGradients);
constexpr std::uint16_t kMinMaxRandomColor = std::uint16_t(MinMaxGradientMode::RandomColor);

// All four lanes are evaluated together into separate r, g, b and a arrays, then regrouped into
// one packed colour per lane. kFixed must agree with the gradient's own mode, which is not looked
// at here.
template<bool kFixed>
void EvaluateGradientPacked(const Gradient& gradient, const float times[4], ColorRGBA32 out[4])
{
    const GradientColors4 c = kFixed ? gradient.EvaluateFixed4(times) : gradient.EvaluateBlend4(times);
    for (int l = 0; l < 4; ++l)
        out[l] = ToColorRGBA32(ColorRGBAf(c.r[l], c.g[l], c.b[l], c.a[l]));
}

// a + ((b - a) w + 128) >> 8, narrowed to a byte. Wider arithmetic than 16
// bits gives the same low byte.
std::uint8_t BlendColorByte(std::uint8_t a, std::uint8_t b, std::int32_t w)
{
    // Going from 200 to 100 with w 128: (-100 * 128 + 128) >> 8 is -50, which gives 150. The 128
    // added before the shift rounds to the nearest step.
    return std::uint8_t(std::int32_t(a) + (((std::int32_t(b) - std::int32_t(a)) * w + 128) >> 8));
}
}

// Both gradient pointers have to be null before the body runs, because Reset tests them.
MinMaxGradient::MinMaxGradient(MemLabelId label)
    : minColor(1.0f, 1.0f, 1.0f, 1.0f), maxColor(1.0f, 1.0f, 1.0f, 1.0f), m_Label(label), m_MinGradient(nullptr),
      m_MaxGradient(nullptr), m_Mode(0)
{
    Reset(MinMaxGradientMode::OneColor);
}

MinMaxGradient::~MinMaxGradient()
{
    // Each gradient was made with m_Label, so it is given back under the same label. Either may
    // never have been made.
    DeleteWithLabel(m_MinGradient, m_Label);
    DeleteWithLabel(m_MaxGradient, m_Label);
}

void MinMaxGradient::Reset(MinMaxGradientMode mode)
{
    minColor = maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // An existing gradient is overwritten in place, not replaced, so pointers and references
    // handed out earlier stay valid.
    if (m_MinGradient != nullptr)
        *m_MinGradient = Gradient();
    if (m_MaxGradient != nullptr)
        *m_MaxGradient = Gradient();
    SetMode(mode);
}

// The three modes here must match the cases of Evaluate4 that read m_MaxGradient; a mode missing
// from this list would reach its case with no gradient made.
bool MinMaxGradient::UsesMaxGradient() const
{
    return m_Mode == kMinMaxOneGradient || m_Mode == kMinMaxTwoGradients || m_Mode == kMinMaxRandomColor;
}

bool MinMaxGradient::UsesMinGradient() const
{
    return m_Mode == kMinMaxTwoGradients;
}

void MinMaxGradient::SetMode(std::uint16_t mode)
{
    // The mode is stored first because the two tests below read it. Gradients of the former mode
    // are left alone, so switching back finds their keys again.
    m_Mode = mode;
    if (UsesMaxGradient())
        GetOrCreateMaxGradient();
    if (UsesMinGradient())
        GetOrCreateMinGradient();
}

// Works in any mode, so a caller can fill the gradient before switching to a mode that uses it.
Gradient& MinMaxGradient::GetOrCreateMaxGradient()
{
    if (m_MaxGradient == nullptr)
        m_MaxGradient = NewWithLabel<Gradient>(m_Label, alignof(Gradient));
    return *m_MaxGradient;
}

Gradient& MinMaxGradient::GetOrCreateMinGradient()
{
    if (m_MinGradient == nullptr)
        m_MinGradient = NewWithLabel<Gradient>(m_Label, alignof(Gradient));
    return *m_MinGradient;
}

// False also when the mode does not use the gradient, so a leftover fixed gradient does not affect
// which variant is chosen. Every gradient mode other than blend counts as fixed.
bool MinMaxGradient::IsMaxGradientFixed() const
{
    return UsesMaxGradient() && m_MaxGradient != nullptr && m_MaxGradient->m_Mode != kGradientModeBlend;
}

bool MinMaxGradient::IsMinGradientFixed() const
{
    return UsesMinGradient() && m_MinGradient != nullptr && m_MinGradient->m_Mode != kGradientModeBlend;
}

template<bool kMaxFixed, bool kMinFixed>
void MinMaxGradient::Evaluate4(const float times[4], const float randoms[4], ColorRGBA32 out[4]) const
{
    // Modes that use a gradient find it made (SetMode and every read make
    // it); a mode above 4 is none of them and takes the colour.
    switch (m_Mode)
    {
        case kMinMaxOneGradient:
            EvaluateGradientPacked<kMaxFixed>(*m_MaxGradient, times, out);
            return;
        case kMinMaxTwoColors:
            for (int l = 0; l < 4; ++l)
            {
                // The blend is done in floats and packed only at the end. With a minimum of 0.2, a
                // maximum of 0.6 and a random value of 0.25, a channel becomes 0.3.
                const float r = randoms[l];
                out[l] = ToColorRGBA32(ColorRGBAf(minColor.r + r * (maxColor.r - minColor.r), minColor.g + r * (maxColor.g - minColor.g),
                                                  minColor.b + r * (maxColor.b - minColor.b), minColor.a + r * (maxColor.a - minColor.a)));
            }
            return;
        case kMinMaxTwoGradients:
        {
            ColorRGBA32 lo[4];
            ColorRGBA32 hi[4];
            // Both gradients are read at the same times; the random value only sets the mix
            // between the two packed results.
            EvaluateGradientPacked<kMinFixed>(*m_MinGradient, times, lo);
            EvaluateGradientPacked<kMaxFixed>(*m_MaxGradient, times, hi);
            for (int l = 0; l < 4; ++l)
            {
                // One weight serves all four channels of a lane. A random value of 1 gives 255,
                // which the shift by 8 takes as 255/256: from 0 to 255 a channel reaches 254.
                const std::int32_t w = SaturatingFloatToInt32(randoms[l] * 255.0f);
                out[l] = ColorRGBA32(BlendColorByte(lo[l].r, hi[l].r, w), BlendColorByte(lo[l].g, hi[l].g, w), BlendColorByte(lo[l].b, hi[l].b, w),
                                     BlendColorByte(lo[l].a, hi[l].a, w));
            }
            return;
        }
        case kMinMaxRandomColor:
            // The random value takes the place of the time here, so a particle's colour does not
            // depend on its age.
            EvaluateGradientPacked<kMaxFixed>(*m_MaxGradient, randoms, out);
            return;
        default:
        {
            // The single colour is maxColor; minColor matters only when two colours are blended.
            const ColorRGBA32 c = ToColorRGBA32(maxColor);
            for (int l = 0; l < 4; ++l)
                out[l] = c;
            return;
        }
    }
}

// The template body is visible only in this file, so each combination that callers elsewhere may
// name is instantiated here.
template void MinMaxGradient::Evaluate4<false, false>(const float[4], const float[4], ColorRGBA32[4]) const;
template void MinMaxGradient::Evaluate4<true, false>(const float[4], const float[4], ColorRGBA32[4]) const;
template void MinMaxGradient::Evaluate4<false, true>(const float[4], const float[4], ColorRGBA32[4]) const;
template void MinMaxGradient::Evaluate4<true, true>(const float[4], const float[4], ColorRGBA32[4]) const;

void MinMaxGradient::Evaluate4(const float times[4], const float randoms[4], ColorRGBA32 out[4]) const
{
    // kMinFixed can be true only in the two-gradient mode, as IsMinGradientFixed tests the mode
    // too.
    const bool maxFixed = IsMaxGradientFixed();
    if (IsMinGradientFixed())
        maxFixed ? Evaluate4<true, true>(times, randoms, out) : Evaluate4<false, true>(times, randoms, out);
    else
        maxFixed ? Evaluate4<true, false>(times, randoms, out) : Evaluate4<false, false>(times, randoms, out);
}

void MinMaxGradient::BuildColorTables(GradientColorTable& first, GradientColorTable& second) const
{
    // A table whose gradient the mode does not use is left untouched, so the caller must not read
    // it as if it had been filled.
    if (UsesMaxGradient() && m_MaxGradient != nullptr)
        BuildGradientColorTable(*m_MaxGradient, first);
    if (UsesMinGradient() && m_MinGradient != nullptr)
        BuildGradientColorTable(*m_MinGradient, second);
}

template<class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // Gradients hold no references: only make the ones the mode uses.
        SetMode(m_Mode);
        return;
    }
    // The mode goes first because the rest of the read depends on it: it decides which gradients
    // are made and filled below.
    transfer.Transfer(m_Mode, "minMaxState");
    transfer.Align();
    // No setter makes a mode above 4; stored, it would name a gradient that
    // was never made.
    if (transfer.IsReading() && m_Mode > kMinMaxRandomColor)
        m_Mode = std::uint16_t(MinMaxGradientMode::OneColor);
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        // Older data keeps the colours as bytes; a missing one is white.
        ColorRGBA32 oldMin(0xFFFFFFFFu);
        // Set to white beforehand, so a field that is absent from the data leaves white behind.
        ColorRGBA32 oldMax(0xFFFFFFFFu);
        transfer.Transfer(oldMin, "minColor");
        transfer.Transfer(oldMax, "maxColor");
        minColor = ColorFromBytes(oldMin);
        maxColor = ColorFromBytes(oldMax);
    }
    else
    {
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
    }
    // Both gradients are always transferred to keep the stored layout the same for every mode. An
    // unused one is written as a default gradient and read into a temporary, so a gradient kept
    // from an earlier mode is neither saved nor overwritten.
    Gradient unusedMax;
    Gradient unusedMin;
    transfer.Transfer(UsesMaxGradient() ? GetOrCreateMaxGradient() : unusedMax, "maxGradient");
    transfer.Transfer(UsesMinGradient() ? GetOrCreateMinGradient() : unusedMin, "minGradient");
}

VZ_PARTICLE_TRANSFER_INSTANCES(MinMaxGradient)
