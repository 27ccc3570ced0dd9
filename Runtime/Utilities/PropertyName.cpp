/*
 * Turns text into a 32-bit id with CRC-32; both constructors use the same function, so equal bytes
 * give equal ids and null gives 0.
 */
#include "Runtime/Utilities/PropertyName.h"

#include <cstring>

#include "Runtime/Utilities/CRC32.h"

int32_t PropertyNameIdFromString(const char* text, size_t length)
{
    if (text == nullptr)
        return 0;
    return (int32_t)Crc32End(Crc32UpdateBytes(Crc32Begin(), text, length));
}

PropertyName::PropertyName(const char* name) : id(name == nullptr ? 0 : PropertyNameIdFromString(name, std::strlen(name))) {}

PropertyName::PropertyName(const char* text, size_t length) : id(PropertyNameIdFromString(text, length)) {}
