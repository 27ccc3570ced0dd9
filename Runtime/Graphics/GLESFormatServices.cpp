/*
 * Connects the GLES device code to the engine's format tables and images through a table of
 * function pointers. The small adapters give engine functions the signatures the table needs, and
 * InstallGLESFormatServices stores them in the shared instance, which must happen before the
 * services are used.
 */
#include "Runtime/Graphics/GLESFormatServices.h"

#include "Runtime/GfxDevice/opengles/FormatServicesGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
    uint64_t ImageSize(int32_t f, int32_t w, int32_t h, int32_t d) { return ComputeGraphicsFormatSize3D(f, w, h, d); }
    int32_t BlockSize(int32_t f) { return GetBlockSize(f); }
    uint32_t Flags(int32_t f) { return GetGraphicsFormatDesc(f).flags; }
    int32_t ColorBits(int32_t f)
    {
        const GraphicsFormatDesc& d = GetGraphicsFormatDesc(f);
        if ((d.flags & (kFormatFlagBlockCompressed | kFormatFlagDepth | kFormatFlagStencil)) != 0 || d.colorComponents == 0)
            return 0;
        // blockSize is in bytes and equals one pixel for the formats that get here, so 4 bytes
        // give 32 bits.
        return (int32_t)d.blockSize * 8;
    }
    int32_t Fallback(int32_t f) { return (int32_t)GetGraphicsFormatDesc(f).fallbackFormat; }
    int32_t Components(int32_t f) { return GetColorComponentCount(f) + GetAlphaComponentCount(f); }
    // Returns true when the channels need reordering; out is filled either way. An order of 2, 1,
    // 0, 3 returns true, 0, 1, 2, 3 false.
    bool Swizzle(int32_t f, int32_t out[4])
    {
        const GraphicsFormatDesc& d = GetGraphicsFormatDesc(f);
        bool ordered = true;
        for (int i = 0; i < 4; ++i)
        {
            out[i] = (int32_t)d.swizzle[i];
            ordered = ordered && d.swizzle[i] == (uint32_t)i;
        }
        return !ordered;
    }
    bool DescribeImage(const ImageReference* image, uint8_t** pixels, int32_t* rowBytes, int32_t* format, int32_t* width,
                       int32_t* height)
    {
        // On false the outputs stay unwritten, so callers must check the result first.
        if (image == nullptr || !image->HasPixels())
            return false;
        *pixels = image->GetImageData();
        *rowBytes = image->GetRowBytes();
        *format = GetGraphicsFormat(image->GetFormat(), false);
        *width = image->GetWidth();
        *height = image->GetHeight();
        return true;
    }
}

void InstallGLESFormatServices()
{
    FormatServicesGLES& s = GetFormatServicesGLES();
    s.imageSize = &ImageSize;
    s.blockSize = &BlockSize;
    s.formatFlags = &Flags;
    s.colorBits = &ColorBits;
    s.convertPixels = &ConvertGraphicsFormatPixels;
    s.fallbackFormat = &Fallback;
    s.warnDecompressed = &WarnFormatDecompressed;
    s.formatName = &GetGraphicsFormatString;
    s.componentCount = &Components;
    s.swizzle = &Swizzle;
    s.describeImage = &DescribeImage;
}

void RemoveGLESFormatServices()
{
    // Assigning a fresh table drops every installed pointer at once.
    GetFormatServicesGLES() = FormatServicesGLES();
}
