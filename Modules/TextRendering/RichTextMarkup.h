#pragma once

// The markup tags of rich text: each recognised tag of a UTF-16 string
// becomes one FormatChange; tags that do not nest are dropped together, so
// the string is then laid out as plain text.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Color.h"

enum FormatChangeFlags : int32_t
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 0x10,
    kFormatQuad = 0x20,
    kFormatClosing = 0x8000,
};

struct FormatChange
{
    // Index of the tag's "<" and the code units of the tag text (0 for a
    // quad's automatic close).
    int32_t start = 0;
    int32_t length = 0;
    int32_t style = 0;
    ColorRGBA32 color = ColorRGBA32(0xFFFFFFFFu);
    int32_t size = 0;
    int32_t material = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    int32_t flags = 0;
};
static_assert(sizeof(FormatChange) == 44, "a format change is 44 bytes");

// Fills formats (emptied first) with the tags of the text in string order.
void GetFormatString(const uint16_t* text, int32_t length, std::vector<FormatChange>& formats);
