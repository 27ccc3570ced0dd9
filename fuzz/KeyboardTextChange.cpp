// Text the on-screen keyboard receives comes from the person typing: the
// first bytes choose a limit, a selection and a starting length, the rest is
// UTF-8 (valid or not) split into the starting text and a run of typed
// replacements. Each change goes through the keyboard's rule and is applied
// as the input would apply an allowed one; the text must stay valid UTF-16
// and, once within the limit, within it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Classes/UI/KeyboardText.h"

namespace
{
    // A boundary at or before the offset that does not split a pair.
    size_t Boundary(const std::u16string& text, size_t offset)
    {
        offset = offset > text.size() ? text.size() : offset;
        if (offset > 0 && offset < text.size() && text[offset] >= 0xDC00 && text[offset] <= 0xDFFF)
            --offset;
        return offset;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t limit = data[0] % 24;
    const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const size_t split = rest.find('\n');
    std::u16string text = KeyboardTextFromUtf8(rest.substr(0, split));
    if (!IsWellFormedUtf16(text))
        std::abort();
    std::string_view typed = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
    size_t step = 0;
    while (!typed.empty())
    {
        const size_t end = typed.find('\t');
        const std::u16string replacement = KeyboardTextFromUtf8(typed.substr(0, end));
        typed = end == std::string_view::npos ? std::string_view() : typed.substr(end + 1);
        if (!IsWellFormedUtf16(replacement))
            std::abort();
        const bool withinLimit = limit == 0 || text.size() <= (size_t)limit;
        // The selection the input holds: somewhere in the text, or past it.
        const size_t location = (data[1] + step * 7) % (text.size() + 2);
        const size_t length = (data[2] + step * 3) % 4;
        ++step;
        const size_t start = location > text.size() ? location : Boundary(text, location);
        const size_t stop = start > text.size() ? start + length : Boundary(text, start + length < text.size() ? start + length : text.size());
        const size_t before = text.size();
        if (KeyboardShouldChangeText(text, start, stop - start, replacement, limit))
        {
            if (start > before || stop > before)
                std::abort();
            text.replace(start, stop - start, replacement);
        }
        if (!IsWellFormedUtf16(text))
            std::abort();
        if (withinLimit && limit != 0 && text.size() > (size_t)limit)
            std::abort();
        (void)ContainsEmoji(text);
    }
    return 0;
}
