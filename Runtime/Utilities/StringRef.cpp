#include "Runtime/Utilities/StringRef.h"

size_t FindInChars(const char* text, size_t textLength, const char* needle, size_t position, size_t needleLength)
{
    if (needleLength == 0)
        return position;
    if (position > textLength || needleLength > textLength - position)
        return (size_t)-1;
    const char first = needle[0];
    const size_t last = textLength - needleLength;
    for (size_t i = position; i <= last; ++i)
    {
        if (text[i] != first)
            continue;
        if (std::memcmp(text + i + 1, needle + 1, needleLength - 1) == 0)
            return i;
    }
    return (size_t)-1;
}

size_t StringRef::Find(const char* needle, size_t position, size_t needleLength) const
{
    return FindInChars(data, length, needle, position, needleLength);
}
