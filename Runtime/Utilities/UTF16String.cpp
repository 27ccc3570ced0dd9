#include "Runtime/Utilities/UTF16String.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/UTFConversion.h"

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
    if (!ConvertUTF8ToUTF16(utf8, byteLength, text, &units))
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
