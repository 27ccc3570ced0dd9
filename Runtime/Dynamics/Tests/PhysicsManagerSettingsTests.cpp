#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/Tests/DynamicsTestSupport.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace PhysicsManagerSettingsTestsFile
{
// Older stored settings: a version and only the fields a case names.
struct StoredSettings
{
    // The version written with the fields; the reader picks its upgrade rules by it, so cases for
    // older forms overwrite it.
    int version = 10;
    // One field every case stores, so that no stored form is empty.
    int32_t subdivisions = 8;
    // Name and value pairs, stored under exactly these names. This lets a case use former field
    // names, or leave a field out to see what the reader falls back on.
    std::vector<std::pair<std::string, int32_t>> ints;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, bool>> bools;

    // Runs both for writing the bytes and for building the type tree, so the two agree in field
    // order. Integers go first, then floats, then bools, and Align pads after the bools, which may
    // end at any byte.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(subdivisions, "m_WorldSubdivisions");
        for (auto& [name, value] : ints)
            transfer.Transfer(value, name.c_str());
        for (auto& [name, value] : floats)
            transfer.Transfer(value, name.c_str());
        for (auto& [name, value] : bools)
            transfer.Transfer(value, name.c_str());
        transfer.Align();
    }
};

class PhysicsManagerSettingsTest : public PhysicsModuleTest
{
protected:
    void SetUp() override
    {
        PhysicsModuleTest::SetUp();
        Start();
    }
    void TearDown() override
    {
        // The managers go before the base teardown, while the physics module they use is still
        // running.
        for (PhysicsManager* made : m_Made)
            DestroySingleObject(made);
        m_Made.clear();
        PhysicsModuleTest::TearDown();
    }
    // A manager after Reset, ready to be changed by the test. The fixture owns it.
    PhysicsManager* Make()
    {
        PhysicsManager* made = CreateObjectOfType<PhysicsManager>(kMemManager);
        made->Reset();
        m_Made.push_back(made);
        return made;
    }
    // A manager that is constructed but not Reset. Reading into it shows which values come from
    // the stored form and which stay as the constructor left them.
    PhysicsManager* Fresh()
    {
        PhysicsManager* made = CreateObjectOfType<PhysicsManager>(kMemManager);
        m_Made.push_back(made);
        return made;
    }
    // A constructed manager read from the stored form through the checked
    // type-tree reader.
    PhysicsManager* LoadStored(StoredSettings& stored)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(stored, bytes);
        TypeTree tree;
        // Built from the same object as the bytes, so the tree describes them exactly. The reader
        // matches fields by name, and a field missing from the tree keeps its value or gets a
        // version default.
        BuildTypeTreeForValue(stored, "PhysicsManager", tree);
        PhysicsManager* loaded = Fresh();
        EXPECT_TRUE(ReadValueWithTypeTree(*loaded, "PhysicsManager", tree, bytes));
        return loaded;
    }
    // The source in the current form, read back by the plain binary reader.
    PhysicsManager* ReadBinary(PhysicsManager& source)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(source, bytes);
        PhysicsManager* read = Fresh();
        EXPECT_TRUE(ReadObjectFromVector(*read, bytes));
        return read;
    }

    std::vector<PhysicsManager*> m_Made;
};

TEST_F(PhysicsManagerSettingsTest, ResetGivesTheDefaultsAndExactlyThirtyTwoCollidingLayers)
{
    PhysicsManager& s = *Make();
    EXPECT_EQ(s.m_Gravity.y, -9.81f);
    EXPECT_EQ(s.m_SleepThreshold, 0.005f);
    EXPECT_EQ(s.m_DefaultContactOffset, 0.01f);
    EXPECT_EQ(s.m_BounceThreshold, 2.0f);
    EXPECT_EQ(s.m_DefaultSolverIterations, 6);
    EXPECT_EQ(s.m_DefaultSolverVelocityIterations, 1);
    EXPECT_EQ(s.m_ContactsGeneration, 1);
    EXPECT_EQ(s.m_WorldBounds.m_Extent.x, 250.0f);
    EXPECT_EQ(s.m_WorldSubdivisions, 8);
    EXPECT_TRUE(s.m_QueriesHitTriggers && s.m_AutoSimulation && s.m_EnableUnifiedHeightmaps);
    EXPECT_FALSE(s.m_AutoSyncTransforms || s.m_ReuseCollisionCallbacks || s.m_QueriesHitBackfaces);

    // Spoils the matrix in two ways, with a 33rd row and a cleared first row. Reset must both cut
    // it to 32 rows and refill them; appending rows or filling only missing ones would fail here.
    s.m_LayerCollisionMatrix.push_back(0);
    s.m_LayerCollisionMatrix[0] = 0;
    s.Reset();
    ASSERT_EQ(s.m_LayerCollisionMatrix.size(), 32u);
    for (uint32_t row : s.m_LayerCollisionMatrix)
        EXPECT_EQ(row, 0xFFFFFFFFu);
}

TEST_F(PhysicsManagerSettingsTest, StoredSolverIterationsAreClampedToOneTo255)
{
    // Pairs of stored and expected value. They are written to the fields directly, so the limit is
    // applied by the reading side: 300 comes back as 255, and both 0 and -5 as 1.
    const int32_t cases[][2] = {{0, 1}, {300, 255}, {-5, 1}, {6, 6}, {255, 255}};
    for (const auto& c : cases)
    {
        PhysicsManager& source = *Make();
        source.m_DefaultSolverIterations = c[0];
        source.m_DefaultSolverVelocityIterations = c[0];
        PhysicsManager& read = *ReadBinary(source);
        EXPECT_EQ(read.m_DefaultSolverIterations, c[1]) << c[0];
        EXPECT_EQ(read.m_DefaultSolverVelocityIterations, c[1]) << c[0];
    }
}

TEST_F(PhysicsManagerSettingsTest, OlderStoredFormsReadAsTheirVersionsSay)
{
    struct Case
    {
        const char* name;
        int version;
        std::vector<std::pair<std::string, bool>> bools;
        bool autoSync;
        int32_t contacts;
    };
    // A missing transform switch means on up to version 7 and off from version 8, but a stored
    // value wins over either. In version 3 the contact mode comes from the older bool, and a
    // missing bool counts as off, giving 0 rather than the default 1.
    const Case cases[] = {
        {"version 7 without the switch synchronises", 7, {}, true, 1},
        {"version 8 without the switch keeps it off", 8, {}, false, 1},
        {"version 7 with the switch off keeps it off", 7, {{"m_AutoSyncTransforms", false}}, false, 1},
        {"version 3 without persistent contacts", 3, {{"m_EnablePCM", false}}, true, 0},
        {"version 3 with persistent contacts", 3, {{"m_EnablePCM", true}}, true, 1},
        {"version 3 that never stored the switch", 3, {}, true, 0},
    };
    for (const Case& c : cases)
    {
        StoredSettings stored;
        stored.version = c.version;
        stored.bools = c.bools;
        const PhysicsManager& read = *LoadStored(stored);
        EXPECT_EQ(read.m_AutoSyncTransforms, c.autoSync) << c.name;
        EXPECT_EQ(read.m_ContactsGeneration, c.contacts) << c.name;
    }

    StoredSettings first;
    first.version = 1;
    first.bools = {{"m_RaycastsHitTriggers", false}};
    EXPECT_FALSE(LoadStored(first)->m_QueriesHitTriggers) << "version 1 names the query switch differently";
}

TEST_F(PhysicsManagerSettingsTest, FormerFieldNamesReadIntoTheirFields)
{
    StoredSettings stored;
    stored.ints = {{"m_SolverIterationCount", 9}, {"m_SolverVelocityIterationCount", 4}};
    // The spelling is part of the stored format, so it must stay as it is for such data to be
    // read.
    stored.floats = {{"m_BounceTreshold", 3.5f}};
    const PhysicsManager& read = *LoadStored(stored);
    EXPECT_EQ(read.m_DefaultSolverIterations, 9);
    EXPECT_EQ(read.m_DefaultSolverVelocityIterations, 4);
    EXPECT_EQ(read.m_BounceThreshold, 3.5f);

    // A second former name for the velocity iterations. It is read from separate settings because
    // both names fill the same field.
    StoredSettings other;
    other.ints = {{"m_SolverVelocityIterations", 7}};
    EXPECT_EQ(LoadStored(other)->m_DefaultSolverVelocityIterations, 7);
}

TEST_F(PhysicsManagerSettingsTest, TheLayerMatrixAnswersRowByRowAndAShortOneIsPadded)
{
    PhysicsManager& s = *Make();
    // Clears bit 5 (0x20) of row 3, so layer 3 ignores layer 5. Row 5 still has bit 3 set, so the
    // question asked the other way round gives false.
    s.m_LayerCollisionMatrix[3] = 0xFFFFFFDFu;
    EXPECT_TRUE(s.GetIgnoreLayerCollision(3, 5));
    EXPECT_FALSE(s.GetIgnoreLayerCollision(5, 3)) << "each row is read on its own";
    const int outside[][2] = {{3, 32}, {32, 3}, {-1, 0}, {0, -1}};
    for (const auto& pair : outside)
    {
        // A new log for each pair, so the count of 1 belongs to that pair alone. Out-of-range
        // layers give false, meaning they are not ignored.
        PhysicsLog log;
        EXPECT_FALSE(s.GetIgnoreLayerCollision(pair[0], pair[1]));
        EXPECT_EQ(log.Count("layer numbers must be between 0 and 31"), 1u) << pair[0] << " " << pair[1];
    }

    // Leaves rows 0 to 3, as in data stored with fewer layers. Reading must keep those, including
    // the zero in row 1, and fill rows 4 to 31 with all bits set, so that missing layers collide.
    s.m_LayerCollisionMatrix.resize_uninitialized(4);
    s.m_LayerCollisionMatrix[1] = 0u;
    PhysicsManager& read = *ReadBinary(s);
    ASSERT_EQ(read.m_LayerCollisionMatrix.size(), 32u);
    EXPECT_EQ(read.m_LayerCollisionMatrix[1], 0u);
    EXPECT_EQ(read.m_LayerCollisionMatrix[3], 0xFFFFFFDFu);
    for (size_t i = 4; i < 32; ++i)
        EXPECT_EQ(read.m_LayerCollisionMatrix[i], 0xFFFFFFFFu) << i;
    EXPECT_FALSE(read.GetIgnoreLayerCollision(31, 1));
}

TEST_F(PhysicsManagerSettingsTest, AContactOffsetOfZeroKeepsTheOldValueAndLogsEachTime)
{
    const std::string message = "The default contact offset must be greater than zero";
    PhysicsManager& s = *Make();
    s.SetDefaultContactOffset(0.02f);
    PhysicsLog log;
    s.SetDefaultContactOffset(0.0f);
    s.SetDefaultContactOffset(-1.0f);
    EXPECT_EQ(s.m_DefaultContactOffset, 0.02f);
    EXPECT_EQ(log.Count(message), 2u);

    StoredSettings stored;
    stored.floats = {{"m_DefaultContactOffset", 0.0f}};
    // Loading goes through the same check as the setter, so the refused zero also logs, which
    // brings the count to 3.
    EXPECT_EQ(LoadStored(stored)->m_DefaultContactOffset, 0.01f) << "a stored zero keeps the constructed value";
    EXPECT_EQ(log.Count(message), 3u);
}

TEST_F(PhysicsManagerSettingsTest, AnUnresolvedDefaultMaterialGivesTheBuiltInValuesSilently)
{
    kit3d::Material* kitDefault = kit.GetPhysics()->getMaterial(0);
    ASSERT_NE(kitDefault, nullptr);
    kitDefault->setDynamicFriction(1.0f);
    kitDefault->setStaticFriction(1.0f);
    kitDefault->setRestitution(0.5f);
    PhysicsManager& s = *Make();
    // An object that is no physics material does not resolve.
    s.m_DefaultMaterial.SetInstanceID(s.GetInstanceID());
    // Set once more after Make, so the 0.6 read below comes from ApplyDefaultMaterial and not from
    // anything done while the manager was made.
    kitDefault->setDynamicFriction(1.0f);
    PhysicsLog log;
    s.ApplyDefaultMaterial();
    EXPECT_EQ(s.GetDefaultMaterialObject(), nullptr);
    EXPECT_EQ(kitDefault->getDynamicFriction(), 0.6f);
    EXPECT_EQ(kitDefault->getStaticFriction(), 0.6f);
    EXPECT_EQ(kitDefault->getRestitution(), 0.0f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PhysicsManagerSettingsTest, AwakeAfterLoadPushesGravityAndBounceThresholdToEveryScene)
{
    PhysicsManager& s = *Make();
    // With this one there are two scenes, so each setting is expected twice in the recorded calls.
    const PhysicsSceneHandle second = s.CreatePhysicsScene();
    s.m_Gravity = Vector3f(0.0f, -3.0f, 1.0f);
    s.m_BounceThreshold = 4.0f;
    // Forgets the calls made while the scene was set up; they would otherwise be counted with
    // those of AwakeAfterLoad.
    kit.ClearCalls();
    s.AwakeAfterLoad(0);
    EXPECT_EQ(kit.CallsStartingWith("scene.setGravity 0 -3 1").size(), 2u);
    EXPECT_EQ(kit.CallsStartingWith("scene.setBounceThresholdVelocity 4").size(), 2u);
    s.DestroyPhysicsScene(second);
}

TEST_F(PhysicsManagerSettingsTest, WithoutPhysicsReadingLeavesTheLoadedOnlyFields)
{
    Stop();
    // Takes effect when physics starts, hence the stop before it and the start after it.
    kit.refusePhysics = true;
    Start();
    PhysicsManager& source = *Fresh();
    source.m_DefaultSolverIterations = 40;
    source.m_SleepThreshold = 0.5f;
    source.m_Gravity = Vector3f(1.0f, 2.0f, 3.0f);
    PhysicsManager& read = *ReadBinary(source);
    // The solver iterations and sleep threshold keep their constructed values although 40 and 0.5
    // were stored, while gravity is read regardless of whether physics is there.
    EXPECT_EQ(read.m_DefaultSolverIterations, 6);
    EXPECT_EQ(read.m_SleepThreshold, 0.005f);
    EXPECT_EQ(read.m_Gravity.z, 3.0f);
}
}

namespace PhysicsManagerSettingsTestsFile
{
TEST_F(PhysicsManagerSettingsTest, TheMultiBoxBroadPhaseGetsItsRegionsOverTheWorldBounds)
{
    PhysicsManager& s = *Make();
    s.m_BroadphaseType = 1;
    s.m_WorldSubdivisions = 2;
    s.m_WorldBounds = AABB(Vector3f(10.0f, 0.0f, 0.0f), Vector3f(100.0f, 50.0f, 20.0f));
    // The manager sits in the slot just while the scene is created, and is taken out at once so
    // that no later code finds it there.
    SetManagerInSlot(kPhysicsManagerSlot, &s);
    kit.ClearCalls();
    const PhysicsSceneHandle handle = s.CreatePhysicsScene();
    SetManagerInSlot(kPhysicsManagerSlot, nullptr);
    const std::vector<std::string> regions = kit.CallsStartingWith("scene.addBroadPhaseRegion");
    // The bounds run from -90 to 110 in x, -50 to 50 in y and -20 to 20 in z. Two subdivisions cut
    // x at 10 and z at 0 but leave y whole, which gives 2 * 2 = 4 regions, with x changing
    // fastest.
    const std::vector<std::string> expected = {
        "scene.addBroadPhaseRegion -90 -50 -20 10 50 0 empty",
        "scene.addBroadPhaseRegion 10 -50 -20 110 50 0 empty",
        "scene.addBroadPhaseRegion -90 -50 0 10 50 20 empty",
        "scene.addBroadPhaseRegion 10 -50 0 110 50 20 empty",
    };
    EXPECT_EQ(regions, expected);
    EXPECT_EQ(kit.CallsStartingWith("physics.createScene flags 0x00010204 broadphase 1").size(), 1u);
    const PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(handle);
    ASSERT_EQ(scene->m_BroadPhaseRegions.size(), 4u);
    EXPECT_EQ(scene->m_BroadPhaseRegions[3], 3u);

    // A stored count far past the kit's limit makes the limit's regions.
    s.m_WorldSubdivisions = 1 << 30;
    SetManagerInSlot(kPhysicsManagerSlot, &s);
    const PhysicsSceneHandle large = s.CreatePhysicsScene();
    SetManagerInSlot(kPhysicsManagerSlot, nullptr);
    EXPECT_EQ(PhysicsManager::GetPhysicsScene(large)->m_BroadPhaseRegions.size(), 256u);
    s.DestroyPhysicsScene(large);
    s.DestroyPhysicsScene(handle);
}
}
