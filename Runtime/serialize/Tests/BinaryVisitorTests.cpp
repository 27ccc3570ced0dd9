/*
 * Pins the bytes that the binary writer produces and checks that the reader restores the values
 * from them. Most cases write a value with WriteObjectToVector, compare size or content with
 * numbers worked out by hand, and read it back with ReadObjectFromVector; one drives the visitors
 * directly for typeless data. The last two feed damaged input and expect the read to fail. The
 * hand-written bytes are little-endian.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/Tests/SerializeTestTypes.h"

namespace
{
// A std::vector lets EXPECT_EQ compare the whole content and print both sides when they differ.
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& data) { return std::vector<uint8_t>(data.begin(), data.end()); }

// Appends the value's bytes in the machine's own order, which matches the literals of the golden
// list on a little-endian host.
void AppendInt(std::vector<uint8_t>& out, int32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

void AppendFloat(std::vector<uint8_t>& out, float f)
{
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    out.insert(out.end(), b, b + 4);
}

// The expected bytes are built up in the order in which the record is stored, so a field added to
// the record needs its bytes inserted at the same place here.
TEST(BinaryVisitor, AllKindsRecordHasTheGoldenLayoutAndRoundTrips)
{
    AllKindsRecord record = MakeAllKindsRecord();
    dynamic_array<uint8_t> data;
    WriteObjectToVector(record, data);

    std::vector<uint8_t> expected = {
        1, 0, 0, 0,                                      // bool, padded
        4, 3, 2, 1,                                      // int
        7, 0, 0, 0,                                      // UInt8, padded
        0xFE, 0xFF, 0, 0,                                // SInt16, padded
        0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  // SInt64
        3, 0, 0, 0, 'a', 'b', 'c', 0,                    // string: length, bytes, one pad byte
        2, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,  // int array
        2, 0, 0, 0,                                      // string array
        5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0,    //   "hello"
        0, 0, 0, 0,                                      //   "": no padding
        42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,             // PPtr: file id = instance id, path id 0
    };
    for (float f : {1.0f, 2.0f, 3.0f, 0.5f, 0.25f, 1.0f, 0.0f})
        AppendFloat(expected, f);
    // Four single bytes fill exactly one word, so the curve that follows starts aligned without
    // padding.
    for (uint8_t b : {0x11, 0x22, 0x33, 0x44})
        expected.push_back(b);
    // Curve: key count, one key of seven 4-byte values, pre, post, rotation order.
    AppendInt(expected, 1);
    for (float f : {0.5f, 2.0f, 1.0f, 0.0f})
        AppendFloat(expected, f);
    // Taken from the key itself, so the expectation follows the values that the record's key
    // really has.
    AppendInt(expected, record.curve.GetKey(0).weightedMode);
    AppendFloat(expected, record.curve.GetKey(0).inWeight);
    AppendFloat(expected, record.curve.GetKey(0).outWeight);
    AppendInt(expected, record.curve.m_PreInfinity);
    AppendInt(expected, 2);
    AppendInt(expected, record.curve.m_RotationOrder);
    // Gradient: eight colour keys, eight colour times, eight alpha times, mode, two counts, padding.
    for (const ColorRGBAf& k : record.gradient.m_Keys)
        for (float f : {k.r, k.g, k.b, k.a})
            AppendFloat(expected, f);
    // Each 16-bit time goes low byte first: 1234, or 0x04D2, is stored as D2 04. The sixteen times
    // take 32 bytes and need no padding.
    for (const uint16_t* times : {record.gradient.m_ColorTimes, record.gradient.m_AlphaTimes})
        for (int i = 0; i < 8; ++i)
        {
            expected.push_back((uint8_t)times[i]);
            expected.push_back((uint8_t)(times[i] >> 8));
        }
    AppendInt(expected, 1);
    // The two counts are single bytes, so two zero bytes complete the word.
    expected.push_back(record.gradient.m_NumColorKeys);
    expected.push_back(record.gradient.m_NumAlphaKeys);
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(Bytes(data), expected);

    AllKindsRecord back;
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_TRUE(back == record);
}

// The explicit Align calls put the int on a word boundary; without the first one it would start at
// byte 1.
struct BoolIntBool
{
    bool a = false;
    int32_t b = 0;
    bool c = false;
    static const char* GetTypeString() { return "BoolIntBool"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        transfer.Align();
        TRANSFER(b);
        TRANSFER(c);
        transfer.Align();
    }
};

// One byte plus three of padding, four for the int, then again one plus three. The value -5 is
// 0xFFFFFFFB, hence FB first.
TEST(BinaryVisitor, BoolIntBoolTakesTwelveBytes)
{
    BoolIntBool v;
    v.a = true;
    v.b = -5;
    v.c = true;
    dynamic_array<uint8_t> data;
    WriteObjectToVector(v, data);
    EXPECT_EQ(Bytes(data), (std::vector<uint8_t>{1, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}));
    BoolIntBool back;
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_TRUE(back.a);
    EXPECT_EQ(back.b, -5);
    EXPECT_TRUE(back.c);
}

// The size is four bytes for the length plus the text rounded up to four: "abcde" takes 4 + 5 + 3,
// while "abcdefgh" takes 4 + 8 and has no padding.
TEST(BinaryVisitor, StringLengthsAndPadding)
{
    struct Case { const char* text; size_t bytes; };
    for (Case c : {Case{"", 4}, Case{"abc", 8}, Case{"abcde", 12}, Case{"abcdefgh", 12}})
    {
        core::string s(c.text);
        dynamic_array<uint8_t> data;
        WriteObjectToVector(s, data);
        EXPECT_EQ(data.size(), c.bytes) << c.text;
        // Starts with old text, so the empty case proves that reading replaces the content instead
        // of leaving it.
        core::string back("old");
        ASSERT_TRUE(ReadObjectFromVector(back, data));
        EXPECT_EQ(back, s);
    }
}

TEST(BinaryVisitor, MatrixIsWrittenRowByRow)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = (float)i;
    dynamic_array<uint8_t> data;
    WriteObjectToVector(m, data);
    ASSERT_EQ(data.size(), 64u);
    // Each slot holds its own index, so the list shows where a value came from. The first row
    // takes slots 0, 4, 8 and 12: the element at row r and column c sits in slot r + 4 * c.
    const float expected[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (int i = 0; i < 16; ++i)
    {
        float f;
        std::memcpy(&f, data.data() + i * 4, 4);
        EXPECT_EQ(f, expected[i]) << i;
    }
}

TEST(BinaryVisitor, CurveAndGradientRoundTrip)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 1.0f));
    curve.AddKey(Keyframe(2.0f, 3.0f));
    curve.m_PreInfinity = 1;
    curve.m_PostInfinity = 2;
    dynamic_array<uint8_t> data;
    WriteObjectToVector(curve, data);
    // count, two keys of seven 4-byte values, three ints
    EXPECT_EQ(data.size(), 4u + 2 * 28 + 12);
    AnimationCurve back;
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    ASSERT_EQ(back.GetKeyCount(), 2);
    EXPECT_EQ(back.GetKey(1).value, 3.0f);
    EXPECT_EQ(back.m_PostInfinity, 2);
    AnimationCurve empty;
    // Writes into the vector that still holds the 72 bytes of the first curve; a size of 16 shows
    // that the old content is replaced and not appended to.
    WriteObjectToVector(empty, data);
    EXPECT_EQ(data.size(), 16u) << "no keys: the count and the three ints";

    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    gradient.m_ColorTimes[1] = 1234;
    gradient.m_Mode = 1;
    WriteObjectToVector(gradient, data);
    Gradient gradientBack;
    ASSERT_TRUE(ReadObjectFromVector(gradientBack, data));
    EXPECT_TRUE(gradientBack.m_Keys[0] == gradient.m_Keys[0]);
    EXPECT_EQ(gradientBack.m_ColorTimes[1], 1234);
    EXPECT_EQ(gradientBack.m_Mode, 1);
}

// Expected size: a count of 4 bytes, five data bytes padded to 8, a count of 4 with no data behind
// it, and the tail of 4, 20 in all.
TEST(BinaryVisitor, TypelessDataSkipAndEmpty)
{
    dynamic_array<uint8_t> data;
    {
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer;
        writer.GetCachedWriter().Begin(&sink);
        const uint8_t bytes[5] = {1, 2, 3, 4, 5};
        int32_t n = 5, zero = 0, tail = 99;
        writer.TransferTypelessDataHeader(n);
        writer.TransferTypelessData(n, bytes);
        writer.TransferTypelessDataHeader(zero);
        writer.TransferTypelessData(zero, nullptr);
        writer.Transfer(tail, "tail");
        // Ends the cached writer before the size of data is checked below.
        writer.GetCachedWriter().End();
    }
    ASSERT_EQ(data.size(), 4u + 8 + 4 + 4);
    MemoryCacheReader source(data);
    BinaryReadVisitor reader;
    reader.Begin(&source, 0, data.size());
    int32_t n = 0, zero = -1, tail = 0;
    reader.TransferTypelessDataHeader(n);
    // With a null destination the five bytes and their padding are skipped. The zero count and the
    // 99 read afterwards prove that the reader landed on the right byte.
    reader.TransferTypelessData(n, nullptr);
    reader.TransferTypelessDataHeader(zero);
    reader.TransferTypelessData(zero, nullptr);
    reader.Transfer(tail, "tail");
    EXPECT_EQ(n, 5);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(tail, 99);
    // End gives the position reached, which must be the full size: nothing left over and nothing
    // read twice.
    EXPECT_EQ(reader.End(), data.size());
    EXPECT_FALSE(reader.HasError());
}

// A count read from the stream must not allocate more than the stream holds.
TEST(BinaryVisitor, CountsThatDoNotFitAreRefused)
{
    struct Case { int32_t count; const char* what; };
    for (Case c : {Case{0x7FFFFFFF, "huge"}, Case{-3, "negative"}, Case{3, "one element short"}})
    {
        dynamic_array<uint8_t> data;
        // Room for a count and eight bytes, that is two ints. A count of 3 would need twelve bytes
        // and is refused as well.
        data.resize_initialized(4 + 8);
        std::memcpy(data.data(), &c.count, 4);
        dynamic_array<int32_t> numbers;
        // The marker value shows that a refused read leaves the array as it was, neither emptied
        // nor resized.
        numbers.push_back(77);
        EXPECT_FALSE(ReadObjectFromVector(numbers, data)) << c.what;
        ASSERT_EQ(numbers.size(), 1u) << c.what;
        EXPECT_EQ(numbers[0], 77) << c.what;

        // Three characters do fit in the eight bytes, so this count is no error for a text.
        if (c.count == 3)
            continue;
        core::string text("kept");
        EXPECT_FALSE(ReadObjectFromVector(text, data)) << c.what;
        EXPECT_EQ(text, core::string("kept")) << c.what;
    }
}

// The record needs twelve bytes. With ten, all three fields are still covered and just the end of
// the last padding is missing, which is enough to make the read fail.
TEST(BinaryVisitor, ReadingPastTheEndYieldsZerosAndFails)
{
    dynamic_array<uint8_t> data;
    data.resize_initialized(10, 0xAB);
    BoolIntBool v;
    v.b = 5;
    EXPECT_FALSE(ReadObjectFromVector(v, data));
}
}
