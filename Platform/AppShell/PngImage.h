#pragma once

// PNG images of the bundle (the launch image) through libpng: any colour
// type and depth becomes RGBA with 8 bits a channel. A damaged file gives a
// clear error text and no image.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AppShell/Views.h"

namespace appshell
{
    // Images larger than this on either side are refused before any pixel
    // memory is taken.
    constexpr int kMaxPngImageSide = 8192;

    bool DecodePngImage(const uint8_t* data, size_t size, Image& image, std::string& error);
    bool ReadPngImageFile(const std::string& path, Image& image, std::string& error);
    // RGBA, 8 bits a channel, fixed compression: the same image gives the
    // same bytes.
    bool EncodePngImage(const Image& image, std::vector<uint8_t>& bytes);
}
