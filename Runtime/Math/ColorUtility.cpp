/*
 * Parses HTML-style colour text, approximates the colour of a temperature in kelvin, and reports
 * the active colour space. The first two depend on their arguments alone. The colour space comes
 * from a callback held in an atomic pointer, which another module installs or clears through
 * SetActiveColorSpaceQuery.
 */
#include "Runtime/Math/ColorUtility.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Utilities/Word.h"

namespace
{
struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

// Matched in this order; only "grey" is known, not the other spelling.
const NamedColor kNamedColors[] = {
    {"red", ColorRGBA32(255, 0, 0, 255)},
    {"cyan", ColorRGBA32(0, 255, 255, 255)},
    {"blue", ColorRGBA32(0, 0, 255, 255)},
    {"darkblue", ColorRGBA32(0, 0, 160, 255)},
    {"lightblue", ColorRGBA32(173, 216, 230, 255)},
    {"purple", ColorRGBA32(128, 0, 128, 255)},
    {"yellow", ColorRGBA32(255, 255, 0, 255)},
    {"lime", ColorRGBA32(0, 255, 0, 255)},
    {"fuchsia", ColorRGBA32(255, 0, 255, 255)},
    {"white", ColorRGBA32(255, 255, 255, 255)},
    {"silver", ColorRGBA32(192, 192, 192, 255)},
    {"grey", ColorRGBA32(128, 128, 128, 255)},
    {"black", ColorRGBA32(0, 0, 0, 255)},
    {"orange", ColorRGBA32(255, 165, 0, 255)},
    {"brown", ColorRGBA32(165, 42, 42, 255)},
    {"maroon", ColorRGBA32(128, 0, 0, 255)},
    {"green", ColorRGBA32(0, 128, 0, 255)},
    {"olive", ColorRGBA32(128, 128, 0, 255)},
    {"navy", ColorRGBA32(0, 0, 128, 255)},
    {"teal", ColorRGBA32(0, 128, 128, 255)},
    {"aqua", ColorRGBA32(0, 255, 255, 255)},
    {"magenta", ColorRGBA32(255, 0, 255, 255)},
    {"transparent", ColorRGBA32(0, 0, 0, 0)},
};

// Compares character ranges instead of using the C library test, so neither the locale nor a
// negative char value matters.
bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

float Limit01(float v)
{
    return v < 0.0f ? 0.0f : std::min(v, 1.0f);
}

std::atomic<ActiveColorSpaceQuery> g_ActiveColorSpaceQuery{nullptr};
}

bool ParseHtmlColor(const core::string& text, ColorRGBA32* result)
{
    *result = ColorRGBA32(0xFFFFFFFFu);
    const size_t n = text.size();
    const char* chars = text.c_str();
    if (n == 0 || chars[0] != '#')
    {
        // Text without a leading # can only be a name. The empty string also comes here and
        // matches nothing.
        for (const NamedColor& named : kNamedColors)
        {
            // Both texts must end together; an embedded terminator is no end.
            if (n == std::strlen(named.name) && StrICmp(chars, named.name) == 0)
            {
                *result = named.color;
                return true;
            }
        }
        return false;
    }

    // The longest form is # and eight digits, which is also what bounds the digits buffer.
    if (n > 9)
        return false;
    for (size_t i = 1; i < n; ++i)
        if (!IsHexDigit(chars[i]))
            return false;

    char digits[8];
    size_t digitCount = 0;
    // Short forms repeat each digit, so both forms reach the decoder as digit pairs. A length that
    // fits no form, such as a lone #, is refused below.
    if (n == 4 || n == 5)
    {
        // #F08 is #FF0088.
        for (size_t i = 1; i < n; ++i)
        {
            digits[digitCount++] = chars[i];
            digits[digitCount++] = chars[i];
        }
    }
    else if (n == 7 || n == 9)
    {
        for (size_t i = 1; i < n; ++i)
            digits[digitCount++] = chars[i];
    }
    else
        return false;

    // Starting from the opaque white already in the result supplies the alpha when the text has
    // none: #F08 decodes three bytes, giving 255, 0, 136 and leaving alpha at 255.
    std::uint8_t bytes[4] = {result->r, result->g, result->b, result->a};
    HexStringToBytes(digits, digitCount / 2, bytes);
    *result = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

ColorRGBAf ColorTemperatureToRGB(float kelvin)
{
    // The fits work in thousands of kelvin, so t runs from 1 to 40 and 6500 K is 6.5.
    const float t = kelvin < 1000.0f ? 1.0f : std::min(kelvin, 40000.0f) / 1000.0f;
    const float u = t * t;
    float r, g, b;
    // Below 6570 K red is full and blue is fitted; above it blue is full and red is fitted. At
    // 6500 K green comes to about 0.943 and blue to about 0.983.
    if (t < 6.57f)
    {
        r = 1.0f;
        g = (111.543f * u + 414.271f * t - 399.809f) / (84.7356f * u + 164.143f * t + 2779.24f);
    }
    else
    {
        r = (0.000633715f * u + 0.216422f * t + 1.35651f) / (0.918711f * t - 3.24223f);
        g = (0.689955f * u + 734.616f * t + 1370.38f) / (1699.87f * t - 4625.69f);
    }
    if (t > 6.57f)
        b = 1.0f;
    else
        b = (183.62f * u - 523.53f * t + 348.963f) / (78.8614f * u - 214.52f * t + 2848.82f);
    // The fits leave [0, 1] in places: near 1400 K the blue numerator is about -24, and just above
    // 6570 K red is about 1.004.
    return ColorRGBAf(Limit01(r), Limit01(g), Limit01(b), 1.0f);
}

int GetActiveColorSpace()
{
    // The pointer is loaded once, so clearing the query between the test and the call cannot lead
    // to a call through null. The acquire pairs with the release in SetActiveColorSpaceQuery,
    // making what the installer wrote beforehand visible here.
    const ActiveColorSpaceQuery query = g_ActiveColorSpaceQuery.load(std::memory_order_acquire);
    int colorSpace = -1;
    if (query == nullptr || !query(&colorSpace))
        return -1;
    return colorSpace;
}

void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query)
{
    g_ActiveColorSpaceQuery.store(query, std::memory_order_release);
}
