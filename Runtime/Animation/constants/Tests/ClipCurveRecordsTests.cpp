/*
 * Pins down the stored form of curve keys, clip bindings, compressed curves and events, byte by
 * byte. Most tests write a record to memory, compare sizes and integers at computed offsets, and
 * then read the bytes back through ReadBack. Records in older shapes are declared here and read
 * through a type tree built from the old shape. Remap covers the other traversal, in which object
 * references are visited and replaced in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/constants/ClipCurveRecords.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Animation/constants/Tests/ConstantStreamSupport.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeConversions.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"

namespace clip_curve_records_tests
{
// Class references resolve through the started engine's type registry.
void NoAdditions(EngineStartOptions&) {}
// Being at namespace scope, the setup object is constructed with the other static objects and not
// within a test. Its callback leaves the start options unchanged.
const EngineTestSetup s_Setup(&NoAdditions);

using constant_stream_support::WriteStream;

// By the stream's order, or guided by the tree `written` builds (older
// forms are records of their own shape under the current names).
template<class Written, class T>
bool ReadBack(bool typeTree, Written& written, const dynamic_array<uint8_t>& data, T& into)
{
    MemoryCacheReader source(data);
    if (!typeTree)
    {
        // This reader has no description of the data, so Written and T must stream the same fields
        // in the same order.
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, data.size());
        reader.Transfer(into, "Base");
        reader.End();
        return !reader.HasError();
    }
    RegisterAllowedTypeConversions();
    TypeTree tree;
    // The tree comes from the written record, not from T, so it describes what the bytes really
    // hold. Fields of T that the tree lacks can then be recognised as missing.
    BuildTypeTreeForValue(written, Written::GetTypeString(), tree);
    TypeTreeReadVisitor reader;
    reader.Begin(&source, tree.Root(), 0, data.size());
    reader.TransferRoot(into, T::GetTypeString());
    reader.End();
    return !reader.HasError();
}

int32_t IntAt(const dynamic_array<uint8_t>& data, size_t at)
{
    int32_t v;
    // Copying makes any offset usable, aligned or not. The caller must make sure that four bytes
    // remain after it, as nothing is checked here.
    std::memcpy(&v, data.data() + at, 4);
    return v;
}

TEST(ClipCurveRecords, QuaternionCurveStreamsItsKeysThenItsPath)
{
    QuaternionCurve q;
    for (int k = 0; k < 2; ++k)
    {
        // The two keys get times 0 and 0.5, so swapped or repeated keys would show in the
        // comparison below.
        KeyframeQuaternion key(0.5f * (float)k, Quaternionf(0, 0.6f, 0, 0.8f));
        key.inSlope = Quaternionf(1, 2, 3, 4);
        key.weightedMode = 3;
        key.outWeight = Quaternionf(0.1f, 0.2f, 0.3f, 0.4f);
        q.curve.m_Curve.push_back(key);
    }
    q.path = "Hips/Spine"; // 10 bytes, padded to 12
    const dynamic_array<uint8_t> data = WriteStream(q);
    // A key takes 88 bytes: 4 for the time, 5 * 16 for value, slopes and weights, and 4 for the
    // weighted mode. Around the two keys stand a 4-byte count, three 4-byte curve settings, and
    // the path's length and padded text, 208 bytes in total.
    ASSERT_EQ(data.size(), 4u + 2 * 88 + 12 + 4 + 12);
    EXPECT_EQ(IntAt(data, 0), 2);
    // The keys end at 4 + 2 * 88 = 180. The curve settings follow at 180, 184 and 188, and the
    // path length at 192.
    EXPECT_EQ(IntAt(data, 4 + 176), 2) << "pre-infinity";
    EXPECT_EQ(IntAt(data, 4 + 176 + 8), 4) << "rotation order";
    EXPECT_EQ(IntAt(data, 4 + 176 + 12), 10) << "path length";
    for (bool typeTree : {false, true})
    {
        QuaternionCurve back;
        ASSERT_TRUE(ReadBack(typeTree, q, data, back));
        ASSERT_EQ(back.curve.m_Curve.size(), 2u);
        // Comparing raw bytes covers every key field at once, including those the test left at
        // their defaults, and demands bit-identical floats.
        EXPECT_EQ(std::memcmp(back.curve.m_Curve.data(), q.curve.m_Curve.data(), 2 * sizeof(KeyframeQuaternion)), 0)
            << typeTree;
        EXPECT_EQ(back.path, q.path);
    }
    Vector3Curve v;
    v.curve.m_Curve.push_back(KeyframeVector3(0, Vector3f(1, 2, 3)));
    // Three floats in place of four make a key 4 + 5 * 12 + 4 = 68 bytes. An empty text adds no
    // bytes after its length.
    EXPECT_EQ(WriteStream(v).size(), 4u + 68 + 12 + 4) << "empty path: its length alone";
}

// Keys as stored before they had weights.
struct UnweightedKey
{
    float time = 0.25f;
    Quaternionf value{0, 0, 0, 1};
    Quaternionf inSlope{0, 0, 0, 0};
    Quaternionf outSlope{0, 0, 0, 0};
    int32_t weightedMode = 0;
    // The current type's name is reported on purpose, since the tree built from this record must
    // look like an older form of the same type.
    static const char* GetTypeString() { return "Keyframe"; }
    template<class T>
    void Transfer(T& transfer)
    {
        TRANSFER(time);
        TRANSFER(value);
        TRANSFER(inSlope);
        TRANSFER(outSlope);
        TRANSFER(weightedMode);
    }
};
// Has neither wrap modes nor a rotation order, so a read into the current curve has to cope with
// missing curve fields as well as missing key fields.
struct UnweightedCurve
{
    struct Curve
    {
        dynamic_array<UnweightedKey> m_Curve;
        static const char* GetTypeString() { return "AnimationCurve"; }
        template<class T>
        void Transfer(T& transfer) { TRANSFER(m_Curve); }
    } curve;
    core::string path;
    static const char* GetTypeString() { return "QuaternionCurve"; }
    template<class T>
    void Transfer(T& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

TEST(ClipCurveRecords, KeysWithoutStoredWeightsKeepAThird)
{
    UnweightedCurve old;
    old.curve.m_Curve.resize_initialized(1);
    const dynamic_array<uint8_t> data = WriteStream(old);
    QuaternionCurve back;
    // Only the tree-guided reader can do this. An old key takes 4 + 3 * 16 + 4 = 56 bytes, while
    // the stream-order reader would take 88 for each.
    ASSERT_TRUE(ReadBack(true, old, data, back));
    ASSERT_EQ(back.curve.m_Curve.size(), 1u);
    EXPECT_EQ(back.curve.m_Curve[0].time, 0.25f);
    // The literal is the float nearest to one third. One component of each weight is sampled, x of
    // the incoming and w of the outgoing.
    EXPECT_EQ(back.curve.m_Curve[0].inWeight.x, 0.33333334f);
    EXPECT_EQ(back.curve.m_Curve[0].outWeight.w, 0.33333334f);
    EXPECT_EQ(back.curve.m_PostInfinity, 2) << "missing fields keep their defaults";
}

TEST(ClipCurveRecords, ClassReferencesStoreTheirPersistentID)
{
    FloatCurve none;
    none.attribute = "m_Alpha";
    const dynamic_array<uint8_t> data = WriteStream(none);
    // Keeps the unsigned subtraction below from wrapping if the stream came out too short.
    ASSERT_GE(data.size(), 16u);
    // The curve ends with a 4-byte class id and a 12-byte script reference, so the id starts 16
    // bytes before the end. A null class is stored as -1.
    EXPECT_EQ(IntAt(data, data.size() - 16), -1) << "class before the 12-byte script reference";

    for (bool typeTree : {false, true})
    {
        FloatCurve unknown;
        // An id chosen to have no real class behind it: the lookup must still give a non-null
        // entry, and that entry must keep the number through writing and reading.
        unknown.classID = ClassForPersistentID(987654);
        ASSERT_NE(unknown.classID, nullptr);
        const dynamic_array<uint8_t> stored = WriteStream(unknown);
        FloatCurve back;
        ASSERT_TRUE(ReadBack(typeTree, unknown, stored, back));
        ASSERT_NE(back.classID, nullptr) << typeTree;
        EXPECT_EQ(back.classID->GetPersistentTypeID(), 987654) << "the registry's placeholder";
        FloatCurve cleared;
        // Starts with a class set, so a null afterwards proves that the stored -1 overwrites the
        // field and is not merely skipped.
        cleared.classID = unknown.classID;
        ASSERT_TRUE(ReadBack(typeTree, none, data, cleared));
        EXPECT_EQ(cleared.classID, nullptr);
        EXPECT_EQ(cleared.attribute, "m_Alpha");
    }
}

// A binding as stored before it had a type id.
struct ClassBinding
{
    uint32_t path = 7;
    uint32_t attribute = 9;
    PPtr<Object> script;
    PersistentClassID classID{114};
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 1;
    // Steers the Transfer below and is not streamed itself. With false, neither the bytes nor the
    // tree built from this object contain a class, which gives a binding with no type information
    // at all.
    bool withClass = true;
    static const char* GetTypeString() { return "GenericBinding"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // Marks the record as version 1, letting the reader tell this form from the current one.
        transfer.SetVersion(1);
        TRANSFER(path);
        TRANSFER(attribute);
        TRANSFER(script);
        if (withClass)
            TRANSFER(classID);
        TRANSFER(customType);
        TRANSFER(isPPtrCurve);
        transfer.Align();
    }
};

TEST(ClipCurveRecords, BindingsTakeTwentyEightBytesAndReadTheirOlderClass)
{
    AnimationClipBindingConstant table;
    GenericBinding b;
    b.path = 1;
    b.attribute = 2;
    b.typeID = 23;
    b.customType = 5;
    b.isPPtrCurve = 1;
    table.genericBindings.push_back(b);
    table.genericBindings.push_back(b);
    table.pptrCurveMapping.push_back(PPtr<Object>());
    const dynamic_array<uint8_t> data = WriteStream(table);
    // A binding is 4 + 4 + 12 + 4 bytes for path, attribute, script and type id, plus two single
    // bytes padded to 4, which makes 28. Two of them with their count, then the mapping's count
    // and one 12-byte reference, give 76.
    EXPECT_EQ(data.size(), 4u + 2 * 28 + 4 + 12);
    // Skips the table's count and the first binding, then the 20 bytes of path, attribute and
    // script that precede the type id.
    EXPECT_EQ(IntAt(data, 4 + 28 + 20), 23) << "the second binding's type id";
    for (bool typeTree : {false, true})
    {
        AnimationClipBindingConstant back;
        ASSERT_TRUE(ReadBack(typeTree, table, data, back));
        ASSERT_EQ(back.genericBindings.size(), 2u);
        EXPECT_EQ(back.genericBindings[1].typeID, 23);
        EXPECT_EQ(back.genericBindings[1].customType, 5);
        EXPECT_EQ(back.genericBindings[1].isPPtrCurve, 1);
        EXPECT_EQ(back.pptrCurveMapping.size(), 1u);
    }
    for (bool withClass : {true, false})
    {
        ClassBinding old;
        old.withClass = withClass;
        const dynamic_array<uint8_t> stored = WriteStream(old);
        GenericBinding read;
        // A preset that matches neither expected result, so both cases show that reading assigns
        // the field: 114 comes from the old class, -1 from its absence.
        read.typeID = 55;
        ASSERT_TRUE(ReadBack(true, old, stored, read));
        EXPECT_EQ(read.typeID, withClass ? 114 : -1);
        EXPECT_EQ(read.attribute, 9u);
        EXPECT_EQ(read.isPPtrCurve, 1);
    }
}
struct Recorder : GenerateIDFunctor
{
    std::vector<int32_t> seen;
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        seen.push_back(id);
        // The returned id replaces the visited one. Adding 100 makes a replaced reference easy to
        // tell from an untouched one, for instance 2 from 102.
        return id + 100;
    }
};

template<class T>
std::vector<int32_t> Remap(T& value)
{
    // Declared before the visitor, which is given its address, so it is also destroyed after it.
    // The value passed in is changed by the pass, and a second call on it would record the new
    // ids.
    Recorder recorder;
    PPtrRemapVisitor visitor(0, true);
    visitor.SetFunctor(&recorder);
    visitor.Transfer(value, "Base");
    return recorder.seen;
}

TEST(ClipCurveRecords, RemapVisitsKeysScriptsAndTheMappingInOrder)
{
    PPtrCurve curve;
    PPtrKeyframe key;
    key.value.SetInstanceID(1);
    curve.curve.push_back(key);
    key.value.SetInstanceID(2);
    curve.curve.push_back(key);
    curve.script.SetInstanceID(3);
    // The ids were numbered in the expected order of visits, so this checks the order as well as
    // completeness: both keys first, then the script.
    EXPECT_EQ(Remap(curve), (std::vector<int32_t>{1, 2, 3}));
    // Seeing an id is not enough; the replacement must also be written back into the key.
    EXPECT_EQ(curve.curve[1].value.GetInstanceID(), 102);

    FloatCurve floats;
    floats.script.SetInstanceID(4);
    EXPECT_EQ(Remap(floats), (std::vector<int32_t>{4}));

    AnimationClipBindingConstant table;
    GenericBinding b;
    b.script.SetInstanceID(5);
    table.genericBindings.push_back(b);
    table.pptrCurveMapping.push_back(PPtr<Object>(InstanceID(6)));
    EXPECT_EQ(Remap(table), (std::vector<int32_t>{5, 6}));
}
// In the tree of a rotation or three-float curve every value node of a
// key ("value", the slopes and weights) is marked for the flow style; the
// float keys of a float curve and the key's own fields are not.
TEST(ClipCurveRecords, VectorAndRotationKeyValuesCarryTheFlowStyleFlag)
{
    // Builds a path such as curve.m_Curve.Array.data.value, where the last parts step through the
    // array node to its element. The result converts to false when no such node exists.
    const auto keyNode = [](const TypeTree& tree, const char* field) {
        return FindTypeTreeNodeByPath(tree.Root(), (std::string("curve.m_Curve.Array.data.") + field).c_str());
    };
    QuaternionCurve q;
    Vector3Curve v;
    FloatCurve f;
    TypeTree qt, vt, ft;
    BuildTypeTreeForValue(q, QuaternionCurve::GetTypeString(), qt);
    BuildTypeTreeForValue(v, Vector3Curve::GetTypeString(), vt);
    BuildTypeTreeForValue(f, FloatCurve::GetTypeString(), ft);
    for (const char* field : {"value", "inSlope", "outSlope", "inWeight", "outWeight"})
    {
        ASSERT_TRUE(keyNode(qt, field)) << field;
        // The mask isolates the one flag, so other flags on the node do not disturb the
        // comparison.
        EXPECT_EQ(keyNode(qt, field).GetNode().m_MetaFlag & kFieldMetaFlowStyle, (uint32_t)kFieldMetaFlowStyle) << field;
        EXPECT_EQ(keyNode(vt, field).GetNode().m_MetaFlag & kFieldMetaFlowStyle, (uint32_t)kFieldMetaFlowStyle) << field;
        ASSERT_TRUE(keyNode(ft, field)) << field;
        EXPECT_EQ(keyNode(ft, field).GetNode().m_MetaFlag & kFieldMetaFlowStyle, 0u) << field;
    }
    for (const char* field : {"time", "weightedMode"})
        EXPECT_EQ(keyNode(qt, field).GetNode().m_MetaFlag & kFieldMetaFlowStyle, 0u) << field;
}

// A quantised rotation curve streams its path, then the times (count,
// bytes, bit size), the rotations (count, bytes) and the slopes (count,
// range, start, bytes, bit size), each aligned, then its wrap modes; both
// readers give back the same packed arrays.
TEST(ClipCurveRecords, CompressedCurveStreamsItsThreePackedShapes)
{
    CompressedAnimationCurve c;
    c.m_Path = "Hips"; // 4 bytes, no padding
    // The largest time, 30, is below 32 and so needs 5 bits. Three of them take 15 bits, which
    // round up to 2 bytes.
    const uint32_t times[] = {0, 15, 30};
    c.m_Times.Pack(times, 3); // 5 bits each: 2 bytes
    const float rotations[] = {0, 0, 0, 1, 0, 0.6f, 0, 0.8f, 0, 0, 0, 1};
    c.m_Values.Pack(rotations, 3); // 4 bytes each
    // The smallest slope is -1 and the largest 2, which gives the start of -1 and the range of 3
    // expected below. Five values of 6 bits take 30 bits, hence 4 bytes.
    const float slopes[] = {-1, 0, 0.5f, 2, 1};
    c.m_Slopes.Pack(slopes, 1, 4, 5, 6, false); // 6 bits each: 4 bytes
    c.m_PreInfinity = 1;
    c.m_PostInfinity = 8;
    const dynamic_array<uint8_t> data = WriteStream(c);
    // The offsets come to 8, 24, 44 and 68. The 2 time bytes and each bit size are padded to 4, so
    // the times take 16 bytes. The rotations take 8 + 12 = 20 and the slopes 12 + 4 + 4 + 4 = 24.
    const size_t times0 = 4 + 4, values0 = times0 + 4 + 4 + 4 + 4, slopes0 = values0 + 4 + 4 + 12, end = slopes0 + 12 + 4 + 4 + 4;
    // The last 8 bytes are the two wrap modes.
    ASSERT_EQ(data.size(), end + 8);
    EXPECT_EQ(IntAt(data, times0), 3);
    EXPECT_EQ(IntAt(data, times0 + 4), 2) << "the times' byte count";
    EXPECT_EQ(data[times0 + 12], 5) << "the times' bit size after the padded bytes";
    EXPECT_EQ(IntAt(data, values0), 3);
    EXPECT_EQ(IntAt(data, values0 + 4), 12) << "the rotations' byte count, no bit size after them";
    EXPECT_EQ(IntAt(data, slopes0), 5);
    float range, start;
    std::memcpy(&range, data.data() + slopes0 + 4, 4);
    std::memcpy(&start, data.data() + slopes0 + 8, 4);
    EXPECT_EQ(range, 3.0f);
    EXPECT_EQ(start, -1.0f);
    EXPECT_EQ(IntAt(data, slopes0 + 12), 4);
    // The bit size follows three 4-byte fields, the byte count and the 4 packed bytes: 12 + 4 + 4
    // = 20.
    EXPECT_EQ(data[slopes0 + 20], 6);
    EXPECT_EQ(IntAt(data, end), 1);
    EXPECT_EQ(IntAt(data, end + 4), 8);
    for (bool typeTree : {false, true})
    {
        CompressedAnimationCurve back;
        ASSERT_TRUE(ReadBack(typeTree, c, data, back)) << typeTree;
        EXPECT_EQ(back.m_Path, "Hips");
        uint32_t unpacked[3];
        back.m_Times.Unpack(unpacked);
        // The times are whole numbers that fit their 5 bits, so they must come back exactly.
        EXPECT_EQ(std::vector<uint32_t>(unpacked, unpacked + 3), std::vector<uint32_t>(times, times + 3)) << typeTree;
        EXPECT_EQ(back.m_Values.m_NumItems, 3u);
        const auto bytes = [](const dynamic_array<uint8_t>& a) { return std::vector<uint8_t>(a.begin(), a.end()); };
        // Rotations and slopes are compared in packed form, because packing rounds them and the
        // source floats would not be a fair reference.
        EXPECT_EQ(bytes(back.m_Values.m_Data), bytes(c.m_Values.m_Data)) << typeTree;
        EXPECT_EQ(bytes(back.m_Slopes.m_Data), bytes(c.m_Slopes.m_Data)) << typeTree;
        EXPECT_EQ(back.m_Slopes.m_BitSize, 6);
        EXPECT_EQ(back.m_PostInfinity, 8);
    }
}

// An event streams its time, two aligned texts, the object reference and
// the three values; the remap pass visits its object reference alone.
TEST(ClipCurveRecords, AnEventStreamsItsFieldsAndRemapsItsObject)
{
    AnimationEvent e;
    e.time = 1.5f;
    e.functionName = "Step"; // 4 bytes
    e.data = "left"; // 4 bytes
    e.objectReferenceParameter.SetInstanceID(7);
    e.floatParameter = 0.25f;
    e.intParameter = -3;
    e.messageOptions = 1;
    const dynamic_array<uint8_t> data = WriteStream(e);
    // Time 4, two texts of 4 + 4 each, the reference 12, then three 4-byte values: 44 bytes.
    EXPECT_EQ(data.size(), 4u + 8 + 8 + 12 + 4 + 4 + 4);
    EXPECT_EQ(IntAt(data, 4), 4);
    // The integer follows the float parameter, which starts at 32, so it lies at offset 36.
    EXPECT_EQ(IntAt(data, 4 + 8 + 8 + 12 + 4), -3);
    AnimationEvent back;
    ASSERT_TRUE(ReadBack(true, e, data, back));
    EXPECT_EQ(back.functionName, "Step");
    EXPECT_EQ(back.data, "left");
    EXPECT_EQ(back.intParameter, -3);
    EXPECT_EQ(back.messageOptions, 1);
    // Comes last because the pass changes the event's object id from 7 to 107.
    EXPECT_EQ(Remap(e), (std::vector<int32_t>{7}));
}
} // namespace clip_curve_records_tests
