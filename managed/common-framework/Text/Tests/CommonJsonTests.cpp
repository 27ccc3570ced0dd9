#include <gtest/gtest.h>

#include <string>

#include "managed/common-framework/Text/CommonJson.h"

// This file's own names: its test program compiles as one unit.
namespace CommonJsonTestsFile
{

using namespace TallowinCommonCore;

namespace
{
    mrt::Ref<mrt::Object> Read(const std::string& text) { return CommonJson::Deserialize(mrt::Str(text)); }
    std::string Write(const mrt::Ref<mrt::Object>& value) { return mrt::ToUtf8(CommonJson::Serialize(value)); }
}

TEST(CommonJson, ReadsValuesIntoPlainTypes)
{
    EXPECT_EQ(CommonJson::Deserialize(nullptr), nullptr);
    for (const char* blank : {"", "   ", "\t\r\n"})
        EXPECT_EQ(Read(blank), nullptr) << "blank text";

    mrt::Ref<JsonArray> list = mrt::As<JsonArray>(Read("[1,]"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(mrt::Unbox<int64_t>((*list)[0]), 1);
    EXPECT_EQ(Read("[1,"), nullptr) << "no closing bracket";

    EXPECT_EQ(mrt::Unbox<int64_t>(Read("12")), 12);
    EXPECT_EQ(mrt::Unbox<double>(Read("12.5")), 12.5);
    EXPECT_EQ(mrt::Unbox<int64_t>(Read("1e5")), 0) << "an exponent without a point is no integer";
    EXPECT_EQ(mrt::Unbox<int64_t>(Read("-7")), -7);
    EXPECT_EQ(mrt::Unbox<bool>(Read(" true ")), true);
    EXPECT_EQ(mrt::Unbox<bool>(Read("false")), false);
    EXPECT_EQ(Read("null"), nullptr);
    EXPECT_EQ(Read("nope"), nullptr);

    mrt::Ref<JsonObject> object = mrt::As<JsonObject>(Read(R"({"a": 1, "b": [true, null], "a": "last"})"));
    ASSERT_TRUE(object);
    ASSERT_EQ(object->Count(), 2);
    EXPECT_EQ(object->Keys()[0]->View(), u"a") << "a repeated member keeps its first place";
    EXPECT_EQ(mrt::ToUtf8(mrt::Cast<mrt::String>(object->Get(mrt::Str("a")))), "last");
    EXPECT_EQ(mrt::Cast<JsonArray>(object->Get(mrt::Str("b")))->Count(), 2);
    EXPECT_EQ(Read(R"({"a" 1})"), nullptr) << "a missing colon";
    EXPECT_EQ(Read(R"({"a":1)"), nullptr) << "a missing closing brace";
}

TEST(CommonJson, ReadsEscapesAndStopsAtTheEnd)
{
    EXPECT_EQ(mrt::Cast<mrt::String>(Read(R"("q\"b\\s\/\b\f\n\r\t\u00e9\x!")"))->View(), u"q\"b\\s/\b\f\n\r\t\u00e9!");
    EXPECT_EQ(mrt::ToUtf8(mrt::Cast<mrt::String>(Read(R"("unterminated)"))), "unterminated");
    EXPECT_EQ(mrt::ToUtf8(mrt::Cast<mrt::String>(Read(R"("cut\u00)"))), "cut");
    EXPECT_THROW(Read(R"("\u00zz")"), mrt::FormatException::Throwable);
}

TEST(CommonJson, OutsideTextCannotHangOrExhaustTheStack)
{
    EXPECT_EQ(Read("[:]"), nullptr) << "a colon in an array is never consumed as a value";
    EXPECT_EQ(Read(std::string(100000, '[')), nullptr);
    EXPECT_EQ(Read(std::string(100000, '{')), nullptr);
    const std::string deepButFine = std::string(CommonJson::kMaxDepth, '[') + std::string(CommonJson::kMaxDepth, ']');
    EXPECT_TRUE(mrt::As<JsonArray>(Read(deepButFine)));
}

TEST(CommonJson, WritesCompactTextInTheInvariantForm)
{
    EXPECT_EQ(Write(mrt::Str("tab\there \u00e9 \"q\" back\\")), R"("tab\there \u00e9 \"q\" back\\")");
    mrt::Ref<JsonObject> object = mrt::New<JsonObject>();
    mrt::Ref<JsonArray> list = mrt::New<JsonArray>();
    list->Add(mrt::BoxValue(true));
    list->Add(nullptr);
    object->Set(mrt::Str("k"), list);
    EXPECT_EQ(Write(object), R"({"k":[true,null]})");

    EXPECT_EQ(Write(mrt::BoxValue(2.5f)), "2.5");
    EXPECT_EQ(Write(mrt::BoxValue(-0.125)), "-0.125");
    EXPECT_EQ(Write(mrt::BoxValue(int32_t(-3))), "-3");
    EXPECT_EQ(Write(mrt::BoxValue(uint64_t(18446744073709551615ull))), "18446744073709551615");
    EXPECT_EQ(Write(mrt::BoxValue(char16_t(u'x'))), "\"x\"");
    EXPECT_EQ(Write(nullptr), "null");

    for (double value : {0.1, 1e300, -2.5e-10, 123456789.125})
        EXPECT_EQ(mrt::Unbox<double>(Read(Write(mrt::BoxValue(value)))), value) << "the number reads back: " << Write(mrt::BoxValue(value));
    for (float value : {3.4e38f, 0.1f, 1e-30f})
        EXPECT_EQ(float(mrt::Unbox<double>(Read(Write(mrt::BoxValue(value))))), value) << Write(mrt::BoxValue(value));
}

}  // namespace CommonJsonTestsFile
