/*
 * Feeds in-memory text and JSON literals to the text reader helpers, the string list converter and
 * the tagged text's name fallback, and compares the results as UTF-8. The JSON cases run through
 * ListHolder, which the fixture registers in SetUp and whose Bind attaches the converter to one
 * field only. The member behind that field shows whether the converter left the reader at the
 * right place.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/SmallModelRecords.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace SmallModelRecordsTestsFile
{

using Game::StringListJsonConverter;
using Game::TextReaderHelpers;

namespace
{
    // Yields one UTF-16 unit per call and then -1, however often it is asked again. The position
    // lives in the source, so a second helper call goes on where the first one stopped.
    struct TextSource
    {
        std::u16string text;
        size_t at = 0;
        int32_t Read() { return at < text.size() ? text[at++] : -1; }
    };

    // A record with a string list read by the converter and a member after it.
    class ListHolder final : public mrt::Object
    {
        MRT_CLASS(ListHolder, mrt::Object)
    public:
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> names;
        mrt::Ref<mrt::String> after;
        static void Bind(mrt::ClassBuilder<ListHolder>& c)
        {
            c.Field("names", &ListHolder::names).Attr<jsonser::JsonConverterAttribute>(mrt::TypeOf<StringListJsonConverter>::Get());
            c.Field("after", &ListHolder::after);
        }
    };

    class SmallModelRecordsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            TestClasses::Register("SmallModelRecordsTests.dll", [](mrt::Assembly& a) {
                a.Register<ListHolder>("Test", "ListHolder");
            });
        }
        static std::string Text(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& list)
        {
            std::string out;
            // The comma is added only once out holds something, so "a" and "b" give "a,b". The
            // list and its elements must not be null.
            for (const auto& s : *list)
                out += (out.empty() ? "" : ",") + s->ToUtf8();
            return out;
        }
    };
}

TEST_F(SmallModelRecordsTest, ReadCharsStopsAtTheCountOrTheEnd)
{
    // Counts 0 and -3 still expect "a": one character is taken even when the count asks for none.
    // Count 5 ends early, at the end of the three characters.
    const std::pair<int32_t, const char*> cases[] = {{2, "ab"}, {5, "abc"}, {0, "a"}, {-3, "a"}};
    for (auto [count, expected] : cases)
    {
        TextSource r{u"abc"};
        EXPECT_EQ(TextReaderHelpers::ReadChars(r, count)->ToUtf8(), expected) << count;
    }
    // Here the first read already gives -1, which must end the text and not be added to it as a
    // character.
    TextSource empty{u""};
    EXPECT_EQ(TextReaderHelpers::ReadChars(empty, 3)->ToUtf8(), "");
}

TEST_F(SmallModelRecordsTest, ReadUntilKeepsTheStopCharacter)
{
    // Both calls share one source: the first uses up "key=", so the second starts at "value" and,
    // finding no '#', runs to the end.
    TextSource r{u"key=value"};
    EXPECT_EQ(TextReaderHelpers::ReadUntil(r, u'=')->ToUtf8(), "key=");
    EXPECT_EQ(TextReaderHelpers::ReadUntil(r, u'#')->ToUtf8(), "value");
}

TEST_F(SmallModelRecordsTest, StringListEndsAtANullAndTheMemberAfterTheArrayStillReads)
{
    struct Case
    {
        const char* json;
        const char* names;
    };
    // A null ends the list, so "c" is dropped, yet the rest of the array must still be consumed.
    // The number and the boolean are passed over without ending it. In the last case the nested
    // array has to be skipped whole, or its closing bracket would be taken for the outer one.
    const Case cases[] = {
        {R"({"names": ["a", "b", null, "c"], "after": "tail"})", "a,b"},
        {R"({"names": [], "after": "tail"})", ""},
        {R"({"names": ["a", 3, true, "b"], "after": "tail"})", "a,b"},
        {R"({"names": [null, ["deep", null], "z"], "after": "tail"})", ""},
    };
    for (const Case& c : cases)
    {
        mrt::Ref<ListHolder> h = jsonser::JsonConvert::DeserializeObject<ListHolder>(mrt::Str(c.json));
        // An array that yields no strings must still give an empty list, not a null one.
        ASSERT_TRUE(h && h->names) << c.json;
        EXPECT_EQ(Text(h->names), c.names) << c.json;
        ASSERT_TRUE(h->after) << c.json;
        EXPECT_EQ(h->after->ToUtf8(), "tail") << c.json;
    }

    auto h = mrt::New<ListHolder>();
    h->names = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
    h->names->Add(mrt::Str("x"));
    EXPECT_EQ(jsonser::JsonConvert::SerializeObject(h)->ToUtf8(), R"({"names":["x"],"after":null})");
}

TEST_F(SmallModelRecordsTest, TaggedTextFallsBackToTheKindsName)
{
    auto t = mrt::New<Game::TaggedText>();
    t->kind = Game::TaggedTextKind::Highlight;
    // Empty and null text both fall back to the name of the kind; any other text wins, as "shown"
    // does while the kind is still Plain.
    t->text = mrt::Str("");
    EXPECT_EQ(t->GetText()->ToUtf8(), "Highlight");
    t->text = nullptr;
    t->kind = Game::TaggedTextKind::Plain;
    EXPECT_EQ(t->GetText()->ToUtf8(), "Plain");
    t->text = mrt::Str("shown");
    EXPECT_EQ(t->GetText()->ToUtf8(), "shown");
}

}  // namespace SmallModelRecordsTestsFile
