/*
 * Tests a JSON converter that reads a list of strings from an array or a single value. Some tests
 * call the converter directly on a parsed token, to see both the list and where the reader stops.
 * Others go through the serializer with a small record, whose later members show whether reading
 * carries on at the right place.
 */
#include <gtest/gtest.h>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/ui/TextListConverter.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace TextListConverterTestsFile
{

using Game::TextListConverter;

namespace
{
    // A record with a text list read by the converter and members after it.
    class TextListHolder final : public mrt::Object
    {
        MRT_CLASS(TextListHolder, mrt::Object)
    public:
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> names;
        // This and count come after the list in the JSON, so a converter that stopped too early or
        // read too far would spoil them.
        mrt::Ref<mrt::String> after;
        int32_t count = 0;
        static void Bind(mrt::ClassBuilder<TextListHolder>& c)
        {
            // The converter is attached to this one field; the other members use the serializer's
            // normal handling.
            c.Field("names", &TextListHolder::names).Attr<jsonser::JsonConverterAttribute>(mrt::TypeOf<TextListConverter>::Get());
            c.Field("after", &TextListHolder::after);
            c.Field("count", &TextListHolder::count);
        }
    };

    class TextListConverterTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("TextListConverterTests.dll", [](mrt::Assembly& a) { a.Register<TextListHolder>("Test", "TextListHolder"); });
        }
        // Joins the entries with commas so that a list can be compared as one string. The list is
        // dereferenced, so the converter has to return an empty list, not null, even for a JSON
        // null.
        static std::string Joined(const mrt::Ref<mrt::Object>& list)
        {
            std::string out;
            for (const auto texts = mrt::As<TextListConverter::Texts>(list); const auto& s : *texts)
                out += (out.empty() ? "" : ",") + s->ToUtf8();
            return out;
        }
        // Reads one value and says where the reader was left.
        static std::string Read(const char* json, jsonser::JsonTokenType* leftOn = nullptr, int* depth = nullptr)
        {
            const jsonser::JsonToken token = jsonser::ParseToken(json);
            jsonser::JsonReader reader(token);
            jsonser::JsonSerializer serializer;
            auto converter = mrt::New<TextListConverter>();
            mrt::Ref<mrt::Object> list = converter->ReadJson(reader, nullptr, nullptr, serializer);
            if (leftOn)
                *leftOn = reader.TokenType();
            if (depth)
                *depth = reader.Depth();
            return Joined(list);
        }
    };
}

TEST_F(TextListConverterTest, ArraysGiveTheirStringsAndSingleValuesAListOfOne)
{
    // Inside an array, entries that are not strings are dropped, nested arrays and objects as a
    // whole. A single value is turned into text instead: the 1 in the first case vanishes, but a
    // lone 7 becomes "7".
    const std::pair<const char*, const char*> cases[] = {
        {R"(["a", 1, "b"])", "a,b"}, {R"("x")", "x"}, {"null", ""}, {"[]", ""}, {"7", "7"}, {"true", "True"},
        {R"(["a", ["nested"], {"k": "v"}, "b"])", "a,b"},
    };
    for (auto [json, texts] : cases)
        EXPECT_EQ(Read(json), texts) << json;
}

TEST_F(TextListConverterTest, ANullEndsTheListButTheArrayIsReadToItsEnd)
{
    jsonser::JsonTokenType leftOn{};
    // Starts at a value no reader reports, so the check for 0 fails if the depth is never written.
    int depth = -1;
    // The nested array after the null has an end of its own, which must not be taken for the end
    // of the outer one.
    EXPECT_EQ(Read(R"(["a", null, "b", ["c"]])", &leftOn, &depth), "a");
    EXPECT_EQ(leftOn, jsonser::JsonTokenType::EndArray);
    EXPECT_EQ(depth, 0) << "on the array's own end, not inside it";

    jsonser::JsonSerializer serializer;
    auto holder = mrt::As<TextListHolder>(
        serializer.Deserialize(R"({"names": ["a", null, "b"], "after": "next", "count": 3})", mrt::TypeOf<TextListHolder>::Get()));
    // Stops the test here if the result is missing or of another type, since the lines below
    // dereference it.
    ASSERT_TRUE(holder);
    EXPECT_EQ(Joined(holder->names), "a");
    EXPECT_EQ(holder->after->ToUtf8(), "next");
    EXPECT_EQ(holder->count, 3);
}

TEST_F(TextListConverterTest, WritingGivesThePlainArray)
{
    auto holder = mrt::New<TextListHolder>();
    holder->names = mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str("a"), mrt::Str("b")});
    jsonser::JsonSerializer serializer;
    // Members come out in the order Bind lists them, and an unset string is written as null, not
    // left out.
    EXPECT_EQ(serializer.Serialize(holder), R"({"names":["a","b"],"after":null,"count":0})");
}

}  // namespace TextListConverterTestsFile
