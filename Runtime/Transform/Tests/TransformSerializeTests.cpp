/*
 * Checks the stored form of transforms and game objects by writing them to memory, reading them
 * into fresh copies and comparing. Some tests rely on exact byte offsets, one of them overwriting
 * a count in the written data, and another reads an older layout through a type tree. References
 * resolve to live objects, so a copy points at the components and children of the original. Tests
 * therefore cut those links before destroying the copy and leave the shared objects to teardown.
 */
#include "Runtime/Transform/Tests/TransformTestSupport.h"

#include <cstring>

#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "Runtime/BaseClasses/DependencyCollector.h"

class TransformSerializeTest : public SceneTest
{
};

TEST_F(TransformSerializeTest, TransformRoundTripsValuesAndLinks)
{
    GameObject* parent = Root("P");
    GameObject* child = MakeObject("C", parent);
    Transform& t = TransformOf(parent);
    t.SetLocalPositionNotify(Vector3f(1, 2, 3));
    t.SetLocalRotationNotify(Quaternionf(0, 0, 0.6f, 0.8f));
    t.SetLocalScaleNotify(Vector3f(2, 3, 4));
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(t, buffer);
    // 4 + 3 + 3 floats, the component reference, one child, the parent.
    const float* floats = reinterpret_cast<const float*>(buffer.data() + 12);
    EXPECT_EQ(floats[2], 0.6f);
    EXPECT_EQ(floats[4], 1.0f);

    Transform* copy = CreateObjectOfType<Transform>(kMemBaseObject);
    copy->Reset();
    ReadObjectFromBuffer(*copy, buffer);
    EXPECT_EQ(copy->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(copy->GetLocalScale(), Vector3f(2, 3, 4));
    EXPECT_EQ(copy->GetLocalRotation(), Quaternionf(0, 0, 0.6f, 0.8f));
    // The copy lists the original's child, although that child still has the original as its
    // parent. The stored reference was resolved to the existing object and no second child was
    // made.
    ASSERT_EQ(copy->GetChildrenCount(), 1u);
    EXPECT_EQ(copy->GetChild(0), &TransformOf(child));
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetGameObjectPtr(), parent);
    // The child and the game object belong to the original tree. Both links are removed first so
    // that the copy is destroyed without them.
    copy->GetChildrenInternal().clear();
    copy->SetGameObject(nullptr);
    DestroySingleObject(copy);
}

TEST_F(TransformSerializeTest, ObjectLinksAreLeftOutOnRequest)
{
    GameObject* go = Root("G");
    MakeObject("C", go);
    dynamic_array<uint8_t> withLinks(kMemTempAlloc), without(kMemTempAlloc);
    WriteObjectToBuffer(TransformOf(go), withLinks);
    WriteObjectToBuffer(TransformOf(go), without, kIgnoreObjectLinks);
    // Ten floats of 4 bytes make 40. The component reference, the child count, the children and
    // the parent are all absent.
    EXPECT_EQ(without.size(), 40u);
    EXPECT_GT(withLinks.size(), without.size());
}

TEST_F(TransformSerializeTest, AHugeChildCountIsRefusedBeforeAllocating)
{
    GameObject* go = Root("G");
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(TransformOf(go), buffer);
    // The child count follows the component reference (12 bytes) and the 40 value bytes.
    int32_t huge = 0x7fffffff;
    // The count occupies bytes 52 to 55, so the buffer needs at least 56 bytes before the copy
    // below may overwrite it.
    ASSERT_GE(buffer.size(), 56u);
    std::memcpy(buffer.data() + 52, &huge, 4);
    Transform* copy = CreateObjectOfType<Transform>(kMemBaseObject);
    copy->Reset();
    ReadObjectFromBuffer(*copy, buffer);
    // The oversized count, 2147483647, leaves the copy with an empty child list.
    EXPECT_EQ(copy->GetChildrenCount(), 0u);
    copy->SetGameObject(nullptr);
    DestroySingleObject(copy);
}

TEST_F(TransformSerializeTest, GameObjectRoundTripsAndDropsNullComponents)
{
    GameObject* go = Root("Saved");
    go->SetLayer(7);
    go->SetTag(2);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // Two entries without a component join the transform, making three in total.
    go->AppendComponentEntry(ComponentPair{ComponentPair::kNoTypeIndex, nullptr});
    go->AppendComponentEntry(ComponentPair{ComponentPair::kNoTypeIndex, nullptr});
    LogCapture log;
    WriteObjectToBuffer(*go, buffer);
    // Writing also cleans the source object: both null entries are removed from it and one message
    // covers the two. The count of 1 is the transform that remains.
    EXPECT_EQ(log.Count("GameObject contains a component type that is not recognized"), 1);
    EXPECT_EQ(go->GetComponentCount(), 1u);

    GameObject* copy = CreateObjectOfType<GameObject>(kMemBaseObject);
    ReadObjectFromBuffer(*copy, buffer);
    EXPECT_STREQ(copy->GetName(), "Saved");
    EXPECT_EQ(copy->GetLayer(), 7u);
    EXPECT_EQ(copy->GetTag(), 2);
    EXPECT_TRUE(copy->IsActive());
    ASSERT_EQ(copy->GetComponentCount(), 1u);
    // The entry is the very transform of the original, not a duplicate.
    EXPECT_EQ(copy->GetComponentAtIndex(0), go->QueryTransform());
    // The container is emptied because its component is owned by the original, which teardown
    // destroys along with it.
    copy->GetComponentContainerInternal().clear();
    DestroySingleObject(copy);
}

namespace
{
    // A game object as files of version 4 stored it.
    struct OldGameObject
    {
        dynamic_array<ComponentPairOldLayout> m_Component;
        uint32_t m_Layer = 0;
        core::string m_Name;
        uint16_t m_Tag = 0;
        bool m_IsActive = false;
        static const char* GetTypeString() { return "GameObject"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(4);
            transfer.Transfer(m_Component, "m_Component", 65);
            transfer.Transfer(m_Layer, "m_Layer");
            transfer.Transfer(m_Name, "m_Name");
            transfer.Transfer(m_Tag, "m_Tag");
            transfer.Transfer(m_IsActive, "m_IsActive");
        }
    };

    // Keeps the ids in the order of reporting, duplicates included, so that the comparisons check
    // order as well as content.
    struct RecordingCollector : DependencyCollector
    {
        std::vector<InstanceID> ids;
        void OnReferenced(InstanceID id) override { ids.push_back(id); }
    };
}

TEST_F(TransformSerializeTest, OldLayoutPairsAreReadWhateverTheOptions)
{
    GameObject* go = Root("Old");
    TestComponent* c = AddTestComponent<TestComponent>(go);
    OldGameObject stored;
    stored.m_Component.push_back(ComponentPairOldLayout{4, PPtr<Vezoz::Component>(go->QueryTransform()->GetInstanceID())});
    // The middle pair refers to nothing. Of the three stored pairs, two should arrive in the copy.
    stored.m_Component.push_back(ComponentPairOldLayout{114, PPtr<Vezoz::Component>(0)});
    stored.m_Component.push_back(ComponentPairOldLayout{114, PPtr<Vezoz::Component>(c->GetInstanceID())});
    stored.m_Layer = 5;
    stored.m_Name = "Loaded";
    stored.m_IsActive = true;
    TypeTree tree;
    BuildTypeTreeForValue(stored, "GameObject", tree);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(stored, data);

    GameObject* copy = CreateObjectOfType<GameObject>(kMemBaseObject);
    LogCapture log;
    // Links are to be ignored according to the option, yet the components of the old layout must
    // still be read.
    ASSERT_TRUE(ReadValueWithTypeTree(*copy, "GameObject", tree, data, kIgnoreObjectLinks));
    // Reading drops the null pair silently, unlike writing, which logs a message.
    EXPECT_EQ(log.Count("GameObject contains a component type that is not recognized"), 0);
    ASSERT_EQ(copy->GetComponentCount(), 2u);
    EXPECT_EQ(copy->GetComponentAtIndex(0), go->QueryTransform());
    EXPECT_EQ(copy->GetComponentAtIndex(1), c);
    // The type index is that of the component actually found, expressed as the runtime index and
    // not as the 114 in the stored pair.
    EXPECT_EQ(copy->GetComponentTypeIndexAtIndex(1), TestComponent::GetTypeStatic()->GetRuntimeTypeIndex());
    EXPECT_STREQ(copy->GetName(), "Loaded");
    EXPECT_EQ(copy->GetLayer(), 5u);

    RecordingCollector collector;
    copy->ReportDependencies(collector);
    // A game object reports its components in container order. A component reports its game
    // object, and one that is attached to none reports nothing.
    EXPECT_EQ(collector.ids, (std::vector<InstanceID>{go->QueryTransform()->GetInstanceID(), c->GetInstanceID()}));
    collector.ids.clear();
    c->ReportDependencies(collector);
    EXPECT_EQ(collector.ids, (std::vector<InstanceID>{go->GetInstanceID()}));
    TestComponent* loose = CreateObjectOfType<TestComponent>(kMemBaseObject);
    collector.ids.clear();
    loose->ReportDependencies(collector);
    EXPECT_TRUE(collector.ids.empty());
    DestroySingleObject(loose);
    // Both components still belong to the original object, so the copy gives up its entries before
    // it is destroyed.
    copy->GetComponentContainerInternal().clear();
    DestroySingleObject(copy);
}
