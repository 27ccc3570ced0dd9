/*
 * Checks how JSON values convert to scalar fields, by reading one-member documents and comparing
 * the printed field with a table of expected texts. Each table row goes through ReadAs, which
 * builds the document, transfers its member into a preset field and, where ManagedKindOf knows the
 * type, repeats the read through the managed path and compares the bytes. One row can thus pin
 * both paths. The second test calls the saturation and error text helpers directly, with no
 * document.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>
#include <string>

#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Modules/JSONSerialize/JsonReadVisitor.h"

namespace
{
    // The managed kind read as each native scalar type; native bool has none.
    bool ManagedKindOf(const std::string& type, JsonManagedKind& kind)
    {
        // Names are matched by exact spelling and must agree with the if chain in ReadAs. A
        // numeric type added there but not here would still run, only without the managed
        // comparison.
        static const std::pair<const char*, JsonManagedKind> kKinds[] = {
            {"int", kJsonKindInt32}, {"SInt16", kJsonKindInt16}, {"SInt8", kJsonKindSByte},
            {"unsigned int", kJsonKindUInt32}, {"UInt16", kJsonKindUInt16}, {"UInt8", kJsonKindByte},
            {"SInt64", kJsonKindInt64}, {"UInt64", kJsonKindUInt64}, {"float", kJsonKindSingle},
            {"double", kJsonKindDouble},
        };
        for (const auto& k : kKinds)
            if (type == k.first)
            {
                kind = k.second;
                return true;
            }
        // The kind stays unwritten on this path, and ReadAs passes an uninitialised one, so the
        // result has to be tested before the kind is used.
        return false;
    }

    // Reads the member "v" of {"v": json} into a field of the named type that
    // starts as 77, and prints what the field holds afterwards. A managed
    // field of the kind read as that type must end up with the same bytes.
    std::string ReadAs(const std::string& type, const std::string& json, uint32_t meta)
    {
        // The value is pasted in raw, so a JSON string must bring its own quotes: 5 gives {"v":5},
        // while \"12\" in the table gives {"v":"12"}.
        const std::string text = "{\"v\":" + json + "}";
        JsonReadVisitor visitor(text.c_str(), 0, kMemDefault, false);
        EXPECT_EQ(visitor.GetParseError(), 0) << text;
        // Large enough for the longest outputs: 20 characters for a 64-bit integer and 24 for a
        // double at 17 digits.
        char out[64];
        auto read = [&](auto& field) {
            visitor.Transfer(field, "v", meta);
            // This must hold even for rows that leave the field at 77, such as true into SInt64,
            // so DidRead is no sign that the value changed.
            EXPECT_TRUE(visitor.DidRead());
            JsonManagedKind kind;
            // The bytes of a string object are not its text, so this branch is dropped at compile
            // time for core::string. It is still compiled for bool, where ManagedKindOf then
            // returns false.
            if constexpr (!std::is_same_v<std::decay_t<decltype(field)>, core::string>)
            {
                if (ManagedKindOf(type, kind))
                {
                    // Starts from the same 77 as the native field, so a conversion that writes
                    // nothing matches only if the managed read writes nothing either.
                    std::decay_t<decltype(field)> managed = 77;
                    EXPECT_TRUE(JsonReadManagedField(visitor, kind, &managed, "v", meta));
                    // Comparing bytes is stricter than ==, which would treat 0.0 and -0.0 as
                    // equal.
                    EXPECT_EQ(std::memcmp(&managed, &field, sizeof(managed)), 0) << type << " managed from " << json;
                }
            }
        };
        // Each branch declares the field at its exact width because narrowing is part of the
        // result. Small integers are promoted to int when passed to snprintf, so they print as
        // numbers and not characters. The bool starts as true, so an expected false proves a
        // write. Nine digits for float and 17 for double tell neighbouring values apart.
        if (type == "int") { int32_t v = 77; read(v); std::snprintf(out, sizeof(out), "%" PRId32, v); }
        else if (type == "SInt16") { int16_t v = 77; read(v); std::snprintf(out, sizeof(out), "%d", v); }
        else if (type == "SInt8") { int8_t v = 77; read(v); std::snprintf(out, sizeof(out), "%d", v); }
        else if (type == "unsigned int") { uint32_t v = 77; read(v); std::snprintf(out, sizeof(out), "%" PRIu32, v); }
        else if (type == "UInt16") { uint16_t v = 77; read(v); std::snprintf(out, sizeof(out), "%u", v); }
        else if (type == "UInt8") { uint8_t v = 77; read(v); std::snprintf(out, sizeof(out), "%u", v); }
        else if (type == "bool") { bool v = true; read(v); std::snprintf(out, sizeof(out), "%s", v ? "true" : "false"); }
        else if (type == "SInt64") { int64_t v = 77; read(v); std::snprintf(out, sizeof(out), "%" PRId64, v); }
        else if (type == "UInt64") { uint64_t v = 77; read(v); std::snprintf(out, sizeof(out), "%" PRIu64, v); }
        else if (type == "float") { float v = 77; read(v); std::snprintf(out, sizeof(out), "%.9g", v); }
        else if (type == "double") { double v = 77; read(v); std::snprintf(out, sizeof(out), "%.17g", v); }
        else if (type == "string") { core::string v("77"); read(v); return v.c_str(); }
        else
            return "<no such type>";
        // An unknown type name has already returned a text that no row expects, so a misspelt type
        // fails its row.
        return out;
    }
}

// Every scalar conversion row, from the native field's side. The managed
// kinds read through the same functions (JsonManagedFieldsTests).
TEST(JsonScalarConversionTests, EveryJsonKindConvertsToEveryScalarType)
{
    struct Case
    {
        const char* type;
        const char* json;
        uint32_t meta;
        // Text in the output format of ReadAs. In a 64-bit row, 77 means the field was left alone,
        // while 0 means zero was written.
        const char* expected;
    };
    const uint32_t kTruth = kFieldMetaTruthValue;
    // The text must be exactly 16 hex digits, lowest byte first: 0100000000000000 reads as 1.
    // Wrong lengths, other characters and plain numbers leave the field at 77.
    const uint32_t kHex = kFieldMetaHexInteger;
    // Narrow results follow from keeping the low bits: 70000 - 65536 = 4464 for SInt16, and 300 -
    // 256 = 44 for SInt8. For int, 3000000000 becomes 3000000000 - 4294967296 = -1294967296, and
    // 1e20 saturates to 4294967295, whose bits read as -1. A double read from the text 0.1 shows
    // float precision, unlike one read from the number 0.1.
    const Case cases[] = {
        // int: integers as they are, other numbers through double unsigned, decimal text.
        {"int", "5", 0, "5"},
        {"int", "-5", 0, "-5"},
        {"int", "1.9", 0, "1"},
        {"int", "-1.9", 0, "0"},
        {"int", "3000000000", 0, "-1294967296"},
        {"int", "1e20", 0, "-1"},
        {"int", "NaN", 0, "0"},
        {"int", "-Infinity", 0, "0"},
        {"int", "\"  -12abc\"", 0, "-12"},
        {"int", "\"\"", 0, "0"},
        {"int", "true", 0, "0"},
        {"int", "null", 0, "0"},
        {"int", "{}", 0, "0"},
        {"int", "[1]", 0, "0"},
        {"SInt16", "70000", 0, "4464"},
        {"SInt16", "-1", 0, "-1"},
        {"SInt16", "\"65537\"", 0, "1"},
        {"SInt8", "300", 0, "44"},
        {"SInt8", "2.5", 0, "2"},
        // unsigned: unsigned 32-bit integers, the rest through double with saturation.
        {"unsigned int", "4294967295", 0, "4294967295"},
        {"unsigned int", "-5", 0, "0"},
        {"unsigned int", "1e10", 0, "4294967295"},
        {"unsigned int", "5000000000", 0, "4294967295"},
        {"unsigned int", "\"12\"", 0, "12"},
        {"unsigned int", "\"true\"", 0, "0"},
        {"unsigned int", "\"true\"", kTruth, "1"},
        {"unsigned int", "\"FALSE\"", kTruth, "0"},
        {"unsigned int", "true", kTruth, "0"},
        {"UInt16", "65537", 0, "1"},
        {"UInt16", "\"65537\"", 0, "1"},
        // UInt8, the form of managed Boolean fields (with 0x100).
        {"UInt8", "true", kTruth, "1"},
        {"UInt8", "\"TRUE\"", kTruth, "1"},
        {"UInt8", "1", kTruth, "1"},
        {"UInt8", "false", kTruth, "0"},
        {"UInt8", "\"False\"", kTruth, "0"},
        {"UInt8", "\"maybe\"", kTruth, "0"},
        {"UInt8", "2", kTruth, "2"},
        {"UInt8", "true", 0, "0"},
        {"UInt8", "257", 0, "1"},
        // native bool
        {"bool", "2", 0, "true"},
        {"bool", "0", 0, "false"},
        {"bool", "0.5", 0, "true"},
        {"bool", "\"TrUe\"", 0, "true"},
        {"bool", "\"yes\"", 0, "false"},
        {"bool", "false", 0, "false"},
        {"bool", "null", 0, "false"},
        {"bool", "[]", 0, "false"},
        // 64-bit: integer representations exact, doubles through 32-bit saturation.
        {"SInt64", "9007199254740993", 0, "9007199254740993"},
        {"SInt64", "-9007199254740993", 0, "-9007199254740993"},
        {"SInt64", "1e10", 0, "4294967295"},
        {"SInt64", "-2.5", 0, "0"},
        {"SInt64", "18446744073709551615", 0, "4294967295"},
        {"SInt64", "\"-12\"", 0, "-12"},
        {"SInt64", "true", 0, "77"},
        {"SInt64", "null", 0, "77"},
        {"SInt64", "{}", 0, "77"},
        {"SInt64", "\"ffffffffffffffff\"", kHex, "-1"},
        {"SInt64", "\"0100000000000000\"", kHex, "1"},
        {"SInt64", "\"0A000000000000Ff\"", kHex, "-72057594037927926"},
        {"SInt64", "\"0100\"", kHex, "77"},
        {"SInt64", "\"010000000000000000\"", kHex, "77"},
        {"SInt64", "\"zz00000000000000\"", kHex, "77"},
        {"SInt64", "5", kHex, "77"},
        {"UInt64", "18446744073709551615", 0, "18446744073709551615"},
        {"UInt64", "-1", 0, "0"},
        {"UInt64", "\"-1\"", 0, "18446744073709551615"},
        {"UInt64", "1e30", 0, "4294967295"},
        {"UInt64", "false", 0, "77"},
        {"UInt64", "\"ffffffffffffffff\"", kHex, "18446744073709551615"},
        // floats: numbers rounded, text without exponent or leading space.
        {"float", "1", 0, "1"},
        {"float", "0.1", 0, "0.100000001"},
        {"float", "\"2.5e3\"", 0, "2.5"},
        {"float", "\" 2.5\"", 0, "0"},
        {"float", "\"-0.25x\"", 0, "-0.25"},
        {"float", "true", 0, "0"},
        {"float", "Infinity", 0, "inf"},
        {"double", "0.1", 0, "0.10000000000000001"},
        {"double", "\"0.1\"", 0, "0.10000000149011612"},
        {"double", "9007199254740993", 0, "9007199254740992"},
        {"double", "null", 0, "0"},
        // strings
        {"string", "\"abc\"", 0, "abc"},
        {"string", "\"a\\u0000b\"", 0, "a"},
        {"string", "1.5", 0, "1.500000"},
        {"string", "7", 0, "7"},
        {"string", "-7", 0, "-7"},
        {"string", "3000000000", 0, "3000000000"},
        {"string", "-3000000000", 0, "-3000000000"},
        {"string", "18446744073709551615", 0, "18446744073709551615"},
        {"string", "true", 0, "true"},
        {"string", "null", 0, ""},
        {"string", "{\"a\":1}", 0, ""},
        {"string", "[1]", 0, ""},
    };
    // EXPECT_EQ lets the remaining rows run after a failure, and the message names the type, JSON
    // and meta of the row that failed.
    for (const Case& c : cases)
        EXPECT_EQ(ReadAs(c.type, c.json, c.meta), c.expected) << c.type << " from " << c.json << " meta " << c.meta;
}

TEST(JsonScalarConversionTests, SaturationAndParseErrorTexts)
{
    EXPECT_EQ(JsonSaturateDoubleToUInt32(-0.0), 0u);
    EXPECT_EQ(JsonSaturateDoubleToUInt32(0.999), 0u);
    // The fraction is dropped, so this still fits; 4294967296.0 on the next line is the first
    // value out of range and is clamped.
    EXPECT_EQ(JsonSaturateDoubleToUInt32(4294967295.9), 4294967295u);
    EXPECT_EQ(JsonSaturateDoubleToUInt32(4294967296.0), 4294967295u);
    // NaN fails every ordered comparison, so a range check alone would not settle its result; it
    // is fixed at 0 here.
    EXPECT_EQ(JsonSaturateDoubleToUInt32(__builtin_nan("")), 0u);
    EXPECT_STREQ(JsonParseErrorText(0), "No error.");
    EXPECT_STREQ(JsonParseErrorText(1), "The document is empty.");
    EXPECT_STREQ(JsonParseErrorText(8), "Incorrect hex digit after \\u escape in string.");
    EXPECT_STREQ(JsonParseErrorText(17), "Unspecific syntax error.");
    // Code 18 follows the syntax error code and gets the general text.
    EXPECT_STREQ(JsonParseErrorText(18), "Unknown error.");
}
