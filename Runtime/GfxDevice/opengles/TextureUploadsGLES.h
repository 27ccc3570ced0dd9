#pragma once

// Texture uploads of whole mip chains and rectangles, in the texture's own
// format or, when the context cannot sample it, in its fallback format
// converted on the CPU; and reading a framebuffer's pixels back into CPU
// memory.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

// The format the context samples for the given one (itself when nothing better exists).
int ChooseUploadFormat(const GraphicsCaps& caps, int graphicsFormat);

struct TextureUploadGLES
{
    const uint8_t* data = nullptr;
    // Bytes from one face or layer to the next (each holds its whole mip chain).
    uint64_t faceStride = 0;
    int graphicsFormat = 8;
    int width = 1, height = 1;
    // Depth slices of a 3D texture, layers of an array, cubes of a cube array.
    int depth = 1;
    int mipCount = 1;
    // 2 2D, 3 3D, 4 cube, 5 2D array, 6 cube array.
    int dimension = 2;
};

// Binds, allocates and uploads every face or layer and every mip; the record
// takes the format and size. Returns the bytes uploaded.
uint64_t UploadTextureLevels(CallLayerGLES& layer, TextureUnitCacheGLES& units, TextureRecordGLES& record,
                             const TextureUploadGLES& upload);
// One rectangle of one mip, converted first when the format falls back.
void UploadTextureRect(CallLayerGLES& layer, TextureUnitCacheGLES& units, TextureRecordGLES& record, int graphicsFormat,
                       const uint8_t* data, int mip, int x, int y, int width, int height);

// Converts one level into the destination format; when nothing can convert
// it the destination is zero-filled and the format is reported once.
void ConvertLevelForUpload(int sourceFormat, const uint8_t* source, int destinationFormat, uint8_t* destination,
                           int width, int height, int depth);

enum ReadbackPathGLES
{
    kReadbackDirect,
    kReadbackConverted,
    kReadbackFailed,
};

struct ReadbackTargetGLES
{
    uint8_t* pixels = nullptr;
    int rowBytes = 0;
    int graphicsFormat = 8;
    int width = 0, height = 0;
};

// Reads a rectangle of the bound read framebuffer, whose colour is of the
// source format, into the image at the destination offset.
ReadbackPathGLES ReadPixelsInto(CallLayerGLES& layer, int sourceFormat, const ReadbackTargetGLES& image, int x, int y,
                                int width, int height, int destinationX, int destinationY);
