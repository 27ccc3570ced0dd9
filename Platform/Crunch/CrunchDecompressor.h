#pragma once

// The crunch decompressor kit: the four calls the texture code makes to
// turn crunched data into ordinary block-compressed levels. This build has
// no decompressor (none is packaged for this platform and the data builder
// never writes crunched textures), so the kit refuses to open; tests put a
// kit of their own in its place.

#include <cstdint>

namespace crunch
{
struct TextureInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    uint32_t faces = 0;
    // 0 DXT1, 1 DXT3, 2 DXT5 ... 10 ETC1, 12 ETC2A.
    int32_t format = 0;
    // Data of older encoders carries 0.
    uint32_t formatVersion = 0;
};

using Context = void*;

struct Kit
{
    // Null when the data cannot be decoded.
    Context (*open)(const void* data, uint32_t size);
    bool (*getTextureInfo)(const void* data, uint32_t size, TextureInfo* info);
    // One level of every face at once, each face into its own destination.
    bool (*unpackLevel)(Context context, void** faces, uint32_t faceCount, uint32_t faceBytes, uint32_t rowPitch, uint32_t level);
    bool (*close)(Context context);
};

// The kit in use: the built-in one unless a test has installed another.
const Kit& GetKit();
// Null puts the built-in kit back.
void SetKit(const Kit* kit);
// Why the built-in kit refused, for the caller to report once.
const char* GetUnsupportedReason();
}
