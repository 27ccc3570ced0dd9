#pragma once

// What the device needs of the graphics-format table and the CPU pixel
// conversion, which live above the device: the engine installs them at
// start-up. Without them sizes come from the GL table alone and nothing
// converts.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

struct ImageReference;

struct FormatServicesGLES
{
    // Bytes of one image of the format and size.
    uint64_t (*imageSize)(int32_t graphicsFormat, int32_t width, int32_t height, int32_t depth) = nullptr;
    // Bytes per block (per pixel uncompressed).
    int32_t (*blockSize)(int32_t graphicsFormat) = nullptr;
    // The format table's flag word (float 0x80, depth 0x100, ...).
    uint32_t (*formatFlags)(int32_t graphicsFormat) = nullptr;
    // Colour bits of the format (0 when it has none).
    int32_t (*colorBits)(int32_t graphicsFormat) = nullptr;
    // Uncompressed pixels between formats; false when nothing converts them.
    bool (*convertPixels)(int32_t sourceFormat, const void* source, int32_t destinationFormat, void* destination,
                          uint32_t destinationRowBytes, int32_t width, int32_t height, int32_t depth) = nullptr;
    // The fallback format of one that is not supported (0 when none).
    int32_t (*fallbackFormat)(int32_t graphicsFormat) = nullptr;
    // Printed once per texture before a compressed format is decompressed.
    void (*warnDecompressed)(int32_t graphicsFormat) = nullptr;
    // The format's name in messages.
    core::string (*formatName)(int32_t graphicsFormat) = nullptr;
    // Colour plus alpha components.
    int32_t (*componentCount)(int32_t graphicsFormat) = nullptr;
    // The format's swizzle (sources 0..3 components, 4 zero, 5 one); false
    // when it reads its components in order.
    bool (*swizzle)(int32_t graphicsFormat, int32_t out[4]) = nullptr;
    // A CPU image's pixels, row bytes, graphics format and size; false for none.
    bool (*describeImage)(const ImageReference* image, uint8_t** pixels, int32_t* rowBytes, int32_t* graphicsFormat,
                          int32_t* width, int32_t* height) = nullptr;
};

FormatServicesGLES& GetFormatServicesGLES();

inline constexpr uint32_t kFormatServicesFloat = 0x80;
inline constexpr uint32_t kFormatServicesInteger = 0x40;
inline constexpr uint32_t kFormatServicesDepth = 0x100;
inline constexpr uint32_t kFormatServicesStencil = 0x200;

// Through the installed services, with safe answers when none is installed.
uint64_t FormatImageSizeGLES(int32_t graphicsFormat, int32_t width, int32_t height, int32_t depth);
int32_t FormatBlockSizeGLES(int32_t graphicsFormat);
uint32_t FormatFlagsGLES(int32_t graphicsFormat);
int32_t FormatColorBitsGLES(int32_t graphicsFormat);
