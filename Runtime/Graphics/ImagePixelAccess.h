#pragma once

// Pixels of CPU images one at a time and by rectangles: the per-format
// codec, clamp and repeat addressing, reads of block-compressed images that
// decode only the blocks they need, and the bilinear sample.

#include <cstdint>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/Color.h"

extern const char* const kUnsupportedPixelReadFormat;
extern const char* const kUnsupportedPixelWriteFormat;
extern const char* const kNoPartialDecompression;

// Clamp (set) or repeat addressing of one coordinate over a size.
int32_t AddressPixelCoordinate(int32_t value, int32_t size, bool clamp);

// One pixel of an uncompressed format; an unsupported format logs the read
// error and gives white.
ColorRGBAf GetImagePixel(const uint8_t* pixel, int32_t format);
// False (after the write error) when the format has no encoder.
bool SetImagePixel(uint8_t* pixel, const ColorRGBAf& color, int32_t format);

// Formats whose pixels can be read for any rectangle (ETC, EAC, ETC2, ASTC
// and the crunched ETC forms).
bool IsPartiallyDecompressibleFormat(int32_t format);

// The colour at (x, y) after addressing, for uncompressed and decodable
// compressed formats; the data holds the whole image.
ColorRGBAf GetImagePixelAt(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clampX, bool clampY,
                           int32_t x, int32_t y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int32_t width, int32_t height, int32_t format, bool clampX,
                                 bool clampY, float u, float v);

// Decoded pixels covering a rectangle of a compressed image: RGBA32, or
// RGBAFloat for BC6H. The buffer is the caller's (FreeDecodedRegion).
struct DecodedImageRegion
{
    uint8_t* buffer = nullptr;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t rowLength = 0;
    int32_t rows = 0;
    bool isFloat = false;
    bool decoded = false;
};
DecodedImageRegion DecompressImageRegion(const uint8_t* data, int32_t width, int32_t height, int32_t format, int32_t x,
                                         int32_t y, int32_t w, int32_t h);
void FreeDecodedRegion(DecodedImageRegion& region);
void CopyDecodedRegion(const DecodedImageRegion& region, int32_t x, int32_t y, int32_t w, int32_t h, ColorRGBA32* out);
void CopyDecodedRegion(const DecodedImageRegion& region, int32_t x, int32_t y, int32_t w, int32_t h, ColorRGBAf* out);

// Rectangles of one level: the outputs are packed w elements a row.
bool ReadImageRect(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                   int32_t w, int32_t h, ColorRGBAf* out);
bool ReadImageRect32(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                     int32_t w, int32_t h, ColorRGBA32* out);
bool WriteImageRect(uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y, int32_t w,
                    int32_t h, int64_t count, const ColorRGBAf* in);
