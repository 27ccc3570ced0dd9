/*
 * Checks a gradient of up to eight colour keys and eight alpha keys that share one array: the r, g
 * and b of a key go with its colour time, and its a with a separate alpha time. The tests evaluate
 * four times at once in blend and fixed mode, pack the results to bytes, flatten gradients into a
 * lookup table, and record the order in which fields are serialised. Key times are 16-bit, with
 * 65535 standing for 1. A gradient with a single key has to be switched to two before it evaluates
 * to its own colour.
 */
#include "Runtime/Math/Gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// This file's own names: its test program compiles as one unit.
namespace GradientTestsFile
{

namespace
{
// Rounds to the nearest key unit, so 0.5 gives 32767.5 + 0.5 = 32768, slightly after the real 0.5.
// The time must lie in 0..1.
std::uint16_t KeyTime(float t)
{
    return std::uint16_t(t * 65535.0f + 0.5f);
}

// Fills only r, g, b and the colour times; the alpha of the given colours is ignored and the
// default alpha keys stay. The list may hold at most eight entries, as nothing checks the index.
Gradient MakeGradient(std::initializer_list<std::pair<float, ColorRGBAf>> colors, int mode = kGradientModeBlend)
{
    Gradient g;
    int i = 0;
    for (const auto& c : colors)
    {
        g.m_Keys[i].r = c.second.r;
        g.m_Keys[i].g = c.second.g;
        g.m_Keys[i].b = c.second.b;
        g.m_ColorTimes[i] = KeyTime(c.first);
        ++i;
    }
    g.m_NumColorKeys = std::uint8_t(i);
    g.m_Mode = mode;
    return g;
}

// Results are stored by component, four values each, so this gathers the colour of evaluation i.
ColorRGBAf Channel(const GradientColors4& c, int i)
{
    return ColorRGBAf(c.r[i], c.g[i], c.b[i], c.a[i]);
}

const ColorRGBAf kRed(1, 0, 0, 1), kBlue(0, 0, 1, 1), kBlack(0, 0, 0, 1), kWhite(1, 1, 1, 1);
}

TEST(Gradient, DefaultIsOpaqueWhiteEverywhere)
{
    const Gradient g;
    EXPECT_EQ(2, g.m_NumColorKeys);
    EXPECT_EQ(2, g.m_NumAlphaKeys);
    EXPECT_EQ(65535, g.m_ColorTimes[1]);
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), g.m_Keys[2]);
    // Includes times outside 0..1, which must give the end colours.
    const float times[4] = {-1.0f, 0.0f, 0.5f, 2.0f};
    ColorRGBA32 packed[4];
    g.EvaluateColor32(times, packed);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(kWhite, Channel(g.EvaluateBlend4(times), i));
        EXPECT_EQ(kWhite, Channel(g.EvaluateFixed4(times), i));
        EXPECT_EQ(0xFFFFFFFFu, packed[i].GetUInt32());
    }
}

TEST(Gradient, BlendInterpolatesAndHoldsTheEnds)
{
    Gradient g = MakeGradient({{0.25f, kBlack}, {0.75f, kWhite}});
    // The first two times lie before the key at 0.25 and the last one after 0.75, so these hold
    // the end colours; 0.5 is midway between the keys.
    const float times[4] = {-3.0f, 0.1f, 0.5f, 7.0f};
    const GradientColors4 c = g.EvaluateBlend4(times);
    EXPECT_EQ(0.0f, c.r[0]);
    EXPECT_EQ(0.0f, c.g[1]);
    EXPECT_NEAR(0.5f, c.b[2], 1e-4f);
    EXPECT_EQ(1.0f, c.r[3]);

    const Gradient full = MakeGradient({{0.0f, kBlack}, {1.0f, kWhite}});
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // With keys at 0 and 65535 the midpoint is exact. Packed, 0.5 * 255 = 127.5 rounds up to 128.
    EXPECT_EQ(0.5f, full.EvaluateBlend4(half).r[0]);
    ColorRGBA32 packed[4];
    full.EvaluateColor32(half, packed);
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), packed[0]);
}

TEST(Gradient, BlendWalksSeveralSegmentsForUnorderedTimes)
{
    const Gradient g = MakeGradient({{0.0f, ColorRGBAf(0, 0, 0, 1)}, {0.5f, ColorRGBAf(1, 0, 0, 1)}, {1.0f, ColorRGBAf(1, 1, 0, 1)}});
    // The four times fall in different segments and in no order, so each must find its own: 0.75
    // is halfway through the second segment, with red still 1 and green at 0.5.
    const float times[4] = {0.75f, 0.25f, 1.0f, 0.5f};
    const GradientColors4 c = g.EvaluateBlend4(times);
    EXPECT_NEAR(1.0f, c.r[0], 1e-4f);
    EXPECT_NEAR(0.5f, c.g[0], 1e-4f);
    EXPECT_NEAR(0.5f, c.r[1], 1e-4f);
    EXPECT_EQ(0.0f, c.g[1]);
    EXPECT_EQ(1.0f, c.g[2]);
    // 0.5 lies just before the middle key's time 32768.
    EXPECT_NEAR(1.0f, c.r[3], 1e-4f);
    EXPECT_EQ(0.0f, c.g[3]);
}

TEST(Gradient, FixedTakesTheFirstKeyAtOrAfterTheTime)
{
    const Gradient g = MakeGradient({{0.25f, kRed}, {0.75f, kBlue}}, kGradientModeFixed);
    // The key for 0.25 is stored as 16384 while the time 0.25 scales to 16383.75, so it still
    // takes red; 0.26 scales to about 17039 and takes blue. Past the last key the last colour
    // holds.
    const struct
    {
        float t;
        ColorRGBAf expected;
    } cases[] = {{-1.0f, kRed}, {0.1f, kRed}, {0.25f, kRed}, {0.26f, kBlue}, {0.5f, kBlue}, {1.0f, kBlue}, {3.0f, kBlue}};
    for (const auto& c : cases)
    {
        const float times[4] = {c.t, c.t, c.t, c.t};
        EXPECT_EQ(c.expected, Channel(g.EvaluateFixed4(times), 0)) << c.t;
        ColorRGBA32 packed[4];
        g.EvaluateColor32(times, packed);
        EXPECT_EQ(ToColorRGBA32(c.expected), packed[3]) << c.t;
    }
}

TEST(Gradient, OneColorKeyEvaluatesWhiteUntilSwitchedToTwo)
{
    Gradient g = MakeGradient({{0.3f, ColorRGBAf(0.2f, 0.4f, 0.6f, 1)}});
    g.m_Keys[0].a = 0.5f;
    g.m_NumAlphaKeys = 1;
    const float times[4] = {0.0f, 0.3f, 0.6f, 1.0f};
    EXPECT_EQ(kWhite, Channel(g.EvaluateBlend4(times), 1));
    // Each switch handles its own half of the shared keys, so both are needed here. They set two
    // keys at times 0 and 65535 with the same value, which makes the gradient constant.
    g.SwitchToColorKeysFromConstant();
    g.SwitchToAlphaKeysFromConstant();
    EXPECT_EQ(2, g.m_NumColorKeys);
    EXPECT_EQ(0, g.m_ColorTimes[0]);
    EXPECT_EQ(65535, g.m_AlphaTimes[1]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ColorRGBAf(0.2f, 0.4f, 0.6f, 0.5f), Channel(g.EvaluateBlend4(times), i));
}

TEST(Gradient, KeysAtOneTimeDoNotDivideByZero)
{
    // The first two keys share a time, so their segment has zero length and a plain interpolation
    // could compute 0 / 0.
    const Gradient g = MakeGradient({{0.5f, kBlack}, {0.5f, kWhite}, {1.0f, kWhite}});
    const float times[4] = {0.0f, 0.5f, 0.7f, 1.0f};
    const GradientColors4 c = g.EvaluateBlend4(times);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(std::isnan(c.r[i])) << i;
}

TEST(Gradient, ToColorRGBA32)
{
    // Values are clamped, scaled by 255 and rounded: 0.002 gives 0.51 and becomes 1, while 0.001
    // gives 0.255 and becomes 0. NaN becomes 0.
    const struct
    {
        ColorRGBAf in;
        ColorRGBA32 out;
    } cases[] = {
        {ColorRGBAf(1.5f, -1.0f, 0.5f, 0.999f), ColorRGBA32(255, 0, 128, 255)},
        {ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), 0.002f, 0.001f, 1.0f), ColorRGBA32(0, 1, 0, 255)},
        {ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), ColorRGBA32(51, 102, 153, 204)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out.GetUInt32(), ToColorRGBA32(c.in).GetUInt32());
}

TEST(Gradient, EqualityComparesUsedColourAndAlphaKeys)
{
    const Gradient base = MakeGradient({{0.0f, kRed}, {0.5f, kBlue}, {1.0f, kWhite}});
    ASSERT_EQ(2, base.m_NumAlphaKeys);
    // Applies one edit to a copy of the base gradient, so each expectation isolates a single
    // field. With three colour keys and two alpha keys, key 2 is in use for colour but not for
    // alpha.
    auto equalAfter = [&](auto edit) {
        Gradient g = base;
        edit(g);
        return g == base;
    };
    // A colour key beyond the alpha count still counts.
    EXPECT_FALSE(equalAfter([](Gradient& g) { g.m_Keys[2].g = 0.5f; }));
    EXPECT_FALSE(equalAfter([](Gradient& g) { g.m_Keys[1].a = 0.5f; }));
    EXPECT_FALSE(equalAfter([](Gradient& g) { g.m_ColorTimes[2] = 100; }));
    EXPECT_FALSE(equalAfter([](Gradient& g) { g.m_AlphaTimes[1] = 100; }));
    EXPECT_FALSE(equalAfter([](Gradient& g) { g.m_Mode = kGradientModeFixed; }));
    EXPECT_FALSE(equalAfter([](Gradient& g) { g.m_NumAlphaKeys = 3; }));
    // Unused keys do not count: alpha of key 2 is beyond the alpha count, and
    // key 5 is beyond both.
    EXPECT_TRUE(equalAfter([](Gradient& g) { g.m_Keys[2].a = 0.25f; }));
    EXPECT_TRUE(equalAfter([](Gradient& g) { g.m_Keys[5] = ColorRGBAf(1, 2, 3, 4); g.m_ColorTimes[5] = 9; }));

    // Each Init needs its own Cleanup. Two separately created gradients compare equal, so the
    // comparison goes by value, and a null partner counts as different.
    Gradient* a = Gradient_Bindings::Init();
    Gradient* b = Gradient_Bindings::Init();
    EXPECT_TRUE(Gradient_Bindings::Internal_Equals(a, b));
    EXPECT_FALSE(Gradient_Bindings::Internal_Equals(a, nullptr));
    b->m_Keys[1].r = 0.0f;
    EXPECT_FALSE(Gradient_Bindings::Internal_Equals(a, b));
    Gradient_Bindings::Cleanup(a);
    Gradient_Bindings::Cleanup(b);
}

TEST(Gradient, ColorTableOfTheDefaultGradient)
{
    GradientColorTable table;
    BuildGradientColorTable(Gradient(), table);
    // Times 0 and 1 of colour and alpha collapse to two, then 1.0 is appended.
    EXPECT_EQ(3, table.count);
    EXPECT_EQ(0.0f, table.times[0]);
    EXPECT_FLOAT_EQ(1.0f, table.times[1]);
    EXPECT_EQ(1.0f, table.times[2]);
    // Slots after the count are padded with time 1 and, here, white.
    EXPECT_EQ(1.0f, table.times[3]);
    // Entry i is the reciprocal of the gap between times i - 1 and i, so the first entry has no
    // gap and is 0.
    EXPECT_EQ(0.0f, table.inverseDeltas[0]);
    EXPECT_NEAR(1.0f, table.inverseDeltas[1], 1e-5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0xFFFFFFFFu, table.colors[i].GetUInt32());
}

TEST(Gradient, ColorTableSortsAndCapsAtSixteenTimes)
{
    Gradient g;
    g.m_NumColorKeys = 8;
    g.m_NumAlphaKeys = 8;
    for (int i = 0; i < 8; ++i)
    {
        // Descending colour times and distinct alpha times in between.
        g.m_ColorTimes[i] = std::uint16_t(60000 - i * 8000);
        g.m_AlphaTimes[i] = std::uint16_t(1000 + i * 8000);
        g.m_Keys[i] = ColorRGBAf(i / 7.0f, 0, 0, 1);
    }
    GradientColorTable table;
    BuildGradientColorTable(g, table);
    EXPECT_EQ(16, table.count);
    for (int i = 1; i < 15; ++i)
        EXPECT_LT(table.times[i - 1], table.times[i]) << i;
    // No slot is left to append the closing 1.0, so the last entry holds it instead of 60000 /
    // 65535 = 0.916.
    EXPECT_EQ(1.0f, table.times[15]);
    EXPECT_NEAR(1.0f / (table.times[2] - table.times[1]), table.inverseDeltas[2], 1e-2f);

    // Fixed mode shifts every time one key unit earlier.
    Gradient fixed = MakeGradient({{0.25f, kRed}, {0.75f, kBlue}}, kGradientModeFixed);
    fixed.m_AlphaTimes[1] = 65535;
    BuildGradientColorTable(fixed, table);
    // 0, 0.25, 0.75 and 1, each less 1/65535, then 1.0.
    EXPECT_EQ(5, table.count);
    EXPECT_EQ(1.0f, table.times[4]);
    EXPECT_FLOAT_EQ(-1.0f / 65535.0f, table.times[0]);
    EXPECT_EQ(ToColorRGBA32(kRed), table.colors[1]);
    EXPECT_EQ(ToColorRGBA32(kBlue), table.colors[2]);
}

namespace
{
// Takes the place of a serialiser: it records field names in call order and never touches the
// values. In reading mode the object therefore keeps what the test stored, and any change comes
// from the repair done after reading. Answering false to the version question selects the path for
// current data.
struct RecordingTransfer
{
    std::vector<std::string> names;
    bool reading = false;
    bool IsReading() const { return reading; }
    bool IsVersionAtMost(int) const { return false; }
    void SetVersion(int v) { names.push_back("version " + std::to_string(v)); }
    void Align() { names.push_back("align"); }
    template<class T>
    bool Transfer(T&, const char* name)
    {
        names.push_back(name);
        return true;
    }
};
}

TEST(Gradient, TransferFieldsAndReadRepair)
{
    Gradient g;
    RecordingTransfer writer;
    g.Transfer(writer);
    // One version, 8 keys, 8 colour times, 8 alpha times, the mode, two counts and one alignment
    // make 29. The order is the stored layout, so moving a field would break existing data.
    ASSERT_EQ(29u, writer.names.size());
    EXPECT_EQ("version 2", writer.names[0]);
    EXPECT_EQ("key0", writer.names[1]);
    EXPECT_EQ("key7", writer.names[8]);
    EXPECT_EQ("ctime0", writer.names[9]);
    EXPECT_EQ("atime7", writer.names[24]);
    EXPECT_EQ("m_Mode", writer.names[25]);
    EXPECT_EQ("m_NumColorKeys", writer.names[26]);
    EXPECT_EQ("m_NumAlphaKeys", writer.names[27]);
    EXPECT_EQ("align", writer.names[28]);

    // After reading, constant gradients get two keys and damaged counts are
    // held to eight.
    Gradient read;
    read.m_NumColorKeys = 1;
    read.m_NumAlphaKeys = 200;
    read.m_Keys[0] = ColorRGBAf(0.5f, 0.25f, 0.125f, 1);
    RecordingTransfer reader;
    reader.reading = true;
    read.Transfer(reader);
    // The single colour key is copied into key 1, as the last check shows through its green. A
    // count of 200 would run past the eight-element arrays, so it is cut to 8.
    EXPECT_EQ(2, read.m_NumColorKeys);
    EXPECT_EQ(8, read.m_NumAlphaKeys);
    EXPECT_EQ(0.25f, read.m_Keys[1].g);
}

}  // namespace GradientTestsFile
