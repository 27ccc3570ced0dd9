#pragma once

// What the Metal device needs of the texture formats and the CPU image code,
// which live above the device: sizes, the decompressor and pixel
// conversion. The engine installs them at start-up; without them nothing
// is uploaded, converted or read back.

#include <cstdint>

struct ImageReference;

struct MetalImageServices
{
    // Bytes of one image of a texture format (block rules included).
    uint64_t (*textureSize)(int32_t width, int32_t height, int32_t textureFormat) = nullptr;
    int32_t (*rowBytes)(int32_t width, int32_t textureFormat) = nullptr;
    // The smallest image a format holds: 16 and 8 texels for PVRTC, 4 for 4x4 blocks, else 1.
    int32_t (*minimumSize)(int32_t textureFormat) = nullptr;
    bool (*isCompressed)(int32_t textureFormat) = nullptr;
    int32_t (*textureFormatOf)(int32_t graphicsFormat) = nullptr;
    bool (*isSRGB)(int32_t graphicsFormat) = nullptr;
    // A compressed format the device cannot sample, and its warning.
    bool (*shouldDecompress)(int32_t textureFormat, bool sRGB) = nullptr;
    void (*warnDecompressed)(int32_t textureFormat) = nullptr;
    // One image decoded into 32-bit RGBA rows of its width.
    bool (*decompress)(int32_t sourceFormat, int32_t width, int32_t height, const uint8_t* source, uint64_t sourceBytes,
                       uint8_t* destination) = nullptr;
    // width x height pixels between texture formats; with flip the source's
    // rows are turned upside down in place first.
    void (*convert)(int32_t sourceFormat, uint8_t* source, int32_t sourceRowBytes, int32_t destinationFormat, uint8_t* destination,
                    int32_t destinationRowBytes, int32_t width, int32_t height, bool flip) = nullptr;
    // A CPU image's pixels, row bytes, texture format and size; false for none.
    bool (*describeImage)(const ImageReference* image, uint8_t** pixels, int32_t* rowBytes, int32_t* textureFormat, int32_t* width,
                          int32_t* height) = nullptr;

    bool Installed() const { return convert != nullptr; }
};

MetalImageServices& GetMetalImageServices();
