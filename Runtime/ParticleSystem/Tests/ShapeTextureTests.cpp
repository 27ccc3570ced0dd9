#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"

// This file's own names: its test program compiles as one unit.
namespace ShapeTextureTestsFile
{
typedef ParticleStorage S;

std::uint32_t Rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

ShapeTextureSampling Sampling(const std::vector<std::uint32_t>& texels, int w, int h, float threshold = 0.0f)
{
    ShapeTextureSampling s;
    s.texels = texels.data();
    s.width = w;
    s.height = h;
    s.threshold = int(threshold * 256.0f);
    return s;
}

// Four white particles tinted by the one texel of a 1 x 1 texture.
struct Tinted
{
    S ps{kMemParticles};
    explicit Tinted(std::uint32_t texel, float threshold, size_t count = 4, bool colorAffects = true,
                    bool alphaAffects = true)
    {
        ps.SetSize(4);
        for (size_t i = 0; i < 4; ++i)
        {
            ps.Get(S::kColor)[i] = 0xFFFFFFFFu;
            ps.Get(S::kAgePercent)[i] = 0.0f;
        }
        const std::vector<std::uint32_t> texels{texel};
        ShapeTextureSampling s = Sampling(texels, 1, 1, threshold);
        s.colorAffects = colorAffects;
        s.alphaAffects = alphaAffects;
        const float st[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        ShapeModule().TintParticles(s, ps, 0, count, st, st);
    }
    bool Killed(size_t i) const { return ps.Get(S::kAgePercent)[i] > 100.0f; }
    std::uint32_t Color(size_t i) const { return ps.Get(S::kColor)[i]; }
};

TEST(ShapeTexture, ClipThresholdKillsBelowAndKeepsAtIt)
{
    struct Case
    {
        std::uint32_t alpha;
        float threshold;
        bool killed;
    } cases[] = {
        {127, 0.5f, true}, {128, 0.5f, false}, {255, 1.0f, true}, {0, 1.0f, true}, {0, 0.0f, false},
        {255, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        Tinted t(Rgba(10, 20, 30, c.alpha), c.threshold);
        EXPECT_EQ(c.killed, t.Killed(0)) << c.alpha << " at " << c.threshold;
        // A clipped texel keeps its colour and loses its alpha.
        EXPECT_EQ(c.killed ? Rgba(10, 20, 30, 0) : Rgba(10, 20, 30, c.alpha), t.Color(0)) << c.alpha;
    }
    // Threshold 0 leaves an alpha-0 particle alive, transparent.
    Tinted clear(Rgba(255, 255, 255, 0), 0.0f);
    EXPECT_FALSE(clear.Killed(0));
    EXPECT_EQ(0u, clear.Color(0) >> 24);
    // Past the count nothing is written.
    Tinted short_(Rgba(0, 0, 0, 0), 0.5f, 2);
    EXPECT_TRUE(short_.Killed(1));
    EXPECT_FALSE(short_.Killed(2));
    EXPECT_EQ(0xFFFFFFFFu, short_.Color(2));
}

TEST(ShapeTexture, TintMultipliesAndTheSwitchesLeaveWhite)
{
    Tinted orange(Rgba(255, 128, 0, 255), 0.0f);
    EXPECT_EQ(Rgba(255, 128, 0, 255), orange.Color(0));
    Tinted neither(Rgba(12, 34, 56, 78), 0.0f, 4, false, false);
    EXPECT_EQ(0xFFFFFFFFu, neither.Color(0));
    EXPECT_EQ(Rgba(128, 64, 0, 255), MultiplyColorBytes(Rgba(255, 128, 0, 255), Rgba(128, 128, 77, 255)));
}

TEST(ShapeTexture, PointAndBilinearSampling)
{
    // 2 x 2: black, red / green, blue.
    const std::vector<std::uint32_t> texels{Rgba(0, 0, 0, 255), Rgba(255, 0, 0, 255), Rgba(0, 255, 0, 255),
                                            Rgba(0, 0, 255, 255)};
    ShapeTextureSampling point = Sampling(texels, 2, 2);
    const float s[4] = {0.0f, 0.75f, 0.25f, 1.0f};
    const float t[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    std::uint32_t out[4];
    SampleShapeTexture(point, s, t, out);
    EXPECT_EQ(texels[0], out[0]);
    EXPECT_EQ(texels[1], out[1]);
    EXPECT_EQ(texels[2], out[2]);
    // 1 clamps to the last texel.
    EXPECT_EQ(texels[3], out[3]);

    ShapeTextureSampling smooth = point;
    smooth.bilinear = true;
    // At (0, 0) the weights are 0; at 1 the place is 0.9999 of the size,
    // 1.4998 texels in after the half-texel move, so the last texel alone.
    // Half way: weight 127 of 256 of red.
    const float s2[4] = {0.0f, 1.0f, 0.5f, 0.5f};
    const float t2[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    SampleShapeTexture(smooth, s2, t2, out);
    EXPECT_EQ(texels[0], out[0]);
    EXPECT_EQ(Rgba(255, 0, 0, 255), out[1]);
    EXPECT_EQ(Rgba(126, 0, 0, 255), out[2]);
    EXPECT_EQ(0xFFu << 24, out[3] & 0xFF000000u);
    // The four corners' colour falls off evenly: red and green alike.
    EXPECT_EQ((out[3] >> 0) & 0xFF, (out[3] >> 8) & 0xFF);
}

TEST(ShapeTexture, OnlyAResolvedTextureWithTexelsTints)
{
    ShapeModule m;
    EXPECT_EQ(nullptr, m.PrepareTextureSampling().texels);
    m.texelCache.push_back(Rgba(1, 2, 3, 4));
    m.texelCacheWidth = m.texelCacheHeight = 1;
    EXPECT_EQ(nullptr, m.PrepareTextureSampling().texels);
}
}
