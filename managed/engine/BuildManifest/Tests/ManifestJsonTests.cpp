#include <gtest/gtest.h>

#include <string>

#include "managed/engine/BuildManifest/ManifestJson.h"

// This file's own names: its test program compiles as one unit.
namespace ManifestJsonTestsFile
{

using namespace VezozEngine::CloudBuild;

namespace
{
    mrt::Ref<mrt::Object> Read(const char16_t* text) { return ManifestJson::Deserialize(text ? mrt::String::New(text) : nullptr); }
    std::u16string Write(const mrt::Ref<mrt::Object>& value) { return std::u16string(ManifestJson::Serialize(value)->View()); }
    template<class T>
    T Value(const mrt::Ref<mrt::Object>& o)
    {
        EXPECT_TRUE(o && o->GetClass() == mrt::TypeOf<T>::Get());
        return o ? mrt::Unbox<T>(o) : T{};
    }
    ManifestArray& AsList(const mrt::Ref<mrt::Object>& o)
    {
        auto* list = dynamic_cast<ManifestArray*>(o.Get());
        if (list == nullptr)
            throw std::runtime_error("not a list");
        return *list;
    }
}

TEST(ManifestJson, NothingToReadGivesNull)
{
    for (const char16_t* text : {static_cast<const char16_t*>(nullptr), u"", u"  \t\n\u00a0", u"nonsense", u"[1,2", u"[1,2  ", u"{\"a\":1",
                                 u"{\"a\" 1}", u"[1, word]"})
        EXPECT_FALSE(Read(text)) << (text ? mrt::ToUtf8(mrt::String::New(text)) : "<null>");
}

TEST(ManifestJson, AnObjectReadsInOrderAndWritesBackTheSameText)
{
    const char16_t* text = u"{\"a\":1,\"b\":[true,false,null,\"x\"]}";
    const mrt::Ref<mrt::Object> read = Read(text);
    auto* object = dynamic_cast<ManifestObject*>(read.Get());
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->Count(), 2);
    EXPECT_EQ(Value<int64_t>(object->Get(mrt::Str("a"))), 1);
    ManifestArray& b = AsList(object->Get(mrt::Str("b")));
    ASSERT_EQ(b.Count(), 4);
    EXPECT_TRUE(Value<bool>(b[0]));
    EXPECT_FALSE(Value<bool>(b[1]));
    EXPECT_FALSE(b[2]);
    EXPECT_EQ(mrt::ToUtf8(mrt::Cast<mrt::String>(b[3])), "x");
    EXPECT_EQ(Write(read), text);
}

TEST(ManifestJson, ReadingIsLenient)
{
    // A repeated key keeps the last value, in the first one's place.
    const mrt::Ref<mrt::Object> twiceRead = Read(u"{\"a\":1,\"a\":2}");
    auto* twice = dynamic_cast<ManifestObject*>(twiceRead.Get());
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->Count(), 1);
    EXPECT_EQ(Value<int64_t>(twice->Get(mrt::Str("a"))), 2);

    // Commas are skipped; a point makes a double; an exponent without one fails the integer parse.
    const mrt::Ref<mrt::Object> commasRead = Read(u"[,,1]");
    ManifestArray& commas = AsList(commasRead);
    ASSERT_EQ(commas.Count(), 1);
    EXPECT_EQ(Value<int64_t>(commas[0]), 1);
    const mrt::Ref<mrt::Object> numbersRead = Read(u"[1.5, 2, 1e5, 1.5e2, -3]");
    ManifestArray& numbers = AsList(numbersRead);
    ASSERT_EQ(numbers.Count(), 5);
    EXPECT_EQ(Value<double>(numbers[0]), 1.5);
    EXPECT_EQ(Value<int64_t>(numbers[1]), 2);
    EXPECT_EQ(Value<int64_t>(numbers[2]), 0);
    EXPECT_EQ(Value<double>(numbers[3]), 150.0);
    EXPECT_EQ(Value<int64_t>(numbers[4]), -3);

    // Escapes: an unknown one is dropped, \u takes four digits of either case.
    EXPECT_EQ(mrt::ToUtf8(mrt::Cast<mrt::String>(Read(u"\"a\\qb\""))), "ab");
    EXPECT_EQ(std::u16string(mrt::Cast<mrt::String>(Read(u"\"\\u00C8\\u00e8\\n\\/\""))->View()), u"\u00c8\u00e8\n/");
    EXPECT_EQ(mrt::ToUtf8(mrt::Cast<mrt::String>(Read(u"\"open"))), "open") << "a string cut short ends as read";
    EXPECT_EQ(Value<int64_t>(Read(u"7 trailing")), 7) << "what follows the first value is ignored";
}

TEST(ManifestJson, BrokenEscapesRaiseAndHostileNestingReadsAsNull)
{
    EXPECT_THROW(Read(u"\"\\u12\""), mrt::FormatException::Throwable);
    EXPECT_THROW(Read(u"\"\\u00zz\""), mrt::FormatException::Throwable);
    // A colon where an array value belongs is refused rather than read for ever.
    EXPECT_FALSE(Read(u"[1,:]"));
    const std::u16string deep(100000, u'[');
    EXPECT_FALSE(ManifestJson::Deserialize(mrt::String::New(deep)));
    std::u16string nested(ManifestJson::Reader::kMaxDepth, u'[');
    nested += std::u16string(ManifestJson::Reader::kMaxDepth, u']');
    EXPECT_TRUE(ManifestJson::Deserialize(mrt::String::New(nested))) << "nesting up to the limit reads";
}

TEST(ManifestJson, WritingEscapesOnlyWhatItMust)
{
    EXPECT_EQ(Write(mrt::String::New(u"\u00c8")), u"\"\\u00c8\"");
    EXPECT_EQ(Write(mrt::Str("a/b")), u"\"a/b\"");
    EXPECT_EQ(Write(mrt::Str("\"\\\b\f\n\r\t")), u"\"\\\"\\\\\\b\\f\\n\\r\\t\"");
    EXPECT_EQ(Write(mrt::String::New(std::u16string(1, u'\x01'))), u"\"\\u0001\"");
    EXPECT_EQ(Write(mrt::BoxValue(char16_t(u'q'))), u"\"q\"");
    EXPECT_EQ(Write(mrt::New<ManifestObject>()), u"{}");
    EXPECT_EQ(Write(mrt::New<ManifestArray>()), u"[]");
    EXPECT_EQ(Write(nullptr), u"null");
    EXPECT_EQ(Write(mrt::BoxValue(int16_t(-5))), u"-5");
    EXPECT_EQ(Write(mrt::BoxValue(uint64_t(18446744073709551615ull))), u"18446744073709551615");
    // Floating values read back as the same number.
    for (double d : {0.1, 1.5, -2.25e-7, 1e20, -3e-300})
        EXPECT_EQ(Value<double>(Read(Write(mrt::BoxValue(d)).c_str())) , d);
    EXPECT_EQ(Write(mrt::BoxValue(0.1f)), u"0.1");
}

}  // namespace ManifestJsonTestsFile
