#pragma once

// The one packed CPU block of every texel of a volume or array texture:
// 32-byte aligned, under the texture label, allocated so that a failure
// answers null rather than aborting.

#include <cstdint>

class GfxDevice;
class Texture;
struct ImageReference;

struct TexturePixelBlock
{
    uint8_t* data = nullptr;

    TexturePixelBlock() = default;
    ~TexturePixelBlock() { Free(); }
    TexturePixelBlock(const TexturePixelBlock&) = delete;
    TexturePixelBlock& operator=(const TexturePixelBlock&) = delete;

    // A new buffer of the size filled with the byte; null on failure.
    static uint8_t* Allocate(uint64_t size, int32_t fill);
    void Take(uint8_t* buffer)
    {
        Free();
        data = buffer;
    }
    void Free();
};

// The size limit every layered texture shares: below 2 GB.
inline bool IsLayeredTextureTooLarge(uint64_t total)
{
    return total >= (1ull << 31);
}

// Level 0 of element 0 wrapped as an image and converted into the destination;
// false when the pixels (dataSize bytes) do not hold that image, as after a
// damaged read.
bool ExtractLayeredImage(const uint8_t* data, uint64_t dataSize, int32_t width, int32_t height, int32_t format,
                         ImageReference* destination, int32_t blitMode);
// The shared tail of an upload: the id table, the sampler settings and the debug name.
void FinishLayeredUpload(Texture& texture, GfxDevice& device);
// Whether the persistent manager can read the object again.
bool CanReloadFromOpenFile(const Texture& texture);
bool ReloadTextureFromDisk(Texture& texture);
// A texture whose block lives in a resource file reads it at once after
// loading: the bytes must be exactly the block's size.
bool ReadStreamedPixelBlock(Texture& texture, TexturePixelBlock& block, uint64_t dataSize, uint64_t spare);

// The creation checks the two array classes share, in their order: device
// support, format, width, height, then the element count against its
// maximum. The class name and count wording make the messages.
struct LayeredTextureLimits
{
    const char* className;
    const char* countName;
    bool supported;
    int32_t count;
    int32_t minCount;
    int32_t maxCount;
    int32_t reportedMaxCount;
};
bool CheckLayeredTextureCreation(const Texture& texture, const LayeredTextureLimits& limits, int32_t width, int32_t height,
                                 int32_t format);
void ReportLayeredTextureTooLarge(const Texture& texture, const char* className);

// What a reader found, checked before any byte is kept: the stored sizes
// must describe exactly the stored (or streamed) bytes, so that no upload or
// mip rebuild walks past the buffer. Logs and answers false otherwise.
bool AcceptLayeredReadLayout(const Texture& texture, bool layoutValid, uint64_t expectedBytes, uint64_t storedDataSize,
                             int32_t inlineBytes);

// The layered textures' part of a background upload request: format, file
// range, sizes and element layout (the caller marks itself uploaded).
void FillLayeredUploadRequest(const Texture& texture, void* request, int32_t format, int32_t depth, uint64_t dataSize,
                              uint64_t elementSize, int32_t elementCount);
// Starts the background upload of an unreadable texture's streamed block;
// false when the block is to be read at once instead.
bool BeginLayeredBackgroundUpload(Texture& texture, bool hasPixels);
