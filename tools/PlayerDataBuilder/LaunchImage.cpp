/*
 * Paints a small fixed picture into an RGBA buffer and encodes it as PNG bytes. The rectangles are
 * drawn back to front, so a later one covers an earlier one.
 */
#include "tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include "Platform/AppShell/PngImage.h"

namespace
{
    // The right and bottom edges are exclusive, and nothing clips, so the rectangle must lie
    // inside the image.
    void Fill(appshell::Image& image, int x0, int y0, int x1, int y1, uint32_t rgb)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                // The colour 0x1B2A49 is stored as bytes 1B, 2A, 49, FF.
                uint8_t* p = &image.rgba[((size_t)y * image.width + x) * 4];
                p[0] = (uint8_t)(rgb >> 16);
                p[1] = (uint8_t)(rgb >> 8);
                p[2] = (uint8_t)rgb;
                p[3] = 0xFF;
            }
    }
}

std::vector<uint8_t> DrawLaunchImage()
{
    // The player's default window is 4:3; flat panels keep the picture the
    // same after the window's scaling.
    appshell::Image image;
    image.width = kLaunchImageWidth;
    image.height = kLaunchImageHeight;
    image.rgba.assign((size_t)image.width * image.height * 4, 0);
    Fill(image, 0, 0, 128, 96, 0x1B2A49);
    Fill(image, 24, 24, 104, 72, 0xE8B04B);
    Fill(image, 40, 40, 88, 56, 0x2E7D5B);
    Fill(image, 24, 80, 104, 84, 0x5C6F91);
    std::vector<uint8_t> bytes;
    appshell::EncodePngImage(image, bytes);
    return bytes;
}
