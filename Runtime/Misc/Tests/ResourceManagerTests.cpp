/*
 * Tests the manager that maps resource paths to object IDs and keeps, for an object, the list of
 * objects it depends on. The tests fill a manager by hand, then look up paths, send it through
 * both readers or collect an object together with its dependencies. Loading a manager also makes
 * it the index that script loads use, and the slot accessor is a second piece of shared state, so
 * the tests put both back when done.
 */
#include "Runtime/Misc/ResourceManager.h"

#include <gtest/gtest.h>

#include "Runtime/Misc/Tests/SettingsTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ResourceManagerTestsFile
{

using namespace SettingsTest;

namespace
{
    // Destroys the manager and all records from Fresh at the end; a test that destroys one itself
    // has to take it out of others first.
    class ResourceManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { manager = Create<ResourceManager>(); }
        void TearDown() override
        {
            DestroySingleObject(manager);
            for (ResourceManager* other : others)
                DestroySingleObject(other);
        }
        ResourceManager* Fresh()
        {
            others.push_back(Create<ResourceManager>());
            return others.back();
        }
        static ResourceManagerDependency Dependency(InstanceID object, std::initializer_list<InstanceID> dependencies)
        {
            ResourceManagerDependency dependency;
            dependency.m_Object = PPtr<Object>(object);
            for (InstanceID id : dependencies)
                dependency.m_Dependencies.push_back(PPtr<Object>(id));
            return dependency;
        }
        // Flattens a range to IDs in iteration order, so the tests can check the order of equal
        // paths as well as their content.
        static std::vector<InstanceID> Ids(ResourceManager::Range range)
        {
            std::vector<InstanceID> ids;
            for (auto it = range.first; it != range.second; ++it)
                ids.push_back(it->second.GetInstanceID());
            return ids;
        }

        ResourceManager* manager = nullptr;
        std::vector<ResourceManager*> others;
    };
}

TEST_F(ResourceManagerTest, ContainerPathsMatchWithoutRegardToCaseAndDuplicatesAreAllReturned)
{
    manager->AddContainerEntry("ui/icons/coin", 10);
    manager->AddContainerEntry("ui/icons/coin", 12);
    manager->AddContainerEntry("ui/icons/coins", 14);
    manager->AddContainerEntry("levels/town", 16);

    EXPECT_EQ(Ids(manager->GetContainerRange("UI/Icons/Coin")), (std::vector<InstanceID>{10, 12}));
    EXPECT_EQ(Ids(manager->GetContainerRange("ui/icons/coin")), (std::vector<InstanceID>{10, 12}));
    EXPECT_EQ(Ids(manager->GetContainerRange("Levels/TOWN")), std::vector<InstanceID>{16});
    // Whole paths are matched: this is a prefix of three entries and still finds none.
    EXPECT_TRUE(Ids(manager->GetContainerRange("ui/icons")).empty());
    // The repeated path counts twice, as each entry is kept.
    EXPECT_EQ(manager->GetContainerAll().size(), 4u);
}

TEST_F(ResourceManagerTest, BothVisitorsRoundTripAndReadsSortTheDependencies)
{
    // Two entries share a path, with the larger ID first, so that sorting by ID during a round
    // trip would show.
    manager->AddContainerEntry("a", 30);
    manager->AddContainerEntry("a", 20);
    manager->AddContainerEntry("b", 40);
    // Stored out of order; every read sorts them by object.
    dynamic_array<ResourceManagerDependency> unsorted(kMemTempAlloc);
    unsorted.push_back(Dependency(40, {41, 42}));
    unsorted.push_back(Dependency(20, {}));
    unsorted.push_back(Dependency(30, {31}));
    manager->SetDependentAssets(unsorted);

    TypeTree tree;
    // Generated once and used for the typed read below, so the description and the bytes come from
    // the same manager.
    GenerateTypeTree(*manager, tree);
    EXPECT_EQ(ChildNames(tree.Root()), (std::vector<std::string>{"m_Container", "m_DependentAssets"}));
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_Container").Type(), "map");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_Container.Array.data").Type(), "pair");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_Container.Array.data.first").Type(), "string");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_Container.Array.data.second").Type(), "PPtr<Object>");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_DependentAssets.Array.data").Type(), "ResourceManager_Dependency");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_DependentAssets.Array.data.m_Dependencies.Array.data").Type(),
                 "PPtr<Object>");

    const dynamic_array<uint8_t> bytes = Bytes(*manager);
    ResourceManager* binary = Fresh();
    ReadObjectFromBuffer(*binary, bytes);
    ResourceManager* typed = Fresh();
    ASSERT_TRUE(ReadValueWithTypeTree(*typed, "ResourceManager", tree, bytes));
    for (ResourceManager* copy : {binary, typed})
    {
        EXPECT_EQ(Ids(copy->GetContainerRange("A")), (std::vector<InstanceID>{30, 20})) << "stored order of one path";
        // Fatal, since the checks below index up to 2.
        ASSERT_EQ(copy->GetDependentAssets().size(), 3u);
        EXPECT_EQ(copy->GetDependentAssets()[0].m_Object.GetInstanceID(), 20);
        EXPECT_EQ(copy->GetDependentAssets()[2].m_Object.GetInstanceID(), 40);
        // Object 40 was stored first with two dependencies and is now last with both, so sorting
        // moves a record together with its list.
        EXPECT_EQ(copy->GetDependentAssets()[2].m_Dependencies.size(), 2u);
    }
}

TEST_F(ResourceManagerTest, CollectingDependenciesGoesDepthFirstAndEndsOnCycles)
{
    dynamic_array<ResourceManagerDependency> dependencies(kMemTempAlloc);
    // The records hold two cycles, 1 to 2 to 1 and 2 to 3 to 2. Object 4 is reached from both 3
    // and 5 and has no record of its own.
    dependencies.push_back(Dependency(1, {2, 5}));
    dependencies.push_back(Dependency(2, {3, 1}));
    dependencies.push_back(Dependency(3, {2, 4}));
    dependencies.push_back(Dependency(5, {4}));
    manager->SetDependentAssets(dependencies);

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    // The walk goes 1, 2, 3, skips 2 as already collected, adds 4, returns to 2, skips 1, and then
    // adds 5, whose 4 is already there. Breadth first would give 1, 2, 5, 3, 4.
    manager->CollectWithDependencies(1, ids);
    EXPECT_EQ(std::vector<InstanceID>(ids.begin(), ids.end()), (std::vector<InstanceID>{1, 2, 3, 4, 5}));

    // Cleared so that the result below holds just the second walk.
    ids.clear();
    manager->CollectWithDependencies(9, ids);
    EXPECT_EQ(std::vector<InstanceID>(ids.begin(), ids.end()), std::vector<InstanceID>{9}) << "no dependency record";

    // Preloading walks the same cycle once; nothing here is loadable.
    manager->PreloadDependencies(1);
}

TEST_F(ResourceManagerTest, LoadedManagerServesScriptLoadsUntilItIsDestroyed)
{
    // Loading replaces the shared index, so the current one is kept to be put back at the end.
    IScriptingResourceIndex* before = GetScriptingResourceIndex();
    ResourceManager* loaded = Fresh();
    loaded->AddContainerEntry("ui/coin", 77);
    loaded->AwakeAfterLoad(0);
    IScriptingResourceIndex* index = GetScriptingResourceIndex();
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->GetEntryCount(), 1u);
    EXPECT_EQ(index->GetEntry(0).path, core::string("ui/coin"));
    EXPECT_EQ(index->GetEntry(0).instanceID, 77);

    // The record is the last one Fresh added. It leaves the list before it is destroyed, or
    // TearDown would destroy it a second time.
    others.pop_back();
    DestroySingleObject(loaded);
    // Destroying the manager clears the index instead of leaving a pointer to a dead object.
    EXPECT_EQ(GetScriptingResourceIndex(), nullptr);
    SetScriptingResourceIndex(before);
}

TEST_F(ResourceManagerTest, SlotAccessorIsNullUntilLoaded)
{
    EXPECT_EQ(GetResourceManager(), nullptr);
    SetManagerInSlot(kResourceManagerSlot, manager);
    EXPECT_EQ(GetResourceManager(), manager);
    // Emptied before TearDown destroys the manager the slot points to.
    SetManagerInSlot(kResourceManagerSlot, nullptr);
}

}  // namespace ResourceManagerTestsFile
