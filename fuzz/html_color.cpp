// HTML-style colour strings of rich-text markup over arbitrary bytes: the
// parser must never read outside the text, and a refusal leaves opaque white.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Math/ColorUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string text(reinterpret_cast<const char*>(data), size, kMemString);
    ColorRGBA32 result(0u);
    if (!ParseHtmlColor(text, &result) && result.GetUInt32() != 0xFFFFFFFFu)
        std::abort();
    return 0;
}
