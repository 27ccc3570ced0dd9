#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    inline bool IsParseWhiteSpace(char c)
    {
        return (c >= 9 && c <= 13) || c == ' ';
    }

    inline bool IsDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    // Shared by the four integer parsers: skip white space, one sign, digits.
    template<typename T>
    T ParseInteger(StringRef text, bool* negative)
    {
        *negative = false;
        size_t i = 0;
        while (i < text.length && IsParseWhiteSpace(text.data[i]))
            ++i;
        if (i == text.length)
            return 0;
        if (text.data[i] == '+' || text.data[i] == '-')
        {
            *negative = text.data[i] == '-';
            ++i;
            if (i == text.length)
                return 0;
        }
        T value = 0;
        for (; i < text.length && IsDigit(text.data[i]); ++i)
            value = static_cast<T>(value * 10 + static_cast<T>(text.data[i] - '0'));
        return value;
    }

    core::string FormatNumber(const char* format, ...)
    {
        char buffer[64];
        va_list ap;
        va_start(ap, format);
        int n = VsnprintfBounded(buffer, sizeof(buffer), format, ap);
        va_end(ap);
        if (n < 0)
            n = 0;
        return core::string(buffer, static_cast<size_t>(n), kMemString);
    }

    template<typename Out>
    void SplitImpl(StringRef text, char separator, int maxParts, Out&& out)
    {
        const char* p = text.data;
        const char* end = text.data + text.length;
        if (maxParts == 1)
        {
            if (text.length != 0)
                out(p, text.length);
            return;
        }
        int count = 0;
        while (p < end)
        {
            while (p < end && *p == separator)
                ++p;
            if (p == end)
                break;
            if (maxParts >= 2 && count == maxParts - 1)
            {
                out(p, static_cast<size_t>(end - p));
                return;
            }
            const char* start = p;
            while (p < end && *p != separator)
                ++p;
            out(start, static_cast<size_t>(p - start));
            ++count;
        }
    }
}

core::string IntToString(int32_t value)
{
    return FormatNumber("%i", value);
}

core::string UnsignedToString(uint32_t value)
{
    return FormatNumber("%u", value);
}

core::string Int64ToString(int64_t value)
{
    return FormatNumber("%lli", static_cast<long long>(value));
}

core::string UInt64ToString(uint64_t value)
{
    return FormatNumber("%llu", static_cast<unsigned long long>(value));
}

core::string DoubleToString(double value)
{
    // "%f" of the largest doubles runs past 300 digits.
    char buffer[400];
    int n = SnprintfBounded(buffer, sizeof(buffer), "%f", value);
    if (n < 0)
        n = 0;
    if (static_cast<size_t>(n) >= sizeof(buffer))
        n = sizeof(buffer) - 1;
    return core::string(buffer, static_cast<size_t>(n), kMemString);
}

core::string FormatBytes(int64_t bytes)
{
    if (bytes < 0)
        return core::string("Unknown", kMemString);
    if (bytes < 512)
        return FormatTempString("%lld B", static_cast<long long>(bytes));
    if (bytes < 0x80000)
        return FormatTempString("%01.1f KB", static_cast<double>(bytes) / 1024.0);
    if (bytes < 0x20000000)
        return FormatTempString("%01.1f MB", static_cast<double>(bytes / 1024) / 1024.0);
    return FormatTempString("%01.2f GB", static_cast<double>(bytes / 1048576) / 1024.0);
}

void BytesToHexString(const void* bytes, size_t count, char* output)
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        output[i * 2] = kDigits[p[i] >> 4];
        output[i * 2 + 1] = kDigits[p[i] & 0xF];
    }
}

namespace
{
    inline uint8_t HexDigitValue(char c)
    {
        if (c >= '0' && c <= '9')
            return static_cast<uint8_t>(c - '0');
        if (c >= 'A' && c <= 'Z')
            return static_cast<uint8_t>(c - 'A' + 10);
        return static_cast<uint8_t>(c - 'a' + 10);
    }
}

void HexStringToBytes(const char* hex, size_t count, void* output)
{
    uint8_t* out = static_cast<uint8_t*>(output);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>((HexDigitValue(hex[i * 2]) << 4) + HexDigitValue(hex[i * 2 + 1]));
}

core::string Hash128ToString(const Hash128& hash)
{
    char buffer[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(buffer + i * 2, 3, "%02hhx", hash.hashData.bytes[i]);
    return core::string(buffer, 32, kMemString);
}

core::string GUIDToString(const uint32_t data[4])
{
    static const char kDigits[] = "0123456789abcdef";
    char buffer[32];
    for (int word = 0; word < 4; ++word)
    {
        uint32_t v = data[word];
        for (int nibble = 0; nibble < 8; ++nibble)
            buffer[word * 8 + nibble] = kDigits[(v >> (nibble * 4)) & 0xF];
    }
    return core::string(buffer, 32, kMemString);
}

int32_t StringToInt(StringRef text)
{
    bool negative;
    uint32_t v = ParseInteger<uint32_t>(text, &negative);
    return static_cast<int32_t>(negative ? 0u - v : v);
}

uint32_t StringToUInt(StringRef text)
{
    bool negative;
    uint32_t v = ParseInteger<uint32_t>(text, &negative);
    return negative ? 0u : v;
}

int64_t StringToInt64(StringRef text)
{
    bool negative;
    uint64_t v = ParseInteger<uint64_t>(text, &negative);
    return static_cast<int64_t>(negative ? 0ull - v : v);
}

uint64_t StringToUInt64(StringRef text)
{
    bool negative;
    uint64_t v = ParseInteger<uint64_t>(text, &negative);
    return negative ? 0ull : v;
}

float StringToFloatSimple(StringRef text, size_t* consumed)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.length && (text.data[i] == '+' || text.data[i] == '-'))
    {
        negative = text.data[i] == '-';
        ++i;
    }
    double value = 0.0;
    for (; i < text.length && IsDigit(text.data[i]); ++i)
        value = value * 10.0 + static_cast<double>(text.data[i] - '0');
    if (i < text.length && text.data[i] == '.')
    {
        ++i;
        double scale = 0.1;
        for (; i < text.length && IsDigit(text.data[i]); ++i)
        {
            value += static_cast<double>(text.data[i] - '0') * scale;
            scale *= 0.1;
        }
    }
    if (negative)
        value = -value;
    if (consumed != nullptr)
        *consumed = i;
    return static_cast<float>(value);
}

void SplitString(StringRef text, char separator, std::vector<core::string>& output, int maxParts)
{
    SplitImpl(text, separator, maxParts, [&output](const char* p, size_t n) {
        output.emplace_back(p, n, kMemString);
    });
}

void SplitStringToRefs(StringRef text, char separator, std::vector<StringRef>& output, int maxParts)
{
    SplitImpl(text, separator, maxParts, [&output](const char* p, size_t n) {
        output.emplace_back(p, n);
    });
}

bool BeginsWith(const char* text, const char* prefix)
{
    while (*prefix != 0)
    {
        if (*text != *prefix)
            return false;
        ++text;
        ++prefix;
    }
    return true;
}

bool BeginsWith(const core::string& text, const core::string& prefix)
{
    return text.size() >= prefix.size() && std::memcmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    while (*prefix != 0)
    {
        if (ToLowerAscii(*text) != ToLowerAscii(*prefix))
            return false;
        ++text;
        ++prefix;
    }
    return true;
}

bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    return length >= suffixLength && std::strncmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool EqualsCaseInsensitive(const char* a, size_t aLength, const char* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    return true;
}

bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    if (length < suffixLength)
        return false;
    const char* t = text + length - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i)
    {
        if (ToLowerAscii(t[i]) != ToLowerAscii(suffix[i]))
            return false;
        if (t[i] == 0)
            break;
    }
    return true;
}

int StrCmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y)
    {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

int StrICmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y)
    {
        unsigned char cx = static_cast<unsigned char>(ToLowerAscii(static_cast<char>(*x)));
        unsigned char cy = static_cast<unsigned char>(ToLowerAscii(static_cast<char>(*y)));
        if (cx != cy || cx == 0)
            return static_cast<int>(cx) - static_cast<int>(cy);
    }
}

int StrNCmp(const char* a, const char* b, size_t n)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (size_t i = 0; i < n; ++i)
    {
        if (x[i] == 0 || x[i] != y[i])
            return static_cast<int>(x[i]) - static_cast<int>(y[i]);
    }
    return 0;
}

const char* StrStr(const char* text, const char* pattern)
{
    return std::strstr(text, pattern);
}

const char* StrNStr(const char* text, const char* pattern, size_t n)
{
    size_t patternLength = std::strlen(pattern);
    if (patternLength == 0)
        return text;
    if (n < patternLength)
        return nullptr;
    for (size_t i = 0; i <= n - patternLength && text[i] != 0; ++i)
    {
        if (std::strncmp(text + i, pattern, patternLength) == 0)
            return text + i;
    }
    return nullptr;
}

void CopyStringTruncated(char* destination, const char* source, size_t destinationSize, size_t sourceLength)
{
    if (destinationSize == 0)
        return;
    size_t n = sourceLength < destinationSize - 1 ? sourceLength : destinationSize - 1;
    std::memcpy(destination, source, n);
    destination[n] = 0;
}

bool HasURLScheme(const core::string& s)
{
    const char* p = s.c_str();
    size_t letters = 0;
    while ((p[letters] >= 'a' && p[letters] <= 'z') || (p[letters] >= 'A' && p[letters] <= 'Z'))
        ++letters;
    return letters > 0 && std::strncmp(p + letters, "://", 3) == 0;
}

bool IsASCII(const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (units[i] >= 128)
            return false;
    }
    return true;
}
