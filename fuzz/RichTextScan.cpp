// Arbitrary UTF-16 through the rich-text tag scan: no read outside the text,
// and the records it keeps are empty or nest, each inside the string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Modules/TextRendering/RichTextMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> text(size / 2);
    if (!text.empty())
        std::memcpy(text.data(), data, text.size() * 2);
    std::vector<FormatChange> formats;
    GetFormatString(text.data(), static_cast<int32_t>(text.size()), formats);
    std::vector<int32_t> stack;
    for (const FormatChange& f : formats)
    {
        if (f.start < 0 || f.length < 0 || static_cast<size_t>(f.start) + f.length > text.size())
            std::abort();
        if ((f.flags & kFormatClosing) == 0)
            stack.push_back(f.flags);
        else if (stack.empty() || stack.back() != (f.flags & ~kFormatClosing))
            std::abort();
        else
            stack.pop_back();
    }
    if (!stack.empty())
        std::abort();
    return 0;
}
