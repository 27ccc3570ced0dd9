/*
 * Searches bytes for a needle: memchr jumps to each candidate first byte and memcmp checks the
 * remaining ones, while the view's Find passes in its own data and length.
 */
#include "Runtime/Utilities/StringRef.h"

size_t FindInChars(const char* text, size_t textLength, const char* needle, size_t position, size_t needleLength)
{
    if (needleLength == 0)
        return position;
    // The second test subtracts instead of adding, since position + needleLength could wrap
    // around.
    if (position > textLength || needleLength > textLength - position)
        return (size_t)-1;
    const char first = needle[0];
    // Last start at which the needle still fits: text length 5 and needle length 2 give text + 3.
    const char* const last = text + (textLength - needleLength);
    // memchr finds the candidates far faster than a byte loop on long texts.
    for (const char* at = text + position; at <= last; ++at)
    {
        at = static_cast<const char*>(std::memchr(at, first, (size_t)(last - at) + 1));
        if (at == nullptr)
            break;
        if (std::memcmp(at + 1, needle + 1, needleLength - 1) == 0)
            return (size_t)(at - text);
    }
    return (size_t)-1;
}

size_t StringRef::Find(const char* needle, size_t position, size_t needleLength) const
{
    return FindInChars(data, length, needle, position, needleLength);
}
