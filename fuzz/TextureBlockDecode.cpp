// Decodes arbitrary bytes as compressed texture blocks: the first byte picks
// the format (ETC, ETC2, EAC, PVRTC, ASTC and some without a decoder), the
// next two the width and height (1 to 128), the rest is the block data,
// copied into a buffer of exactly its size. A short source is refused, and
// nothing reads past the source or writes past the destination.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/TextureDecompression.h"
#include "testing/ProgramEngine.h"

namespace
{
    const int32_t kFormats[] = {34, 41, 42, 43, 44, 45, 46, 47, 30, 31, 32, 33, 48, 49, 50, 51,
                                52, 53, 54, 55, 56, 57, 58, 59, 10, 12, 24, 64};
    // Destination formats the decoders write besides RGBA32.
    const int32_t kDestinations[] = {4, 7, 13, 62, 63};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size < 3)
        return 0;
    const int32_t format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int32_t destination = kDestinations[(data[0] >> 5) % 5];
    const int32_t width = 1 + data[1] % 128, height = 1 + data[2] % 128;
    std::vector<uint8_t> source(data + 3, data + size);
    const int32_t padWidth = width + (data[1] >> 7);
    std::vector<uint8_t> out((size_t)padWidth * (size_t)height * (size_t)std::max(GetDecompressedBytesPerPixel(format, destination), 1));
    DecompressTextureImage(format, destination, width, height, source.empty() ? nullptr : source.data(), source.size(),
                           padWidth, height, out.data());
    return 0;
}
