// The bundle's launch image is read with libpng from outside bytes: any
// input either decodes to a whole RGBA image within the size limit or fails
// with an error text and no image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/AppShell/PngImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    appshell::Image image;
    std::string error;
    if (appshell::DecodePngImage(data, size, image, error))
    {
        if (image.width <= 0 || image.height <= 0 || image.width > appshell::kMaxPngImageSide ||
            image.height > appshell::kMaxPngImageSide || image.rgba.size() != (size_t)image.width * image.height * 4)
            std::abort();
    }
    else if (error.empty() || image.width != 0 || !image.rgba.empty())
        std::abort();
    return 0;
}
