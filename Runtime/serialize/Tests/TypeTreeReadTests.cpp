/*
 * Writes values together with the type tree that describes them and reads them back into types
 * whose layout may differ. Store produces the tree and the bytes, and ReadValueWithTypeTree then
 * matches fields by name against that tree. Small structs with the same type string but different
 * fields play the old and the current layout. The conversion and rename tables are shared state,
 * so tests that depend on conversions register them before reading.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/serialize/SerializeGUID.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/Tests/SerializeTestTypes.h"
#include "Runtime/serialize/TypeConversions.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
// Stores a value as a file would: its tree and its binary bytes.
template<class T>
void Store(T& value, const char* className, TypeTree& tree, dynamic_array<uint8_t>& data)
{
    // Some tests pass the same tree and data in again for a second value. Both calls therefore
    // have to replace the earlier contents, since reading starts at the first byte.
    BuildTypeTreeForValue(value, className, tree);
    WriteObjectToVector(value, data);
}

TEST(TypeTreeRead, AllKindsRecordUnderItsOwnTree)
{
    AllKindsRecord record = MakeAllKindsRecord();
    TypeTree tree;
    dynamic_array<uint8_t> data;
    Store(record, "AllKindsRecord", tree, data);
    AllKindsRecord back;
    ASSERT_TRUE(ReadValueWithTypeTree(back, "AllKindsRecord", tree, data));
    EXPECT_TRUE(back == record);
}

// Shares the type string "Layout" with NewLayout, which is the key the rename is registered under.
// The fields differ in order, type and name, and unused has no counterpart there.
struct OldLayout
{
    core::string title;
    int16_t legacyCount = 0;
    int32_t c = 0;
    bool a = false;
    int32_t unused = 0;
    static const char* GetTypeString() { return "Layout"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(title);
        TRANSFER(legacyCount);
        // Pads the two-byte count so that c starts on a four-byte boundary. With the title
        // "stored" the text takes 4 + 6 + 2 = 12 bytes, the count sits at 12, c at 16, a at 20 and
        // unused at 24.
        transfer.Align();
        TRANSFER(c);
        TRANSFER(a);
        transfer.Align();
        TRANSFER(unused);
    }
};

// Asks for its fields in an order unlike the stored one, so each has to be located through the
// tree and not by reading straight on.
struct NewLayout
{
    int32_t a = 0;
    int32_t b = 0;
    float c = 0.0f;
    int32_t count = 0;
    core::string title;
    static const char* GetTypeString() { return "Layout"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
        TRANSFER(c);
        TRANSFER(count);
        TRANSFER(title);
    }
};

// Reordered, missing, renamed and converted fields read into the current layout.
TEST(TypeTreeRead, OldLayoutReadsIntoNewLayout)
{
    // Must come before the read: a stored type that differs from the wanted one needs a registered
    // conversion, otherwise the field keeps its value. Here SInt16 goes to int, int to float and
    // bool to int.
    RegisterAllowedTypeConversions();
    RegisterFieldRename("Layout", "legacyCount", "count");

    OldLayout old;
    old.title = "stored";
    old.legacyCount = -3;
    old.c = 7;
    old.a = true;
    old.unused = 99;
    TypeTree tree;
    dynamic_array<uint8_t> data;
    Store(old, "Layout", tree, data);

    NewLayout now;
    // The stored layout has no b, so a value other than the default shows that the read leaves it
    // alone.
    now.b = 1234;
    ASSERT_TRUE(ReadValueWithTypeTree(now, "Layout", tree, data));
    EXPECT_EQ(now.a, 1) << "bool to int";
    EXPECT_EQ(now.b, 1234) << "missing keeps its value";
    EXPECT_EQ(now.c, 7.0f) << "int to float";
    EXPECT_EQ(now.count, -3) << "found under its old name, SInt16 to int";
    EXPECT_EQ(now.title, "stored") << "asked for last, stored first";
}

// A curve as version 2 keys stored it: no weights yet.
struct VersionTwoKey
{
    // Has the type string of the real Keyframe, so the current key type can be read from it. The
    // fields inWeight, outWeight and weightedMode are absent.
    float time = 0, value = 0, inSlope = 0, outSlope = 0;
    static const char* GetTypeString() { return "Keyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(time);
        TRANSFER(value);
        TRANSFER(inSlope);
        TRANSFER(outSlope);
    }
};

// Stands in for AnimationCurve through its type string and field names, with the shorter keys in
// its array.
struct VersionTwoKeyCurve
{
    dynamic_array<VersionTwoKey> m_Curve;
    int32_t m_PreInfinity = 2, m_PostInfinity = 2, m_RotationOrder = 4;
    static const char* GetTypeString() { return "AnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_Curve);
        TRANSFER(m_PreInfinity);
        TRANSFER(m_PostInfinity);
        TRANSFER(m_RotationOrder);
    }
};

TEST(TypeTreeRead, OlderCurveKeysTakeTheWeightDefaultsAndTheCacheStartsAgain)
{
    VersionTwoKeyCurve old;
    for (float t : {0.0f, 1.0f})
    {
        VersionTwoKey k;
        k.time = t;
        k.value = 10.0f + t;
        old.m_Curve.push_back(k);
    }
    // Differs from the default of 2, so the later check proves that the field was read.
    old.m_PostInfinity = 1;
    TypeTree tree;
    dynamic_array<uint8_t> data;
    Store(old, "AnimationCurve", tree, data);

    AnimationCurve curve;
    // Both keys have value 0, so evaluating at 0.5 gives 0 and leaves a cached segment behind. If
    // the read did not drop that cache, the last check could see the old curve.
    curve.AddKey(Keyframe(0.0f, 0.0f));
    curve.AddKey(Keyframe(1.0f, 0.0f));
    EXPECT_EQ(curve.Evaluate(0.5f), 0.0f); // fills the cache with the old segment
    ASSERT_TRUE(ReadValueWithTypeTree(curve, "AnimationCurve", tree, data));
    ASSERT_EQ(curve.GetKeyCount(), 2);
    // The bit pattern of the float nearest to one third. Comparing the bytes demands exactly this
    // default and not merely a close value.
    const uint32_t third = 0x3EAAAAAB;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(curve.GetKey(i).weightedMode, 0);
        EXPECT_EQ(std::memcmp(&curve.GetKey(i).inWeight, &third, 4), 0);
        EXPECT_EQ(std::memcmp(&curve.GetKey(i).outWeight, &third, 4), 0);
    }
    EXPECT_EQ(curve.m_PostInfinity, 1);
    // The stored keys are 10 at time 0 and 11 at time 1, both with zero slopes, so the midpoint is
    // 10.5.
    EXPECT_EQ(curve.Evaluate(0.5f), 10.5f) << "the stale segment is not reused";
}

// A GUID stored with its last word missing.
struct ThreeWordGUID
{
    // The members have plain names, but Transfer gives them the names data[0] to data[2], because
    // matching uses the stored names.
    uint32_t first = 0, second = 0, third = 0;
    static const char* GetTypeString() { return "GUID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "data[0]");
        transfer.Transfer(second, "data[1]");
        transfer.Transfer(third, "data[2]");
    }
};

TEST(TypeTreeRead, GuidIsFourWordsInOrderAndAnAbsentWordKeepsItsValue)
{
    GUID guid(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u);
    TypeTree tree;
    dynamic_array<uint8_t> data;
    Store(guid, "GUID", tree, data);
    ASSERT_EQ(data.size(), 16u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        uint32_t word = 0;
        std::memcpy(&word, data.data() + 4 * i, 4);
        // The expected words are multiples of the first one: for i = 1, 0x11111111 * 2 =
        // 0x22222222. A swapped pair of words would be noticed.
        EXPECT_EQ(word, 0x11111111u * (i + 1)) << "word " << i;
    }
    TypeTreeIterator child = tree.Root().FirstChild();
    for (const char* name : {"data[0]", "data[1]", "data[2]", "data[3]"})
    {
        ASSERT_FALSE(child.IsNull());
        EXPECT_STREQ(child.Name(), name);
        EXPECT_STREQ(child.Type(), "unsigned int");
        child = child.NextSibling();
    }

    ThreeWordGUID older;
    older.first = 5;
    older.second = 6;
    older.third = 7;
    Store(older, "GUID", tree, data);
    // The starting words differ from the stored 5, 6 and 7, so the result shows which were read.
    // The fourth has no node in the tree and stays 4.
    GUID read(1, 2, 3, 4);
    ASSERT_TRUE(ReadValueWithTypeTree(read, "GUID", tree, data));
    EXPECT_EQ(read, GUID(5, 6, 7, 4));
}

TEST(TypeTreeRead, MissingVectorComponentKeepsItsValue)
{
    // A two-component vector stored under the name "Vector3f" gives a tree without z. The 9 in the
    // target must therefore survive while x and y are replaced.
    Vector2f stored(1.0f, 2.0f);
    TypeTree tree;
    dynamic_array<uint8_t> data;
    Store(stored, "Vector3f", tree, data);
    Vector3f v(0.0f, 0.0f, 9.0f);
    ASSERT_TRUE(ReadValueWithTypeTree(v, "Vector3f", tree, data));
    EXPECT_EQ(v, Vector3f(1.0f, 2.0f, 9.0f));
}

TEST(TypeTreeRead, ArraysOfVariableElementsAndConvertedElements)
{
    RegisterAllowedTypeConversions();
    dynamic_array<core::string> words;
    // Elements of different lengths, one of them empty, have no fixed stride. The third can be
    // found only by walking past the first two, each with its own length and padding.
    words.push_back("a");
    words.push_back("");
    words.push_back("longer text");
    TypeTree tree;
    dynamic_array<uint8_t> data;
    Store(words, "Words", tree, data);
    dynamic_array<core::string> back;
    ASSERT_TRUE(ReadValueWithTypeTree(back, "Words", tree, data));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2], "longer text");

    dynamic_array<int32_t> ints;
    // The stored elements are signed and the target's are unsigned, so the conversion runs per
    // element. The bits of -1 come out as 0xFFFFFFFF.
    ints.push_back(-1);
    ints.push_back(5);
    Store(ints, "Numbers", tree, data);
    dynamic_array<uint32_t> unsignedBack;
    ASSERT_TRUE(ReadValueWithTypeTree(unsignedBack, "Numbers", tree, data));
    ASSERT_EQ(unsignedBack.size(), 2u);
    EXPECT_EQ(unsignedBack[0], 0xFFFFFFFFu);
    EXPECT_EQ(unsignedBack[1], 5u);
}

// Wraps a single value so that its stored type can differ from the wanted one under an unchanged
// field name. The member starts at zero, which is what remains when no conversion exists, and
// Align pads the one- and two-byte types.
template<class T>
struct OneField
{
    T v{};
    static const char* GetTypeString() { return "OneField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(v);
        transfer.Align();
    }
};

// Stores one field of type From and reads it back as To.
template<class From, class To>
To ConvertThroughTree(From stored)
{
    // The conversions must already be registered by the caller. The check below is an EXPECT
    // because the fatal gtest assertions cannot be used in a function that returns a value.
    OneField<From> source;
    source.v = stored;
    TypeTree tree;
    dynamic_array<uint8_t> data;
    Store(source, "OneField", tree, data);
    OneField<To> target;
    EXPECT_TRUE(ReadValueWithTypeTree(target, "OneField", tree, data));
    return target.v;
}

TEST(TypeTreeRead, IntegerConversionTable)
{
    RegisterAllowedTypeConversions();
    // Signed sources are sign-extended when widened, so -1 fills all 32 bits.
    EXPECT_EQ((ConvertThroughTree<int8_t, uint32_t>(-1)), 0xFFFFFFFFu);
    EXPECT_EQ((ConvertThroughTree<uint8_t, int8_t>(255)), -1);
    // Conversion to bool tests the whole value: 0x10000 is true although its low 16 bits are zero.
    // Conversion to a 16-bit integer keeps just those low bits and gives 0.
    EXPECT_EQ((ConvertThroughTree<int32_t, bool>(0x10000)), true);
    EXPECT_EQ((ConvertThroughTree<int32_t, uint16_t>(0x10000)), 0);
    EXPECT_EQ((ConvertThroughTree<int16_t, uint64_t>(-2)), 0xFFFFFFFFFFFFFFFEull);
    // An unsigned source is zero-extended, so the result is 4294967295 and not -1.
    EXPECT_EQ((ConvertThroughTree<uint32_t, int64_t>(0xFFFFFFFFu)), 0xFFFFFFFFll);
    EXPECT_EQ((ConvertThroughTree<bool, int32_t>(true)), 1);
    EXPECT_EQ((ConvertThroughTree<float, double>(0.5f)), 0.5);
    EXPECT_EQ((ConvertThroughTree<double, float>(0.25)), 0.25f);
    EXPECT_EQ((ConvertThroughTree<int32_t, float>(-7)), -7.0f);
    // No conversion from SInt64: the field keeps its value.
    EXPECT_EQ(FindConversion("SInt64", "int"), nullptr);
    // The read as a whole still succeeds. The stored 5 is skipped and the target stays at its
    // initial 0.
    EXPECT_EQ((ConvertThroughTree<int64_t, int32_t>(5)), 0);
}

// Mixes the cases that matter for byte order: integers of two widths, a text with a length prefix,
// a float and a packed colour.
struct Mixed
{
    int32_t number = 0;
    int16_t shortValue = 0;
    core::string text;
    float real = 0.0f;
    ColorRGBA32 packed;
    static const char* GetTypeString() { return "Mixed"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(number);
        TRANSFER(shortValue);
        transfer.Align();
        TRANSFER(text);
        TRANSFER(real);
        TRANSFER(packed);
    }
};

// Big-endian data: every value wider than a byte is swapped; the packed
// colour keeps its byte order.
TEST(TypeTreeRead, BigEndianFieldsAreSwapped)
{
    Mixed mixed;
    TypeTree tree;
    // The tree is built from an empty value, because the layout does not depend on the contents.
    // The bytes are written by hand below to control their order.
    BuildTypeTreeForValue(mixed, "Mixed", tree);
    const float one = 1.0f;
    uint32_t oneBits;
    std::memcpy(&oneBits, &one, 4);
    // In order: the number, -2 as FF FE with two padding bytes, the length 3 with "abc" and one
    // padding byte, the bits of 1.0f from the highest byte down, and the four colour bytes. That
    // makes six groups of four bytes, 24 in total.
    std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0,
                                  (uint8_t)(oneBits >> 24), (uint8_t)(oneBits >> 16), (uint8_t)(oneBits >> 8), (uint8_t)oneBits,
                                  0x11, 0x22, 0x33, 0x44};
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(ReadValueWithTypeTree(mixed, "Mixed", tree, data, kStoredByteOrderSwapped));
    EXPECT_EQ(mixed.number, 0x01020304);
    EXPECT_EQ(mixed.shortValue, -2);
    EXPECT_EQ(mixed.text, "abc");
    EXPECT_EQ(mixed.real, 1.0f);
    // Swapping the colour as one 32-bit word would give 0x44, 0x33, 0x22, 0x11.
    EXPECT_TRUE(mixed.packed == ColorRGBA32(0x11, 0x22, 0x33, 0x44));
}

TEST(TypeTreeRead, RootNameMismatchStillReads)
{
    int32_t v = 5;
    TypeTree tree;
    dynamic_array<uint8_t> data;
    Store(v, "Value", tree, data);
    // Renames the root after storing. The name of the root node takes no part in finding the
    // value, unlike the names of fields below it.
    tree.SetName(0, "Other");
    int32_t back = 0;
    ASSERT_TRUE(ReadValueWithTypeTree(back, "Value", tree, data));
    EXPECT_EQ(back, 5);
}

TEST(TypeTreeRead, DamagedCountsAreRefused)
{
    dynamic_array<int32_t> numbers;
    numbers.push_back(1);
    TypeTree tree;
    dynamic_array<uint8_t> data;
    Store(numbers, "Numbers", tree, data);
    // Replaces the element count at the start of the data, where the bytes hold just one element.
    // The count times four no longer fits in 32 bits, so a size check in 32-bit arithmetic would
    // wrap.
    const int32_t huge = 0x7FFFFFF0;
    std::memcpy(data.data(), &huge, 4);
    dynamic_array<int32_t> back;
    back.push_back(42);
    EXPECT_FALSE(ReadValueWithTypeTree(back, "Numbers", tree, data));
    // A refused count must leave the target as it was: neither resized nor cleared.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], 42);
}
}

namespace
{
// The stored side: an older field name for the iterations, and the type as a 16-bit id.
struct StoredSolver
{
    int32_t m_SolverVelocityIterations = 0;
    uint16_t m_Type = 0;
    static const char* GetTypeString() { return "PhysicsManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_SolverVelocityIterations);
        TRANSFER(m_Type);
        transfer.Align();
    }
};

struct CurrentSolver
{
    int32_t m_DefaultSolverVelocityIterations = 0;
    // Starts as a non-null marker, so that ending up null proves the conversion wrote it. The
    // pointer is compared and not followed here.
    const RuntimeTypeRecord* type = reinterpret_cast<const RuntimeTypeRecord*>(1);
    static const char* GetTypeString() { return "PhysicsManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The branch below is compiled for the read visitor alone. Other transfer functions skip
        // the type reference and see just the iterations.
        TRANSFER(m_DefaultSolverVelocityIterations);
        // A type reference stored as a persistent type id.
        if constexpr (std::is_same_v<TransferFunction, TypeTreeReadVisitor>)
        {
            ConversionFunction conversion = nullptr;
            // BeginTransfer looks the field up and hands back a conversion if the stored type
            // needs one. EndTransfer belongs to a successful begin, so it is called inside this
            // branch and not after kNotFound. Without a conversion the pointer stays unchanged.
            if (transfer.BeginTransfer("m_Type", "Type*", &conversion, 0) != kNotFound)
            {
                if (conversion != nullptr)
                    conversion(&type, transfer);
                transfer.EndTransfer();
            }
        }
    }
};

// The engine's renames are known from start-up; either old name is found.
TEST(TypeTreeRead, EngineRenamesAndTypeIDs)
{
    RegisterAllowedTypeConversions();
    StoredSolver stored;
    stored.m_SolverVelocityIterations = 6;
    // This id converts to a null type pointer, as the check after the read expects.
    stored.m_Type = 0xFFFF;
    TypeTree tree;
    dynamic_array<uint8_t> data;
    Store(stored, "PhysicsManager", tree, data);
    CurrentSolver current;
    ASSERT_TRUE(ReadValueWithTypeTree(current, "PhysicsManager", tree, data));
    // No rename is registered in this test, so finding the value under its old name depends on the
    // built-in ones. The call at the top adds type conversions, which the type id needs.
    EXPECT_EQ(current.m_DefaultSolverVelocityIterations, 6);
    EXPECT_EQ(current.type, nullptr);
    EXPECT_TRUE(IsRenamedField("PhysicsManager", "m_DefaultSolverVelocityIterations", "m_SolverVelocityIterationCount"));
    EXPECT_FALSE(IsRenamedField("PhysicsManager", "m_DefaultSolverVelocityIterations", "m_Other"));
}
}
