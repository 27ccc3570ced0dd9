#pragma once

// The colour value of the particle modules: one colour, a gradient over the
// particle's normalised lifetime, a random blend between two colours or two
// gradients, or a colour picked from a gradient at random. Gradients are made
// only when a mode needs them and stay until the value is destroyed.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

enum class MinMaxGradientMode : std::uint16_t
{
    OneColor = 0,
    OneGradient = 1,
    TwoColors = 2,
    TwoGradients = 3,
    RandomColor = 4,
};

class MinMaxGradient
{
public:
    explicit MinMaxGradient(MemLabelId label = kMemParticles);
    MinMaxGradient(const MinMaxGradient&) = delete;
    MinMaxGradient& operator=(const MinMaxGradient&) = delete;
    ~MinMaxGradient();

    // White colours, default gradients where they exist, then the mode.
    void Reset(MinMaxGradientMode mode);
    // Makes the gradients the mode uses; frees none.
    void SetMode(std::uint16_t mode);
    void SetMode(MinMaxGradientMode mode) { SetMode(std::uint16_t(mode)); }
    std::uint16_t GetMode() const { return m_Mode; }

    Gradient& GetOrCreateMaxGradient();
    Gradient& GetOrCreateMinGradient();
    // Null when never made.
    const Gradient* FindMaxGradient() const { return m_MaxGradient; }
    const Gradient* FindMinGradient() const { return m_MinGradient; }

    ColorRGBAf minColor;
    ColorRGBAf maxColor;

    // Four particles' colours at their times and random values, by mode.
    void Evaluate4(const float times[4], const float randoms[4], ColorRGBA32 out[4]) const;
    // The same with the blend or fixed evaluation of each gradient chosen by
    // the caller (IsMaxGradientFixed, IsMinGradientFixed).
    template<bool kMaxFixed, bool kMinFixed>
    void Evaluate4(const float times[4], const float randoms[4], ColorRGBA32 out[4]) const;
    bool IsMaxGradientFixed() const;
    bool IsMinGradientFixed() const;

    // The 8-bit tables of the gradients the mode uses: the max gradient into
    // the first for modes 1, 3 and 4, the min one into the second for mode 3.
    void BuildColorTables(GradientColorTable& first, GradientColorTable& second) const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool UsesMaxGradient() const;
    bool UsesMinGradient() const;

    MemLabelId m_Label;
    Gradient* m_MinGradient;
    Gradient* m_MaxGradient;
    std::uint16_t m_Mode;
};
