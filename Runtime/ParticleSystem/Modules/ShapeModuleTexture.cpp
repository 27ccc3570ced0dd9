// A shape texture colours each new particle by the texel under its shape
// coordinates and can discard particles where a chosen channel is too low.
// Texels are packed RGBA bytes, red in the lowest byte.

#include <algorithm>
#include <cmath>

#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModuleMath.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"

namespace
{
constexpr std::uint32_t kEvenBytes = 0x00FF00FFu;

// Into [0, 0.9999] of the size; a NaN reads the first texel.
float TexelCoordinate(float v, std::int32_t size)
{
    return (v > 0.0f ? std::min(v, 0.9999f) : 0.0f) * float(size);
}

// a + (b - a) * f / 256 per byte, two channels at a time.
std::uint32_t MixTexels(std::uint32_t a, std::uint32_t b, std::uint32_t f)
{
    const std::uint32_t aLow = a & kEvenBytes, bLow = b & kEvenBytes;
    const std::uint32_t aHigh = (a >> 8) & kEvenBytes, bHigh = (b >> 8) & kEvenBytes;
    const std::uint32_t low = ((((bLow - aLow) * f) >> 8) + aLow) & kEvenBytes;
    const std::uint32_t high = ((((bHigh - aHigh) * f) >> 8) + aHigh) & kEvenBytes;
    return low | (high << 8);
}
}

std::uint32_t MultiplyColorBytes(std::uint32_t c, std::uint32_t s)
{
    // White keeps every byte: the common case of an untextured source.
    if (s == 0xFFFFFFFFu)
        return c;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const std::uint32_t x = ((c >> shift) & 0xFFu) * ((s >> shift) & 0xFFu) + 128u;
        out |= (((x + (x >> 8)) >> 8) & 0xFFu) << shift;
    }
    return out;
}

std::uint32_t ApplyTextureChannelRules(const ShapeTextureSampling& sampling, std::uint32_t texel)
{
    const std::int32_t clipByte = std::int32_t((texel >> (8 * sampling.clipChannel)) & 0xFFu);
    if (clipByte < sampling.threshold)
        return texel & 0x00FFFFFFu;
    if (!sampling.colorAffects)
        texel |= 0x00FFFFFFu;
    if (!sampling.alphaAffects)
        texel |= 0xFF000000u;
    return texel;
}

void SampleShapeTexture(const ShapeTextureSampling& sampling, const float s[4], const float t[4], std::uint32_t out[4])
{
    const std::int32_t w = sampling.width, h = sampling.height;
    for (int i = 0; i < 4; ++i)
    {
        float x = TexelCoordinate(s[i], w);
        float y = TexelCoordinate(t[i], h);
        std::uint32_t texel;
        if (!sampling.bilinear)
            texel = sampling.texels[std::int32_t(x) + w * std::int32_t(y)];
        else
        {
            x = std::max(x - 0.5f, 0.0f);
            y = std::max(y - 0.5f, 0.0f);
            const std::int32_t x0 = std::int32_t(x), y0 = std::int32_t(y);
            const std::uint32_t fx = std::uint32_t((x - std::floor(x)) * 255.0f);
            const std::uint32_t fy = std::uint32_t((y - std::floor(y)) * 255.0f);
            const std::int32_t x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            const std::uint32_t top = MixTexels(sampling.texels[x0 + w * y0], sampling.texels[x1 + w * y0], fx);
            const std::uint32_t bottom = MixTexels(sampling.texels[x0 + w * y1], sampling.texels[x1 + w * y1], fx);
            texel = MixTexels(top, bottom, fy);
        }
        out[i] = ApplyTextureChannelRules(sampling, texel);
    }
}

ShapeTextureSampling ShapeModule::PrepareTextureSampling() const
{
    ShapeTextureSampling sampling;
    if (cachedTexture == nullptr || texelCache.empty() || texelCacheWidth <= 0 || texelCacheHeight <= 0)
        return sampling;
    // The cache's own size: an unchanged texture is not read again, so its
    // current size may no longer be the cache's.
    sampling.texels = texelCache.data();
    sampling.width = texelCacheWidth;
    sampling.height = texelCacheHeight;
    sampling.clipChannel = std::clamp(m_TextureClipChannel, 0, 3);
    sampling.threshold = std::int32_t(m_TextureClipThreshold * 256.0f);
    sampling.colorAffects = m_TextureColorAffectsParticles;
    sampling.alphaAffects = m_TextureAlphaAffectsParticles;
    sampling.bilinear = m_TextureBilinearFiltering;
    return sampling;
}

void ShapeModule::TintParticles(const ShapeTextureSampling& sampling, ParticleStorage& ps, size_t index, size_t count,
                                const float s[4], const float t[4]) const
{
    std::uint32_t texels[4];
    SampleShapeTexture(sampling, s, t, texels);
    std::uint32_t* colors = ps.Get(ParticleStorage::kColor);
    float* ages = ps.Get(ParticleStorage::kAgePercent);
    for (int i = 0; i < 4; ++i)
    {
        const size_t at = index + size_t(i);
        if (at >= count)
            break;
        colors[at] = MultiplyColorBytes(colors[at], texels[i]);
        if (sampling.threshold > 0 && (colors[at] >> 24) == 0)
            ages[at] = kShapeDiscardedAge;
    }
}
