#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    struct LogCounter
    {
        LogCounter() { RegisterLogCallback(&Count, this); }
        ~LogCounter() { UnregisterLogCallback(&Count, this); }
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
        static const char* GetTypeString() { return "JsonRenameTestHolder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { TRANSFER(newName); }
    };

    struct Reader
    {
        explicit Reader(const char* text, uint32_t flags = 0) : visitor(text, flags, kMemDefault, false)
        {
            EXPECT_EQ(visitor.GetParseError(), 0) << text;
        }
        JsonReadVisitor visitor;
    };
}

TEST(JsonReadVisitorTests, AbsentSkippedAndMisplacedFieldsKeepTheirValues)
{
    Reader r("{\"a\":5,\"a\":6,\"skip\":9,\"obj\":7}");
    int32_t a = 0, missing = 3, skip = 4;
    EXPECT_TRUE(r.visitor.Transfer(a, "a"));
    EXPECT_EQ(a, 5); // the first of two same-named members
    EXPECT_FALSE(r.visitor.Transfer(missing, "missing"));
    EXPECT_FALSE(r.visitor.DidRead());
    EXPECT_EQ(missing, 3);
    // 0x80000 is skipped only under transfer flag 0x2.
    EXPECT_TRUE(r.visitor.Transfer(skip, "skip", kFieldMetaJsonOptional));
    EXPECT_EQ(skip, 9);
    Reader skipping("{\"skip\":9}", kSkipFieldsMarkedForJson);
    skip = 4;
    EXPECT_FALSE(skipping.visitor.Transfer(skip, "skip", kFieldMetaJsonOptional));
    EXPECT_EQ(skip, 4);
    // A named field inside a member that is not an object.
    Vector3f v(1, 2, 3);
    EXPECT_TRUE(r.visitor.Transfer(v, "obj"));
    EXPECT_EQ(v, Vector3f(1, 2, 3));
    EXPECT_EQ(r.visitor.GetFrameDepth(), 1u);
}

TEST(JsonReadVisitorTests, ValueTypesReadTheirMembersAndKeepAbsentOnes)
{
    Reader r("{\"v\":{\"x\":4},\"c\":{\"r\":0.5,\"g\":\"1\",\"b\":2,\"a\":1},\"c32\":{\"r\":1,\"g\":2,\"b\":300,\"a\":\"4\"},"
             "\"m\":{\"e01\":5,\"e10\":7},\"r\":{\"serializedVersion\":\"2\",\"x\":1,\"y\":2,\"width\":3,\"height\":4},"
             "\"bi\":{\"m_Position\":{\"x\":1,\"y\":2,\"z\":3},\"m_Size\":{\"z\":9}},\"q\":[1,2]}");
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
    EXPECT_EQ(c, ColorRGBAf(0.5f, 1, 2, 1));
    EXPECT_EQ(c32, ColorRGBA32(1, 2, 44, 4));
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
    EXPECT_EQ(quats[0].w, 0.0f);
}

TEST(JsonReadVisitorTests, RenamesApplyInsideNamedTypesOnly)
{
    RegisterFieldRename("JsonRenameTestHolder", "oldName", "newName");
    Reader r("{\"holder\":{\"oldName\":5},\"oldName\":6}");
    RenamedHolder holder;
    r.visitor.Transfer(holder, "holder");
    EXPECT_EQ(holder.newName, 5);
    int32_t top = 1;
    EXPECT_FALSE(r.visitor.Transfer(top, "newName"));
    EXPECT_EQ(top, 1);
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
    curve.m_PreInfinity = 1;
    r.visitor.Transfer(curve, "curve");
    ASSERT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.GetKey(0).time, 1.0f);
    EXPECT_EQ(curve.GetKey(0).value, 2.0f);
    EXPECT_EQ(curve.GetKey(0).inWeight, 1.0f / 3.0f);
    EXPECT_EQ(curve.m_PreInfinity, 1);
    EXPECT_EQ(curve.m_PostInfinity, 8);

    AnimationCurve emptied;
    emptied.AddKey(Keyframe(0, 1));
    r.visitor.Transfer(emptied, "empty");
    EXPECT_EQ(emptied.GetKeyCount(), 0);

    Gradient old;
    r.visitor.Transfer(old, "old");
    EXPECT_EQ(old.m_Keys[0], ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(old.m_NumColorKeys, 2); // one key becomes two at 0 and 65535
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
    const InstanceID id = object->GetInstanceID();
    const std::string text = "{\"live\":{\"m_FileID\":" + std::to_string(id) + ",\"m_PathID\":0},"
                             "\"other\":{\"m_FileID\":" + std::to_string(other->GetInstanceID()) + "},"
                             "\"unknown\":{\"m_FileID\":123456788,\"m_PathID\":0}}";
    Reader r(text.c_str(), kJsonUtilityTransfer);
    PPtr<TestObject> live, wrongClass(5), unknown(5);
    r.visitor.Transfer(live, "live");
    r.visitor.Transfer(wrongClass, "other");
    r.visitor.Transfer(unknown, "unknown");
    EXPECT_EQ(live.GetInstanceID(), id);
    EXPECT_EQ(wrongClass.GetInstanceID(), 0);
    EXPECT_EQ(unknown.GetInstanceID(), 0);
    DestroySingleObject(other);
    DestroySingleObject(object);
    EXPECT_EQ(JsonResolveLoadedInstanceID(id, TestObject::GetTypeStatic()), 0);
}

TEST(JsonReadVisitorTests, DeepNestingParsesWithoutRecursion)
{
    std::string text(200000, '[');
    JsonReadVisitor visitor(text.c_str(), 0, kMemDefault, false);
    EXPECT_NE(visitor.GetParseError(), 0);
    std::string closed = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    JsonReadVisitor deep(closed.c_str(), 0, kMemDefault, false);
    EXPECT_EQ(deep.GetParseError(), 0);
}
