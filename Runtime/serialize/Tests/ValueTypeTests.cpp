/*
 * Checks value types whose stored form has changed over time or is easy to get wrong: bit masks,
 * streaming references, curves and gradients. Most tests build a tree and bytes from a source
 * value, sometimes an older look-alike with the same type string, and read them into the current
 * type. The version number in the tree and the fields that are absent from it decide which
 * adjustments the reader has to make. Some checks compare node flags and byte counts directly, as
 * the layout itself must not shift.
 */
#include <gtest/gtest.h>

#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/serialize/BitField.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/StreamingInfo.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
// Gives the mask a parent node, so that its own node can be found by path and its version changed.
struct MaskHolder
{
    BitField m_Mask;
    static const char* GetTypeString() { return "MaskHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Mask); }
};

TEST(ValueTypes, BitFieldVersionOneWidensEverythingMasks)
{
    struct Case { int storedVersion; uint32_t stored; uint32_t expected; };
    // Under version 1 a stored 0x20 gains the upper 16 bits and becomes 0xFFFF0020, while 0x1F
    // stays as it is. Under version 2 even 0x20 is taken unchanged.
    for (Case c : {Case{1, 0x20, 0xFFFF0020u}, Case{1, 0x1F, 0x1F}, Case{2, 0x20, 0x20}})
    {
        MaskHolder source;
        source.m_Mask.m_Bits = c.stored;
        TypeTree tree;
        dynamic_array<uint8_t> data;
        BuildTypeTreeForValue(source, "MaskHolder", tree);
        WriteObjectToVector(source, data);
        // The writer stamps the current version, 2, so the older one is set in the tree after
        // building. The data bytes are the same for both versions.
        tree.GetNode(FindTypeTreeNodeByPath(tree.Root(), "m_Mask").GetIndex()).m_Version = (int16_t)c.storedVersion;
        MaskHolder back;
        ASSERT_TRUE(ReadValueWithTypeTree(back, "MaskHolder", tree, data));
        EXPECT_EQ(back.m_Mask.m_Bits, c.expected) << c.storedVersion << " " << c.stored;
    }
    MaskHolder holder;
    TypeTree tree;
    BuildTypeTreeForValue(holder, "MaskHolder", tree);
    TypeTreeIterator bits = FindTypeTreeNodeByPath(tree.Root(), "m_Mask.m_Bits");
    EXPECT_EQ(bits.GetNode().m_MetaFlag, 0x400001u);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "m_Mask").GetNode().m_Version, 2);
}

TEST(ValueTypes, StreamingInfoLayoutAndTree)
{
    StreamingInfo info;
    info.offset = 16;
    info.size = 5;
    info.path = "archive:/a.resS";
    dynamic_array<uint8_t> data;
    WriteObjectToVector(info, data);
    // Offset, size and text length take four bytes each. The path has 15 characters and is padded
    // to 16.
    EXPECT_EQ(data.size(), 4u + 4 + 4 + 16);
    StreamingInfo back;
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_EQ(back.path, info.path);
    EXPECT_EQ(back.size, 5u);

    TypeTree tree;
    BuildTypeTreeForValue(info, "StreamingInfo", tree);
    // The alignment flag sits on the inner array, and the string node above it is marked as
    // containing aligned data.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "path").GetNode().m_MetaFlag, 0x8000u);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "path.Array").GetNode().m_MetaFlag, 0x4001u);
}
}

namespace
{
// A curve key of an older layout, without weights.
struct OldKey
{
    // Unlike a current key it has neither weights nor a weighted mode, and it sets no version of
    // its own. The reader therefore has to fill these in for each element.
    float time = 0, value = 0, inSlope = 0, outSlope = 0;
    static const char* GetTypeString() { return "Keyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(value);
        TRANSFER(inSlope);
        TRANSFER(outSlope);
    }
};

// Carries the type string and field names of AnimationCurve, but leaves out the rotation order as
// well as the weights.
struct OldCurve
{
    dynamic_array<OldKey> m_Curve;
    int32_t m_PreInfinity = 2, m_PostInfinity = 2;
    static const char* GetTypeString() { return "AnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Curve);
        TRANSFER(m_PreInfinity);
        TRANSFER(m_PostInfinity);
    }
};

TEST(ValueTypes, CurveKeysWithoutWeightsReadDefaultWeights)
{
    OldCurve old;
    OldKey key;
    key.time = 1.0f;
    key.value = 4.0f;
    old.m_Curve.push_back(key);
    old.m_Curve.push_back(key);
    TypeTree tree;
    dynamic_array<uint8_t> data;
    BuildTypeTreeForValue(old, "AnimationCurve", tree);
    WriteObjectToVector(old, data);
    AnimationCurve curve;
    ASSERT_TRUE(ReadValueWithTypeTree(curve, "AnimationCurve", tree, data));
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, 4.0f);
    // Compares with a default-constructed key, so the test follows the default weights without
    // repeating their value.
    EXPECT_EQ(curve.GetKey(1).inWeight, Keyframe().inWeight);
    EXPECT_EQ(curve.GetKey(1).outWeight, Keyframe().outWeight);
    EXPECT_EQ(curve.m_PreInfinity, 2);

    // The target still holds two keys from the first read. A stored count of zero must empty it,
    // in contrast to an absent field, which would leave it alone.
    old.m_Curve.clear();
    BuildTypeTreeForValue(old, "AnimationCurve", tree);
    WriteObjectToVector(old, data);
    ASSERT_TRUE(ReadValueWithTypeTree(curve, "AnimationCurve", tree, data));
    EXPECT_EQ(curve.GetKeyCount(), 0);
}

// The stored form of a gradient before its keys became floats.
struct ByteKeyGradient
{
    // Colours take four bytes per key here and sixteen in the current Gradient. The times and
    // counts have the same names and widths as in the current form.
    ColorRGBA32 keys[Gradient::kMaxKeys] = {};
    uint16_t colorTimes[Gradient::kMaxKeys] = {};
    uint16_t alphaTimes[Gradient::kMaxKeys] = {};
    int32_t mode = 0;
    uint8_t colorKeys = 2, alphaKeys = 2;
    // Limits how many colours are transferred and is not stored itself. It must not exceed
    // kMaxKeys, as it bounds the index into the keys and their names.
    int storedKeys = Gradient::kMaxKeys;
    static const char* GetTypeString() { return "Gradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeys[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimes[] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimes[] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
        // Version 1 on the gradient's node goes with the byte colours. It must agree with the type
        // transferred for the keys below.
        transfer.SetVersion(1);
        for (int i = 0; i < storedKeys; ++i)
            transfer.Transfer(keys[i], kKeys[i]);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(colorTimes[i], kColorTimes[i]);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(alphaTimes[i], kAlphaTimes[i]);
        transfer.Transfer(mode, "m_Mode");
        transfer.Transfer(colorKeys, "m_NumColorKeys");
        transfer.Transfer(alphaKeys, "m_NumAlphaKeys");
        transfer.Align();
    }
};

TEST(ValueTypes, VersionOneGradientKeysAreBytes)
{
    ByteKeyGradient stored;
    // Each byte is divided by 255 when read: 128 becomes about 0.502 and 51 becomes 0.2, while 0
    // and 255 map to exactly 0 and 1.
    stored.keys[0] = ColorRGBA32(255, 128, 0, 255);
    stored.keys[1] = ColorRGBA32(0, 51, 255, 0);
    stored.colorTimes[1] = stored.alphaTimes[1] = 65535;
    stored.storedKeys = 7; // the last key is not in the data
    TypeTree tree;
    dynamic_array<uint8_t> data;
    BuildTypeTreeForValue(stored, "Gradient", tree);
    WriteObjectToVector(stored, data);
    Gradient back;
    // With seven keys stored, "key7" has no node in the tree. This colour must come through the
    // read unchanged.
    back.m_Keys[7] = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_TRUE(ReadValueWithTypeTree(back, "Gradient", tree, data));
    EXPECT_EQ(back.m_Keys[0], ColorRGBAf(1.0f, (float)(128 / 255.0), 0.0f, 1.0f));
    EXPECT_EQ(back.m_Keys[1], ColorRGBAf(0.0f, 0.2f, 1.0f, 0.0f));
    EXPECT_EQ(back.m_Keys[7], ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(back.m_ColorTimes[1], 65535);
    EXPECT_EQ(back.m_NumColorKeys, 2);
}

TEST(ValueTypes, GradientWithOneColourKeyReadsTwo)
{
    Gradient stored;
    // A single colour key is raised to two when read: the first colour is repeated in the second
    // slot at time 65535, the end of the range.
    stored.m_NumColorKeys = 1;
    stored.m_Keys[0] = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    TypeTree tree;
    dynamic_array<uint8_t> data;
    BuildTypeTreeForValue(stored, "Gradient", tree);
    WriteObjectToVector(stored, data);
    // The same bytes are read directly and through the tree. The adjustment has to happen on both
    // paths, or the result would depend on how the data was loaded.
    for (bool byTree : {false, true})
    {
        Gradient back;
        ASSERT_TRUE(byTree ? ReadValueWithTypeTree(back, "Gradient", tree, data) : ReadObjectFromVector(back, data));
        EXPECT_EQ(back.m_NumColorKeys, 2) << byTree;
        EXPECT_EQ(back.m_Keys[1].g, 0.5f) << byTree;
        EXPECT_EQ(back.m_ColorTimes[1], 65535) << byTree;
    }
}
}
