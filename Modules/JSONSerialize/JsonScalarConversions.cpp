/*
 * Turns one JSON node of whatever kind into a scalar or string field, and parser error codes into
 * text. JsonReadVisitor::ReadValue picks the JsonConvert overload by the field's type and hands it
 * the current frame's meta flags, which switch on truth words and hex integers. Integers of up to
 * 32 bits share ConvertSigned or ConvertUnsigned and then drop their high bits. A kind without a
 * conversion overwrites the field with its zero or empty value, except in the 64-bit overloads,
 * which return false and leave it alone. Nothing is remembered between calls.
 */
#include "Modules/JSONSerialize/JsonScalarConversions.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/Word.h"

namespace
{
    StringRef TextOf(const JsonReadValue& value)
    {
        return StringRef(value.GetString(), value.GetStringLength());
    }

    // The words true and false, ASCII case ignored, up to the first zero byte.
    bool IsWord(const JsonReadValue& value, const char* word)
    {
        return StrICmp(value.GetString(), word) == 0;
    }

    // The shared rule of the unsigned kinds: 32-bit unsigned integers as they
    // are, other numbers through double, text as decimal digits (or as a truth
    // word under flag 0x100), everything else 0.
    uint32_t ConvertUnsigned(const JsonReadValue& value, uint32_t metaFlags)
    {
        if (value.IsUint())
            return value.GetUint();
        // Reached by negatives, fractions and integers above 32 bits: -1 gives 0, 2.9 gives 2,
        // 5000000000 gives 4294967295.
        if (value.IsNumber())
            return JsonSaturateDoubleToUInt32(value.GetDouble());
        if (value.IsString())
        {
            // The words are tried before the digits; text that is neither word still goes on to
            // the digit parser.
            if ((metaFlags & kFieldMetaTruthValue) != 0)
            {
                if (IsWord(value, "true"))
                    return 1;
                if (IsWord(value, "false"))
                    return 0;
            }
            return static_cast<uint32_t>(StringToInt(TextOf(value)));
        }
        // Null, arrays and objects end here, and so do JSON true and false; only the uint8_t
        // overload handles those two itself.
        return 0;
    }

    // Numbers not held as int take the unsigned route and keep their 32 bits: 3000000000 becomes
    // -1294967296, while -2.7 becomes 0.
    int32_t ConvertSigned(const JsonReadValue& value)
    {
        if (value.IsInt())
            return value.GetInt();
        if (value.IsNumber())
            return static_cast<int32_t>(JsonSaturateDoubleToUInt32(value.GetDouble()));
        if (value.IsString())
            return StringToInt(TextOf(value));
        return 0;
    }

    int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Indexed directly by rapidjson's parse error code, so the order must follow that enum: code 3
    // gives "Invalid value.".
    const char* const kParseErrorTexts[] = {
        "No error.",
        "The document is empty.",
        "The document root must not follow by other values.",
        "Invalid value.",
        "Missing a name for object member.",
        "Missing a colon after a name of object member.",
        "Missing a comma or '}' after an object member.",
        "Missing a comma or ']' after an array element.",
        "Incorrect hex digit after \\u escape in string.",
        "The surrogate pair in string is invalid.",
        "Invalid escape character in string.",
        "Missing a closing quotation mark in string.",
        "Invalid encoding in string.",
        "Number too big to be stored in double.",
        "Miss fraction part in number.",
        "Miss exponent in number.",
        "Terminate parsing due to Handler error.",
        "Unspecific syntax error.",
    };
}

uint32_t JsonSaturateDoubleToUInt32(double value)
{
    // Written so that NaN fails the first test.
    if (!(value > 0.0))
        return 0;
    // Both bounds are tested before the cast, since converting a double outside the target's range
    // is undefined in C++. The limit is 2^32, which a double holds exactly.
    if (value >= 4294967296.0)
        return 4294967295u;
    return static_cast<uint32_t>(value);
}

// Takes exactly 16 hex digits, in either case, as eight bytes in memory order: the first pair is
// the byte at the lowest address, so "0100000000000000" reads as 1 on a little-endian machine.
bool JsonDecodeHex64(const JsonReadValue& value, void* eightBytes)
{
    if (!value.IsString() || value.GetStringLength() != 16)
        return false;
    const char* text = value.GetString();
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
    {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        // Tested before the shift, as -1 marks a non-digit. Bytes gather in a local array, so a
        // bad last digit still leaves the destination untouched.
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<unsigned char>((high << 4) | low);
    }
    std::memcpy(eightBytes, bytes, 8);
    return true;
}

bool JsonConvert(const JsonReadValue& value, int32_t& out, uint32_t)
{
    out = ConvertSigned(value);
    return true;
}

bool JsonConvert(const JsonReadValue& value, int16_t& out, uint32_t)
{
    // Keeps the low 16 bits rather than clamping: 40000 becomes -25536.
    out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(ConvertSigned(value))));
    return true;
}

bool JsonConvert(const JsonReadValue& value, int8_t& out, uint32_t)
{
    out = static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(ConvertSigned(value))));
    return true;
}

bool JsonConvert(const JsonReadValue& value, uint32_t& out, uint32_t metaFlags)
{
    out = ConvertUnsigned(value, metaFlags);
    return true;
}

bool JsonConvert(const JsonReadValue& value, uint16_t& out, uint32_t metaFlags)
{
    out = static_cast<uint16_t>(ConvertUnsigned(value, metaFlags));
    return true;
}

// Narrowing wraps here too, so 300 becomes 44. JSON true gives 1 only under the truth-value flag,
// otherwise 0.
bool JsonConvert(const JsonReadValue& value, uint8_t& out, uint32_t metaFlags)
{
    if (value.IsBool())
        out = ((metaFlags & kFieldMetaTruthValue) != 0 && value.GetBool()) ? 1 : 0;
    else
        out = static_cast<uint8_t>(ConvertUnsigned(value, metaFlags));
    return true;
}

bool JsonConvert(const JsonReadValue& value, bool& out, uint32_t)
{
    // Integers count as true unless zero. IsUint64 comes first because a negative integer has no
    // unsigned form to fetch: -3 skips GetUint64 and gives true. Text is true only for the word
    // itself, so "1" gives false.
    if (value.IsBool())
        out = value.GetBool();
    else if (value.IsNumber())
        out = value.IsDouble() ? value.GetDouble() != 0.0 : !(value.IsUint64() && value.GetUint64() == 0);
    else if (value.IsString())
        out = IsWord(value, "true");
    else
        out = false;
    return true;
}

bool JsonConvert(const JsonReadValue& value, int64_t& out, uint32_t metaFlags)
{
    // Under this flag only the 16-digit text is accepted, and a plain number returns false. Frames
    // inherit meta flags, so the flag may come from an enclosing field.
    if ((metaFlags & kFieldMetaHexInteger) != 0)
        return JsonDecodeHex64(value, &out);
    // Integers that fit are copied exactly, without passing through double, which would round
    // above 2^53. Other numbers are held to the unsigned 32-bit range: 5000000000 is kept, but
    // 5000000000.5 gives 4294967295.
    if (value.IsInt64())
        out = value.GetInt64();
    else if (value.IsNumber())
        out = static_cast<int64_t>(JsonSaturateDoubleToUInt32(value.GetDouble()));
    else if (value.IsString())
        out = StringToInt64(TextOf(value));
    else
        return false;
    return true;
}

bool JsonConvert(const JsonReadValue& value, uint64_t& out, uint32_t metaFlags)
{
    if ((metaFlags & kFieldMetaHexInteger) != 0)
        return JsonDecodeHex64(value, &out);
    if (value.IsUint64())
        out = value.GetUint64();
    else if (value.IsNumber())
        out = JsonSaturateDoubleToUInt32(value.GetDouble());
    else if (value.IsString())
        out = static_cast<uint64_t>(StringToInt64(TextOf(value)));
    else
        return false;
    return true;
}

bool JsonConvert(const JsonReadValue& value, float& out, uint32_t)
{
    if (value.IsNumber())
        out = static_cast<float>(value.GetDouble());
    else if (value.IsString())
        out = StringToFloatSimple(StringRef(value.GetString()));
    else
        out = 0.0f;
    return true;
}

bool JsonConvert(const JsonReadValue& value, double& out, uint32_t)
{
    if (value.IsNumber())
        out = value.GetDouble();
    else if (value.IsString())
        out = static_cast<double>(StringToFloatSimple(StringRef(value.GetString())));
    else
        out = 0.0;
    return true;
}

bool JsonConvert(const JsonReadValue& value, core::string& out, uint32_t)
{
    // The longest 64-bit integer takes 20 characters plus the terminator, so snprintf never
    // truncates here and its result is the true length.
    char buffer[32];
    if (value.IsString())
        out.assign(value.GetString());
    else if (value.IsBool())
        out.assign(value.GetBool() ? "true" : "false");
    else if (value.IsInt())
        out.assign(buffer, (size_t)std::snprintf(buffer, sizeof(buffer), "%i", value.GetInt()));
    else if (value.IsUint())
        out.assign(buffer, (size_t)std::snprintf(buffer, sizeof(buffer), "%u", value.GetUint()));
    else if (value.IsInt64())
        out.assign(buffer, (size_t)std::snprintf(buffer, sizeof(buffer), "%lli", (long long)value.GetInt64()));
    else if (value.IsUint64())
        out.assign(buffer, (size_t)std::snprintf(buffer, sizeof(buffer), "%llu", (unsigned long long)value.GetUint64()));
    else if (value.IsDouble())
        out = DoubleToString(value.GetDouble());
    else
        out = "";
    return true;
}

const char* JsonParseErrorText(int code)
{
    // Counted from the table, so the range check follows when texts are added. The returned text
    // is static and must not be freed.
    const int count = (int)(sizeof(kParseErrorTexts) / sizeof(kParseErrorTexts[0]));
    if (code < 0 || code >= count)
        return "Unknown error.";
    return kParseErrorTexts[code];
}
