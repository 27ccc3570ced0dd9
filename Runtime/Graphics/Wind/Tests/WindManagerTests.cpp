/*
 * Checks how wind zones turn into forces and directions, and what the engine's start and shut-down
 * register and remove. The zone tests build a manager of their own and add local zones to it. The
 * registration tests and the tree update test work on the engine's own instances, so they have to
 * leave those as they found them. The shut-down test stops the engine for a scope and expects the
 * registrations back afterwards.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Graphics/Wind/TerrainRegistrations.h"
#include "Runtime/Graphics/Wind/TreeWindState.h"
#include "Runtime/Graphics/Wind/WindManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/FixedSizePool.h"
#include "testing/EngineTestEnvironment.h"

#include <cmath>
#include <cstring>

namespace
{
// Leaves the start options as they are, so these tests add nothing to the start.
void WindTestsStartNothingMore(EngineStartOptions&) {}
const EngineTestSetup s_WindSetup(&WindTestsStartNothingMore);

// Elements 12 to 14 hold the translation, the fourth column of a matrix stored by columns.
Matrix4x4f WindTranslation(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// With a pulse magnitude of 0 the force does not depend on the time passed in. The zone is
// returned so that a caller can set one more field in the same statement.
WindZone& SphericalZone(WindZone& zone, float radius)
{
    zone.mode = WindZone::kSpherical;
    zone.radius = radius;
    zone.windMain = 2.0f;
    zone.windTurbulence = 0.5f;
    zone.windPulseMagnitude = 0.0f;
    return zone;
}

// Both vectors are zero, so the box is a single point.
const AABB kUnitBoxAtOrigin(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
} // namespace

TEST(WindManager, WithoutZonesEveryQueryIsZero)
{
    WindManager manager;
    const Vector4f force = manager.ComputeWindForce(kUnitBoxAtOrigin, 3.0f);
    EXPECT_EQ(0.0f, force.x);
    EXPECT_EQ(0.0f, force.w);
    const Vector3f direction = manager.GetWindDirection(kUnitBoxAtOrigin, 0);
    EXPECT_EQ(0.0f, SqrMagnitude(direction));
    EXPECT_FALSE(manager.GetWindZones()->IsLinked());
}

TEST(WindManager, SphericalZoneReachesOnlyBoxesInsideItsRadius)
{
    WindManager manager;
    WindZone zone;
    SphericalZone(zone, 5.0f).localToWorld = WindTranslation(10.0f, 0.0f, 0.0f);
    manager.AddZone(zone);
    // Five units from the centre: a = 0, nothing.
    const AABB far(Vector3f(4.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    // The box's centre is 6 away, but its near face at x = 5 is exactly one radius away, which
    // already counts as out of reach.
    EXPECT_EQ(0.0f, manager.ComputeWindForce(far, 0.0f).w);
    EXPECT_EQ(0.0f, SqrMagnitude(manager.GetWindDirection(far, 1)));

    // A box around the centre: a = 1, the direction points at the box's upper half.
    const AABB atCentre(Vector3f(10.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f));
    const Vector4f force = manager.ComputeWindForce(atCentre, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, force.x);
    // windMain 2 times the full weight, pointing up; w carries the turbulence on its own.
    EXPECT_FLOAT_EQ(2.0f, force.y);
    EXPECT_FLOAT_EQ(0.5f, force.w);
    const Vector3f direction = manager.GetWindDirection(atCentre, 1);
    EXPECT_FLOAT_EQ(2.0f, direction.y);
    // The second argument selects the zone mode, so a spherical zone adds nothing to a query for
    // mode 0.
    EXPECT_EQ(0.0f, SqrMagnitude(manager.GetWindDirection(atCentre, 0))) << "another mode";
    manager.RemoveZone(zone);
    EXPECT_FALSE(manager.GetWindZones()->IsLinked());
}

TEST(WindManager, PulseFollowsTimeWithItsConstant)
{
    WindManager manager;
    WindZone zone;
    zone.mode = WindZone::kDirectional;
    zone.windMain = 3.0f;
    zone.windTurbulence = 2.0f;
    zone.windPulseMagnitude = 0.0f;
    zone.windPulseFrequency = 0.7f;
    manager.AddZone(zone);
    for (float t : {0.0f, 1.3f, 100.0f})
    {
        const Vector4f force = manager.ComputeWindForce(kUnitBoxAtOrigin, t);
        // The zone keeps its default matrix, so the wind blows along +z. With no pulse magnitude
        // the three times must agree.
        EXPECT_FLOAT_EQ(3.0f, force.z) << t;
        EXPECT_FLOAT_EQ(2.0f, force.w) << t;
    }
    // At phase 0 the three cosines are 1: pulse = 1 + m x 3 x 0.333.
    zone.windPulseMagnitude = 1.0f;
    const Vector4f pulsed = manager.ComputeWindForce(kUnitBoxAtOrigin, 0.0f);
    // 3 x 0.333 is 0.999, so the force is 5.997. The next check keeps anyone from replacing the
    // constant by an exact third, which would give 6.
    EXPECT_FLOAT_EQ(3.0f * (1.0f + 3.0f * 0.333f), pulsed.z);
    EXPECT_NE(3.0f * 2.0f, pulsed.z) << "0.333, not a third";
}

TEST(WindManager, ZoneOfAGameObjectIsFoundByItsObject)
{
    WindManager manager;
    WindZone zone;
    GameObject* owner = CreateGameObject("Wind", true, 0, nullptr);
    GameObject* other = CreateGameObject("Calm", true, 0, nullptr);
    zone.gameObject = owner;
    // Setting the zone's object is not enough: the lookup covers zones that have been added to the
    // manager.
    EXPECT_EQ(nullptr, manager.GetWindZone(*owner));
    manager.AddZone(zone);
    EXPECT_EQ(&zone, manager.GetWindZone(*owner));
    EXPECT_EQ(nullptr, manager.GetWindZone(*other));
    // Comes after the last lookup, because the zone still refers to this object.
    DestroyObjectHighLevel(owner, true);
    DestroyObjectHighLevel(other, true);
}

TEST(WindManager, StartUpRegistrationsExist)
{
    ASSERT_NE(nullptr, WindManager::GetInstance());
    // GetWindManager returns the interface, so the instance is converted to it before the pointers
    // are compared.
    EXPECT_EQ(static_cast<IWind*>(WindManager::GetInstance()), GetWindManager());
    FixedSizePool* pool = GetTreeLocalWindPool();
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ(1904u, pool->GetBlockSize());
    EXPECT_EQ(kMemTerrain, pool->GetMemoryLabel());
    EXPECT_STREQ("SpeedTreeLocalWind", kTreeLocalWindPoolName);
    EXPECT_STREQ("OnTerrainChanged", kMsgOnTerrainChanged.messageName);
    EXPECT_STREQ("TerrainChangedFlags", kMsgOnTerrainChanged.scriptParameterClassName);
    EXPECT_NE(nullptr, GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex("PreUpdate/WindUpdate")));

    // The expected hashes are rebuilt by hand: the same names and types in the same order, with
    // zero values. The reduced layout takes the enable flag and outputs 0, 1 and 6, which are the
    // wind vector, the global vector and the branch adherences. A change to the output names or
    // their order has to reach the registered layouts too.
    ShaderPropertySheet full(kMemTerrain);
    ShaderPropertySheet reduced(kMemTerrain);
    int32_t id = -1;
    FastPropertyName::Init(id, "_WindEnabled");
    full.SetFloat(id, 0, 0.0f);
    reduced.SetFloat(id, 0, 0.0f);
    for (int i = 0; i < kTreeWindOutputs; ++i)
    {
        FastPropertyName::Init(id, kTreeWindOutputNames[i]);
        full.SetVector(id, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
        if (i == 0 || i == 1 || i == 6)
            reduced.SetVector(id, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
    }
    // The hash has to be computed after the last property is set and before it is read.
    full.ComputeHash();
    reduced.ComputeHash();
    EXPECT_EQ(full.GetHash(), GetTreeWindFullLayoutHash());
    EXPECT_EQ(reduced.GetHash(), GetTreeWindReducedLayoutHash());
    EXPECT_NE(GetTreeWindFullLayoutHash(), GetTreeWindReducedLayoutHash());
}

TEST(WindManager, TerrainAndEffectRegistrationsExistAfterStart)
{
    // Holds the pool's name twice: as the engine's constant and as the literal it must equal, so
    // that an edit to the constant shows up here.
    struct PoolCase
    {
        FixedSizePool* pool;
        const char* name;
        const char* expectedName;
        std::uint32_t blockSize;
        MemLabelId label;
    };
    // Must precede the table, whose last row already reads the pool through this pointer.
    ASSERT_NE(nullptr, GetTerrainModuleState());
    const PoolCase pools[] = {
        {GetQuadTreeNodeRendererPool(), kQuadTreeNodeRendererPoolName, "QuadTreeNodeRenderer", kQuadTreeNodeRendererBlockSize, kMemTerrain},
        {GetQuadTreeBatchedNodeRendererPool(), kQuadTreeBatchedNodeRendererPoolName, "QuadTreeBatchedNodeRenderer",
         kQuadTreeBatchedNodeRendererBlockSize, kMemTerrain},
        {GetTerrainModuleState()->pool, kTerrainModulePoolName, "MemPoolAlloc", 64, kMemPoolAlloc},
    };
    for (const PoolCase& c : pools)
    {
        // A fatal check, because the lines below call into the pool.
        ASSERT_NE(nullptr, c.pool) << c.expectedName;
        EXPECT_STREQ(c.expectedName, c.name);
        EXPECT_EQ(c.blockSize, c.pool->GetBlockSize()) << c.expectedName;
        EXPECT_EQ(c.label, c.pool->GetMemoryLabel()) << c.expectedName;
        // One block each way, nothing kept.
        void* block = c.pool->AllocateBlock();
        ASSERT_NE(nullptr, block) << c.expectedName;
        c.pool->Deallocate(block);
    }
    EXPECT_EQ(32u * 1024u, GetTerrainModuleState()->pool->GetPageSize());
    // The terrain module's pool is in the process-wide list: it leaves it with
    // the shut-down (below) and is back after the restart.
    EXPECT_GE(GetRegisteredFixedSizePoolCount(), 1u);
    EXPECT_NE(nullptr, GetTerrainModuleState()->lock);
    EXPECT_NE(nullptr, GetTerrainModuleState()->completion);
    EXPECT_TRUE(GetTerrainModuleState()->pending.empty());

    const TerrainSplatNames* splat = GetTerrainSplatNames();
    ASSERT_NE(nullptr, splat);
    int32_t id = -1;
    FastPropertyName::Init(id, "_Control");
    // Initialising an id from the same name again gives the same id, so equality shows which name
    // the stored property was made from.
    EXPECT_EQ(id, splat->controlProperty);
    FastPropertyName::Init(id, "_DstBlend");
    EXPECT_EQ(id, splat->dstBlendProperty);
    EXPECT_TRUE(splat->layerPropertyNames.empty());
    EXPECT_EQ(GetShaderKeywordIndex("_NORMALMAP", kShaderKeywordTypeEngineModule), splat->normalMapKeyword);
    EXPECT_EQ(GetShaderKeywordIndex("_MASKMAP", kShaderKeywordTypeEngineModule), splat->maskMapKeyword);
    // If both lookups returned one shared "not found" value, the two checks above would still
    // pass; this one would not.
    EXPECT_NE(splat->normalMapKeyword, splat->maskMapKeyword);
    const std::int32_t tags[] = {splat->splatCountTag, splat->nameTag, splat->formatTag, splat->sizeTag};
    const char* const tagNames[] = {"SplatCount", "Name", "Format", "Size"};
    for (int i = 0; i < 4; ++i)
    {
        // Rules out 0 first, since two failed lookups would also compare equal.
        EXPECT_NE(0, tags[i]) << tagNames[i];
        EXPECT_EQ(GetShaderTagID(tagNames[i]), tags[i]) << tagNames[i];
    }

    const VisualEffectNames* effects = GetVisualEffectNames();
    ASSERT_NE(nullptr, effects);
    FastPropertyName::Init(id, "OnPlay");
    EXPECT_EQ(id, effects->onPlayProperty);
    FastPropertyName::Init(id, "OnStop");
    EXPECT_EQ(id, effects->onStopProperty);
    EXPECT_TRUE(effects->emptyBuffer.layout.empty() && effects->emptyBuffer.capacities.empty());
}

TEST(WindManager, ShutdownUndoesTheRegistrations)
{
    // Compared with the count after the restart, and not with a fixed number, so other pools in
    // the list do not matter.
    const size_t registeredPools = GetRegisteredFixedSizePoolCount();
    {
        // The engine is stopped while this object lives and runs again once the block closes.
        // Pointers fetched before it must not be used afterwards, so the checks call the getters
        // afresh.
        StoppedEngineScope stopped;
        EXPECT_EQ(nullptr, WindManager::GetInstance());
        EXPECT_EQ(nullptr, GetWindManager());
        EXPECT_EQ(nullptr, GetTreeLocalWindPool());
        EXPECT_EQ(nullptr, GetTreeWindUpdateState());
        EXPECT_EQ(nullptr, GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex("PreUpdate/WindUpdate")));
        EXPECT_EQ(nullptr, GetQuadTreeNodeRendererPool());
        EXPECT_EQ(nullptr, GetQuadTreeBatchedNodeRendererPool());
        EXPECT_EQ(nullptr, GetTerrainModuleState());
        EXPECT_EQ(nullptr, GetTerrainSplatNames());
        EXPECT_EQ(nullptr, GetVisualEffectNames());
    }
    EXPECT_NE(nullptr, WindManager::GetInstance());
    EXPECT_NE(nullptr, GetQuadTreeNodeRendererPool());
    // An equal count shows that the restart neither lost a pool nor registered one twice.
    EXPECT_EQ(registeredPools, GetRegisteredFixedSizePoolCount());
}

TEST(WindManager, TreeWindUpdateRefreshesItsCacheOncePerTimeAndSteersTheTrees)
{
    TreeWindUpdateState* state = GetTreeWindUpdateState();
    ASSERT_NE(nullptr, state);
    WindManager* manager = WindManager::GetInstance();
    ASSERT_NE(nullptr, manager);
    TreeWindState shared;
    // With responses of 0 a new target is reached within the same update, so its result can be
    // checked right away.
    shared.directionResponse = 0.0f;
    shared.strengthResponse = 0.0f;
    TreeWindState local = shared;
    // The engine's lists now hold pointers to this test's local variables, which is why they are
    // cleared at the end.
    state->sharedInstances.push_back(TreeWindInstance{&shared, true});
    state->localWindTrees.push_back(TreeLocalWind{&local, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), true});
    // The counter belongs to the running engine and may not be 0 here, so the checks look at its
    // increase.
    const int before = state->globalWindQueries;

    UpdateTreeWind(7.0);
    // The same time again: the cached global wind is used and the counter stays put.
    UpdateTreeWind(7.0);
    EXPECT_EQ(before + 1, state->globalWindQueries);
    UpdateTreeWind(8.0);
    EXPECT_EQ(before + 2, state->globalWindQueries);
    EXPECT_FALSE(state->sharedInstances[0].dirty);
    EXPECT_EQ(0.0f, shared.strength) << "no zones: strength 0";
    EXPECT_DOUBLE_EQ(8.0, shared.lastTime);
    EXPECT_DOUBLE_EQ(8.0, state->lastUpdateTime);

    // A directional zone along +z and a spherical one at the tree.
    WindZone directional;
    directional.windMain = 0.5f;
    WindZone spherical;
    SphericalZone(spherical, 10.0f).windMain = 0.25f;
    // The centre lies 4 below the tree, so the sphere pushes the tree upwards, along +y.
    spherical.localToWorld = WindTranslation(0.0f, -4.0f, 0.0f);
    manager->AddZone(directional);
    manager->AddZone(spherical);
    // Raised again so that the next update takes in the new zones.
    state->sharedInstances[0].dirty = true;
    state->localWindTrees[0].localWindDirty = true;
    UpdateTreeWind(9.0);
    EXPECT_FLOAT_EQ(1.0f, shared.direction[2]);
    // The shared tree follows the directional zone alone; the sphere's 0.25 does not reach it.
    EXPECT_FLOAT_EQ(0.5f, shared.strength);
    // Local: (0, 0.25, 0) from the sphere plus the global (0, 0, 0.5).
    EXPECT_NEAR(std::sqrt(0.25f * 0.25f + 0.5f * 0.5f), local.strength, 1e-6f);
    // The strength is about 0.559, so y should be near 0.25 / 0.559 = 0.447.
    EXPECT_GT(local.direction[1], 0.0f);
    // The manager outlives this test and the zones do not, so they have to leave its list here.
    manager->RemoveZone(directional);
    manager->RemoveZone(spherical);
    state->sharedInstances.clear();
    state->localWindTrees.clear();
}
