#include "Runtime/Dynamics/PhysicsManager.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(PhysicsManager, &GlobalGameManager::s_TypeRecord, "PhysicsManager", "", 55, 0, 0);

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

namespace
{
    constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    constexpr float kBuiltinFriction = 0.6f;
    constexpr float kBuiltinBounciness = 0.0f;

    int32_t ClampIterations(int32_t count) { return std::clamp(count, 1, 255); }

    bool IsRigidbodyInBuild()
    {
        return HasTypeRegistry() && GetTypeRegistry().FindTypeByName("Rigidbody") != nullptr;
    }
}

PhysicsManager::PhysicsManager(MemLabelId label)
    : GlobalGameManager(label), m_Gravity(0.0f, -9.81f, 0.0f), m_SleepThreshold(0.005f), m_DefaultContactOffset(0.01f),
      m_BounceThreshold(2.0f), m_QueriesHitTriggers(true), m_EnableAdaptiveForce(false), m_DefaultSolverIterations(6),
      m_DefaultSolverVelocityIterations(1), m_LayerCollisionMatrix(label), m_InterpolationEnabled(false),
      m_ContactsGeneration(1), m_QueriesHitBackfaces(false), m_AutoSimulation(true), m_AutoSyncTransforms(false),
      m_ReuseCollisionCallbacks(false), m_ClothInterCollisionDistance(0.0f), m_ClothInterCollisionStiffness(0.0f),
      m_ClothInterCollisionSettingsToggle(false), m_ContactPairsMode(0), m_BroadphaseType(0),
      m_WorldBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(250.0f, 250.0f, 250.0f)), m_WorldSubdivisions(8),
      m_FrictionType(0), m_EnableEnhancedDeterminism(false), m_EnableUnifiedHeightmaps(true)
{
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
    PhysicsSDKState& state = GetPhysicsSDKState();
    if (state.foundation != nullptr && state.kit != nullptr)
    {
        kit3d::CookingParams params;
        if (state.physics != nullptr)
            params.scale = state.physics->getTolerancesScale();
        m_FastCooker = state.kit->createCooking(kit3d::kPhysicsVersion, *state.foundation, params);
    }
    if (IsPhysicsLoaded())
    {
        ApplyDefaultMaterial();
        m_InterpolationEnabled = IsRigidbodyInBuild();
    }
}

PhysicsManager::~PhysicsManager()
{
    if (m_FastCooker != nullptr)
        m_FastCooker->release();
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    const bool reading = transfer.IsReading();
    // Older data had no such switch and always synchronised.
    if (reading && transfer.IsVersionAtMost(7))
        m_AutoSyncTransforms = true;

    transfer.Transfer(m_Gravity, "m_Gravity", kFieldMetaFlowStyle);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    float sleepThreshold = m_SleepThreshold;
    float contactOffset = m_DefaultContactOffset;
    int32_t iterations = m_DefaultSolverIterations;
    int32_t velocityIterations = m_DefaultSolverVelocityIterations;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(iterations, "m_DefaultSolverIterations");
    transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
    transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
    if (reading && transfer.IsVersion(1))
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    else
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    float clothDistance = m_ClothInterCollisionDistance;
    float clothStiffness = m_ClothInterCollisionStiffness;
    transfer.Transfer(clothDistance, "m_ClothInterCollisionDistance");
    transfer.Transfer(clothStiffness, "m_ClothInterCollisionStiffness");
    if (reading && transfer.IsVersion(3))
    {
        // The one switch of persistent contact manifolds, absent meaning off.
        bool persistentContacts = false;
        transfer.Transfer(persistentContacts, "m_EnablePCM");
        m_ContactsGeneration = persistentContacts ? 1 : 0;
    }
    else
        transfer.Transfer(m_ContactsGeneration, "m_ContactsGeneration");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    transfer.Align();
    transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
    transfer.Transfer(m_AutoSyncTransforms, "m_AutoSyncTransforms");
    transfer.Transfer(m_ReuseCollisionCallbacks, "m_ReuseCollisionCallbacks");
    transfer.Transfer(m_ClothInterCollisionSettingsToggle, "m_ClothInterCollisionSettingsToggle");
    transfer.Align();
    transfer.Transfer(m_ContactPairsMode, "m_ContactPairsMode");
    transfer.Transfer(m_BroadphaseType, "m_BroadphaseType");
    transfer.Transfer(m_WorldBounds, "m_WorldBounds");
    transfer.Transfer(m_WorldSubdivisions, "m_WorldSubdivisions");
    transfer.Transfer(m_FrictionType, "m_FrictionType");
    transfer.Transfer(m_EnableEnhancedDeterminism, "m_EnableEnhancedDeterminism");
    transfer.Transfer(m_EnableUnifiedHeightmaps, "m_EnableUnifiedHeightmaps");

    if (!reading)
        return;
    if (IsPhysicsLoaded())
    {
        m_SleepThreshold = sleepThreshold;
        m_DefaultSolverIterations = ClampIterations(iterations);
        m_DefaultSolverVelocityIterations = ClampIterations(velocityIterations);
    }
    SetDefaultContactOffset(contactOffset);
    SetClothInterCollisionDistance(clothDistance);
    SetClothInterCollisionStiffness(clothStiffness);
    // A matrix stored short would leave rows the look-ups read: the missing
    // layers collide with every layer.
    if (m_LayerCollisionMatrix.size() < static_cast<size_t>(kLayerCount))
        m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (!IsPhysicsLoaded())
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_BounceThreshold = 2.0f;
    m_ClothInterCollisionDistance = 0.0f;
    m_ClothInterCollisionStiffness = 0.0f;
    m_ClothInterCollisionSettingsToggle = false;
    m_LayerCollisionMatrix.clear();
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
    m_QueriesHitBackfaces = false;
    m_DefaultSolverIterations = 6;
    m_DefaultSolverVelocityIterations = 1;
    m_SleepThreshold = 0.005f;
    m_DefaultContactOffset = 0.01f;
    m_QueriesHitTriggers = true;
    m_EnableAdaptiveForce = false;
    m_AutoSimulation = true;
    m_AutoSyncTransforms = false;
    m_ReuseCollisionCallbacks = false;
    m_ContactsGeneration = 1;
    m_ContactPairsMode = 0;
    m_BroadphaseType = 0;
    m_WorldBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(250.0f, 250.0f, 250.0f));
    m_WorldSubdivisions = 8;
    m_FrictionType = 0;
    m_EnableEnhancedDeterminism = false;
    m_EnableUnifiedHeightmaps = true;
    m_DefaultMaterial = PhysicMaterialPPtr();
    ApplyDefaultMaterial();
}

void PhysicsManager::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsPhysicsLoaded())
        return;
    if (IntKeyHashMap<PhysicsSceneData*>* scenes = GetPhysicsSceneRegistry().scenes)
        for (auto& entry : *scenes)
        {
            PhysicsSceneData* scene = entry.second;
            if (scene == nullptr || scene->m_KitScene == nullptr)
                continue;
            scene->m_KitScene->setGravity(kit3d::Vec3{m_Gravity.x, m_Gravity.y, m_Gravity.z});
            scene->m_KitScene->setBounceThresholdVelocity(m_BounceThreshold);
        }
    if (GetPhysicsManagerPtr() != nullptr)
        ApplyDefaultMaterial();
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!IsPhysicsLoaded())
        return;
    if (!(offset > 0.0f))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::SetClothInterCollisionDistance(float distance)
{
    if (IsPhysicsLoaded() && distance != m_ClothInterCollisionDistance)
        m_ClothInterCollisionDistance = distance;
}

void PhysicsManager::SetClothInterCollisionStiffness(float stiffness)
{
    if (IsPhysicsLoaded() && stiffness != m_ClothInterCollisionStiffness)
        m_ClothInterCollisionStiffness = stiffness;
}

bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(FormatString("layer numbers must be between 0 and %d", kLayerCount - 1));
        return false;
    }
    if (static_cast<size_t>(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

void PhysicsManager::ApplyDefaultMaterial()
{
    // Only a physics material resolves; none exists while its class is not
    // part of the build.
    const RuntimeTypeRecord* materialType = HasTypeRegistry() ? GetTypeRegistry().FindTypeByName("PhysicMaterial") : nullptr;
    m_DefaultMaterialObject =
        materialType != nullptr ? PPtrResolveChecked(m_DefaultMaterial.GetInstanceID(), materialType) : nullptr;
    kit3d::Physics* physics = GetKitPhysics();
    kit3d::Material* kitDefault = physics != nullptr ? physics->getMaterial(0) : nullptr;
    if (kitDefault == nullptr || m_DefaultMaterialObject != nullptr)
        return;
    kitDefault->setDynamicFriction(kBuiltinFriction);
    kitDefault->setStaticFriction(kBuiltinFriction);
    kitDefault->setRestitution(kBuiltinBounciness);
}

PhysicsSceneHandle PhysicsManager::CreatePhysicsScene()
{
    PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
    if (registry.scenes == nullptr)
        return kInvalidPhysicsSceneHandle;
    const PhysicsSceneHandle handle = registry.nextScene++;
    void* memory = AllocateWithOptions(sizeof(PhysicsSceneData), alignof(PhysicsSceneData), kMemPhysics, 0);
    auto* scene = new (memory) PhysicsSceneData(kMemPhysics, handle);
    scene->CreateKitScene();
    registry.scenes->Insert(handle, scene);
    return handle;
}

void PhysicsManager::DestroyPhysicsScene(PhysicsSceneHandle handle)
{
    PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
    if (registry.scenes == nullptr)
        return;
    auto it = registry.scenes->Find(handle);
    // A handle that names no scene is refused without a change.
    if (it == registry.scenes->end())
        return;
    PhysicsSceneData* scene = it->second;
    registry.scenes->Erase(handle);
    scene->ReleaseKitScene();
    scene->~PhysicsSceneData();
    FreeWithLabel(scene, kMemPhysics);
}

bool PhysicsManager::IsDefaultPhysicsSceneHandle(PhysicsSceneHandle handle) const
{
    return handle == GetPhysicsSceneRegistry().defaultScene;
}

PhysicsSceneHandle PhysicsManager::GetDefaultPhysicsSceneHandle() const
{
    return GetPhysicsSceneRegistry().defaultScene;
}

PhysicsSceneData* PhysicsManager::GetPhysicsScene(PhysicsSceneHandle handle)
{
    IntKeyHashMap<PhysicsSceneData*>* scenes = GetPhysicsSceneRegistry().scenes;
    if (scenes == nullptr)
        return nullptr;
    auto it = scenes->Find(handle);
    return it != scenes->end() ? it->second : nullptr;
}

void PhysicsManager::FixedUpdate()
{
    if (!m_AutoSimulation)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    Simulate(GetDefaultPhysicsSceneHandle(), time->GetFixedDeltaTime());
}

void PhysicsManager::Simulate(PhysicsSceneHandle handle, float step)
{
    PhysicsSceneData* scene = GetPhysicsScene(handle);
    if (scene == nullptr)
    {
        WarningString("Physics.Simulate(...) was called with an invalid scene handle therefore the simulation was not run.");
        return;
    }
    if (!(step > 0.0f))
    {
        WarningString("Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was not run.");
        return;
    }
    if (scene->m_InSimulation)
    {
        WarningString("Physics.Simulate(...) was called from a physics callback. This is not supported as it can cause many side "
                      "effects therefore the simulation was not run.");
        return;
    }
    if (!IsPhysicsLoaded() || scene->m_KitScene == nullptr)
        return;
    kit3d::Scene& kitScene = *scene->m_KitScene;
    kit3d::SimulationStatistics statistics;
    kitScene.getSimulationStatistics(statistics);
    if (statistics.nbStaticBodies == 0 && statistics.nbDynamicBodies == 0)
        return;

    scene->m_InSimulation = true;
    const TimeManager* time = GetTimeManagerPtr();
    scene->m_LastStepTime = time != nullptr ? time->GetFixedTime() : 0.0;
    scene->m_LastStepLength = step;
    CompletionTask& completion = GetPhysicsSceneRegistry().completionTask;
    completion.Prepare(kitScene);
    kitScene.simulate(step, &completion, nullptr, 0, true);
    completion.removeReference();
    completion.Wait();
    kitScene.fetchResults(true);
    scene->m_InSimulation = false;
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerFromSlotOrNull(kPhysicsManagerSlot));
}
