/*
 * Checks a colour value that holds plain colours or gradients according to its mode. The tests
 * switch modes and look at which gradients exist, evaluate four lanes at a time into packed
 * colours, and write values to bytes that are read back directly or through a type tree. Several
 * tests reuse one value for many cases, so the order of Reset, the colour or key changes and the
 * evaluation matters.
 */
#include "Runtime/ParticleSystem/MinMaxGradient.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/ParticleSystem/Tests/OldValueLayouts.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// This file's own names: its test program compiles as one unit.
namespace MinMaxGradientTestsFile
{

namespace
{
// The ends hit the first and last key exactly, and 0.3 tells blending from stepping: a 0-to-255
// ramp gives 0.3 * 255 = 76.5, rounded to 77, where a stepped one gives 255.
const float kTimes[4] = {0.0f, 0.3f, 0.6f, 1.0f};

// A ramp of every channel from 0 to 1.
void MakeRamp(Gradient& g, int mode = kGradientModeBlend)
{
    // Starts from a default gradient, so nothing of an earlier use remains; only the first two key
    // colours and the mode are then replaced.
    g = Gradient();
    g.m_Keys[0] = ColorRGBAf(0, 0, 0, 0);
    g.m_Keys[1] = ColorRGBAf(1, 1, 1, 1);
    g.m_Mode = mode;
}

// Red sits in the lowest byte and alpha in the highest, so opaque green reads 0xFF00FF00 and
// opaque blue 0xFFFF0000.
std::uint32_t Word(const ColorRGBA32& c)
{
    return c.GetUInt32();
}

dynamic_array<uint8_t> Bytes(MinMaxGradient& g)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(g, data);
    return data;
}

bool SameBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}
}

TEST(MinMaxGradient, GradientsOnlyWhereTheModeNeedsThem)
{
    MinMaxGradient g;
    EXPECT_EQ(0, g.GetMode());
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), g.maxColor);
    EXPECT_EQ(nullptr, g.FindMaxGradient());
    EXPECT_EQ(nullptr, g.FindMinGradient());
    for (std::uint16_t mode : {2, 5})
    {
        g.SetMode(mode);
        EXPECT_EQ(nullptr, g.FindMaxGradient()) << mode;
        EXPECT_EQ(nullptr, g.FindMinGradient()) << mode;
    }
    g.SetMode(MinMaxGradientMode::OneGradient);
    EXPECT_NE(nullptr, g.FindMaxGradient());
    EXPECT_EQ(nullptr, g.FindMinGradient());
    g.SetMode(MinMaxGradientMode::TwoGradients);
    // The pointers are kept to prove identity: a trip through a colour mode must hand back the
    // same two objects with their edited keys, where new gradients would start white.
    const Gradient* max = g.FindMaxGradient();
    const Gradient* min = g.FindMinGradient();
    ASSERT_NE(nullptr, min);
    MakeRamp(g.GetOrCreateMaxGradient());
    g.SetMode(MinMaxGradientMode::OneColor);
    g.SetMode(MinMaxGradientMode::TwoGradients);
    EXPECT_EQ(max, g.FindMaxGradient());
    EXPECT_EQ(min, g.FindMinGradient());
    EXPECT_EQ(0.0f, g.FindMaxGradient()->m_Keys[0].r);

    // Reset whitens the colours and the gradients it keeps.
    g.minColor = ColorRGBAf(0, 0, 0, 0);
    // OneGradient needs only the upper gradient, yet both are dereferenced below: Reset has to
    // keep what was allocated and restore its contents, not free it.
    g.Reset(MinMaxGradientMode::OneGradient);
    EXPECT_EQ(1, g.GetMode());
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), g.minColor);
    EXPECT_TRUE(*g.FindMaxGradient() == Gradient());
    EXPECT_TRUE(*g.FindMinGradient() == Gradient());
}

TEST(MinMaxGradient, EvaluatesEachMode)
{
    MinMaxGradient g;
    g.Reset(MinMaxGradientMode::TwoGradients);
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    ColorRGBA32 out[4];
    g.Evaluate4(kTimes, half, out);
    for (const ColorRGBA32& c : out)
        EXPECT_EQ(0xFFFFFFFFu, Word(c));

    g.Reset(MinMaxGradientMode::TwoColors);
    g.minColor = ColorRGBAf(0, 0, 0, 0);
    // Reset left the upper colour white, so halfway from 0 to 1 is 0.5 * 255 = 127.5, which rounds
    // to 128, or 0x80, in each channel.
    g.Evaluate4(kTimes, half, out);
    for (const ColorRGBA32& c : out)
        EXPECT_EQ(0x80808080u, Word(c));

    // Out-of-range channels are limited before the bytes are made.
    g.Reset(MinMaxGradientMode::OneColor);
    g.maxColor = ColorRGBAf(1.5f, -0.2f, 0.5f, 1.0f);
    g.Evaluate4(kTimes, half, out);
    EXPECT_EQ(255, out[2].r);
    EXPECT_EQ(0, out[2].g);
    EXPECT_EQ(128, out[2].b);

    // Two gradients blend bytes: r = 1 reaches 254 of a 0-to-255 channel.
    g.Reset(MinMaxGradientMode::TwoGradients);
    Gradient& lo = g.GetOrCreateMinGradient();
    // Equal keys make the lower gradient transparent black at every time, while the upper one is
    // still white from Reset, so the random value alone decides the result.
    lo.m_Keys[0] = lo.m_Keys[1] = ColorRGBAf(0, 0, 0, 0);
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    g.Evaluate4(kTimes, ones, out);
    EXPECT_EQ(254, out[0].r);
    EXPECT_EQ(254, out[3].a);
    const float zeros[4] = {};
    g.Evaluate4(kTimes, zeros, out);
    EXPECT_EQ(0u, Word(out[1]));

    // One gradient at the times, a random colour at the random values; the
    // gradient's own mode picks blend or steps.
    g.Reset(MinMaxGradientMode::OneGradient);
    MakeRamp(g.GetOrCreateMaxGradient());
    // The random values are all 0 here, so the results 0, 77 and 255 can only come from the times.
    g.Evaluate4(kTimes, zeros, out);
    EXPECT_EQ(0, out[0].r);
    EXPECT_EQ(77, out[1].r);
    EXPECT_EQ(255, out[3].r);
    g.SetMode(MinMaxGradientMode::RandomColor);
    // Time 0 would give 0 in the first lane; 255 shows that the lookup uses the random value 1
    // instead.
    g.Evaluate4(kTimes, ones, out);
    EXPECT_EQ(255, out[0].r);
    MakeRamp(g.GetOrCreateMaxGradient(), kGradientModeFixed);
    EXPECT_TRUE(g.IsMaxGradientFixed());
    g.SetMode(MinMaxGradientMode::OneGradient);
    g.Evaluate4(kTimes, zeros, out);
    ColorRGBA32 fixed[4];
    // The variant chosen by template arguments must give the same bytes as the plain call for a
    // single stepped gradient.
    g.Evaluate4<true, false>(kTimes, zeros, fixed);
    EXPECT_EQ(0, std::memcmp(out, fixed, sizeof(out)));
    EXPECT_EQ(255, out[1].r);

    // A mode no setter makes takes the colour, never a missing gradient.
    MinMaxGradient bare;
    // No gradient has been allocated in this value, so an evaluation that took an unknown mode for
    // a gradient mode would have none to read.
    bare.SetMode(7);
    bare.maxColor = ColorRGBAf(0, 1, 0, 1);
    bare.Evaluate4(kTimes, ones, out);
    EXPECT_EQ(0xFF00FF00u, Word(out[0]));
}

TEST(MinMaxGradient, ColorTablesMatchTheGradients)
{
    MinMaxGradient g;
    GradientColorTable first, second;
    // A known byte pattern marks both tables, so a stray write shows up against the copy. Two
    // colours must touch neither table, and a random colour only the first.
    std::memset(static_cast<void*>(&first), 0xAB, sizeof(first));
    std::memset(static_cast<void*>(&second), 0xAB, sizeof(second));
    const GradientColorTable untouched = first;
    g.SetMode(MinMaxGradientMode::TwoColors);
    g.BuildColorTables(first, second);
    EXPECT_EQ(0, std::memcmp(&first, &untouched, sizeof(first)));
    EXPECT_EQ(0, std::memcmp(&second, &untouched, sizeof(second)));

    g.SetMode(MinMaxGradientMode::RandomColor);
    MakeRamp(g.GetOrCreateMaxGradient());
    g.BuildColorTables(first, second);
    EXPECT_EQ(0, std::memcmp(&second, &untouched, sizeof(second)));
    ASSERT_GE(first.count, 2);
    ASSERT_LE(first.count, GradientColorTable::kMaxEntries);
    for (int i = 0; i < first.count; ++i)
    {
        const float t[4] = {first.times[i], first.times[i], first.times[i], first.times[i]};
        ColorRGBA32 expected[4];
        g.FindMaxGradient()->EvaluateColor32(t, expected);
        EXPECT_EQ(Word(expected[0]), Word(first.colors[i])) << i;
    }

    // The switch creates the lower gradient, which is not edited, so the second table must hold
    // the default white throughout.
    g.SetMode(MinMaxGradientMode::TwoGradients);
    g.BuildColorTables(first, second);
    ASSERT_GE(second.count, 2);
    for (int i = 0; i < second.count; ++i)
        EXPECT_EQ(0xFFFFFFFFu, Word(second.colors[i])) << i;
}

TEST(MinMaxGradient, StoredFormsRoundTripByteExact)
{
    for (std::uint16_t mode = 0; mode <= 4; ++mode)
    {
        MinMaxGradient g;
        g.SetMode(mode);
        g.minColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
        g.maxColor = ColorRGBAf(1.0f, 0.0f, 0.5f, 0.125f);
        if (g.FindMaxGradient() != nullptr)
            MakeRamp(g.GetOrCreateMaxGradient(), kGradientModeFixed);
        const dynamic_array<uint8_t> data = Bytes(g);

        MinMaxGradient viaBinary;
        ASSERT_TRUE(ReadObjectFromVector(viaBinary, data)) << mode;
        EXPECT_TRUE(SameBytes(data, Bytes(viaBinary))) << mode;

        TypeTree tree;
        BuildTypeTreeForValue(g, "Value", tree);
        MinMaxGradient viaTree;
        ASSERT_TRUE(ReadValueWithTypeTree(viaTree, "Value", tree, data)) << mode;
        EXPECT_TRUE(SameBytes(data, Bytes(viaTree))) << mode;
        // Reading makes gradients for the stored mode alone: the upper one for 1, 3 and 4, the
        // lower one for 3.
        EXPECT_EQ(mode == 1 || mode >= 3, viaTree.FindMaxGradient() != nullptr) << mode;
        EXPECT_EQ(mode == 3, viaTree.FindMinGradient() != nullptr) << mode;
    }

    // A colour mode holding a gradient from before still writes defaults for
    // both, and reading that back makes none.
    MinMaxGradient g;
    g.SetMode(MinMaxGradientMode::OneGradient);
    MakeRamp(g.GetOrCreateMaxGradient());
    g.SetMode(MinMaxGradientMode::OneColor);
    MinMaxGradient plain;
    EXPECT_TRUE(SameBytes(Bytes(plain), Bytes(g)));
    MinMaxGradient back;
    ASSERT_TRUE(ReadObjectFromVector(back, Bytes(g)));
    EXPECT_EQ(nullptr, back.FindMaxGradient());

    // The reference walk only makes the gradients the mode uses.
    MinMaxGradient walked;
    walked.SetMode(3);
    walked.SetMode(0);
    MinMaxGradient fresh;
    PPtrRemapVisitor remap(0, false);
    fresh.Transfer(remap);
    EXPECT_EQ(nullptr, fresh.FindMaxGradient());
}

TEST(MinMaxGradient, StoredModeAboveFourReadsAsOneColor)
{
    MinMaxGradient g;
    g.maxColor = ColorRGBAf(0, 0, 1, 1);
    dynamic_array<uint8_t> data = Bytes(g);
    // The mode is stored first, so this overwrites its low byte with a value above the highest
    // mode, 4. The colours are untouched, and blue must still come through.
    data[0] = 9;
    MinMaxGradient back;
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_EQ(0, back.GetMode());
    const float r[4] = {};
    ColorRGBA32 out[4];
    back.Evaluate4(kTimes, r, out);
    EXPECT_EQ(0xFFFF0000u, Word(out[0]));
}

TEST(MinMaxGradient, VersionOneColoursAreBytes)
{
    OldMinMaxGradient old;
    TypeTree tree;
    BuildTypeTreeForValue(old, "Value", tree);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(old, data);
    MinMaxGradient back;
    ASSERT_TRUE(ReadValueWithTypeTree(back, "Value", tree, data));
    EXPECT_EQ(2, back.GetMode());
    // 128 / 255 is about 0.502, not 0.5, so the exact comparison holds only if the old alpha byte
    // is divided by 255.
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 128 / 255.0f), back.maxColor);
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 128 / 255.0f), back.minColor);

    // Without "maxColor": white. Version 2 without it: left as it was.
    old.withMaxColor = false;
    // Dropping the member changes the layout, so the tree and the data are rebuilt together; the
    // earlier tree would no longer describe the new bytes.
    BuildTypeTreeForValue(old, "Value", tree);
    WriteObjectToVector(old, data);
    // Starting from black shows that the reader itself sets white when the old data lacks the
    // colour.
    back.maxColor = ColorRGBAf(0, 0, 0, 0);
    ASSERT_TRUE(ReadValueWithTypeTree(back, "Value", tree, data));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), back.maxColor);
    // Only the version in the tree's root changes, so the different treatment of the missing
    // colour depends on that number and not on the data.
    tree.GetNode(tree.Root().GetIndex()).m_Version = 2;
    back.maxColor = ColorRGBAf(0, 0.5f, 0, 0);
    ReadValueWithTypeTree(back, "Value", tree, data);
    EXPECT_EQ(ColorRGBAf(0, 0.5f, 0, 0), back.maxColor);
}
}
