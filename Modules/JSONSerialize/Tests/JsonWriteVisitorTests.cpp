/*
 * Feeds values of known content to JsonWriteVisitor and compares the text it prints, character for
 * character, so a change in number formatting, key order or escaping shows up as a failure. Most
 * cases follow one path: a visitor is built with its flags, Transfer or BeginObject and EndObject
 * fill it, and Compact turns the result into a string. One case also listens to the log, because a
 * refused operation shows there and not in the output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Modules/IMGUI/RectOffset.h"
#include "Modules/JSONSerialize/JsonWriteVisitor.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3Int.h"
#include "Runtime/serialize/BitField.h"

namespace
{
    // Passing 0 for pretty gives text without white space and 1 gives the indented form. The
    // result is copied into a std::string through c_str, so the comparison would end at an
    // embedded zero byte.
    std::string Compact(const JsonWriteVisitor& visitor, int pretty = 0)
    {
        core::string text;
        visitor.OutputToString(text, pretty);
        return text.c_str();
    }

    // Callers spell out T, since the type picks the JSON form: the same 1 prints as 1 for uint8_t
    // and as true for bool. The fresh visitor per call keeps the cases independent.
    template<class T>
    std::string One(T value, uint32_t meta = 0)
    {
        JsonWriteVisitor visitor(0);
        visitor.Transfer(value, "v", meta);
        return Compact(visitor);
    }
}

TEST(JsonWriteVisitorTests, ScalarsTakeTheirJsonForms)
{
    EXPECT_EQ(One<int32_t>(-5), "{\"v\":-5}");
    EXPECT_EQ(One<int8_t>(-1), "{\"v\":-1}");
    // This lies above the int32_t maximum of 2147483647, so a signed path would print a negative
    // number.
    EXPECT_EQ(One<uint32_t>(3000000000u), "{\"v\":3000000000}");
    // The meta flag, not the type, turns a byte into true or false; without it the same byte stays
    // a number two lines below.
    EXPECT_EQ(One<uint8_t>(1, kFieldMetaTruthValue), "{\"v\":true}");
    EXPECT_EQ(One<uint8_t>(0, kFieldMetaTruthValue), "{\"v\":false}");
    EXPECT_EQ(One<uint8_t>(1), "{\"v\":1}");
    EXPECT_EQ(One<bool>(true), "{\"v\":true}");
    EXPECT_EQ(One<int64_t>(-1), "{\"v\":-1}");
    EXPECT_EQ(One<int64_t>(-1, kFieldMetaHexInteger), "{\"v\":\"ffffffffffffffff\"}");
    // The hex form prints the bytes from the lowest up, so 1 begins with 01. The -1 case cannot
    // show this, as its eight bytes are equal.
    EXPECT_EQ(One<uint64_t>(1, kFieldMetaHexInteger), "{\"v\":\"0100000000000000\"}");
    EXPECT_EQ(One<uint64_t>(18446744073709551615ull), "{\"v\":18446744073709551615}");
    // Floats are widened to double and written in shortest round-trip form.
    EXPECT_EQ(One<float>(0.5f), "{\"v\":0.5}");
    // The digits are those of the double nearest to what 0.1f really holds; printing 0.1 would
    // mean the widening had been lost.
    EXPECT_EQ(One<float>(0.1f), "{\"v\":0.10000000149011612}");
    // Whole numbers keep a trailing .0, which tells a reader that the field is floating point.
    EXPECT_EQ(One<float>(3.0f), "{\"v\":3.0}");
    EXPECT_EQ(One<double>(100.0), "{\"v\":100.0}");
    // From here the cases pin where fixed notation gives way to an exponent: 1e21 and 1.5e-7 use
    // one, 0.000001 does not.
    EXPECT_EQ(One<double>(1e21), "{\"v\":1e21}");
    EXPECT_EQ(One<double>(0.000001), "{\"v\":0.000001}");
    EXPECT_EQ(One<double>(1.5e-7), "{\"v\":1.5e-7}");
    EXPECT_EQ(One<double>(1.234e33), "{\"v\":1.234e33}");
    // The sign of negative zero is dropped.
    EXPECT_EQ(One<double>(-0.0), "{\"v\":0.0}");
    // NaN and Infinity are written as bare words, which standard JSON does not have, so a strict
    // parser rejects such a text.
    EXPECT_EQ(One<float>(std::numeric_limits<float>::quiet_NaN()), "{\"v\":NaN}");
    EXPECT_EQ(One<double>(std::numeric_limits<double>::infinity()), "{\"v\":Infinity}");
    EXPECT_EQ(One<double>(-std::numeric_limits<double>::infinity()), "{\"v\":-Infinity}");
    EXPECT_EQ(One<core::string>(core::string("")), "{\"v\":\"\"}");
    EXPECT_EQ(One<core::string>(core::string("q\"\\/\b\t\n\f\r\x1f\x7f\xc3\xa9")),
              "{\"v\":\"q\\\"\\\\/\\b\\t\\n\\f\\r\\u001F\x7f\xc3\xa9\"}");
}

TEST(JsonWriteVisitorTests, FieldFramesSkipNestAndRepeat)
{
    JsonWriteVisitor skipping(kSkipFieldsMarkedForJson);
    int32_t a = 1;
    skipping.Transfer(a, "hidden", kFieldMetaJsonOptional);
    skipping.Transfer(a, "a");
    // A repeated name is appended as a second member; it neither replaces nor merges with the
    // first.
    skipping.Transfer(a, "a");
    EXPECT_EQ(Compact(skipping), "{\"a\":1,\"a\":1}");

    JsonWriteVisitor plain(0);
    plain.Transfer(a, "hidden", kFieldMetaJsonOptional);
    dynamic_array<uint8_t> flags(kMemTempAlloc);
    flags.push_back(1);
    flags.push_back(0);
    // The truth-value flag given for the array reaches its elements, so bytes 1 and 0 become true
    // and false.
    plain.Transfer(flags, "flags", kFieldMetaTruthValue);
    dynamic_array<int32_t> none(kMemTempAlloc);
    // An empty array still writes its key, with [] as the value.
    plain.Transfer(none, "none");
    EXPECT_EQ(Compact(plain), "{\"hidden\":1,\"flags\":[true,false],\"none\":[]}");
}

TEST(JsonWriteVisitorTests, ValueTypesWriteVersionsFirstAndTheirOwnForms)
{
    JsonWriteVisitor visitor(0);
    Rectf rect(1, 2, 3, 4);
    RectInt rectInt(1, 2, 3, 4);
    BitField bits;
    bits.m_Bits = 5;
    ColorRGBA32 c32(1, 2, 3, 4);
    int3_storage v(1, 2, 3);
    Matrix4x4f m;
    // Filling each slot with its own index exposes the storage order. Member eRC reads slot R + 4
    // * C, so e01 is 4 and e12 is 1 + 8 = 9.
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = (float)i;
    visitor.Transfer(rect, "r");
    visitor.Transfer(rectInt, "ri");
    visitor.Transfer(bits, "b");
    visitor.Transfer(c32, "c");
    visitor.Transfer(v, "v");
    visitor.Transfer(m, "m");
    // The version is a quoted string and comes before the fields. RectInt, the colour and the
    // integer vector carry none.
    EXPECT_EQ(Compact(visitor),
              "{\"r\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0},"
              "\"ri\":{\"x\":1,\"y\":2,\"width\":3,\"height\":4},"
              "\"b\":{\"serializedVersion\":\"2\",\"m_Bits\":5},"
              "\"c\":{\"r\":1,\"g\":2,\"b\":3,\"a\":4},"
              "\"v\":{\"x\":1,\"y\":2,\"z\":3},"
              "\"m\":{\"e00\":0.0,\"e01\":4.0,\"e02\":8.0,\"e03\":12.0,\"e10\":1.0,\"e11\":5.0,\"e12\":9.0,\"e13\":13.0,"
              "\"e20\":2.0,\"e21\":6.0,\"e22\":10.0,\"e23\":14.0,\"e30\":3.0,\"e31\":7.0,\"e32\":11.0,\"e33\":15.0}}");
}

TEST(JsonWriteVisitorTests, CompositesWriteTheirVersionedForms)
{
    JsonWriteVisitor visitor(0);
    AnimationCurve curve;
    curve.AddKey(Keyframe(1.0f, 0.5f));
    Gradient gradient;
    RectOffset offset(1, 2, 3, 4);
    visitor.Transfer(curve, "curve");
    visitor.Transfer(gradient, "gradient");
    visitor.Transfer(offset, "offset");
    std::string keys;
    // A gradient writes eight colour slots whatever its key count; in a default one the first two
    // are opaque white and the rest zero.
    for (int i = 0; i < 8; ++i)
        keys += "\"key" + std::to_string(i) + "\":{\"r\":" + (i < 2 ? "1.0" : "0.0") + ",\"g\":" + (i < 2 ? "1.0" : "0.0") +
                ",\"b\":" + (i < 2 ? "1.0" : "0.0") + ",\"a\":" + (i < 2 ? "1.0" : "0.0") + "},";
    std::string times;
    // Colour times come before alpha times. Key 1 sits at 65535, the end of the 16-bit time range,
    // and the unused slots stay 0.
    for (const char* kind : {"ctime", "atime"})
        for (int i = 0; i < 8; ++i)
            times += "\"" + std::string(kind) + std::to_string(i) + "\":" + (i == 1 ? "65535" : "0") + ",";
    EXPECT_EQ(Compact(visitor),
              "{\"curve\":{\"serializedVersion\":\"2\",\"m_Curve\":[{\"serializedVersion\":\"3\",\"time\":1.0,\"value\":0.5,"
              "\"inSlope\":0.0,\"outSlope\":0.0,\"weightedMode\":0,\"inWeight\":0.3333333432674408,"
              "\"outWeight\":0.3333333432674408}],\"m_PreInfinity\":2,\"m_PostInfinity\":2,\"m_RotationOrder\":4},"
              "\"gradient\":{\"serializedVersion\":\"2\"," + keys + times +
              "\"m_Mode\":0,\"m_NumColorKeys\":2,\"m_NumAlphaKeys\":2},"
              "\"offset\":{\"m_Left\":1,\"m_Right\":2,\"m_Top\":3,\"m_Bottom\":4}}");
}

TEST(JsonWriteVisitorTests, PrettyAndCompactTexts)
{
    JsonWriteVisitor visitor(0);
    visitor.BeginObject("a");
    JsonWriteValue list(rapidjson::kArrayType);
    // The list takes its memory from this visitor's allocator, so the visitor has to stay alive
    // while the list is in use.
    list.PushBack(JsonWriteValue(1), visitor.GetAllocator());
    list.PushBack(JsonWriteValue(rapidjson::kObjectType), visitor.GetAllocator());
    visitor.EndObject();
    // The only entry of the node stack ends into the root; now replace it by
    // the array through AddMember on a fresh root member.
    JsonWriteVisitor arrays(0);
    arrays.AddMember(*arrays.GetCurrentNode(), "a", list);
    // Adding a value moves it, leaving the caller's variable null.
    EXPECT_TRUE(list.IsNull());
    EXPECT_EQ(Compact(arrays), "{\"a\":[1,{}]}");
    // Indentation is four spaces a level, and an empty object stays on one line even in the pretty
    // form.
    EXPECT_EQ(Compact(arrays, 1), "{\n    \"a\": [\n        1,\n        {}\n    ]\n}");
    EXPECT_EQ(Compact(visitor), "{\"a\":{}}");

    JsonWriteVisitor nested(0);
    float nan = std::numeric_limits<float>::quiet_NaN();
    core::string quoted("say \"hi\"");
    nested.BeginObject("o");
    nested.Transfer(nan, "n");
    nested.Transfer(quoted, "s");
    nested.BeginObject("e");
    nested.EndObject();
    nested.EndObject();
    EXPECT_EQ(Compact(nested, 1), "{\n    \"o\": {\n        \"n\": NaN,\n        \"s\": \"say \\\"hi\\\"\",\n"
                                  "        \"e\": {}\n    }\n}");
    JsonWriteVisitor empty(0);
    EXPECT_EQ(Compact(empty, 1), "{}");
}

TEST(JsonWriteVisitorTests, NodeStackNestsAndAddingToAScalarIsRefused)
{
    std::vector<std::string> messages;
    auto capture = [](void* user, const LogEntry& entry, LogType, bool) {
        static_cast<std::vector<std::string>*>(user)->push_back(entry.message);
    };
    // The unary plus turns the captureless lambda into a plain function pointer. The vector
    // travels as the user pointer, and unregistering passes the same pair.
    RegisterLogCallback(+capture, &messages);
    JsonWriteVisitor visitor(0);
    visitor.BeginObject("outer");
    int32_t x = 2;
    visitor.Transfer(x, "x");
    // A null name is written as an empty key.
    visitor.BeginObject(nullptr);
    visitor.EndObject();
    visitor.EndObject();
    visitor.EndObject(); // nothing open: ignored
    JsonWriteValue scalar(5);
    JsonWriteValue member(6);
    visitor.AddMember(scalar, "m", member);
    // The callback comes off before the checks: ASSERT_EQ leaves the function on failure, and the
    // callback would then still point at the dead local vector.
    UnregisterLogCallback(+capture, &messages);
    // The refused member is consumed all the same, so a caller cannot reuse it after a failed add.
    EXPECT_TRUE(member.IsNull());
    // One message for the whole sequence also shows that the surplus EndObject logs nothing. The
    // assert stops the test before messages[0] is read from an empty vector.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Unexpected node type.");
    EXPECT_EQ(Compact(visitor), "{\"outer\":{\"x\":2,\"\":{}}}");
}

TEST(JsonWriteVisitorTests, LargeDocumentsKeepEveryValue)
{
    // Member lists and arrays that outgrow their first storage, strings too
    // long to sit inside a value, and one string larger than any pool chunk.
    JsonWriteVisitor visitor(0);
    std::string expected = "{";
    for (int i = 0; i < 40; ++i)
    {
        int32_t value = i * 3;
        // The name dies at the end of each pass while the text is made after the loop, so the
        // visitor must have copied the key.
        const std::string name = "member_with_a_long_name_" + std::to_string(i);
        visitor.Transfer(value, name.c_str());
        expected += (i ? ",\"" : "\"") + name + "\":" + std::to_string(value);
    }
    std::vector<core::string> words;
    std::string list;
    for (int i = 0; i < 3000; ++i)
    {
        words.push_back(core::string(("word number " + std::to_string(i) + " of the list").c_str()));
        list += (i ? ",\"" : "\"") + std::string(words.back().c_str()) + "\"";
    }
    visitor.Transfer(words, "words");
    expected += ",\"words\":[" + list + "]";
    // This is 3145733 characters, and q needs no escaping, so the expected text is the string
    // itself.
    core::string huge(3 * 1024 * 1024 + 5, 'q');
    visitor.Transfer(huge, "huge");
    expected += ",\"huge\":\"" + std::string(huge.c_str()) + "\"}";
    EXPECT_EQ(Compact(visitor), expected);
}
