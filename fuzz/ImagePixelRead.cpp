// Reads pixels of an arbitrary block-compressed image the way the texture
// pixel readers do: one addressed pixel, a bilinear sample and a rectangle.
// The first byte picks the format, the next two the size (1 to 64), the next
// four the coordinates and the rectangle; the rest is the image, used only
// when it holds a whole image of that size (the caller's duty), in a buffer
// of exactly that size.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImagePixelAccess.h"
#include "Runtime/Logging/LogSystem.h"
#include "testing/ProgramEngine.h"

namespace
{
    const int32_t kFormats[] = {34, 41, 43, 45, 46, 47, 32, 33, 30, 48, 50, 53, 55, 59, 42, 64, 12, 4, 7, 3};
    bool Quiet(int, const char*, va_list) { return false; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    if (size < 7)
        return 0;
    const int32_t format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int32_t width = 1 + data[1] % 64, height = 1 + data[2] % 64;
    const uint64_t needed = ComputeTextureSize(width, height, format);
    if (size - 7 < needed)
        return 0;
    const std::vector<uint8_t> image(data + 7, data + 7 + needed);
    const int32_t x = (int8_t)data[3], y = (int8_t)data[4];
    GetImagePixelAt(image.data(), width, height, format, data[0] & 1, data[0] & 2, x, y);
    GetImagePixelBilinear(image.data(), width, height, format, data[0] & 1, data[0] & 2, x / 16.0f, y / 16.0f);
    const int32_t rx = (data[3] & 0x7F) % width, ry = (data[4] & 0x7F) % height;
    const int32_t rw = 1 + data[5] % 64, rh = 1 + data[6] % 64;
    std::vector<ColorRGBAf> out((size_t)rw * (size_t)rh);
    std::vector<ColorRGBA32> out32((size_t)rw * (size_t)rh);
    ReadImageRect(image.data(), width, height, format, rx, ry, rw, rh, out.data());
    ReadImageRect32(image.data(), width, height, format, rx, ry, rw, rh, out32.data());
    SetLogOutputHook(nullptr);
    return 0;
}
