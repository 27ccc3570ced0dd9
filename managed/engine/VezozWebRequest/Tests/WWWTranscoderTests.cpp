/*
 * Compares WWWTranscoder with tables of literal strings: encoding, decoding with malformed
 * escapes, and the seven-bit check. Bytes and Text carry each case from a std::string into a
 * managed array and back, so the expectations stay readable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "managed/engine/VezozWebRequest/WWWTranscoder.h"

using VezozEngine::WWWTranscoder;

namespace
{
    mrt::Ref<mrt::Array<uint8_t>> Bytes(const std::string& text)
    {
        mrt::Ref<mrt::Array<uint8_t>> array = mrt::Array<uint8_t>::New((int32_t)text.size());
        for (size_t i = 0; i < text.size(); ++i)
            (*array)[(int32_t)i] = (uint8_t)text[i];
        return array;
    }

    std::string Text(const mrt::Ref<mrt::Array<uint8_t>>& array)
    {
        // The length is passed because the array carries no terminator.
        return std::string(static_cast<const char*>(array->Data()), (size_t)array->LongLength());
    }
}

TEST(WWWTranscoder, EncodingsTable)
{
    // The two encodings part only at the space: + in the url column, %20 in the data column. A
    // literal plus therefore becomes %2b, or decoding would turn it into a space.
    struct Case
    {
        const char* name;
        std::string input;
        std::string url;
        std::string data;
    } cases[] = {
        {"space", "a b", "a+b", "a%20b"},
        {"high byte", std::string(1, (char)200), "%c8", "%c8"},
        {"control and delete", std::string("\x01\x7f", 2), "%01%7f", "%01%7f"},
        {"forbidden", "a+b%c&d=e?", "a%2bb%25c%26d%3de%3f", "a%2bb%25c%26d%3de%3f"},
        {"plain", "AZaz09-_.~", "AZaz09-_.~", "AZaz09-_.~"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.url, Text(WWWTranscoder::UrlEncode(Bytes(c.input)))) << c.name;
        EXPECT_EQ(c.data, Text(WWWTranscoder::DataEncode(Bytes(c.input)))) << c.name;
        EXPECT_EQ(c.input, Text(WWWTranscoder::UrlDecode(WWWTranscoder::UrlEncode(Bytes(c.input))))) << c.name;
    }
    // The accented letter is two UTF-8 bytes, each escaped on its own, and = is escaped because it
    // introduces escapes.
    EXPECT_EQ("=C3=A9_=3D", mrt::ToUtf8(WWWTranscoder::QPEncode(mrt::String::FromUtf8("\xc3\xa9 ="), mrt::Encoding::UTF8())));
}

TEST(WWWTranscoder, DecodingTable)
{
    // The last row works out as 1 * 16 + 2 = 18, which is \x12.
    struct Case
    {
        std::string input;
        std::string output;
    } cases[] = {
        {"%41%2", "A%2"},   // an unfinished escape is copied
        {"%G1", "?"},       // no hexadecimal digit
        {"%4", "%4"},
        {"%", "%"},
        {"a+b", "a b"},
        {"%2B%2b", "++"},
        {std::string("%\x01\x02", 3), std::string(1, '\x12')},  // bytes below 16 count as their value
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.output, Text(WWWTranscoder::UrlDecode(Bytes(c.input)))) << c.input;
}

TEST(WWWTranscoder, SevenBitCleanAndNullInput)
{
    EXPECT_TRUE(WWWTranscoder::SevenBitClean(Bytes(" ~azAZ")));
    // A tab is below 128 but still fails, since control characters are refused.
    EXPECT_FALSE(WWWTranscoder::SevenBitClean(Bytes("tab\t")));
    EXPECT_FALSE(WWWTranscoder::SevenBitClean(mrt::String::FromUtf8("\xc3\xa9"), mrt::Encoding::UTF8()));
    EXPECT_THROW(WWWTranscoder::UrlDecode(mrt::Ref<mrt::Array<uint8_t>>()), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(WWWTranscoder::UrlEncode(mrt::Ref<mrt::Array<uint8_t>>()), mrt::NullReferenceException::Throwable);
}
