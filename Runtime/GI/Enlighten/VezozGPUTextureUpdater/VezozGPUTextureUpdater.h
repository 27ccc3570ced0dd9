#pragma once
// How the kit reaches a system's rectangle inside an atlas texture's CPU
// pixels: the first texel, the atlas row pitch and the pixel format kind.
#include <cstdint>

#include "Platform/GIKit/EnlightenThreads.h"

class VezozGPUTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    // Made through the kit's allocator; null when out of memory.
    static VezozGPUTextureUpdater* Create(int32_t updaterKind, int32_t rowPitch, int32_t width, int32_t height, void* pixels,
                                          int32_t colorSpace, int32_t outputKind);

    VezozGPUTextureUpdater(int32_t updaterKind, int32_t rowPitch, int32_t width, int32_t height, void* pixels, int32_t colorSpace,
                           int32_t outputKind)
        : m_UpdaterKind(updaterKind), m_RowPitch(rowPitch), m_Width(width), m_Height(height), m_Pixels(pixels),
          m_ColorSpace(colorSpace), m_OutputKind(outputKind)
    {
    }

    void Release() override;
    void* GetPixels() override { return m_Pixels; }
    int32_t GetRowPitch() const override { return m_RowPitch; }
    bool IsFormat(int32_t format) const override { return format == m_UpdaterKind; }

    int32_t GetUpdaterKind() const { return m_UpdaterKind; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetColorSpace() const { return m_ColorSpace; }
    int32_t GetOutputKind() const { return m_OutputKind; }

private:
    int32_t m_UpdaterKind; // 11: shared-exponent irradiance, else 3
    int32_t m_RowPitch;
    int32_t m_Width;
    int32_t m_Height;
    void* m_Pixels;
    int32_t m_ColorSpace;
    int32_t m_OutputKind;
};
