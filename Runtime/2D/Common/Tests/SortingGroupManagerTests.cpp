/*
 * Checks the sorting group manager: the records it builds for groups, the search for a renderer's
 * group through disabled parents, and the order in which queued groups are updated. A component
 * defined here stands in as the group type and logs its updates. The manager is shared by the
 * tests, so the fixture sets the group type before a test, and afterwards removes the groups,
 * destroys the objects and clears the type again.
 */
#include <gtest/gtest.h>

#include "Runtime/2D/Common/SortingGroupManager.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "testing/EngineTestEnvironment.h"

namespace SortingGroupManagerTestsFile
{

// A sorting group component of the tests' own: the engine registers none.
class TestSortingGroup : public Vezoz::Component, public SortingGroup
{
    DECLARE_RUNTIME_TYPE(TestSortingGroup, Vezoz::Component)
public:
    explicit TestSortingGroup(MemLabelId label) : Vezoz::Component(label) {}
    // Logs the call, so a test can read the order of updates. The list is static and outlives a
    // test, which is why SetUp clears it.
    void UpdateGroup() override { Updates().push_back(this); }
    Vezoz::Component& GetGroupComponent() override { return *this; }
    bool IsGroupEnabled() const override { return enabled; }
    bool enabled = true;
    static std::vector<TestSortingGroup*>& Updates()
    {
        static std::vector<TestSortingGroup*> s_Updates;
        return s_Updates;
    }
};

RUNTIME_TYPE_RECORD(TestSortingGroup, &Vezoz::Component::s_TypeRecord, "TestSortingGroup", "", 920101, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

namespace
{
void RegisterTypes() { RegisterTypeWithModule(TestSortingGroup::s_TypeRecord, "Core", ProduceHelper<TestSortingGroup>); }
void FillOptions(EngineStartOptions& options) { options.registerNativeTypes.push_back(&RegisterTypes); }
// Hands the registration function over through the start options, so that the component type is
// known to the engine the tests run in.
const EngineTestSetup s_Setup(&FillOptions);

class SortingGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.SetGroupType(TestSortingGroup::GetTypeStatic());
        TestSortingGroup::Updates().clear();
    }
    void TearDown() override
    {
        // Groups go first, since the manager must not keep groups whose components die with their
        // objects. Objects then go in reverse order of creation, children before the parents they
        // were attached to.
        for (TestSortingGroup* g : groups)
            manager.RemoveGroup(*g);
        for (size_t i = objects.size(); i-- > 0;)
            DestroyRendererObject(objects[i]);
        manager.SetGroupType(nullptr);
    }
    GameObject* Make(const std::vector<const RuntimeTypeRecord*>& types, GameObject* parent = nullptr)
    {
        objects.push_back(MakeRendererObject("sorted", types));
        if (parent != nullptr)
            objects.back()->QueryTransform()->SetParent(parent->QueryTransform());
        return objects.back();
    }
    // The object must have been made with a TestSortingGroup. The group is remembered here so that
    // TearDown can remove it.
    TestSortingGroup* Group(GameObject* go, int16_t layer, int16_t order)
    {
        TestSortingGroup* g = Get<TestSortingGroup>(go);
        // Layer in the low half, order in the high half. Going through uint16_t keeps a negative
        // layer from spreading its sign into the order: layer -1 with order 0 packs to 0x0000FFFF.
        g->packedSorting = int32_t(uint16_t(layer)) | int32_t(uint32_t(uint16_t(order)) << 16);
        manager.AddGroup(*g);
        groups.push_back(g);
        return g;
    }
    SortingGroupManager& manager = *GetSortingGroupManager();
    std::vector<GameObject*> objects;
    std::vector<TestSortingGroup*> groups;
};
}

TEST_F(SortingGroupTest, RecordsOfTopLevelGroupsOnlyAndNothingWithoutGroups)
{
    // The expectations below count on a manager with no groups left from elsewhere.
    ASSERT_EQ(manager.GetGroupCount(), 0u);
    manager.Update();
    EXPECT_TRUE(manager.GetRecords().empty()) << "no groups, no records";

    GameObject* top = Make({TestSortingGroup::GetTypeStatic()});
    top->QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    GameObject* zero = Make({TestSortingGroup::GetTypeStatic()});
    GameObject* nested = Make({TestSortingGroup::GetTypeStatic()}, top);
    Group(top, -32768, -32768);
    Group(zero, 0, 0);
    // A parent index other than the none value makes this group a nested one, here under the first
    // group.
    Group(nested, 5, 5)->parentGroupIndex = 0;
    manager.Update();
    ASSERT_EQ(manager.GetRecords().size(), 3u);
    EXPECT_EQ(manager.GetRecords()[0].sortKey, 0u);
    EXPECT_EQ(manager.GetRecords()[0].position, Vector3f(1, 2, 3));
    EXPECT_EQ(manager.GetRecords()[0].scale, Vector3f(1, 1, 1));
    // Both halves of the key are shifted by 0x8000 so that negative values sort first as unsigned:
    // -32768 becomes 0 and 0 becomes 0x8000.
    EXPECT_EQ(manager.GetRecords()[1].sortKey, 0x80008000u);
    // With a record of its own, layer 5 and order 5 would have given 0x80058005.
    EXPECT_EQ(manager.GetRecords()[2].sortKey, 0u) << "nested groups keep what the array held";
    dynamic_array<SortingGroupRecord> copy(kMemTempAlloc);
    manager.CopyRecords(copy);
    EXPECT_EQ(copy.size(), 3u);
}

TEST_F(SortingGroupTest, RendererUnderADisabledGroupEndsInItsParentsGroup)
{
    GameObject* outer = Make({TestSortingGroup::GetTypeStatic()});
    GameObject* inner = Make({TestSortingGroup::GetTypeStatic()}, outer);
    GameObject* leaf = Make({TestRenderer::GetTypeStatic()}, inner);
    TestSortingGroup* outerGroup = Group(outer, 0, 0);
    // The disabled inner group is the nearest one above the leaf, so the search has to step over
    // it and go on to the outer group.
    Group(inner, 0, 0)->enabled = false;
    TestRenderer* r = Get<TestRenderer>(leaf);
    EXPECT_EQ(FindSortingGroup(*r), static_cast<SortingGroup*>(outerGroup));
    UpdateRendererSortingGroup(*r);
    EXPECT_EQ(outerGroup->dirty, 1);
    EXPECT_EQ(manager.GetDirtyQueue().first(), &outerGroup->dirtyNode);

    outerGroup->enabled = false;
    // An index is set by hand first, so that the clearing below has something to undo.
    r->SetSortingGroupIndex(3, 0);
    ClearRendererSortingGroup(*r);
    EXPECT_EQ(r->GetSortingGroupIndex(0), kNoSortingGroupIndex);
    EXPECT_EQ(FindSortingGroup(*r), nullptr);
}

TEST_F(SortingGroupTest, QueuingAgainMovesAGroupToTheFront)
{
    TestSortingGroup* a = Group(Make({TestSortingGroup::GetTypeStatic()}), 0, 0);
    TestSortingGroup* b = Group(Make({TestSortingGroup::GetTypeStatic()}), 0, 0);
    TestSortingGroup* c = Group(Make({TestSortingGroup::GetTypeStatic()}), 0, 0);
    manager.MarkGroupDirty(a->groupIndex);
    manager.MarkGroupDirty(b->groupIndex);
    manager.MarkGroupDirty(c->groupIndex);
    manager.MarkGroupDirty(a->groupIndex);
    manager.MarkGroupDirty(kNoSortingGroupIndex);
    manager.Update();
    // New entries go to the front, so three marks leave c, b, a; marking a again moves it forward
    // instead of adding it twice. The none index adds nothing.
    EXPECT_EQ(TestSortingGroup::Updates(), (std::vector<TestSortingGroup*>{a, c, b}));
    // Updating runs through the queue but leaves the groups in it.
    EXPECT_EQ(manager.GetDirtyQueue().size(), 3u);
}

}
