/*
 * Builds and tears down the kit side of one physics scene and keeps its lists of bodies.
 * CreateKitScene turns the manager's settings into a kit scene, then attaches the broad-phase
 * regions, the report receiver and a material; ReleaseKitScene undoes this, after which
 * CreateKitScene can run again. The body and interpolation lists hold plain pointers, so an entry
 * has to be removed before its object goes. The filter shader at the end is handed to the kit at
 * creation and decides whether a pair of shapes is kept and what it reports.
 */
#include "Runtime/Dynamics/PhysicsSceneData.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace
{
    // The scene settings a kit scene is made from.
    struct SceneSettings
    {
        Vector3f gravity = Vector3f(0.0f, -9.81f, 0.0f);
        bool adaptiveForce = false;
        int32_t contactPairsMode = 0;
        int32_t broadphaseType = 0;
        bool enhancedDeterminism = false;
        int32_t frictionType = 0;
        bool unifiedHeightmaps = true;
        AABB worldBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        int32_t worldSubdivisions = 1;
    };

    // The result is complete with or without a manager: the initialisers above stand in when there
    // is none, otherwise all nine are overwritten. A new setting needs a line in both places.
    SceneSettings CurrentSceneSettings()
    {
        SceneSettings settings;
        if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        {
            settings.gravity = manager->m_Gravity;
            settings.adaptiveForce = manager->m_EnableAdaptiveForce;
            settings.contactPairsMode = manager->m_ContactPairsMode;
            settings.broadphaseType = manager->m_BroadphaseType;
            settings.enhancedDeterminism = manager->m_EnableEnhancedDeterminism;
            settings.frictionType = manager->m_FrictionType;
            settings.unifiedHeightmaps = manager->m_EnableUnifiedHeightmaps;
            settings.worldBounds = manager->m_WorldBounds;
            settings.worldSubdivisions = manager->m_WorldSubdivisions;
        }
        return settings;
    }

    // Filter words of a shape: word 0 the layer (low byte) and the pair
    // flags it asks for; word 2 the disabled and concave bits and the
    // continuous-detection modes.
    constexpr uint32_t kFilterCollisionsDisabled = 0x10;
    constexpr uint32_t kFilterConcave = 0x20;
    // Bits 2 and 3 are left out of the mask: shifted right by 2, the disabled bit 0x10 lands on
    // 0x4 and the concave bit 0x20 on 0x8, and neither may pass for a continuous-detection match.
    constexpr uint32_t kFilterContinuousBits = 0x3FF3;
}

PhysicsSceneData::PhysicsSceneData(MemLabelId label, PhysicsSceneHandle handle)
    : m_Label(label), m_Handle(handle), m_BroadPhaseRegions(label), m_Interpolation(label)
{
}

PhysicsSceneData::~PhysicsSceneData()
{
    ReleaseKitScene();
}

void PhysicsSceneData::CreateKitScene()
{
    kit3d::Physics* physics = GetKitPhysics();
    // A second call while a kit scene exists does nothing, so the scene, receiver and material are
    // not made twice.
    if (physics == nullptr || m_KitScene != nullptr)
        return;
    const SceneSettings settings = CurrentSceneSettings();
    physics->registerHeightFields(settings.unifiedHeightmaps);

    kit3d::SceneDesc desc;
    desc.scale = physics->getTolerancesScale();
    desc.gravity = kit3d::Vec3{settings.gravity.x, settings.gravity.y, settings.gravity.z};
    desc.filterShader = &PhysicsSceneFilterShader;
    desc.cpuDispatcher = &GetPhysicsSDKState().dispatcher;
    // Type 1 is passed on and any other stored value, say 7, becomes 0. Regions are added below
    // for type 1 only.
    desc.broadPhaseType = settings.broadphaseType == 1 ? 1 : 0;
    desc.flags = kit3d::kSceneEnableCcd | kit3d::kSceneEnablePcm | kit3d::kSceneTriggerPairReports;
    if (settings.adaptiveForce)
        desc.flags |= kit3d::kSceneAdaptiveForce;
    // The mode is two independent bits: 1 adds kinematic-kinematic pairs, 2 adds kinematic-static
    // pairs, 3 adds both and 0 neither.
    if ((settings.contactPairsMode & 1) != 0)
        desc.flags |= kit3d::kSceneKinematicKinematicPairs;
    if ((settings.contactPairsMode & 2) != 0)
        desc.flags |= kit3d::kSceneKinematicStaticPairs;
    if (settings.enhancedDeterminism)
        desc.flags |= kit3d::kSceneEnhancedDeterminism;
    m_KitScene = physics->createScene(desc);
    // On failure m_KitScene stays null, so a later call may try again.
    if (m_KitScene == nullptr)
        return;
    if (desc.broadPhaseType == 1)
        AddBroadPhaseRegions(settings.worldBounds, settings.worldSubdivisions);
    m_KitScene->setFrictionType(settings.frictionType);
    // The receiver is constructed in memory taken under kMemPhysics, which is why ReleaseKitScene
    // runs its destructor by hand and frees it under the same label instead of using delete.
    void* memory = AllocateWithOptions(sizeof(SimulationCallbackReceiver), alignof(SimulationCallbackReceiver), kMemPhysics, 0);
    m_Receiver = new (memory) SimulationCallbackReceiver(*this);
    m_KitScene->setSimulationEventCallback(m_Receiver);
    // The first scene's material is the physics object's first one, which
    // the default material then overwrites.
    m_KitMaterial = physics->createMaterial(1.0f, 1.0f, 0.01f);
}

void PhysicsSceneData::AddBroadPhaseRegions(const AABB& worldBounds, int32_t subdivisions)
{
    // The stored count is outside data: the kit's own limit bounds the table.
    const uint32_t n = static_cast<uint32_t>(std::clamp<int32_t>(subdivisions, 1, kit3d::kMaxRegionSubdivisions));
    dynamic_array<kit3d::BroadPhaseRegion> regions(kMemTempAlloc);
    // The table needs room for the full grid before the kit fills it: a stored count of 4 gives 4
    // x 4 = 16 regions, while 0 or a negative count is raised to 1 and gives a single one.
    regions.resize_initialized(n * n, kit3d::BroadPhaseRegion());
    const Vector3f low = worldBounds.GetMin();
    const Vector3f high = worldBounds.GetMax();
    const kit3d::Bounds3 bounds{kit3d::Vec3{low.x, low.y, low.z}, kit3d::Vec3{high.x, high.y, high.z}};
    const uint32_t count = kit3d::CreateRegionsFromWorldBounds(regions.data(), bounds, n, 1);
    for (uint32_t i = 0; i < count; ++i)
        m_BroadPhaseRegions.push_back(m_KitScene->addBroadPhaseRegion(regions[i], false));
}

void PhysicsSceneData::ReleaseKitScene()
{
    // The default scene's material is the physics object's first one, which
    // goes with the physics object.
    if (m_KitMaterial != nullptr && GetKitPhysics() != nullptr && m_KitMaterial != GetKitPhysics()->getMaterial(0))
        m_KitMaterial->release();
    m_KitMaterial = nullptr;
    // The kit scene lets go of the receiver before it is destroyed, so it never holds a pointer to
    // freed memory.
    if (m_KitScene != nullptr)
        m_KitScene->setSimulationEventCallback(nullptr);
    if (m_Receiver != nullptr)
    {
        m_Receiver->~SimulationCallbackReceiver();
        FreeWithLabel(m_Receiver, kMemPhysics);
        m_Receiver = nullptr;
    }
    m_BroadPhaseRegions.clear();
    // The controller manager was made on this kit scene, so it is released while the scene still
    // exists.
    if (m_ControllerManager != nullptr)
    {
        m_ControllerManager->release();
        m_ControllerManager = nullptr;
    }
    if (m_KitScene != nullptr)
    {
        m_KitScene->release();
        m_KitScene = nullptr;
    }
    // What was reported from the released scene goes with it. The lists by depth are not touched
    // here.
    m_Reports.noStay.Clear();
    m_Reports.stay.Clear();
    m_Reports.triggers.clear();
    m_Reports.collisionCount = 0;
    m_Reports.brokenJoints.clear();
    m_Interpolation.clear();
}

kit3d::ControllerManager* PhysicsSceneData::GetControllerManager()
{
    // Stays null while there is no kit scene or no physics object; a later call then tries again.
    if (m_ControllerManager == nullptr && m_KitScene != nullptr && GetKitPhysics() != nullptr)
        m_ControllerManager = kit3d::CreateControllerManager(*GetKitPhysics(), *m_KitScene);
    return m_ControllerManager;
}

void PhysicsSceneData::AddRigidbodyByDepth(Rigidbody& body, int depth)
{
    // Removing first keeps a body in at most one list, so this also serves to move a body whose
    // depth has changed.
    RemoveRigidbody(body);
    // Depth 70 lands in list 63 and depth -1 in list 0.
    m_BodiesByDepth[std::clamp(depth, 0, kDepthLists - 1)].push_back(&body);
}

// Searches every list, as the depth the body was added with is not stored here. It can stop at the
// first match because AddRigidbodyByDepth never leaves a body in two lists; a body in none is
// ignored.
void PhysicsSceneData::RemoveRigidbody(Rigidbody& body)
{
    for (dynamic_array<Rigidbody*>& list : m_BodiesByDepth)
    {
        auto it = std::find(list.begin(), list.end(), &body);
        if (it != list.end())
        {
            list.erase(it);
            return;
        }
    }
}

void PhysicsSceneData::AddInterpolation(InterpolationEntry& entry)
{
    // Adding an entry twice has no effect, so one RemoveInterpolation is enough to take it out.
    if (std::find(m_Interpolation.begin(), m_Interpolation.end(), &entry) == m_Interpolation.end())
        m_Interpolation.push_back(&entry);
}

void PhysicsSceneData::RemoveInterpolation(InterpolationEntry& entry)
{
    auto it = std::find(m_Interpolation.begin(), m_Interpolation.end(), &entry);
    if (it != m_Interpolation.end())
        m_Interpolation.erase(it);
}

bool PhysicsSceneData::IsEmpty() const
{
    if (m_KitScene == nullptr)
        return true;
    return m_KitScene->getNbActors(static_cast<uint32_t>(kit3d::ActorKind::kStatic) |
                                   static_cast<uint32_t>(kit3d::ActorKind::kDynamic)) == 0;
}

uint32_t PhysicsSceneFilterShader(uint32_t attributes0, kit3d::FilterData data0, uint32_t attributes1,
                                  kit3d::FilterData data1, uint32_t& pairFlags)
{
    // Each rejecting test returns before pairFlags is written; only a kept pair gets flags.
    if ((data0.word2 & kFilterCollisionsDisabled) != 0 || (data1.word2 & kFilterCollisionsDisabled) != 0)
        return kit3d::kFilterSuppress;
    if ((data0.word2 & kFilterConcave) != 0 && (data1.word2 & kFilterConcave) != 0)
        return kit3d::kFilterSuppress;
    // Without a manager no layers ignore each other and the test is skipped.
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        if (manager->GetIgnoreLayerCollision(static_cast<int>(data0.word0 & 0xFF), static_cast<int>(data1.word0 & 0xFF)))
            return kit3d::kFilterSuppress;
    if (PhysicsManager::GetIgnoreCollision(data0, data1))
        return kit3d::kFilterSuppress;
    // One shape asking for a report is enough for the pair. With words 0x0405 (layer 5) and 0x0103
    // (layer 3) the union is 0x0507; the shift drops the layer byte and leaves 0x05, which a pair
    // without a trigger turns into 0x405.
    pairFlags = (data0.word0 | data1.word0) >> 8;
    if (((attributes0 | attributes1) & kit3d::kFilterObjectTrigger) != 0)
        pairFlags |= 0x414;
    else
        pairFlags |= 0x401;
    // A match needs a bit in one shape's word and the bit two places lower in the other's, tried
    // both ways round. Words 0x4 and 0x1 match, since 0x4 >> 2 is 0x1; 0x1 and 0x1 do not.
    if ((((data0.word2 >> 2) & data1.word2) | ((data1.word2 >> 2) & data0.word2)) & kFilterContinuousBits)
        pairFlags |= 0x801;
    return kit3d::kFilterKeep;
}
