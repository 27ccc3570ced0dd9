#include "Runtime/Utilities/FormatText.h"

#include <cstring>

#include "Runtime/Utilities/BlockBuffer.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // Precision and alignment stop growing here, so that a wild spec cannot
    // ask for an absurd amount of padding.
    const int kMaxWidth = 1024;

    int ParseNumber(const char* text, size_t length, bool& hasDigits)
    {
        size_t i = 0;
        bool negative = false;
        if (i < length && (text[i] == '-' || text[i] == '+'))
        {
            negative = text[i] == '-';
            ++i;
        }
        int value = 0;
        hasDigits = false;
        for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        {
            hasDigits = true;
            if (value < kMaxWidth)
                value = value * 10 + (text[i] - '0');
        }
        if (value > kMaxWidth)
            value = kMaxWidth;
        return negative ? -value : value;
    }

    core::string DecimalDigits(uint64_t magnitude)
    {
        char buffer[24];
        int n = 0;
        do
        {
            buffer[n++] = (char)('0' + magnitude % 10);
            magnitude /= 10;
        }
        while (magnitude != 0);
        core::string digits(kMemTempAlloc);
        for (int i = n - 1; i >= 0; --i)
            digits += buffer[i];
        return digits;
    }

    void AppendExponential(core::string& out, core::string digits, int precision, char letter, int exponentWidth)
    {
        int exponent = (int)digits.size() - 1;
        if ((int)digits.size() > precision + 1)
        {
            bool roundUp = digits[(size_t)precision + 1] >= '5';
            digits.resize((size_t)precision + 1);
            if (roundUp)
            {
                int i = precision;
                for (; i >= 0; --i)
                {
                    if (digits[(size_t)i] == '9')
                        digits[(size_t)i] = '0';
                    else
                    {
                        digits[(size_t)i] = (char)(digits[(size_t)i] + 1);
                        break;
                    }
                }
                if (i < 0)
                {
                    // 9.99 rounds to 10.0: one more digit in front, one more in the exponent.
                    digits.insert(0, "1");
                    digits.resize((size_t)precision + 1);
                    ++exponent;
                }
            }
        }
        out += digits[0];
        if (precision > 0)
        {
            out += '.';
            out.append(digits.c_str() + 1, digits.size() - 1);
            for (int i = (int)digits.size() - 1; i < precision; ++i)
                out += '0';
        }
        out += letter;
        out += '+';
        core::string e = DecimalDigits((uint64_t)exponent);
        for (int i = (int)e.size(); i < exponentWidth; ++i)
            out += '0';
        out += e;
    }
}

void FormatInteger(core::string& out, int32_t value, const char* spec, size_t specLength)
{
    uint64_t magnitude = value < 0 ? (uint64_t)(-(int64_t)value) : (uint64_t)value;
    if (value < 0)
        out += '-';

    char letter = specLength > 0 ? spec[0] : 0;
    bool hasDigits = false;
    int precision = specLength > 1 ? ParseNumber(spec + 1, specLength - 1, hasDigits) : 0;
    if (precision < 0)
        precision = 0;
    core::string digits = DecimalDigits(magnitude);

    switch (letter)
    {
        case 'D':
        case 'd':
            for (int i = (int)digits.size(); i < precision; ++i)
                out += '0';
            out += digits;
            return;
        case 'E':
        case 'e':
            AppendExponential(out, digits, hasDigits ? precision : 6, letter, 3);
            return;
        case 'F':
        case 'f':
            out += digits;
            if (precision > 0)
            {
                out += '.';
                out.append((size_t)precision, '0');
            }
            return;
        case 'X':
        case 'x':
        {
            const char* hex = letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            char bytes[16];
            int n = 0;
            uint64_t m = magnitude;
            do
            {
                bytes[n++] = hex[m & 0xF];
                bytes[n++] = hex[(m >> 4) & 0xF];
                m >>= 8;
            }
            while (m != 0);
            for (int i = n; i < precision; ++i)
                out += '0';
            for (int i = n - 1; i >= 0; --i)
                out += bytes[i];
            return;
        }
        default:
        {
            int p = hasDigits ? precision : 10;
            if ((int)digits.size() > p)
                AppendExponential(out, digits, p, letter == 'G' ? 'E' : 'e', 2);
            else
                out += digits;
            return;
        }
    }
}

void FormatTextArgument(core::string& out, const char*, size_t, const void* slot)
{
    out += static_cast<const char*>(slot);
}

void FormatIntegerArgument(core::string& out, const char* spec, size_t specLength, const void* slot)
{
    FormatInteger(out, *static_cast<const int32_t*>(slot), spec, specLength);
}

void FormatNamedTextArgument(core::string& out, const char*, size_t, const void* slot)
{
    const char* text = static_cast<const FormatNamed<const char*>*>(slot)->value;
    out += text ? text : "";
}

void FormatNamedIntegerArgument(core::string& out, const char* spec, size_t specLength, const void* slot)
{
    FormatInteger(out, static_cast<const FormatNamed<int32_t>*>(slot)->value, spec, specLength);
}

static int FindArgument(const core::string& indexPart, const FormatArgumentList& arguments)
{
    const FormatArgumentDescriptor& d = *arguments.descriptor;
    if (!indexPart.empty() && indexPart[0] >= '0' && indexPart[0] <= '9')
    {
        int64_t index = 0;
        for (size_t i = 0; i < indexPart.size() && indexPart[i] >= '0' && indexPart[i] <= '9'; ++i)
        {
            index = index * 10 + (indexPart[i] - '0');
            if (index > 0xFFFFFFFFLL)
                return -1;
        }
        return index < (int64_t)d.count ? (int)index : -1;
    }
    for (uint32_t i = 0; i < d.count && i < 32; ++i)
    {
        if ((d.namedMask & (1u << i)) == 0)
            continue;
        const char* name = *static_cast<const char* const*>(arguments.values[i]);
        if (name && indexPart == name)
            return (int)i;
    }
    return -1;
}

void FormatTextAppend(core::string& out, const char* format, const FormatArgumentList& arguments)
{
    const size_t length = std::strlen(format);
    out.reserve(out.size() + length);
    size_t i = 0;
    while (i < length)
    {
        char c = format[i];
        if (c == '}')
        {
            out += '}';
            i += (i + 1 < length && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{')
        {
            size_t next = i;
            while (next < length && format[next] != '{' && format[next] != '}')
                ++next;
            out.append(format + i, next - i);
            i = next;
            continue;
        }
        if (i + 1 < length && format[i + 1] == '{')
        {
            out += '{';
            i += 2;
            continue;
        }

        // A placeholder: up to the next "}" that is not doubled.
        core::string text(kMemTempAlloc);
        size_t j = i + 1;
        bool closed = false;
        while (j < length)
        {
            if ((format[j] == '}' || format[j] == '{') && j + 1 < length && format[j + 1] == format[j])
            {
                text += format[j];
                j += 2;
                continue;
            }
            if (format[j] == '}')
            {
                closed = true;
                break;
            }
            text += format[j++];
        }
        if (!closed)
        {
            out += '{';
            ++i;
            continue;
        }
        i = j + 1;

        size_t indexEnd = text.find_first_of(",:");
        core::string indexPart = text.substr(0, indexEnd);
        int alignment = 0;
        const char* spec = "";
        size_t specLength = 0;
        if (indexEnd != core::string::npos)
        {
            size_t colon = text.find(':', indexEnd);
            if (text[indexEnd] == ',')
            {
                size_t alignmentEnd = colon == core::string::npos ? text.size() : colon;
                bool hasDigits;
                alignment = ParseNumber(text.c_str() + indexEnd + 1, alignmentEnd - indexEnd - 1, hasDigits);
            }
            if (colon != core::string::npos)
            {
                spec = text.c_str() + colon + 1;
                specLength = text.size() - colon - 1;
            }
        }

        int index = FindArgument(indexPart, arguments);
        if (index < 0)
        {
            out += '{';
            out += text;
            out += '}';
            continue;
        }
        const size_t start = out.size();
        arguments.descriptor->arguments[index].format(out, spec, specLength, arguments.values[index]);
        const size_t width = (size_t)(alignment < 0 ? -alignment : alignment);
        const size_t written = out.size() - start;
        if (alignment != 0 && written < width)
        {
            if (alignment > 0)
                out.insert(start, core::string(width - written, ' ', kMemTempAlloc));
            else
                out.append(width - written, ' ');
        }
    }
}

core::string FormatText(const char* format, const FormatArgumentList& arguments)
{
    core::string out(kMemTempAlloc);
    FormatTextAppend(out, format, arguments);
    return out;
}

void AppendIntToString(BlockBuffer& buffer, int32_t value)
{
    core::string text = IntToString(value);
    BlockBuffer::Append(buffer, text.c_str(), text.size());
}

void AppendUnsignedToString(BlockBuffer& buffer, uint32_t value)
{
    core::string text = UnsignedToString(value);
    BlockBuffer::Append(buffer, text.c_str(), text.size());
}
