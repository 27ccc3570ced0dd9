/*
 * Installs texture sizing, format queries, decompression and pixel conversion as function pointers
 * in one table for the Metal device. Three adapters in the local namespace fit the runtime's own
 * calls to the table's signatures; the other entries point straight at existing functions.
 */
#include "Runtime/Graphics/MetalImageServices.h"

#include "Runtime/GfxDevice/metal/MetalImageServices.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace MetalImageServicesFile
{
    constexpr int32_t kRGBA32 = 4;

    bool Decompress(int32_t format, int32_t width, int32_t height, const uint8_t* source, uint64_t sourceBytes, uint8_t* destination)
    {
        // The caller picks no output format: it is fixed to kRGBA32, and the one width and height
        // fill both size pairs.
        return DecompressTextureImage(format, kRGBA32, width, height, source, sourceBytes, width, height, destination);
    }

    void Convert(int32_t sourceFormat, uint8_t* source, int32_t sourceRowBytes, int32_t destinationFormat, uint8_t* destination,
                 int32_t destinationRowBytes, int32_t width, int32_t height, bool flip)
    {
        ImageReference from(width, height, sourceRowBytes, sourceFormat, source);
        // Flipping the source reference before the blit makes the destination receive the rows in
        // reverse order.
        if (flip)
            from.FlipVertically();
        ImageReference to(width, height, destinationRowBytes, destinationFormat, destination);
        to.BlitImage(from);
    }

    bool DescribeImage(const ImageReference* image, uint8_t** pixels, int32_t* rowBytes, int32_t* format, int32_t* width, int32_t* height)
    {
        // The outputs are written only past this test, so on false the caller's variables keep
        // their old values.
        if (image == nullptr || !image->HasPixels())
            return false;
        *pixels = image->GetImageData();
        *rowBytes = image->GetRowBytes();
        *format = image->GetFormat();
        *width = image->GetWidth();
        *height = image->GetHeight();
        return true;
    }
}

void InstallMetalImageServices()
{
    using namespace MetalImageServicesFile;
    // Taken by reference, so the assignments land in the shared table and not in a copy.
    MetalImageServices& s = GetMetalImageServices();
    s.textureSize = &ComputeTextureSize;
    s.rowBytes = &GetRowBytesFromWidthAndFormat;
    s.minimumSize = &GetTextureFormatMinimumSize;
    s.isCompressed = &IsCompressedTextureFormat;
    s.textureFormatOf = &GetTextureFormatOfGraphicsFormat;
    s.isSRGB = &IsSRGBFormat;
    s.shouldDecompress = &ShouldDecompressTextureFormat;
    s.warnDecompressed = &PrintDecompressionWarning;
    s.decompress = &Decompress;
    s.convert = &Convert;
    s.describeImage = &DescribeImage;
}
