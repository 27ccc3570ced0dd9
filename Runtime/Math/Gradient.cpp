/*
 * Evaluates colour gradients four times at a time and bakes them into a 16-entry byte table.
 * Evaluate4 picks blend or fixed by the mode; both run EvaluateKeys4, which walks the colour keys
 * and the alpha keys separately because each set has its own times. BuildGradientColorTable
 * gathers both sets of key times, samples the gradient there through EvaluateColor32, and stores
 * the inverse time steps. The key walk relies on key times being in ascending order.
 */
#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/FloatEstimates.h"

namespace
{
// The float nearest 1/65535.
const float kInverseTimeScale = 65537.0f / 4294967296.0f;

// With the input held to [0, 1] the sum is at most 255.5, so the cast cannot overflow a byte. For
// example, 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t PackChannel(float c)
{
    // Written so that a NaN fails the first test and becomes 0.
    if (!(c > 0.0f))
        c = 0.0f;
    else if (c > 1.0f)
        c = 1.0f;
    return std::uint8_t(c * 255.0f + 0.5f);
}

// Compares representations, not values: 0.0 and -0.0 differ, while a NaN equals an identical NaN.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Walks the key segments once for four times. Each time takes the first key
// segment whose end is at or after it; fixed mode takes that key itself.
template<bool kFixed, class Assign>
void WalkKeys(const float times[4], const std::uint16_t* keyTimes, int count, Assign assign)
{
    // Nothing is assigned below two keys, so the caller's initial values stand.
    if (count < 2)
        return;
    const float first = float(keyTimes[0]);
    const float last = float(keyTimes[count - 1]);
    float t[4];
    for (int i = 0; i < 4; ++i)
        t[i] = std::min(std::max(times[i] * Gradient::kTimeScale, first), last);

    // Blending needs a key before j, so its search begins at segment 1. Only fixed mode can select
    // key 0, and only for a time that equals or was clamped to the first key.
    int start = -1;
    if (kFixed && (t[0] == first || t[1] == first || t[2] == first || t[3] == first))
        start = 0;
    for (int j = 1; j < count && start < 0; ++j)
    {
        const float kt = float(keyTimes[j]);
        if (t[0] <= kt || t[1] <= kt || t[2] <= kt || t[3] <= kt)
            start = j;
    }
    // Clamping puts every ordinary time at or before the last key, so this is reached only when
    // all four times are NaN.
    if (start < 0)
        return;

    bool finished[4] = {false, false, false, false};
    for (int j = start; j < count; ++j)
    {
        const float kt = float(keyTimes[j]);
        bool allFinished = true;
        for (int i = 0; i < 4; ++i)
        {
            // A time is assigned at each segment until its own is reached, and the last assignment
            // wins. Finished times must be skipped or later segments would overwrite them.
            if (finished[i])
                continue;
            if (kFixed)
                assign(i, j, j, 0.0f);
            else
            {
                const float previous = float(keyTimes[j - 1]);
                // The floor avoids dividing by zero between keys at equal times, and the cap holds
                // times beyond this segment at its end. With keys at 0 and 13107, time 0.1 scales
                // to about 6553.5 and f is about 0.5.
                const float f = std::min((t[i] - previous) / std::max(kt - previous, 1e-6f), 1.0f);
                assign(i, j - 1, j, f);
            }
            if (kt >= t[i])
                finished[i] = true;
            else
                allFinished = false;
        }
        if (allFinished)
            break;
    }
}

template<bool kFixed>
GradientColors4 EvaluateKeys4(const Gradient& gradient, const float times[4])
{
    GradientColors4 out;
    // Opaque white is the result for a channel set with fewer than two keys.
    for (int i = 0; i < 4; ++i)
        out.r[i] = out.g[i] = out.b[i] = out.a[i] = 1.0f;
    const ColorRGBAf* keys = gradient.m_Keys;
    const int colorCount = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    const int alphaCount = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);
    WalkKeys<kFixed>(times, gradient.m_ColorTimes, colorCount, [&](int i, int j0, int j1, float f) {
        out.r[i] = keys[j0].r + f * (keys[j1].r - keys[j0].r);
        out.g[i] = keys[j0].g + f * (keys[j1].g - keys[j0].g);
        out.b[i] = keys[j0].b + f * (keys[j1].b - keys[j0].b);
    });
    WalkKeys<kFixed>(times, gradient.m_AlphaTimes, alphaCount, [&](int i, int j0, int j1, float f) {
        out.a[i] = keys[j0].a + f * (keys[j1].a - keys[j0].a);
    });
    return out;
}
}

ColorRGBA32 ToColorRGBA32(const ColorRGBAf& color)
{
    return ColorRGBA32(PackChannel(color.r), PackChannel(color.g), PackChannel(color.b), PackChannel(color.a));
}

Gradient::Gradient()
    : m_NumColorKeys(2)
    , m_NumAlphaKeys(2)
    , m_Mode(kGradientModeBlend)
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Keys[1] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
}

void Gradient::SwitchToColorKeysFromConstant()
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    // Only r, g and b are copied, since the alpha in the same slot belongs to alpha key 1.
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
}

void Gradient::SwitchToAlphaKeysFromConstant()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
}

GradientColors4 Gradient::EvaluateBlend4(const float times[4]) const
{
    return EvaluateKeys4<false>(*this, times);
}

GradientColors4 Gradient::EvaluateFixed4(const float times[4]) const
{
    return EvaluateKeys4<true>(*this, times);
}

GradientColors4 Gradient::Evaluate4(const float times[4]) const
{
    return m_Mode == kGradientModeBlend ? EvaluateBlend4(times) : EvaluateFixed4(times);
}

void Gradient::EvaluateColor32(const float times[4], ColorRGBA32 out[4]) const
{
    const GradientColors4 c = Evaluate4(times);
    for (int i = 0; i < 4; ++i)
        out[i] = ColorRGBA32(PackChannel(c.r[i]), PackChannel(c.g[i]), PackChannel(c.b[i]), PackChannel(c.a[i]));
}

bool operator==(const Gradient& x, const Gradient& y)
{
    if (x.m_Mode != y.m_Mode || x.m_NumColorKeys != y.m_NumColorKeys || x.m_NumAlphaKeys != y.m_NumAlphaKeys)
        return false;
    // The counts are already known to match, so the limit from x serves both; slots past it are
    // ignored.
    const int colorCount = std::min<int>(x.m_NumColorKeys, Gradient::kMaxKeys);
    const int alphaCount = std::min<int>(x.m_NumAlphaKeys, Gradient::kMaxKeys);
    for (int i = 0; i < colorCount; ++i)
    {
        const ColorRGBAf& a = x.m_Keys[i];
        const ColorRGBAf& b = y.m_Keys[i];
        if (x.m_ColorTimes[i] != y.m_ColorTimes[i] || !SameBits(a.r, b.r) || !SameBits(a.g, b.g) || !SameBits(a.b, b.b))
            return false;
    }
    for (int i = 0; i < alphaCount; ++i)
        if (x.m_AlphaTimes[i] != y.m_AlphaTimes[i] || !SameBits(x.m_Keys[i].a, y.m_Keys[i].a))
            return false;
    return true;
}

void BuildGradientColorTable(const Gradient& gradient, GradientColorTable& table)
{
    const int colorCount = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    const int alphaCount = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);
    float* times = table.times;
    int n = 0;
    for (int i = 0; i < colorCount; ++i)
        times[n++] = float(gradient.m_ColorTimes[i]) * kInverseTimeScale;
    for (int i = 0; i < alphaCount; ++i)
        times[n++] = float(gradient.m_AlphaTimes[i]) / Gradient::kTimeScale;

    // Duplicates go; order does not matter yet.
    for (int i = 0; i < n; ++i)
    {
        for (int j = i + 1; j < n;)
        {
            if (times[j] == times[i])
            {
                // The time swapped in from the end has not been compared yet, so j stays where it
                // is.
                std::swap(times[j], times[n - 1]);
                --n;
            }
            else
                ++j;
        }
    }
    // A fixed key's colour holds up to and including its time, so a sample one unit earlier still
    // gets that key if the previous one is more than a unit back. A time of 0 turns slightly
    // negative, which evaluation clamps.
    if (gradient.m_Mode == kGradientModeFixed)
        for (int i = 0; i < n; ++i)
            times[i] -= kInverseTimeScale;

    if (n < 2)
        times[n++] = 1.0f;
    else
    {
        for (int pass = 0; pass < n - 1; ++pass)
            for (int i = 0; i + 1 < n - pass; ++i)
                if (times[i] > times[i + 1])
                    std::swap(times[i], times[i + 1]);
        // The table must end at time 1. With all 16 entries taken, the largest time gives way;
        // otherwise 1 is appended, even if already present: the default gradient gets 0, 1, 1 and
        // a count of 3.
        if (n > GradientColorTable::kMaxEntries - 1)
            times[n - 1] = 1.0f;
        else
            times[n++] = 1.0f;
    }
    // Evaluation takes groups of four, so the tail is filled up; n is at most 16, so this stays
    // within the table.
    int padded = n;
    while (padded % 4 != 0)
        times[padded++] = 1.0f;
    for (int i = padded; i < GradientColorTable::kMaxEntries; ++i)
        times[i] = 1.0f;

    for (int i = 0; i < padded; i += 4)
        gradient.EvaluateColor32(times + i, table.colors + i);
    // The last evaluated entry was sampled at time 1, so the rest repeat the end colour.
    for (int i = padded; i < GradientColorTable::kMaxEntries; ++i)
        table.colors[i] = table.colors[padded - 1];

    table.count = n;
    table.inverseDeltas[0] = 0.0f;
    // Repeated times would give an infinite inverse; the floor limits it to about 1e6.
    for (int i = 1; i < GradientColorTable::kMaxEntries; ++i)
        table.inverseDeltas[i] = ReciprocalRefined(std::max(times[i] - times[i - 1], 1e-6f));
}

namespace Gradient_Bindings
{
Gradient* Init()
{
    void* memory = AllocateWithLabel(sizeof(Gradient), kMemNewDelete);
    return memory != nullptr ? new (memory) Gradient() : nullptr;
}

void Cleanup(Gradient* gradient)
{
    if (gradient == nullptr)
        return;
    // Init constructs in labelled memory, so the destructor is called explicitly and the block is
    // freed under the same label.
    gradient->~Gradient();
    FreeWithLabel(gradient, kMemNewDelete);
}

bool Internal_Equals(const Gradient* a, const Gradient* b)
{
    // Also makes two null pointers equal.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return *a == *b;
}
}
