/*
 * Unpacks Crunch data into one new block that holds a mip chain for each image, one after another,
 * starting at the requested first mip. The size and format arguments describe the input on entry
 * and are overwritten only on success. The caller then owns the block; each failure logs an error
 * and returns null, with the context closed and any block freed.
 */
#include "Runtime/Graphics/CrunchDecompression.h"

#include <algorithm>
#include <atomic>

#include "Platform/Crunch/CrunchDecompressor.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
// Set by the first failure that has a reason to give, so that reason is logged once per process,
// even with several threads loading.
std::atomic<bool> gReasonLogged{false};

// Crunch formats not listed keep the format the caller passed in.
int32_t OutputFormat(int32_t crunchFormat, int32_t format)
{
    switch (crunchFormat)
    {
        case 0: return 10;
        case 1: return 11;
        case 2: return 12;
        case 10: return 34;
        case 12: return 47;
        default: return format;
    }
}

uint32_t CrunchBitsPerTexel(int32_t crunchFormat)
{
    static const uint8_t kBits[13] = {4, 8, 8, 8, 8, 8, 8, 8, 8, 4, 4, 4, 8};
    return (crunchFormat >= 0 && crunchFormat < 13) ? kBits[crunchFormat] : 8;
}
}

uint8_t* DecompressCrunchData(const uint8_t* data, uint32_t& size, int32_t& format, int32_t mipCount, int32_t width,
                              int32_t height, int32_t imageCount, MemLabelId label, int32_t firstMip)
{
    const crunch::Kit& kit = crunch::GetKit();
    crunch::Context context = data != nullptr ? kit.open(data, size) : nullptr;
    crunch::TextureInfo info;
    if (context == nullptr || !kit.getTextureInfo(data, size, &info))
    {
        const char* reason = crunch::GetUnsupportedReason();
        if (context == nullptr && reason != nullptr && !gReasonLogged.exchange(true))
            ErrorString(reason);
        if (context != nullptr)
            kit.close(context);
        ErrorString("Failed getting crunch texture info.");
        return nullptr;
    }
    if (info.formatVersion != 1)
    {
        kit.close(context);
        ErrorString("The texture could not be loaded because it has been encoded with an older version of Crunch. This can happen when loading AssetBundles containing Crunch-compressed textures built with Vezoz version prior to 6.1");
        return nullptr;
    }
    const int32_t outFormat = OutputFormat(info.format, format);
    mipCount = std::max(mipCount, 1);
    imageCount = std::max(imageCount, 1);
    // Keeps at least the last level: with 5 mips, a firstMip of 9 becomes 4.
    const int32_t first = std::clamp(firstMip, 0, mipCount - 1);
    int32_t w = std::max(width >> first, 1), h = std::max(height >> first, 1);
    const uint64_t chain = CalculateMipChainSize(w, h, outFormat, mipCount - first);
    const uint64_t total = chain * (uint64_t)imageCount;
    // The upper limit also makes the later cast of total to 32 bits lossless.
    if (width <= 0 || height <= 0 || chain == 0 || total > 0x7FFFFFFFu)
    {
        kit.close(context);
        ErrorString("Failed unpacking crunch mip level.");
        return nullptr;
    }
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel((size_t)total, label, 16, __FILE__, __LINE__));
    dynamic_array<void*> faces(kMemTempAlloc);
    faces.resize_initialized((size_t)imageCount, nullptr);
    uint64_t offset = 0;
    for (int32_t level = first; level < mipCount; ++level)
    {
        const uint64_t levelSize = ComputeTextureSize(w, h, outFormat);
        // With a chain of 1000 bytes and an offset of 800, image 2 is written at byte 2800.
        for (int32_t i = 0; i < imageCount; ++i)
            faces[i] = block + chain * (uint64_t)i + offset;
        // Rows are counted in 4x4 blocks, and 16 texels at n bits take 2n bytes. A width of 10 at
        // 4 bits gives 3 blocks of 8 bytes, so 24.
        const uint32_t rowPitch = (uint32_t)((w + 3) / 4) * (2 * CrunchBitsPerTexel(info.format));
        if (!kit.unpackLevel(context, faces.data(), (uint32_t)imageCount, (uint32_t)levelSize, rowPitch, (uint32_t)level))
        {
            FreeWithLabel(block, label);
            kit.close(context);
            ErrorString("Failed unpacking crunch mip level.");
            return nullptr;
        }
        offset += levelSize;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    // A failed close discards the unpacked data too.
    if (!kit.close(context))
    {
        FreeWithLabel(block, label);
        ErrorString("Failed crunch end.");
        return nullptr;
    }
    size = (uint32_t)total;
    format = outFormat;
    return block;
}
