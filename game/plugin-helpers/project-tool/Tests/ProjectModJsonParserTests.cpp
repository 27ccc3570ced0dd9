/*
 * Pins down how a lenient JSON reader and a compact writer treat good, sloppy and broken text.
 * Decoding is a static call that returns a value and also leaves behind a success flag, an error
 * index and a snippet of the text. That state is shared by all the tests and describes the latest
 * decode, so it has to be read before the next one. Encoding reports failure through a null result
 * instead.
 */
#include <string>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/plugin-helpers/project-tool/ProjectModJsonParser.h"

namespace ProjectModJsonParserTestsFile
{
    using namespace Game::ProjectTool;
    using Parser = ProjectModJsonParser;

    // A null text prints as a visible word, so a missing value or one of another type cannot pass
    // for an empty string.
    std::string Utf8(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string("<nothing>"); }
    mrt::Ref<mrt::Object> Decode(const char* text) { return Parser::Decode(mrt::Str(text)); }
    // The lookup's own result is ignored, so a missing key and a stored JSON null both come back
    // as null.
    mrt::Ref<mrt::Object> Field(const mrt::Ref<mrt::Object>& table, const char* key)
    {
        mrt::Ref<mrt::Object> v;
        mrt::Cast<JsonTable>(table)->TryGetValue(mrt::Str(key), v);
        return v;
    }

    TEST(ProjectModJson, LenientObjectsAndArraysDecodeAndMalformedOnesFail)
    {
        struct Case
        {
            const char* text;
            bool decodes;
        };
        // Commas are treated as optional filler: they may be missing, doubled, leading or
        // trailing. A colon after a key and a value after the colon are still required, and an
        // empty text is a failure.
        const Case cases[] = {
            {"{\"a\":1 \"b\":2}", true},      {"{,,\"a\":1,,,\"b\":2,}", true}, {"[1 2,,3,]", true},   {"{\"a\":}", false},
            {"{", false},                     {"[", false},                    {"{\"a\" 1}", false},  {"true", true},
            {"tru", false},                   {"  null", true},                {"{\"a\":\"x", false}, {"\"\\u00", false},
            {"{\"a\":[{\"b\":[]}]}", true},   {"", false},
        };
        for (const Case& c : cases)
        {
            // The returned value is dropped because it cannot tell success from failure: "null"
            // decodes correctly and still gives a null reference. The flag and the index, which is
            // -1 after success, are what decide.
            Decode(c.text);
            EXPECT_EQ(Parser::LastDecodeSucceeded(), c.decodes) << c.text;
            EXPECT_EQ(Parser::LastErrorIndex() == -1, c.decodes) << c.text;
        }
        mrt::Ref<mrt::Object> object = Decode("{\"a\":1 \"b\":[true,false,null],, \"a\":\"last\"}");
        ASSERT_TRUE(mrt::As<JsonTable>(object));
        EXPECT_EQ(mrt::Cast<JsonTable>(object)->Count(), 2);
        EXPECT_EQ(Utf8(mrt::As<mrt::String>(Field(object, "a"))), "last") << "a duplicate key keeps its last value";
        mrt::Ref<JsonList> list = mrt::Cast<JsonList>(Field(object, "b"));
        ASSERT_EQ(list->Count(), 3);
        EXPECT_TRUE(mrt::Unbox<bool>((*list)[0]));
        EXPECT_FALSE(mrt::Unbox<bool>((*list)[1]));
        EXPECT_FALSE((*list)[2]);
        EXPECT_TRUE(Parser::DecodeTable(mrt::Str("{}")));
        // The text is valid JSON, but an object is not a list, so the typed call gives null.
        EXPECT_FALSE(Parser::DecodeList(mrt::Str("{}")));
        EXPECT_TRUE(Parser::DecodeList(mrt::Str("[]")));
    }

    TEST(ProjectModJson, TheErrorSnippetFramesTheStop)
    {
        Decode("{");
        EXPECT_NE(Parser::LastErrorIndex(), -1);
        EXPECT_EQ(Utf8(Parser::LastErrorSnippet()), "{");
        // Stopped at index 3: from 0 (not -2) to 18.
        Decode("[1,x 3456789012345678901234567890]");
        EXPECT_EQ(Parser::LastErrorIndex(), 3);
        // The snippet runs from 5 characters before the stop to 15 after it, both ends included.
        // With the stop at 3 the start is held at 0 and the end is 18, which makes 19 characters.
        EXPECT_EQ(Utf8(Parser::LastErrorSnippet()), "[1,x 34567890123456");
        Decode("{\"name\":\"value\", \"key\": ?}");
        const int32_t at = Parser::LastErrorIndex();
        // Here the other end is held back: the stop is fewer than 15 characters from the end, so
        // the snippet finishes with the text. The subtraction needs a stop at 5 or later, or
        // substr would get a huge offset and throw.
        EXPECT_EQ(Utf8(Parser::LastErrorSnippet()), std::string("{\"name\":\"value\", \"key\": ?}").substr(at - 5));
        Decode("[]");
        EXPECT_EQ(Utf8(Parser::LastErrorSnippet()), "");
        // A missing text gives nothing and leaves the last error index.
        Decode("{");
        EXPECT_FALSE(Parser::Decode(nullptr));
        EXPECT_NE(Parser::LastErrorIndex(), -1);
    }

    TEST(ProjectModJson, StringsAndNumbersReadAsWritten)
    {
        EXPECT_EQ(Utf8(mrt::As<mrt::String>(Decode("\"\\u0041\""))), "\\u0041") << "kept raw between the fixed texts";
        // Both the backslash and the letter after it disappear.
        EXPECT_EQ(Utf8(mrt::As<mrt::String>(Decode("\"a\\qb\""))), "ab") << "an unknown escape is dropped";
        EXPECT_EQ(Utf8(mrt::As<mrt::String>(Decode("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\""))), "\"\\/\b\f\n\r\t");
        EXPECT_EQ(mrt::Unbox<double>(Decode("1e3")), 1000.0);
        EXPECT_EQ(mrt::Unbox<double>(Decode("-2.5")), -2.5);
        // Callers that check the success flag alone will miss this case; a bad number leaves
        // Decode as an exception.
        EXPECT_THROW(Decode("-"), mrt::FormatException::Throwable) << "a malformed number is raised, not recorded";
        // The characters 1-2 are taken as one number and fail to parse, although commas are
        // optional and "1 2" with a space reads as two numbers.
        EXPECT_THROW(Decode("[1-2]"), mrt::FormatException::Throwable);
    }

    TEST(ProjectModJson, EncodeWritesCompactJsonAndRefusesWhatItCannotWrite)
    {
        EXPECT_EQ(Utf8(Parser::Encode(mrt::Str(u"é\"\\/\n\x01"))), "\"\\u00e9\\\"\\\\/\\n\\u0001\"");
        EXPECT_EQ(Utf8(Parser::Encode(mrt::BoxValue(char16_t(u'x')))), "\"x\"");
        EXPECT_EQ(Utf8(Parser::Encode(nullptr)), "null");
        EXPECT_EQ(Utf8(Parser::Encode(mrt::BoxValue(int32_t(7)))), "7");
        EXPECT_EQ(Utf8(Parser::Encode(mrt::BoxValue(0.1))), "0.1");
        EXPECT_EQ(Utf8(Parser::Encode(mrt::BoxValue(1e20))), "1E+20");
        EXPECT_EQ(Utf8(Parser::Encode(mrt::BoxValue(true))), "true");

        mrt::Ref<JsonTable> table = mrt::New<JsonTable>();
        mrt::Ref<JsonList> list = mrt::New<JsonList>();
        list->Add(mrt::BoxValue(1.5));
        list->Add(nullptr);
        table->Set(mrt::Str("list"), list);
        EXPECT_EQ(Utf8(Parser::Encode(table)), "{\"list\":[1.5,null]}");
        mrt::Ref<TextTable> texts = mrt::New<TextTable>();
        texts->Set(mrt::Str("k"), mrt::Str("v"));
        EXPECT_EQ(Utf8(Parser::Encode(texts)), "{\"k\":\"v\"}");
        // The second slot is never filled, so it stays null and is written as null instead of
        // being skipped.
        mrt::Ref<mrt::Array<mrt::Ref<mrt::Object>>> array = mrt::Array<mrt::Ref<mrt::Object>>::New(2);
        (*array)[0] = mrt::Str("a");
        EXPECT_EQ(Utf8(Parser::Encode(array)), "[\"a\",null]");

        // Something JSON cannot write fails the whole text.
        list->Add(mrt::New<JsonTable>());
        // The table refers to this same list, so the addition reaches the next Encode. A bare
        // Object has no JSON form, and the failure passes up from the list to the table, giving
        // null and no partial text.
        list->Add(mrt::New<mrt::Object>());
        EXPECT_FALSE(Parser::Encode(table));
        EXPECT_EQ(Utf8(Parser::Encode(Decode("{\"a\":[1,\"b\"]}"))), "{\"a\":[1,\"b\"]}");
    }

    TEST(ProjectModJson, DeepNestingIsAMalformedDocumentNotACrash)
    {
        // Far deeper than the parser's limit. Without that limit, one nested call per bracket
        // could exhaust the stack; with it, the call returns null and records a failure.
        const std::string deep(100000, '[');
        EXPECT_FALSE(Decode(deep.c_str()));
        EXPECT_FALSE(Parser::LastDecodeSucceeded());
        // Exactly kMaxDepth levels are still accepted, so the limit itself is included.
        const std::string fine = std::string(Parser::kMaxDepth, '[') + std::string(Parser::kMaxDepth, ']');
        EXPECT_TRUE(Decode(fine.c_str()));
    }
}
