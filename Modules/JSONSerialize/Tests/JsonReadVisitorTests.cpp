/*
 * Feeds literal JSON texts to JsonReadVisitor and checks what arrives in native values, from
 * scalars and math types to containers, curves, renamed fields and object references. Destinations
 * often start with a marker value, so that a kept, a zeroed and an overwritten field can be told
 * apart. The later tests turn to number parsing and compare doubles bit by bit, with the texts
 * placed on both sides of the limits where the conversion changes its method. Log callbacks and
 * field renames are registered process-wide, which is why the helpers unregister themselves or use
 * a type name of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"
#include "Modules/JSONSerialize/JsonReadVisitor.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Geometry/BoundsInt.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3Int.h"
#include "Runtime/serialize/BitField.h"
#include "Runtime/serialize/TypeConversions.h"

namespace
{
    // Collects log messages for as long as it lives. Its own address is what it registers, so it
    // must not be copied or moved, and the destructor has to unregister it before the stack slot
    // is reused.
    struct LogCounter
    {
        LogCounter() { RegisterLogCallback(&Count, this); }
        ~LogCounter() { UnregisterLogCallback(&Count, this); }
        // Static because the log takes a plain function pointer; the instance comes back through
        // self.
        static void Count(void* self, const LogEntry& entry, LogType, bool)
        {
            static_cast<LogCounter*>(self)->messages.push_back(entry.message);
        }
        std::vector<std::string> messages;
    };

    // A class whose field was once called "oldName".
    struct RenamedHolder
    {
        int32_t newName = 1;
        // Renames are looked up by this name, so it has to equal the one passed to
        // RegisterFieldRename in the rename test.
        static const char* GetTypeString() { return "JsonRenameTestHolder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { TRANSFER(newName); }
    };

    struct Reader
    {
        // Expects the text to parse. Tests of malformed text build a JsonReadVisitor directly
        // instead.
        explicit Reader(const char* text, uint32_t flags = 0) : visitor(text, flags, kMemDefault, false)
        {
            EXPECT_EQ(visitor.GetParseError(), 0) << text;
        }
        JsonReadVisitor visitor;
    };
}

// The return value says whether a member was found, not whether something was stored: reading
// "obj" as a vector returns true although the 7 changes nothing.
TEST(JsonReadVisitorTests, AbsentSkippedAndMisplacedFieldsKeepTheirValues)
{
    Reader r("{\"a\":5,\"a\":6,\"skip\":9,\"obj\":7}");
    int32_t a = 0, missing = 3, skip = 4;
    EXPECT_TRUE(r.visitor.Transfer(a, "a"));
    EXPECT_EQ(a, 5); // the first of two same-named members
    EXPECT_FALSE(r.visitor.Transfer(missing, "missing"));
    // DidRead reports on the latest transfer, here the missing member, and not on the earlier
    // success with "a".
    EXPECT_FALSE(r.visitor.DidRead());
    EXPECT_EQ(missing, 3);
    // 0x80000 is skipped only under transfer flag 0x2.
    EXPECT_TRUE(r.visitor.Transfer(skip, "skip", kFieldMetaJsonOptional));
    EXPECT_EQ(skip, 9);
    Reader skipping("{\"skip\":9}", kSkipFieldsMarkedForJson);
    // Put back to 4 because the read above stored 9; otherwise a wrongly performed read would go
    // unnoticed.
    skip = 4;
    EXPECT_FALSE(skipping.visitor.Transfer(skip, "skip", kFieldMetaJsonOptional));
    EXPECT_EQ(skip, 4);
    // A named field inside a member that is not an object.
    Vector3f v(1, 2, 3);
    EXPECT_TRUE(r.visitor.Transfer(v, "obj"));
    EXPECT_EQ(v, Vector3f(1, 2, 3));
    // Even the failed descent into "obj" has to leave the root as the current frame.
    EXPECT_EQ(r.visitor.GetFrameDepth(), 1u);
}

TEST(JsonReadVisitorTests, ValueTypesReadTheirMembersAndKeepAbsentOnes)
{
    Reader r("{\"v\":{\"x\":4},\"c\":{\"r\":0.5,\"g\":\"1\",\"b\":2,\"a\":1},\"c32\":{\"r\":1,\"g\":2,\"b\":300,\"a\":\"4\"},"
             "\"m\":{\"e01\":5,\"e10\":7},\"r\":{\"serializedVersion\":\"2\",\"x\":1,\"y\":2,\"width\":3,\"height\":4},"
             "\"bi\":{\"m_Position\":{\"x\":1,\"y\":2,\"z\":3},\"m_Size\":{\"z\":9}},\"q\":[1,2]}");
    // The text gives x alone, so the result is (4, 2, 3): the 2 and 3 come from here.
    Vector3f v(1, 2, 3);
    ColorRGBAf c;
    ColorRGBA32 c32(9, 9, 9, 9);
    Matrix4x4f m;
    Rectf rect;
    BoundsInt bi;
    Quaternionf q(0, 0, 0, 1);
    r.visitor.Transfer(v, "v");
    r.visitor.Transfer(c, "c");
    r.visitor.Transfer(c32, "c32");
    r.visitor.Transfer(m, "m");
    r.visitor.Transfer(rect, "r");
    r.visitor.Transfer(bi, "bi");
    EXPECT_TRUE(r.visitor.Transfer(q, "q"));
    EXPECT_EQ(v, Vector3f(4, 2, 3));
    // The text "1" is converted to a number, and the blue value 2 is stored as it is, without a
    // clamp to 1.
    EXPECT_EQ(c, ColorRGBAf(0.5f, 1, 2, 1));
    // 300 does not fit a byte and wraps: 300 - 256 = 44. The alpha text "4" is converted to a
    // number.
    EXPECT_EQ(c32, ColorRGBA32(1, 2, 44, 4));
    // In e01 the first digit is the row and the second the column. Element (0,0) is not in the
    // text and keeps the 1 of the default matrix.
    EXPECT_EQ(m.Get(0, 1), 5.0f);
    EXPECT_EQ(m.Get(1, 0), 7.0f);
    EXPECT_EQ(m.Get(0, 0), 1.0f);
    EXPECT_EQ(rect, Rectf(1, 2, 3, 4));
    EXPECT_EQ(bi.m_Position, int3_storage(1, 2, 3));
    EXPECT_EQ(bi.m_Size, int3_storage(0, 0, 9));
    EXPECT_EQ(q.w, 1.0f); // an array is no object: the members stay
}

TEST(JsonReadVisitorTests, ContainersResizeConvertAndRefuseOtherKinds)
{
    LogCounter log;
    Reader r("{\"ints\":[1,\"2\",true],\"gone\":null,\"bad\":5,\"vecs\":[{\"x\":1},7,{\"y\":2}],"
             "\"flags\":[true,false,1],\"names\":[\"a\",3,null],\"quats\":[{}]}");
    dynamic_array<int32_t> ints(kMemTempAlloc);
    dynamic_array<int32_t> gone(kMemTempAlloc);
    // Holds an element beforehand so that the null in the text can be seen to clear it, while bad,
    // also filled, must keep its 6 because a number is refused.
    gone.push_back(4);
    dynamic_array<int32_t> bad(kMemTempAlloc);
    bad.push_back(6);
    std::vector<Vector3f> vecs(2, Vector3f(5, 5, 5));
    dynamic_array<uint8_t> flags(kMemTempAlloc);
    std::vector<core::string> names;
    dynamic_array<Quaternionf> quats(kMemTempAlloc);
    r.visitor.Transfer(ints, "ints");
    r.visitor.Transfer(gone, "gone");
    EXPECT_TRUE(r.visitor.Transfer(bad, "bad"));
    r.visitor.Transfer(vecs, "vecs");
    // The flag given for the array applies to its elements, which lets true become 1. Without it
    // true reads as 0, as ints[2] shows.
    r.visitor.Transfer(flags, "flags", kFieldMetaTruthValue);
    r.visitor.Transfer(names, "names");
    r.visitor.Transfer(quats, "quats");
    ASSERT_EQ(ints.size(), 3u);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 2);
    EXPECT_EQ(ints[2], 0);
    EXPECT_TRUE(gone.empty());
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0], 6);
    // The counter has been active for all seven reads, so one message means that the null, the 7
    // among the vectors and the mixed element types pass without a log entry.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Unexpected node type.");
    ASSERT_EQ(vecs.size(), 3u);
    EXPECT_EQ(vecs[0], Vector3f(1, 5, 5)); // existing element overwritten member by member
    EXPECT_EQ(vecs[1], Vector3f(5, 5, 5)); // not an object: left as it was
    EXPECT_EQ(vecs[2], Vector3f(0, 2, 0)); // new element: zero in every field
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 1);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[1].c_str(), "3");
    EXPECT_STREQ(names[2].c_str(), "");
    ASSERT_EQ(quats.size(), 1u);
    // An element added by the read starts as zeros, not as the identity rotation, so even w is 0
    // when {} names no member.
    EXPECT_EQ(quats[0].w, 0.0f);
}

TEST(JsonReadVisitorTests, RenamesApplyInsideNamedTypesOnly)
{
    // The registration lasts beyond this test, and the type name used here keeps it away from
    // other types.
    RegisterFieldRename("JsonRenameTestHolder", "oldName", "newName");
    Reader r("{\"holder\":{\"oldName\":5},\"oldName\":6}");
    RenamedHolder holder;
    r.visitor.Transfer(holder, "holder");
    EXPECT_EQ(holder.newName, 5);
    int32_t top = 1;
    // The root does hold "oldName", but the rename belongs to the holder's type, so at the root
    // the member counts as missing.
    EXPECT_FALSE(r.visitor.Transfer(top, "newName"));
    EXPECT_EQ(top, 1);
    // With both names present the current one wins, although the old one stands first in the text.
    Reader both("{\"holder\":{\"oldName\":5,\"newName\":7}}");
    both.visitor.Transfer(holder, "holder");
    EXPECT_EQ(holder.newName, 7);
}

TEST(JsonReadVisitorTests, VersionsComeFromTheDocument)
{
    Reader r("{\"a\":{\"m_Bits\":32},\"b\":{\"serializedVersion\":\"2\",\"m_Bits\":32},\"c\":{\"serializedVersion\":1,\"m_Bits\":31},"
             "\"list\":[{\"m_Bits\":32},{\"serializedVersion\":\"2\",\"m_Bits\":32}]}");
    BitField a, b, c;
    r.visitor.Transfer(a, "a");
    r.visitor.Transfer(b, "b");
    r.visitor.Transfer(c, "c");
    // 32 is 0x20. Without a version the value is converted: the low 16 bits stay and the upper 16
    // are set, giving 0xFFFF0020. With version "2" it is taken as it stands.
    EXPECT_EQ(a.m_Bits, 0xFFFF0020u);
    EXPECT_EQ(b.m_Bits, 32u);
    EXPECT_EQ(c.m_Bits, 31u);
    // Elements share the container's frame: the first element's version decides.
    dynamic_array<BitField> list(kMemTempAlloc);
    r.visitor.Transfer(list, "list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_Bits, 0xFFFF0020u);
    EXPECT_EQ(list[1].m_Bits, 0xFFFF0020u);
}

TEST(JsonReadVisitorTests, CurvesAndGradientsReadAsUnits)
{
    Reader r("{\"curve\":{\"m_Curve\":[{\"time\":1,\"value\":2}],\"m_PostInfinity\":8},\"empty\":{\"m_Curve\":[]},"
             "\"old\":{\"key0\":{\"r\":255,\"g\":0,\"b\":0,\"a\":255},\"m_NumColorKeys\":1,\"m_NumAlphaKeys\":1},"
             "\"new\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":0.5,\"g\":0,\"b\":0,\"a\":1},\"m_NumColorKeys\":99}}");
    AnimationCurve curve;
    // Missing from the text, so it has to survive: the visitor reads a curve into the existing
    // object and does not reset it first.
    curve.m_PreInfinity = 1;
    r.visitor.Transfer(curve, "curve");
    ASSERT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.GetKey(0).time, 1.0f);
    EXPECT_EQ(curve.GetKey(0).value, 2.0f);
    // The text gives only time and value for this key; the weight left out becomes one third, not
    // zero.
    EXPECT_EQ(curve.GetKey(0).inWeight, 1.0f / 3.0f);
    EXPECT_EQ(curve.m_PreInfinity, 1);
    EXPECT_EQ(curve.m_PostInfinity, 8);

    AnimationCurve emptied;
    emptied.AddKey(Keyframe(0, 1));
    r.visitor.Transfer(emptied, "empty");
    EXPECT_EQ(emptied.GetKeyCount(), 0);

    Gradient old;
    r.visitor.Transfer(old, "old");
    // Without a serializedVersion the channels count as bytes, so 255 becomes 1.0; the "new"
    // gradient below carries version 2 and its 0.5 is taken directly.
    EXPECT_EQ(old.m_Keys[0], ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(old.m_NumColorKeys, 2); // one key becomes two at 0 and 65535
    // The second key is a copy of the single one, so the gradient has the same colour from end to
    // end.
    EXPECT_EQ(old.m_Keys[1].r, 1.0f);
    EXPECT_EQ(old.m_ColorTimes[1], 65535);

    Gradient fresh;
    r.visitor.Transfer(fresh, "new");
    EXPECT_EQ(fresh.m_Keys[0].r, 0.5f);
    EXPECT_EQ(fresh.m_NumColorKeys, Gradient::kMaxKeys); // never more keys than it holds
}

TEST(JsonReadVisitorTests, UnnamedReadsWalkAnArrayAndStopAtItsEnd)
{
    Reader r("{\"list\":[1,2]}");
    int32_t values[3] = {0, 0, 9};
    // Inside the lambda the array is the current frame, and a null name means the next element.
    // The third read finds no element left and keeps its 9.
    r.visitor.TransferWithReader("list", "vector", 0, [&] {
        for (int32_t& v : values)
            r.visitor.Transfer(v, nullptr);
    });
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 9);
}

TEST(JsonReadVisitorTests, ReferencesFromTextResolveOnlyToLoadedObjectsOfTheirClass)
{
    TestObject* object = CreateObjectOfType<TestObject>();
    TestOtherObject* other = CreateObjectOfType<TestOtherObject>();
    // Saved now because the object is destroyed before the id is used for the last time.
    const InstanceID id = object->GetInstanceID();
    const std::string text = "{\"live\":{\"m_FileID\":" + std::to_string(id) + ",\"m_PathID\":0},"
                             "\"other\":{\"m_FileID\":" + std::to_string(other->GetInstanceID()) + "},"
                             "\"unknown\":{\"m_FileID\":123456788,\"m_PathID\":0}}";
    Reader r(text.c_str(), kJsonUtilityTransfer);
    // Two of the references start at 5, so an id of 0 afterwards proves that null was stored and
    // the field was not just left alone.
    PPtr<TestObject> live, wrongClass(5), unknown(5);
    r.visitor.Transfer(live, "live");
    r.visitor.Transfer(wrongClass, "other");
    r.visitor.Transfer(unknown, "unknown");
    EXPECT_EQ(live.GetInstanceID(), id);
    EXPECT_EQ(wrongClass.GetInstanceID(), 0);
    EXPECT_EQ(unknown.GetInstanceID(), 0);
    DestroySingleObject(other);
    DestroySingleObject(object);
    // The same id that resolved above gives 0 once its object is gone.
    EXPECT_EQ(JsonResolveLoadedInstanceID(id, TestObject::GetTypeStatic()), 0);
}

TEST(JsonReadVisitorTests, DeepNestingParsesWithoutRecursion)
{
    // 200000 open brackets must end in a parse error. A parser that called itself once per bracket
    // could run out of stack before it got there.
    std::string text(200000, '[');
    JsonReadVisitor visitor(text.c_str(), 0, kMemDefault, false);
    EXPECT_NE(visitor.GetParseError(), 0);
    // The closed counterpart, 100000 levels deep, has to parse, and the visitor must also be
    // destroyed without trouble at the end of the test.
    std::string closed = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    JsonReadVisitor deep(closed.c_str(), 0, kMemDefault, false);
    EXPECT_EQ(deep.GetParseError(), 0);
}

namespace
{
    // Comparing bit patterns separates -0.0 from 0.0, which == treats as equal. Copying with
    // memcpy avoids reading a double through a pointer to another type.
    uint64_t Bits(double d)
    {
        uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    }

    // The member "v" of {"v": text} read as a double, parsed from a copy
    // and in place.
    void ExpectReadsAs(const std::string& text, double expected)
    {
        const std::string json = "{\"v\":" + text + "}";
        for (bool inSitu : { false, true })
        {
            // A new buffer for each pass, since parsing in place may write into the text. The
            // iterators leave out the terminating zero, so it is added by hand.
            std::vector<char> buffer(json.begin(), json.end());
            buffer.push_back(0);
            JsonReadVisitor visitor(buffer.data(), 0, kMemDefault, inSitu);
            ASSERT_EQ(visitor.GetParseError(), 0) << text;
            // A marker that is not among the expected values, so a read that stores nothing fails.
            double value = 12345.0;
            EXPECT_TRUE(visitor.Transfer(value, "v")) << text;
            // NaN has many bit patterns, so the check asks for any NaN instead of equal bits.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(value)) << text;
            else
                EXPECT_EQ(Bits(value), Bits(expected)) << text << (inSitu ? " in situ" : "") << ": read " << value;
        }
    }
}

TEST(JsonReadVisitorTests, NumberTextsReadAsTheCorrectlyRoundedDouble)
{
    struct Case { const char* text; double expected; };
    // Hexadecimal literals state the exact bits. For a halfway case, 9007199254740993 is 2^53 + 1
    // and lies between 2^53 and 2^53 + 2; the tie goes to the even neighbour, 2^53. Texts slightly
    // beyond the range, such as 1.8e308, give infinity here, while 1e400 is a parse error in a
    // later test.
    const Case cases[] = {
        // A zero mantissa is zero whatever its exponent, signed where written.
        { "0e232", 0.0 }, { "-0e300", -0.0 }, { "0.000e308", 0.0 }, { "0E-400", 0.0 }, { "-0.0", -0.0 },
        { "0.0e0", 0.0 }, { "-0e-5", -0.0 },
        // The ends of the double range.
        { "1.7976931348623157e308", 0x1.fffffffffffffp+1023 }, { "-1.7976931348623157e308", -0x1.fffffffffffffp+1023 },
        { "1.7976931348623158e308", 0x1.fffffffffffffp+1023 }, { "1.8e308", HUGE_VAL }, { "-1.8e308", -HUGE_VAL },
        { "2.2250738585072014e-308", 0x1p-1022 },
        // Subnormals, and the halfway point below the smallest of them.
        { "2.2250738585072011e-308", 0x0.fffffffffffffp-1022 }, { "4.9406564584124654e-324", 0x1p-1074 },
        { "5e-324", 0x1p-1074 }, { "-5e-324", -0x1p-1074 }, { "2.4703282292062328e-324", 0x1p-1074 },
        { "2.4703282292062327e-324", 0.0 }, { "1e-400", 0.0 }, { "-1e-400", -0.0 },
        { "1.23e-310", 0x0.016a46e128bbfp-1022 },
        // Seventeen digits and more, halfway cases.
        { "0.30000000000000004", 0x1.3333333333334p-2 }, { "1.0000000000000002", 0x1.0000000000001p+0 },
        { "9007199254740993.0", 0x1p+53 }, { "9007199254740995.0", 0x1.0000000000002p+53 },
        { "0.1000000000000000055511151231257827021181583404541015625", 0.1 },
        { "2.225073858507201136057409796709131975934819546351645648e-308", 0x0.fffffffffffffp-1022 },
        { "1e23", 1e23 }, { "8.589973e9", 8589973000.0 }, { "123456789012345678901234567890", 1.2345678901234568e29 },
        { "18446744073709551616", 0x1p+64 }, { "-9223372036854775809", -0x1p+63 },
        { "1E+2", 100.0 }, { "-12.5e-1", -1.25 },
        { "NaN", std::numeric_limits<double>::quiet_NaN() }, { "-Infinity", -HUGE_VAL }, { "Infinity", HUGE_VAL },
    };
    for (const Case& c : cases)
        ExpectReadsAs(c.text, c.expected);

    // Every double printed with 17 significant digits reads back to itself.
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int i = 0; i < 2000; ++i)
    {
        // A xorshift step: the fixed seed gives the same values on each run, and the state must
        // not be zero because it would then stay zero.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double d;
        // Uses the random bits directly as a double, which spreads the values over the whole
        // exponent range. Infinities and NaNs are skipped next.
        std::memcpy(&d, &state, sizeof d);
        if (!std::isfinite(d))
            continue;
        char text[40];
        // Seventeen significant digits identify a double uniquely, so reading must return the same
        // bits. The longest such text, sign and exponent included, fits easily in 40 characters.
        std::snprintf(text, sizeof text, "%.17g", d);
        ExpectReadsAs(text, d);
    }
}

// Short decimals (at most 19 digits, a mantissa up to 2^53, a power of ten
// up to 22 either way) take a quicker conversion than the rest: on both
// sides of each of those limits, and over many short texts, the value is
// the correctly rounded one, as the C library reads it.
TEST(JsonReadVisitorTests, ShortDecimalsReadAsTheCorrectlyRoundedDouble)
{
    const char* const texts[] = {
        // Mantissa 2^53 and 2^53 + 1, written in several ways.
        "9007199254740992.5", "900719925474099.2e1", "9007199254740993e-1", "0.9007199254740993", "-9007199254740.993",
        "9007199254740992e-22", "9007199254740993e-22", "9007199254740992e22", "9007199254740993e22",
        // The powers of ten either side of 22.
        "1e22", "1e-22", "1e23", "1e-23", "3.5e22", "35e21", "0.35e24", "7e-22", "7.0e-23", "123e-25",
        // Nineteen and twenty digits, zeros leading and trailing.
        "0.1234567890123456789", "0.12345678901234567891", "1234567890.123456789", "0.000000000000000001",
        "0.0000000000000000001", "0.00000000000000000001", "1.0000000000000000000", "2.500000",
        "100000000000000000.0", "-0.5e+0", "-0.000", "4E-0", "1e-0000000000000000000000005",
        // What the game's data mostly holds.
        "0.1", "0.2", "0.3", "-2.0", "0.25", "2499.75", "1234.0", "3.14159", "-1.5e-7", "6.02214076e23",
    };
    for (const char* text : texts)
        ExpectReadsAs(text, std::strtod(text, nullptr));

    // Random values at float and at shorter precisions, in fixed and
    // exponent form, across the exponents where the quicker path applies
    // and a little beyond.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    const char* const formats[] = { "%.6g", "%.9g", "%.15g", "%.3f", "%.12e", "%.1e" };
    for (int i = 0; i < 3000; ++i)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1, with no
        // rounding.
        const double mantissa = (double)(state >> 11) * 0x1p-53;
        // The remainder runs from 0 to 60, so the exponent lies between -30 and 30, which passes
        // the limit of 22 on both sides.
        const int exponent = (int)((state >> 3) % 61) - 30;
        // The lowest bit sets the sign; it takes part in neither the mantissa nor the exponent.
        const double value = ((state & 1) != 0 ? -mantissa : mantissa) * std::pow(10.0, exponent);
        char text[64];
        // The six formats take turns, 500 values each, and the 6 has to match the length of the
        // list. The longest result is a "%.3f" of a number below 10^30, about 35 characters.
        std::snprintf(text, sizeof text, formats[i % 6], value);
        ExpectReadsAs(text, std::strtod(text, nullptr));
    }
}

TEST(JsonReadVisitorTests, IntegerTextsKeepTheNarrowestRepresentation)
{
    Reader r("{\"a\":4294967295,\"b\":4294967296,\"c\":-2147483648,\"d\":-2147483649,\"e\":18446744073709551615,"
             "\"f\":-9223372036854775808,\"g\":-0,\"h\":18446744073709551616,\"i\":7}");
    const JsonReadValue& root = r.visitor.GetRoot();
    // 4294967295 is 2^32 - 1: it fits an unsigned 32-bit value but no signed one. The next number
    // up, "b", needs 64 bits and counts as both signed and unsigned there.
    EXPECT_TRUE(root["a"].IsUint() && !root["a"].IsInt());
    EXPECT_TRUE(root["b"].IsUint64() && root["b"].IsInt64() && !root["b"].IsUint());
    EXPECT_TRUE(root["c"].IsInt());
    EXPECT_EQ(root["c"].GetInt(), INT32_MIN);
    EXPECT_TRUE(root["d"].IsInt64() && !root["d"].IsInt());
    EXPECT_EQ(root["d"].GetInt64(), -2147483649ll);
    EXPECT_TRUE(root["e"].IsUint64() && !root["e"].IsInt64());
    EXPECT_EQ(root["e"].GetUint64(), UINT64_MAX);
    EXPECT_EQ(root["f"].GetInt64(), INT64_MIN);
    EXPECT_TRUE(root["g"].IsInt() && !root["g"].IsDouble()) << "-0 is the integer 0";
    // 2^64 is one more than the largest unsigned 64-bit value, so it falls back to a double.
    EXPECT_TRUE(root["h"].IsDouble());
    EXPECT_TRUE(root["i"].IsInt() && root["i"].IsUint());
    int64_t big = 0;
    EXPECT_TRUE(r.visitor.Transfer(big, "d"));
    EXPECT_EQ(big, -2147483649ll);

    // Malformed numbers stay parse errors, as do exponents beyond the range.
    for (const char* bad : { "{\"v\":1e}", "{\"v\":-}", "{\"v\":01}", "{\"v\":1.}", "{\"v\":1e400}", "{\"v\":.5}" })
    {
        // Built directly, because the constructor of Reader would itself report the parse error as
        // a failure.
        JsonReadVisitor visitor(bad, 0, kMemDefault, false);
        EXPECT_NE(visitor.GetParseError(), 0) << bad;
    }
}

// Up to 19 digits are summed as they are read, longer ones converted by the
// library, which knows where 64 bits end: both sides of that line.
TEST(JsonReadVisitorTests, IntegersOnBothSidesOfNineteenDigits)
{
    using K = JsonNumber::Kind;
    // The first text has 19 digits and is too large for a signed value but not for an unsigned
    // one. The third has 20 digits and still fits unsigned. The fourth is one below the smallest
    // signed value and the last is beyond the unsigned range, so both become doubles.
    const struct
    {
        const char* text;
        K kind;
        // Used for the two integer kinds; rows of kind kDouble carry 0 here and are compared with
        // strtod instead.
        uint64_t magnitude;
    } cases[] = {
        {"9999999999999999999", K::kUint64, 9999999999999999999ull},
        {"-999999999999999999", K::kInt64, 999999999999999999ull},
        {"10000000000000000000", K::kUint64, 10000000000000000000ull},
        {"-9223372036854775809", K::kDouble, 0},
        {"99999999999999999999", K::kDouble, 0},
    };
    for (const auto& c : cases)
    {
        // Goes straight to the number conversion with an explicit length, with no document or
        // visitor in between.
        const JsonNumber n = JsonNumberFromText(c.text, std::strlen(c.text));
        EXPECT_EQ(n.kind, c.kind) << c.text;
        if (c.kind == K::kUint64)
            EXPECT_EQ(n.u64, c.magnitude) << c.text;
        else if (c.kind == K::kInt64)
            EXPECT_EQ(n.i64, -(int64_t)c.magnitude) << c.text;
        else
            EXPECT_EQ(n.d, std::strtod(c.text, nullptr)) << c.text;
    }
}
