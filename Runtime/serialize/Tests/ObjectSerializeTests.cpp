/*
 * Exercises object copying, reference collection, buffer round trips and type-tree generation on
 * small node classes that describe their fields in one templated Transfer. The classes are
 * registered through a static registrar, and a fixture creates the nodes and destroys them after
 * each test. The node's hierarchy links are transferred only while kIgnoreObjectLinks is unset,
 * which is what separates a copy from a full traversal.
 */
#include <gtest/gtest.h>

#include <set>

#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

// A node of a small hierarchy: its parent and children are hierarchy links,
// left out of copies.
class SerializeTestNode : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(SerializeTestNode, EditorExtension)
public:
    explicit SerializeTestNode(MemLabelId label) : EditorExtension(label) {}
    DECLARE_OBJECT_SERIALIZE()
    void AwakeAfterLoad(int) override { ++awakeCalls; }

    int32_t m_Value = 0;
    core::string m_Label;
    PPtr<Object> m_Target;
    PPtr<Object> m_Father;
    dynamic_array<PPtr<Object> > m_Children;
    int awakeCalls = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Value);
        TRANSFER(m_Label);
        TRANSFER(m_Target);
        // A copy that carried these links would replace the destination's father and children with
        // the source's. A tree generated with the flag set has no m_Father node for the same
        // reason.
        if ((transfer.GetFlags() & kIgnoreObjectLinks) == 0)
        {
            transfer.Transfer(m_Father, "m_Father", 0x41);
            transfer.Transfer(m_Children, "m_Children", 0x41);
        }
    }
};

// Shares its base and an m_Value field with SerializeTestNode but is a class of its own, so a copy
// between the two is refused although the fields look alike.
class SerializeOtherNode : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(SerializeOtherNode, EditorExtension)
public:
    explicit SerializeOtherNode(MemLabelId label) : EditorExtension(label) {}
    DECLARE_OBJECT_SERIALIZE()
    int32_t m_Value = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Value);
    }
};

RUNTIME_TYPE_RECORD(SerializeTestNode, &EditorExtension::s_TypeRecord, "SerializeTestNode", "", 900101, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(SerializeOtherNode, &EditorExtension::s_TypeRecord, "SerializeOtherNode", "", 900102, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestNode)
IMPLEMENT_OBJECT_SERIALIZE(SerializeOtherNode)

namespace
{
void RegisterSerializeTestTypes()
{
    RegisterTypeWithModule(SerializeTestNode::s_TypeRecord, "Core", ProduceHelper<SerializeTestNode>);
    RegisterTypeWithModule(SerializeOtherNode::s_TypeRecord, "Core", ProduceHelper<SerializeOtherNode>);
}
// Constructed during static initialisation, so the registration function is handed over before a
// test body creates a node.
TestTypeRegistrar s_Registrar(RegisterSerializeTestTypes);

class ObjectSerialize : public ::testing::Test
{
protected:
    // The returned node belongs to the fixture: it is recorded in m_Objects and destroyed in
    // TearDown, so a test must not destroy it itself.
    SerializeTestNode* Make(int32_t value)
    {
        SerializeTestNode* node = CreateObjectOfType<SerializeTestNode>();
        node->m_Value = value;
        m_Objects.push_back(node);
        return node;
    }
    void TearDown() override
    {
        for (Object* o : m_Objects)
            DestroySingleObject(o);
    }
    std::vector<Object*> m_Objects;
};

TEST_F(ObjectSerialize, CopySerializedCopiesFieldsAndKeepsHierarchyLinks)
{
    SerializeTestNode* parentA = Make(1);
    SerializeTestNode* parentB = Make(2);
    SerializeTestNode* source = Make(10);
    SerializeTestNode* destination = Make(20);
    source->m_Label = "source";
    source->m_Target = PPtr<Object>(parentA);
    source->m_Father = PPtr<Object>(parentA);
    destination->m_Father = PPtr<Object>(parentB);
    // The source has no children, so a copied list would shrink this one from 1 entry to 0.
    destination->m_Children.push_back(PPtr<Object>(parentA));

    CopySerialized(*source, *destination);
    EXPECT_EQ(destination->m_Value, 10);
    EXPECT_EQ(destination->m_Label, "source");
    EXPECT_EQ(destination->m_Target.GetInstanceID(), parentA->GetInstanceID());
    EXPECT_EQ(destination->m_Father.GetInstanceID(), parentB->GetInstanceID());
    ASSERT_EQ(destination->m_Children.size(), 1u);
    // awakeCalls is not part of Transfer, so this counts calls on the destination itself, not a
    // value brought over from the source.
    EXPECT_EQ(destination->awakeCalls, 1);
}

TEST_F(ObjectSerialize, CopySerializedRefusesAnotherClass)
{
    SerializeTestNode* node = Make(5);
    SerializeOtherNode* other = CreateObjectOfType<SerializeOtherNode>();
    // Not created through Make, so it has to be added by hand for TearDown to destroy it.
    m_Objects.push_back(other);
    other->m_Value = 9;
    LogCapture log;
    CopySerialized(*node, *other);
    EXPECT_EQ(log.Count("Source and Destination Types do not match"), 1);
    EXPECT_EQ(other->m_Value, 9);
}

TEST_F(ObjectSerialize, CollectStrongReferencesFollowsOwnedLinksOnce)
{
    SerializeTestNode* a = Make(1);
    SerializeTestNode* b = Make(2);
    SerializeTestNode* c = Make(3);
    SerializeTestNode* notOwned = Make(4);
    a->m_Children.push_back(PPtr<Object>(b));
    // A null child adds nothing: the expected set contains no 0.
    a->m_Children.push_back(PPtr<Object>(0));
    b->m_Father = PPtr<Object>(a);  // a cycle
    b->m_Children.push_back(PPtr<Object>(c));
    // m_Target goes through plain TRANSFER, unlike the two hierarchy links, and the object behind
    // it stays out of the expected set.
    a->m_Target = PPtr<Object>(notOwned);
    std::set<int32_t> ids;
    CollectStrongReferences(*a, ids);
    EXPECT_EQ(ids, (std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()}));
}

TEST_F(ObjectSerialize, BuffersRoundTripAndShortBuffersReport)
{
    SerializeTestNode* source = Make(77);
    source->m_Label = "xyz";
    dynamic_array<uint8_t> buffer;
    WriteObjectToBuffer(*source, buffer);
    SerializeTestNode* copy = Make(0);
    ReadObjectFromBuffer(*copy, buffer);
    EXPECT_EQ(copy->m_Value, 77);
    EXPECT_EQ(copy->m_Label, "xyz");

    // Two bytes cannot hold even the 4 bytes of m_Value, so the read runs short and reports it
    // once.
    buffer.resize_uninitialized(2);
    LogCapture log;
    ReadObjectFromBuffer(*copy, buffer);
    EXPECT_EQ(log.Count("Error while reading serialized data."), 1);
}

TEST_F(ObjectSerialize, GeneratedTreeHasTheClassRoot)
{
    SerializeTestNode* node = Make(1);
    TypeTree tree;
    GenerateTypeTree(*node, tree);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "SerializeTestNode");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_Father").Type(), "PPtr<Object>");
    // Offsets count from the start of the Object base, hence the cast before the subtraction.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "m_Value").ByteOffset(), (int32_t)((const char*)&node->m_Value - (const char*)static_cast<Object*>(node)));
    TypeTree withoutLinks;
    GenerateTypeTree(*node, withoutLinks, kIgnoreObjectLinks);
    EXPECT_TRUE(FindTypeTreeNodeByPath(withoutLinks.Root(), "m_Father").IsNull());
}
}
