/*
 * Checks how the 2D physics settings get their defaults, survive storage, accept older data and
 * reach the solver. Settings objects are written to bytes together with a type tree, read back
 * into fresh objects and awoken, which also publishes their values to the live worlds. Several
 * tests therefore compare the fields of a loaded object, while others look at the solver settings,
 * gravity or sleeping bodies of the worlds themselves. The fixture owns the extra settings
 * objects, and the base fixture's reset of the project settings puts the defaults back afterwards.
 */
#include <cmath>
#include <cstring>

#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Modules/Physics2D/solver/b2Settings.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace Physics2DSettingsTestsFile
{
// Older stored settings: a version, and only the fields a test names.
struct StoredSettings
{
    // The current form also has version 4, so by default only the set of fields differs from it.
    int version = 4;
    bool withRenamedFields = false;
    bool withAutoSync = false;
    bool autoSync = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        // Differs from the reset's 8, so a loaded 5 can only have come from the stored bytes.
        int32_t iterations = 5;
        transfer.Transfer(iterations, "m_VelocityIterations");
        if (withRenamedFields)
        {
            // These three values differ from the reset's true, true and 0.01, so each one shows
            // that its former name was matched.
            bool hitTriggers = false;
            bool startInColliders = false;
            float penetration = 0.25f;
            transfer.Transfer(hitTriggers, "m_RaycastsHitTriggers");
            transfer.Transfer(startInColliders, "m_RaycastsStartInColliders");
            // The two bools take one byte each, so padding is needed before the float. The bytes
            // and the type tree both come from this method and so agree on it.
            transfer.Align();
            transfer.Transfer(penetration, "m_MinPenetrationForPenalty");
        }
        if (withAutoSync)
        {
            transfer.Transfer(autoSync, "m_AutoSyncTransforms");
            transfer.Align();
        }
    }
};

class Physics2DSettingsTest : public Physics2DTest
{
protected:
    Physics2DSettings* Make()
    {
        // A second settings object beside the project's own one, which the base fixture holds in
        // settings.
        Physics2DSettings* made = CreateObjectOfType<Physics2DSettings>(kMemManager);
        made->Reset();
        m_Made.push_back(made);
        return made;
    }
    void TearDown() override
    {
        // These go first. The base teardown then resets the project settings, which publishes the
        // defaults over whatever a loaded object left in the worlds.
        for (Physics2DSettings* made : m_Made)
            DestroySingleObject(made);
        m_Made.clear();
        Physics2DTest::TearDown();
    }

    // A freshly constructed object (constructor values, not the reset's)
    // read from the stored form, then awoken as loading does.
    Physics2DSettings* LoadStored(StoredSettings& stored)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(stored, bytes);
        TypeTree tree;
        // Built from the same value as the bytes, so it describes exactly the fields that were
        // written, including which optional ones are absent.
        BuildTypeTreeForValue(stored, "Physics2DSettings", tree);
        // No reset here: a field missing from the data must show the constructor's value, or the
        // one chosen for an old version.
        Physics2DSettings* loaded = CreateObjectOfType<Physics2DSettings>(kMemManager);
        // Recorded before the read, so teardown frees the object even when the read fails.
        m_Made.push_back(loaded);
        EXPECT_TRUE(ReadValueWithTypeTree(*loaded, "Physics2DSettings", tree, bytes));
        // Awakening publishes the values, so loading also changes the solver settings of the live
        // worlds.
        loaded->AwakeAfterLoad(0);
        return loaded;
    }

    // The source written in the current form and read back by both readers.
    void ReadBothWays(Physics2DSettings& source, Physics2DSettings*& binary, Physics2DSettings*& typed)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // Both readers get the same bytes. The plain one relies on the current field order, the
        // other finds fields through the tree, and the two results must agree.
        WriteObjectToVector(source, bytes);
        TypeTree tree;
        BuildTypeTreeForValue(source, "Physics2DSettings", tree);
        binary = CreateObjectOfType<Physics2DSettings>(kMemManager);
        typed = CreateObjectOfType<Physics2DSettings>(kMemManager);
        // Teardown owns both objects; the caller gets plain pointers and must not destroy them.
        m_Made.push_back(binary);
        m_Made.push_back(typed);
        EXPECT_TRUE(ReadObjectFromVector(*binary, bytes));
        EXPECT_TRUE(ReadValueWithTypeTree(*typed, "Physics2DSettings", tree, bytes));
        binary->AwakeAfterLoad(0);
        typed->AwakeAfterLoad(0);
    }

    std::vector<Physics2DSettings*> m_Made;
};

TEST_F(Physics2DSettingsTest, ResetGivesTheDefaultsAndEveryLayerPairCollides)
{
    Physics2DSettings& s = *Make();
    EXPECT_EQ(s.m_Gravity.x, 0.0f);
    EXPECT_EQ(s.m_Gravity.y, -9.81f);
    EXPECT_EQ(s.m_VelocityIterations, 8);
    EXPECT_EQ(s.m_PositionIterations, 3);
    EXPECT_EQ(s.m_DefaultContactOffset, 0.01f);
    EXPECT_TRUE(s.m_QueriesHitTriggers && s.m_QueriesStartInColliders && s.m_CallbacksOnDisable && s.m_AutoSimulation);
    EXPECT_FALSE(s.m_ReuseCollisionCallbacks || s.m_AutoSyncTransforms);

    const PhysicsJobOptions2D& j = s.m_JobOptions;
    // Listed in the same order as the expected values below, so the index printed on a failure
    // names the pair.
    const int32_t sizes[] = {j.m_InterpolationPosesPerJob,     j.m_NewContactsPerJob,          j.m_CollideContactsPerJob,
                             j.m_ClearFlagsPerJob,             j.m_ClearBodyForcesPerJob,      j.m_SyncDiscreteFixturesPerJob,
                             j.m_SyncContinuousFixturesPerJob, j.m_FindNearestContactsPerJob,  j.m_UpdateTriggerContactsPerJob,
                             j.m_IslandSolverCostThreshold,    j.m_IslandSolverBodyCostScale,  j.m_IslandSolverContactCostScale,
                             j.m_IslandSolverJointCostScale,   j.m_IslandSolverBodiesPerJob,   j.m_IslandSolverContactsPerJob};
    const int32_t expected[] = {100, 30, 100, 200, 200, 50, 50, 100, 100, 100, 1, 10, 10, 50, 50};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(sizes[i], expected[i]) << i;
    EXPECT_FALSE(j.useMultithreading || j.useConsistencySorting);

    // Reset twice: still exactly 32 rows.
    s.m_LayerCollisionMatrix.push_back(0);
    // The extra 33rd row of zeros must disappear, which means that the reset rebuilds the matrix
    // instead of appending to it or filling only the first 32 rows.
    s.Reset();
    ASSERT_EQ(s.m_LayerCollisionMatrix.size(), 32u);
    for (uint32_t row : s.m_LayerCollisionMatrix)
        EXPECT_EQ(row, 0xFFFFFFFFu);
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            ASSERT_FALSE(s.GetIgnoreLayerCollision(a, b)) << a << " " << b;

    // A set bit means the pair collides. Clearing bit 5 of row 3 makes layer 3 ignore layer 5,
    // while row 5 keeps its bit 3.
    s.m_LayerCollisionMatrix[3] &= ~(1u << 5);
    EXPECT_TRUE(s.GetIgnoreLayerCollision(3, 5));
    EXPECT_FALSE(s.GetIgnoreLayerCollision(5, 3)) << "each row is read on its own";
}

TEST_F(Physics2DSettingsTest, LayersOutsideTheRangeLogAndCountAsColliding)
{
    Physics2DSettings& s = *Make();
    s.m_LayerCollisionMatrix.clear();
    // With every row zero, each valid pair is ignored. A false result below can then only come
    // from the range check and not from the matrix.
    s.m_LayerCollisionMatrix.resize_initialized(32, 0u);
    // Each case breaks one index, just above or just below the range, so both arguments are
    // checked at both ends.
    const int cases[][2] = {{3, 32}, {-1, 0}, {0, -1}, {32, 3}};
    for (const auto& pair : cases)
    {
        // A fresh log for each case, so the count of 1 belongs to this call alone.
        Physics2DLog log;
        EXPECT_FALSE(s.GetIgnoreLayerCollision(pair[0], pair[1]));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0], "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31");
    }
    Physics2DLog quiet;
    // 31 and 0 are the outermost valid layers: the matrix is read, giving true, and nothing is
    // logged.
    EXPECT_TRUE(s.GetIgnoreLayerCollision(31, 0));
    EXPECT_TRUE(quiet.errors.empty());
}

TEST_F(Physics2DSettingsTest, LoadingClampsIterationsTolerancesAndJobSizes)
{
    // The first four members are stored; the last four are what both readers must produce.
    struct Case
    {
        int32_t velocityIterations;
        float contactOffset;
        int32_t jobSize;
        float angularTolerance;
        int32_t expectedIterations;
        float expectedOffset;
        int32_t expectedJobSize;
        float expectedAngularTolerance;
    };
    // Iterations have a floor of 1, so -3 becomes 1 and 12 stays. The contact offset is held to
    // 0.0001 to 1, so 5 becomes 1. Job sizes are held to 1 to 1000000, so 2000000 becomes 1000000.
    // The angular tolerance is held to 0.0001 to 1000000. NaN must end at the lower bound, and
    // since every ordered comparison with NaN is false, the form of the clamp's comparisons
    // matters.
    const Case cases[] = {
        {0, 5.0f, 0, 0.0f, 1, 1.0f, 1, 0.0001f},
        {-3, 0.0f, 2000000, 2e6f, 1, 0.0001f, 1000000, 1000000.0f},
        {-2147483647, NAN, -5, NAN, 1, 0.0001f, 1, 0.0001f},
        {12, 0.5f, 77, 3.0f, 12, 0.5f, 77, 3.0f},
    };
    for (const Case& c : cases)
    {
        // The source is not awoken after these assignments, so the out-of-range values are what
        // gets written.
        Physics2DSettings& source = *Make();
        source.m_VelocityIterations = c.velocityIterations;
        source.m_PositionIterations = c.velocityIterations;
        source.m_DefaultContactOffset = c.contactOffset;
        source.m_JobOptions.m_NewContactsPerJob = c.jobSize;
        source.m_JobOptions.m_IslandSolverContactsPerJob = c.jobSize;
        source.m_AngularSleepTolerance = c.angularTolerance;
        Physics2DSettings* binary = nullptr;
        Physics2DSettings* typed = nullptr;
        ReadBothWays(source, binary, typed);
        for (Physics2DSettings* loaded : {binary, typed})
        {
            EXPECT_EQ(loaded->m_VelocityIterations, c.expectedIterations);
            EXPECT_EQ(loaded->m_PositionIterations, c.expectedIterations);
            // An exact comparison also catches a NaN that slipped through, since NaN equals
            // nothing.
            EXPECT_EQ(loaded->m_DefaultContactOffset, c.expectedOffset);
            EXPECT_EQ(loaded->m_JobOptions.m_NewContactsPerJob, c.expectedJobSize);
            EXPECT_EQ(loaded->m_JobOptions.m_IslandSolverContactsPerJob, c.expectedJobSize);
            EXPECT_EQ(loaded->m_AngularSleepTolerance, c.expectedAngularTolerance);
        }
    }
}

TEST_F(Physics2DSettingsTest, TheCurrentFormRoundTripsAndItsTreeMarksGravityAndJobOptions)
{
    Physics2DSettings& source = *Make();
    // Every value set here differs from the reset's, so a field that was skipped on reading would
    // show up.
    source.m_Gravity = Vector2f(2.0f, -4.0f);
    source.m_AutoSimulation = false;
    source.m_AutoSyncTransforms = true;
    source.m_QueriesHitTriggers = false;
    source.m_JobOptions.useMultithreading = true;
    source.m_JobOptions.m_ClearFlagsPerJob = 123;
    // A pattern unlike the all-ones default shows that the row's content and its position both
    // survive.
    source.m_LayerCollisionMatrix[7] = 0x0F0F0F0Fu;
    Physics2DSettings* binary = nullptr;
    Physics2DSettings* typed = nullptr;
    ReadBothWays(source, binary, typed);
    for (Physics2DSettings* loaded : {binary, typed})
    {
        EXPECT_EQ(loaded->m_Gravity.x, 2.0f);
        EXPECT_EQ(loaded->m_Gravity.y, -4.0f);
        EXPECT_FALSE(loaded->m_AutoSimulation);
        EXPECT_TRUE(loaded->m_AutoSyncTransforms);
        EXPECT_FALSE(loaded->m_QueriesHitTriggers);
        EXPECT_TRUE(loaded->m_JobOptions.useMultithreading);
        EXPECT_EQ(loaded->m_JobOptions.m_ClearFlagsPerJob, 123);
        ASSERT_EQ(loaded->m_LayerCollisionMatrix.size(), 32u);
        EXPECT_EQ(loaded->m_LayerCollisionMatrix[7], 0x0F0F0F0Fu);
    }

    TypeTree tree;
    BuildTypeTreeForValue(source, "Physics2DSettings", tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    const TypeTreeIterator gravity = FindTypeTreeNodeByPath(tree.Root(), "m_Gravity");
    const TypeTreeIterator jobs = FindTypeTreeNodeByPath(tree.Root(), "m_JobOptions");
    // Stops the test before a node that was not found is dereferenced.
    ASSERT_FALSE(gravity.IsNull());
    ASSERT_FALSE(jobs.IsNull());
    EXPECT_NE(gravity.GetNode().m_MetaFlag & 0x200000u, 0u);
    EXPECT_NE(jobs.GetNode().m_MetaFlag & 0x800000u, 0u);
    // The job options carry a version of their own, separate from the 4 of the settings around
    // them.
    EXPECT_EQ(jobs.GetNode().m_Version, 2);
    const TypeTreeIterator material = FindTypeTreeNodeByPath(tree.Root(), "m_DefaultMaterial");
    ASSERT_FALSE(material.IsNull());
    EXPECT_STREQ(material.Type(), "PPtr<PhysicsMaterial2D>");
}

TEST_F(Physics2DSettingsTest, OlderDataLoadsUnderTheFormerNamesAndWithAutomaticSync)
{
    StoredSettings renamed;
    renamed.withRenamedFields = true;
    // The stored hit-triggers and start-in-colliders flags must arrive in the m_Queries fields,
    // and the stored penetration of 0.25 in the contact offset.
    const Physics2DSettings* fromRenamed = LoadStored(renamed);
    EXPECT_FALSE(fromRenamed->m_QueriesHitTriggers);
    EXPECT_FALSE(fromRenamed->m_QueriesStartInColliders);
    EXPECT_EQ(fromRenamed->m_DefaultContactOffset, 0.25f);
    EXPECT_EQ(fromRenamed->m_VelocityIterations, 5);

    // Version 3 had no switch and always synchronised; version 4 without
    // the field keeps the constructor's false; a stored value wins in both.
    struct Case
    {
        int version;
        bool stored;
        bool storedValue;
        bool expected;
    };
    // The third row guards the order of work: version 3 alone would turn synchronising on, but the
    // stored false must survive, so the old version's default may not overwrite a value that was
    // read.
    const Case cases[] = {{3, false, false, true}, {4, false, false, false}, {3, true, false, false}, {4, true, true, true}};
    for (const Case& c : cases)
    {
        StoredSettings stored;
        stored.version = c.version;
        stored.withAutoSync = c.stored;
        stored.autoSync = c.storedValue;
        EXPECT_EQ(LoadStored(stored)->m_AutoSyncTransforms, c.expected) << c.version << " " << c.stored;
    }
}

TEST_F(Physics2DSettingsTest, LoadingPublishesTheTuningToEveryLiveWorldInTheSolversUnits)
{
    Physics2DSettings& source = *Make();
    // The values lie inside the clamp ranges and differ from the defaults, so they arrive
    // unchanged and can be told apart from a world that was never updated.
    source.m_DefaultContactOffset = 0.02f;
    source.m_VelocityThreshold = 2.0f;
    source.m_MaxLinearCorrection = 0.3f;
    source.m_MaxAngularCorrection = 10.0f;
    source.m_MaxTranslationSpeed = 50.0f;
    source.m_MaxRotationSpeed = 180.0f;
    source.m_BaumgarteScale = 0.4f;
    source.m_BaumgarteTimeOfImpactScale = 0.6f;
    source.m_TimeToSleep = 1.5f;
    source.m_LinearSleepTolerance = 0.05f;
    source.m_AngularSleepTolerance = 4.0f;
    source.m_JobOptions.useConsistencySorting = true;
    source.m_JobOptions.m_NewContactsPerJob = 31;
    source.m_JobOptions.m_IslandSolverContactsPerJob = 77;
    Physics2DSettings* binary = nullptr;
    Physics2DSettings* typed = nullptr;
    ReadBothWays(source, binary, typed);

    // A reference into the live world, not a copy, so the checks after the reset see the newly
    // published values without fetching them again.
    const b2::b2SolverSettings& solver = scene->GetWorld()->GetSettings();
    // Pi / 180 as a float. The comparisons below are exact, so the conversion has to give the same
    // float result as this factor.
    const float toRadians = 0.017453292f;
    EXPECT_EQ(solver.contactOffsetMeters, 0.02f);
    EXPECT_EQ(solver.velocityThresholdMetersPerSecond, 2.0f);
    EXPECT_EQ(solver.maxLinearCorrectionMeters, 0.3f);
    EXPECT_EQ(solver.maxAngularCorrectionRadians, 10.0f * toRadians);
    EXPECT_EQ(solver.maxStepTranslationMeters, 50.0f);
    // The solver also holds squares of the two step limits. Here 50 * 50 = 2500; for rotation the
    // square is taken after the conversion to radians, about 3.14159 squared.
    EXPECT_EQ(solver.maxStepTranslationMetersSquared, 2500.0f);
    EXPECT_EQ(solver.maxStepRotationRadians, 180.0f * toRadians);
    EXPECT_EQ(solver.maxStepRotationRadiansSquared, (180.0f * toRadians) * (180.0f * toRadians));
    EXPECT_EQ(solver.baumgarte, 0.4f);
    EXPECT_EQ(solver.toiBaumgarte, 0.6f);
    EXPECT_EQ(solver.timeToSleepSeconds, 1.5f);
    EXPECT_EQ(solver.linearSleepToleranceMetersPerSecond, 0.05f);
    EXPECT_EQ(solver.angularSleepToleranceRadiansPerSecond, 4.0f * toRadians);
    EXPECT_TRUE(solver.jobOptions.useConsistencySorting);
    EXPECT_EQ(solver.jobOptions.newContactsPerJob, 31);
    EXPECT_EQ(solver.jobOptions.islandSolverContactsPerJob, 77);
    // Not set by this test: the reset's 200 must travel with the changed options.
    EXPECT_EQ(solver.jobOptions.clearFlagsPerJob, 200);

    // The reset publishes its own values again.
    settings->Reset();
    EXPECT_EQ(solver.contactOffsetMeters, 0.01f);
    EXPECT_EQ(solver.jobOptions.newContactsPerJob, 30);
}

TEST_F(Physics2DSettingsTest, AWorldMadeLaterTakesTheProjectsTuningAndKeepsItsOwnCopy)
{
    // Plain assignments publish nothing. Only a world created after them, or a later
    // AwakeAfterLoad, picks the values up.
    settings->m_VelocityThreshold = 3.0f;
    settings->m_JobOptions.m_CollideContactsPerJob = 7;
    const PhysicsSceneHandle2D later = manager->CreatePhysicsScene();
    b2::b2World* world = manager->GetPhysicsScene(later)->GetWorld();
    EXPECT_EQ(world->GetSettings().velocityThresholdMetersPerSecond, 3.0f);
    EXPECT_EQ(world->GetSettings().jobOptions.collideContactsPerJob, 7);
    EXPECT_EQ(scene->GetWorld()->GetSettings().velocityThresholdMetersPerSecond, 1.0f) << "not applied yet";

    // Applied, the settings reach every world; a world's own change stays its own.
    settings->AwakeAfterLoad(0);
    EXPECT_EQ(scene->GetWorld()->GetSettings().velocityThresholdMetersPerSecond, 3.0f);
    // A copy is taken, changed and handed back, so the other world and the project settings are
    // not touched.
    b2::b2SolverSettings own = world->GetSettings();
    own.velocityThresholdMetersPerSecond = 0.5f;
    world->SetSettings(own);
    EXPECT_EQ(scene->GetWorld()->GetSettings().velocityThresholdMetersPerSecond, 3.0f);
    // The fixture does not track this scene, so the test has to remove it; the world pointer must
    // not be used afterwards.
    manager->DestroyPhysicsScene(later);
}

TEST_F(Physics2DSettingsTest, ANonZeroGravityReachesEveryWorldAndWakesBodiesThatFeelIt)
{
    const PhysicsSceneHandle2D other = manager->CreatePhysicsScene();
    b2::b2World* worlds[] = {scene->GetWorld(), manager->GetPhysicsScene(other)->GetWorld()};
    b2::b2Body* bodies[2][3] = {};
    for (int w = 0; w < 2; ++w)
    {
        // Each world gets three sleeping bodies: dynamic with gravity, dynamic with gravity scale
        // 0, and kinematic. Only the first should be woken by a new gravity.
        b2::b2BodyDef def;
        def.type = b2::b2_dynamicBody;
        def.awake = false;
        bodies[w][0] = worlds[w]->CreateBody(&def);
        def.gravityScale = 0.0f;
        bodies[w][1] = worlds[w]->CreateBody(&def);
        // The same definition is reused, so the scale has to go back to 1. Otherwise the kinematic
        // body could stay asleep because of its scale and not its type.
        def.gravityScale = 1.0f;
        def.type = b2::b2_kinematicBody;
        bodies[w][2] = worlds[w]->CreateBody(&def);
    }

    Physics2DSettings& loaded = *Make();
    // The zero vector still reaches the worlds, as the next loop checks, but it must leave
    // sleeping bodies asleep.
    loaded.m_Gravity = Vector2f(0.0f, 0.0f);
    loaded.AwakeAfterLoad(0);
    for (int w = 0; w < 2; ++w)
    {
        EXPECT_EQ(worlds[w]->GetGravity().y, 0.0f);
        EXPECT_FALSE(bodies[w][0]->IsAwake()) << "a zero gravity wakes nothing";
    }

    loaded.m_Gravity = Vector2f(1.0f, -3.0f);
    loaded.AwakeAfterLoad(0);
    for (int w = 0; w < 2; ++w)
    {
        EXPECT_EQ(worlds[w]->GetGravity().x, 1.0f);
        EXPECT_EQ(worlds[w]->GetGravity().y, -3.0f);
        EXPECT_TRUE(bodies[w][0]->IsAwake());
        EXPECT_FALSE(bodies[w][1]->IsAwake()) << "gravity scale 0";
        EXPECT_FALSE(bodies[w][2]->IsAwake()) << "not dynamic";
        // Made directly on the worlds, so the fixture does not know them. They go before the
        // second scene and its world are destroyed.
        for (b2::b2Body* body : bodies[w])
            worlds[w]->DestroyBody(body);
    }
    manager->DestroyPhysicsScene(other);
    // The loaded object changed the worlds, not the project settings, which still hold the reset's
    // (0, -9.81); this puts that gravity back into the shared default scene.
    manager->SetGravity(settings->m_Gravity);
}
}
