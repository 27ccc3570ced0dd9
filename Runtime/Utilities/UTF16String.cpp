#include "Runtime/Utilities/UTF16String.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

bool DecodeUTF8ToUTF16(const char* utf8, size_t length, UTF16* out, size_t* count)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(utf8);
    size_t n = 0;
    size_t i = 0;
    while (i < length)
    {
        uint32_t c = p[i];
        size_t extra;
        uint32_t minimum;
        if (c < 0x80) { extra = 0; minimum = 0; }
        else if ((c & 0xE0) == 0xC0) { extra = 1; minimum = 0x80; c &= 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; minimum = 0x800; c &= 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; minimum = 0x10000; c &= 0x07; }
        else { *count = 0; return false; }

        if (i + extra >= length)
        {
            *count = 0;
            return false;
        }
        for (size_t k = 1; k <= extra; ++k)
        {
            uint8_t b = p[i + k];
            if ((b & 0xC0) != 0x80)
            {
                *count = 0;
                return false;
            }
            c = (c << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogate code points and values past U+10FFFF are illegal.
        if (c < minimum || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        {
            *count = 0;
            return false;
        }
        if (c >= 0x10000)
        {
            c -= 0x10000;
            out[n++] = static_cast<UTF16>(0xD800 + (c >> 10));
            out[n++] = static_cast<UTF16>(0xDC00 + (c & 0x3FF));
        }
        else
        {
            out[n++] = static_cast<UTF16>(c);
        }
        i += extra + 1;
    }
    *count = n;
    return true;
}

UTF16String::UTF16String(MemLabelId memLabel)
    : text(nullptr), length(0), owns(false), label(memLabel)
{
}

UTF16String::UTF16String(const char* utf8, MemLabelId memLabel)
    : text(nullptr), length(0), owns(false), label(memLabel)
{
    if (utf8 != nullptr)
        AssignUTF8(utf8, std::strlen(utf8));
}

UTF16String::UTF16String(const UTF16String& other, MemLabelId memLabel)
    : text(nullptr), length(0), owns(false), label(memLabel)
{
    *this = other;
}

UTF16String::UTF16String(const UTF16String& other)
    : UTF16String(other, other.label)
{
}

UTF16String::~UTF16String()
{
    FreeOwned();
}

void UTF16String::FreeOwned()
{
    if (owns && text != nullptr)
        FreeWithLabel(text, label);
    text = nullptr;
    length = 0;
    owns = false;
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this == &other)
        return *this;
    FreeOwned();
    if (other.length <= 0 || other.text == nullptr)
        return *this;
    size_t bytes = static_cast<size_t>(other.length) * sizeof(UTF16);
    text = static_cast<UTF16*>(AllocateWithLabel(bytes, label, 16));
    if (text == nullptr)
        return *this;
    std::memcpy(text, other.text, bytes);
    length = other.length;
    owns = true;
    return *this;
}

void UTF16String::AssignUTF8(const char* utf8, size_t byteLength)
{
    if (byteLength == 0)
        return;
    text = static_cast<UTF16*>(AllocateWithLabel(byteLength * sizeof(UTF16), label, 16));
    if (text == nullptr)
        return;
    owns = true;
    size_t units = 0;
    if (!DecodeUTF8ToUTF16(utf8, byteLength, text, &units))
        units = 0;
    length = static_cast<int32_t>(units);
}

void UTF16String::CopyString(const char* utf8, size_t byteLength)
{
    FreeOwned();
    if (utf8 != nullptr)
        AssignUTF8(utf8, byteLength);
}

void UTF16String::BorrowString(const UTF16* chars, int32_t count)
{
    FreeOwned();
    if (chars == nullptr || count <= 0)
        return;
    text = const_cast<UTF16*>(chars);
    length = count;
    owns = false;
}
