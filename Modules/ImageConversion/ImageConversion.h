#pragma once

// PNG and JPEG bytes into the pixels of a Texture2D, and the top level of a
// texture or any image into PNG bytes or a PNG file.

#include <cstdint>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class Texture2D;

// The 8 x 8 RGB24 placeholder of undecodable data (red on white, row 0 at
// the bottom), 192 bytes.
const uint8_t* GetImagePlaceholderPixels();

// compression is 0 or 2 (keep a DXT texture compressed when the device can).
bool LoadImage(Texture2D& texture, const uint8_t* bytes, size_t count, int32_t compression, bool markNonReadable);
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t count, int32_t compression, bool markNonReadable);
bool PrepareTextureForDecode(Texture2D& texture, int32_t format, int32_t width, int32_t height, bool compress,
                             ImageReference& image, dynamic_array<uint8_t>& temporary);

typedef void (*AppendBytesFunction)(dynamic_array<uint8_t>& output, const uint8_t* bytes, size_t count);
// Grows the capacity by half at a time (at least to what is needed).
void AppendBytes(dynamic_array<uint8_t>& output, const uint8_t* bytes, size_t count);
typedef bool (*ImageWriter)(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t channels,
                            dynamic_array<uint8_t>& output, AppendBytesFunction append);
// Rows from the image's last to its first, so the file is top-down.
bool WritePNG(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, int32_t channels,
              dynamic_array<uint8_t>& output, AppendBytesFunction append);
// RGBA32 for formats with alpha, else RGB24, converted first when needed.
bool EncodeImage(const ImageReference& image, dynamic_array<uint8_t>& output, ImageWriter writer);
bool EncodePNGToFile(const ImageReference& image, const core::string& path);

enum
{
    kTextureEncodePNG = 0,
};
// The texture's top level as PNG; compressed formats are refused.
bool EncodeTexture2D(Texture2D& texture, dynamic_array<uint8_t>& output, int32_t encodeFormat, uint32_t flags);
