/*
 * Keeps the project's physics settings, creates and destroys the physics scenes held in the shared
 * registry, and runs the simulation step. FixedUpdate hands the default scene to Simulate, which
 * pushes pending transform edits into the bodies, lets the kit run the step as jobs, writes the
 * new poses back to the transforms and then dispatches the collision reports. Update draws
 * interpolated poses between steps. Code that writes poses to transforms clears the change marks
 * afterwards, or the next SyncTransforms would take those writes for edits. Colliders and bodies
 * mark their transforms for this tracking through the interest methods. Without a kit physics
 * object most operations return early.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

// The module's transform-change systems (PhysicsModuleStartup.cpp).
extern TransformChangeSystemHandle gColliderChangeHandle_S;
// A handle is negative while its system is not registered, so every use tests for that or goes
// through SystemBit, which then gives no bit.
extern TransformChangeSystemHandle gColliderChangeHandle_TR;
extern TransformChangeSystemHandle gBodyChangeHandleT;
extern TransformChangeSystemHandle gBodyChangeHandleR;
extern TransformChangeSystemHandle gBodyPhysisAnimationHandle;
// The two hierarchy handles belong to a different dispatcher than the handles above, so they are
// not mixed into the change masks built from SystemBit.
extern TransformHierarchyChangeSystemHandle gColliderHierarchyChangeHandle;
extern TransformHierarchyChangeSystemHandle gRigidbodyHierarchyChangeHandle;

RUNTIME_TYPE_RECORD(PhysicsManager, &GlobalGameManager::s_TypeRecord, "PhysicsManager", "", 55, 0, 0);

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

namespace
{
    // A matrix row holds one bit per layer; all bits set means that the row's layer collides with
    // every layer.
    constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
    // Used for both the static and the dynamic friction of the kit's material 0 while no default
    // material resolves.
    constexpr float kBuiltinFriction = 0.6f;
    constexpr float kBuiltinBounciness = 0.0f;

    // Brings a stored count into the range 1 to 255: 0 becomes 1, 300 becomes 255.
    int32_t ClampIterations(int32_t count) { return std::clamp(count, 1, 255); }

    // Looks the class up by name, so the answer is false both without a type registry and in a
    // build that does not register the class.
    bool IsRigidbodyInBuild()
    {
        return HasTypeRegistry() && GetTypeRegistry().FindTypeByName("Rigidbody") != nullptr;
    }
}

// These defaults are repeated in Reset; a change to one has to be made in the other, or a reset
// manager differs from a new one.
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
    // One row per layer from the start, so the look-ups have their rows even if no settings are
    // ever read.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
    PhysicsSDKState& state = GetPhysicsSDKState();
    // Cooking needs the kit and its foundation but no physics object, so a cooker can exist even
    // where physics did not load.
    if (state.foundation != nullptr && state.kit != nullptr)
    {
        // With a physics object present, the cooker takes over its tolerances scale, so meshes
        // cooked here are judged by the same lengths as the simulation; otherwise the parameters
        // keep their own default.
        kit3d::CookingParams params;
        if (state.physics != nullptr)
            params.scale = state.physics->getTolerancesScale();
        m_FastCooker = state.kit->createCooking(kit3d::kPhysicsVersion, *state.foundation, params);
    }
    if (IsPhysicsLoaded())
    {
        ApplyDefaultMaterial();
        // In a build without the Rigidbody class nothing can be interpolated; the flag stays false
        // and Update returns at its first test.
        m_InterpolationEnabled = IsRigidbodyInBuild();
    }
}

PhysicsManager::~PhysicsManager()
{
    // The manager owns its cooker. The test covers a manager constructed while the kit or the
    // foundation was absent.
    if (m_FastCooker != nullptr)
        m_FastCooker->release();
}

// One function both reads and writes, so the sequence of fields and Align calls is the layout of
// the data. Moving, adding or dropping a call changes how stored data is read, and needs a version
// test like the ones below.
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
    // These values pass through locals, so that what is read can be checked or limited before it
    // reaches a member. When writing, the locals simply carry the members' current values.
    float sleepThreshold = m_SleepThreshold;
    float contactOffset = m_DefaultContactOffset;
    int32_t iterations = m_DefaultSolverIterations;
    int32_t velocityIterations = m_DefaultSolverVelocityIterations;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(iterations, "m_DefaultSolverIterations");
    transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
    transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
    // Data of version 1 stores the same switch under another name; both names fill one member.
    if (reading && transfer.IsVersion(1))
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    else
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    // Pads after the one-byte switches, so that the floats that follow start aligned. Reader and
    // writer must pad at the same places.
    transfer.Align();
    float clothDistance = m_ClothInterCollisionDistance;
    float clothStiffness = m_ClothInterCollisionStiffness;
    transfer.Transfer(clothDistance, "m_ClothInterCollisionDistance");
    transfer.Transfer(clothStiffness, "m_ClothInterCollisionStiffness");
    // Version 3 stored a bool where later data has a number: true becomes generation 1, false
    // becomes generation 0.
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

    // Everything below checks and applies values just read; writing ends here.
    if (!reading)
        return;
    // Without physics these three keep their earlier values, whatever the data held. With it, an
    // iteration count of 0 in the data ends up as 1.
    if (IsPhysicsLoaded())
    {
        m_SleepThreshold = sleepThreshold;
        m_DefaultSolverIterations = ClampIterations(iterations);
        m_DefaultSolverVelocityIterations = ClampIterations(velocityIterations);
    }
    // The setter applies its own checks: a stored offset of 0 is reported as an error and leaves
    // the earlier offset in place.
    SetDefaultContactOffset(contactOffset);
    SetClothInterCollisionDistance(clothDistance);
    SetClothInterCollisionStiffness(clothStiffness);
    // A matrix stored short would leave rows the look-ups read: the missing
    // layers collide with every layer.
    if (m_LayerCollisionMatrix.size() < static_cast<size_t>(kLayerCount))
        m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
}

// Without physics the method stops after the base class's reset, and the settings below keep their
// values. The interpolation flag and the cooker are not settings and are left alone.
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
    // Emptied first because the resize fills only the rows it adds; without this, rows edited
    // earlier would survive the reset.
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
    // The reference is cleared before the call below, so that no material resolves and the kit's
    // material 0 gets its built-in friction and bounciness back.
    m_DefaultMaterial = PhysicMaterialPPtr();
    ApplyDefaultMaterial();
}

// Brings freshly loaded settings to the scenes that already exist. Gravity and the bounce
// threshold live in each kit scene as well as here, so changing the members alone would not reach
// a running scene.
void PhysicsManager::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsPhysicsLoaded())
        return;
    if (IntKeyHashMap<PhysicsSceneData*>* scenes = GetPhysicsSceneRegistry().scenes)
        for (auto& entry : *scenes)
        {
            PhysicsSceneData* scene = entry.second;
            // A record can be in the map without a kit scene, since CreatePhysicsScene inserts it
            // without testing for one.
            if (scene == nullptr || scene->m_KitScene == nullptr)
                continue;
            scene->m_KitScene->setGravity(kit3d::Vec3{m_Gravity.x, m_Gravity.y, m_Gravity.z});
            scene->m_KitScene->setBounceThresholdVelocity(m_BounceThreshold);
        }
    // The default material is applied only once some manager is installed in the physics slot.
    if (GetPhysicsManagerPtr() != nullptr)
        ApplyDefaultMaterial();
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!IsPhysicsLoaded())
        return;
    // Written as a negated comparison so that NaN is refused along with zero and negative offsets;
    // the previous offset then stays.
    if (!(offset > 0.0f))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

// Stores the setting only; no scene or cloth is told from here. The same holds for the stiffness
// below.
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

// Reads bit layer2 in the row of layer1; a set bit means the layers collide. If row 8 is
// 0xFFFFFDFF, bit 9 is clear and layers 8 and 9 ignore each other. Only the first layer's row is
// consulted, so swapping the arguments gives the same answer only if both rows agree.
bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        // A layer out of range is reported and then counts as not ignored, so a caller that goes
        // on treats the pair as colliding.
        ErrorString(FormatString("layer numbers must be between 0 and %d", kLayerCount - 1));
        return false;
    }
    // A row that is not stored also counts as colliding, in line with the rows that Transfer fills
    // in.
    if (static_cast<size_t>(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

// Resolves the default material reference and, when it names nothing, sets the kit's material 0 to
// the built-in values. It has to run again whenever the reference changes, because the resolved
// object is kept in m_DefaultMaterialObject.
void PhysicsManager::ApplyDefaultMaterial()
{
    // Only a physics material resolves; none exists while its class is not
    // part of the build.
    const RuntimeTypeRecord* materialType = HasTypeRegistry() ? GetTypeRegistry().FindTypeByName("PhysicMaterial") : nullptr;
    m_DefaultMaterialObject =
        materialType != nullptr ? PPtrResolveChecked(m_DefaultMaterial.GetInstanceID(), materialType) : nullptr;
    kit3d::Physics* physics = GetKitPhysics();
    kit3d::Material* kitDefault = physics != nullptr ? physics->getMaterial(0) : nullptr;
    // When a default material did resolve, the kit's material 0 is left exactly as it is.
    if (kitDefault == nullptr || m_DefaultMaterialObject != nullptr)
        return;
    kitDefault->setDynamicFriction(kBuiltinFriction);
    kitDefault->setStaticFriction(kBuiltinFriction);
    kitDefault->setRestitution(kBuiltinBounciness);
}

// Adds a record to the registry and returns its handle. It does not touch the registry's default
// scene, neither the handle nor the kept pointer.
PhysicsSceneHandle PhysicsManager::CreatePhysicsScene()
{
    PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
    if (registry.scenes == nullptr)
        return kInvalidPhysicsSceneHandle;
    // Handles come from a counter that moves on with each scene, so destroying a scene does not
    // free its handle for the next one. The counter does not move when there is no map.
    const PhysicsSceneHandle handle = registry.nextScene++;
    // Allocation and construction are separate steps here, so DestroyPhysicsScene has to call the
    // destructor itself and free the memory under the same label.
    void* memory = AllocateWithOptions(sizeof(PhysicsSceneData), alignof(PhysicsSceneData), kMemPhysics, 0);
    auto* scene = new (memory) PhysicsSceneData(kMemPhysics, handle);
    scene->CreateKitScene();
    registry.scenes->Insert(handle, scene);
    return handle;
}

// Takes the record out of the registry first and tears it down afterwards, so that a look-up made
// during the teardown cannot return a half-destroyed scene.
void PhysicsManager::DestroyPhysicsScene(PhysicsSceneHandle handle)
{
    PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
    if (registry.scenes == nullptr)
        return;
    auto it = registry.scenes->Find(handle);
    // A handle that names no scene is refused without a change.
    if (it == registry.scenes->end())
    {
        ErrorString(FormatString("Physics scene handle %d does not name a physics scene; nothing was destroyed.", handle));
        return;
    }
    // The pointer is copied out before Erase, which invalidates the iterator.
    PhysicsSceneData* scene = it->second;
    registry.scenes->Erase(handle);
    // GetPhysicsScene returns this pointer without asking the map, so leaving it set would hand
    // out freed memory. The default handle itself stays and then finds no scene.
    if (scene == registry.defaultSceneData)
        registry.defaultSceneData = nullptr;
    // The kit scene goes while the record is still whole; only then is the record destroyed and
    // its memory freed.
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

// Returns null for a handle that names no scene; callers have to test the result.
PhysicsSceneData* PhysicsManager::GetPhysicsScene(PhysicsSceneHandle handle)
{
    const PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
    // The default scene is answered without a map look-up. While the kept pointer is null, the
    // question falls through to the map like that of any other handle.
    if (handle == registry.defaultScene && registry.defaultSceneData != nullptr)
        return registry.defaultSceneData;
    IntKeyHashMap<PhysicsSceneData*>* scenes = registry.scenes;
    if (scenes == nullptr)
        return nullptr;
    auto it = scenes->Find(handle);
    return it != scenes->end() ? it->second : nullptr;
}

void PhysicsManager::FixedUpdate()
{
    // With automatic simulation off, a step runs only when something calls Simulate directly.
    if (!m_AutoSimulation)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    Simulate(GetDefaultPhysicsSceneHandle(), time->GetFixedDeltaTime());
}

// Runs one complete step and returns after the results are in the transforms and the reports have
// been dispatched. The order of the stages matters: edits in, step, poses out, change marks
// cleared, reports. A refused call logs a warning and changes nothing.
void PhysicsManager::Simulate(PhysicsSceneHandle handle, float step)
{
    PhysicsSceneData* scene = GetPhysicsScene(handle);
    if (scene == nullptr)
    {
        WarningString("Physics.Simulate(...) was called with an invalid scene handle therefore the simulation was not run.");
        return;
    }
    // The negated test stops zero and NaN as well as negative steps.
    if (!(step > 0.0f))
    {
        WarningString("Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was not run.");
        return;
    }
    // The flag is still set while poses are written back and reports are dispatched, so a handler
    // that calls Simulate for the same scene ends here instead of starting a step inside a step.
    if (scene->m_InSimulation)
    {
        WarningString("Physics.Simulate(...) was called from a physics callback. This is not supported as it can cause many side "
                      "effects therefore the simulation was not run.");
        return;
    }
    // Comes before the physics test, so queued messages are logged even when no kit scene exists
    // to step.
    LogDeferredMessages();
    if (!IsPhysicsLoaded() || scene->m_KitScene == nullptr)
        return;
    // Transforms edited since the last sync are handed to the bodies now; otherwise the step would
    // start from old poses and the write-back would overwrite the edits.
    SyncTransforms();
    CompletePendingJobs();
    kit3d::Scene& kitScene = *scene->m_KitScene;
    kit3d::SimulationStatistics statistics;
    kitScene.getSimulationStatistics(statistics);
    // An empty scene costs no step. The recorded time and length of the last step also stay as
    // they were.
    if (statistics.nbStaticBodies == 0 && statistics.nbDynamicBodies == 0)
        return;

    // The previous poses of the interpolated bodies (a small list: inline).
    for (InterpolationEntry* entry : scene->m_Interpolation)
    {
        // A new step makes the entry eligible for interpolation again. The pose taken here, before
        // the step, is the starting point of the blend; only interpolation mode 1 uses it.
        entry->skip = 0;
        if (entry->body != nullptr && entry->body->GetInterpolation() == 1)
            entry->body->GetPose(entry->previousPosition, entry->previousRotation);
    }
    scene->m_InSimulation = true;
    const TimeManager* time = GetTimeManagerPtr();
    // Update measures its elapsed time from this value and divides it by the step length stored
    // below.
    scene->m_LastStepTime = time != nullptr ? time->GetFixedTime() : 0.0;
    scene->m_LastStepLength = step;
    CompletionTask& completion = GetPhysicsSceneRegistry().completionTask;
    // Prepare gives the task one reference that belongs to this function. It is dropped only after
    // simulate has taken the task, so the task cannot finish before the step is under way. If it
    // were kept, the count would not reach zero and Wait would not return.
    completion.Prepare(kitScene);
    kitScene.simulate(step, &completion, nullptr, 0, true);
    completion.removeReference();
    // The waiting thread runs jobs itself meanwhile, so the step can progress even when all
    // workers are busy.
    completion.Wait();
    // The kit requires the results to be fetched before the next simulate call; only after this do
    // the bodies report the poses of the finished step.
    kitScene.fetchResults(true);
    // The reports come last, so handlers see transforms already at the new poses. Edits that
    // report handlers make happen after the clearing and therefore survive until the next
    // SyncTransforms.
    WriteBackPoses(*scene);
    ClearStepTransformChanges();
    scene->DispatchSimulationReports();
    scene->m_InSimulation = false;
}

// Copies the bodies' poses to their transforms. The lists are walked by depth because moving a
// parent's transform carries its children along; a child's world pose has to be set after the
// parent's.
void PhysicsManager::WriteBackPoses(PhysicsSceneData& scene)
{
    const int32_t velocityID = kMsgOnDidVelocityChange.messageID;
    // The message's bit in a game object's 32-bit mask of supported messages. ID 5 gives 32; an ID
    // of 40 does not fit and gives 0, and then no object passes the test below.
    const uint32_t velocityBit =
        kMsgOnDidVelocityChange.SupportedByMask() && velocityID >= 0 && velocityID < 32 ? 1u << velocityID : 0u;
    for (dynamic_array<Rigidbody*>& list : scene.m_BodiesByDepth)
    {
        // Handlers may add or remove bodies: the list is copied first.
        dynamic_array<Rigidbody*> bodies(kMemTempAlloc);
        bodies.assign(list.begin(), list.end());
        for (Rigidbody* body : bodies)
        {
            kit3d::RigidDynamic* kitBody = body->GetKitBody();
            Transform* transform = body->GetTransformPtr();
            if (kitBody == nullptr || transform == nullptr)
                continue;
            // The step did not move a sleeping body, so its transform is normally left alone. If
            // its parent body is awake, however, the parent's transform has carried it along, and
            // its own pose has to be written again.
            if (kitBody->isSleeping())
            {
                const Rigidbody* parent = body->GetParentRigidbody();
                if (parent == nullptr || parent->GetKitBody() == nullptr || parent->GetKitBody()->isSleeping())
                    continue;
            }
            // Here the transform leads and the body follows, so the pose is copied the other way.
            // Writing the body's pose to the transform would undo the movement that drives it.
            if (body->GetIsKinematic() && body->IsTransformDriven())
            {
                body->SyncPoseFromTransform(true);
                continue;
            }
            // Constraints are applied before the pose is read, so that any correction reaches the
            // transform in this same step.
            if (body->GetConstraints() != 0)
                body->ApplyConstraints();
            const kit3d::Pose pose = kitBody->getGlobalPose();
            transform->SetPositionAndRotation(FromKit(pose.p), FromKit(pose.q));
            GameObject* go = body->GetGameObjectPtr();
            if (go != nullptr && (go->GetSupportedMessages() & velocityBit) != 0)
            {
                // The message carries the address of this local, so a handler must read the
                // velocity during the call and not keep the pointer.
                Vector3f velocity = FromKit(kitBody->getLinearVelocity());
                MessageData data;
                data.type = &kMessageParameterVector3f;
                data.value.pointerValue = &velocity;
                go->SendMessageAny(kMsgOnDidVelocityChange, data);
            }
        }
    }
}

namespace
{
    // A system's bit in a change mask; none for a system not registered.
    inline uint64_t SystemBit(TransformChangeSystemHandle handle) { return handle >= 0 ? 1ull << handle : 0; }

    // The same three systems that SetRigidbodyInterest switches on for a body's transform. One
    // that is not registered adds no bit.
    uint64_t BodySystems() { return SystemBit(gBodyChangeHandleT) | SystemBit(gBodyChangeHandleR) | SystemBit(gBodyPhysisAnimationHandle); }

    uint64_t ColliderSystems() { return SystemBit(gColliderChangeHandle_S) | SystemBit(gColliderChangeHandle_TR); }

    // False for a system that is not registered, because its bit is 0.
    bool HasBit(uint64_t mask, TransformChangeSystemHandle handle) { return (mask & SystemBit(handle)) != 0; }
}

// Called after poses were written from bodies to transforms. Without it the next SyncTransforms
// would push those poses back as edits, and after Update the bodies would be placed at
// interpolated poses instead of simulated ones.
void PhysicsManager::ClearStepTransformChanges()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr)
        return;
    // The animation system is left out on purpose of this mask: its pending changes are not
    // cleared here and still reach the next SyncTransforms.
    const uint64_t systems = ColliderSystems() | SystemBit(gBodyChangeHandleT) | SystemBit(gBodyChangeHandleR);
    // Only the clearing counts: the step's own writes are not transform edits.
    if (systems != 0)
        dispatch->AnyChanged(systems);
}

namespace
{
    // The bodies and colliders whose transforms moved take their new poses;
    // out of line, so that the step's usual question (did anything move?)
    // stays short.
    __attribute__((noinline)) void SyncChangedTransforms(TransformChangeDispatch* dispatch, uint64_t bodySystems,
                                                         uint64_t colliderSystems)
    {
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        dynamic_array<uint64_t> masks(kMemTempAlloc);
        // Bodies are handled before colliders. Each pass takes and clears only its own systems, so
        // a transform watched by both turns up in both passes.
        if (const uint64_t systems = bodySystems; systems != 0)
        {
            dispatch->GetAndClearChangedTransformsPair(systems, changed, masks);
            for (size_t i = 0; i < changed.size(); ++i)
            {
                Transform* transform = changed[i].hierarchy->transforms[changed[i].index];
                GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
                Rigidbody* body = go != nullptr ? go->QueryComponent<Rigidbody>() : nullptr;
                if (body == nullptr)
                    continue;
                const bool animated = HasBit(masks[i], gBodyPhysisAnimationHandle);
                // Only a kinematic body moved by animation is moved without a teleport. An
                // animated body that is not kinematic, or a kinematic one moved by other means, is
                // teleported.
                const bool teleport = !(animated && body->GetIsKinematic());
                // Position and rotation are tracked apart so that only the changed half is
                // written. A body that was merely turned keeps its simulated position instead of
                // taking the transform's.
                const bool moved = HasBit(masks[i], gBodyChangeHandleT);
                const bool turned = HasBit(masks[i], gBodyChangeHandleR);
                if (moved && turned)
                    body->SyncPoseFromTransform(teleport);
                else if (moved)
                    body->SetPosition(transform->GetPosition(), teleport, true);
                else if (turned)
                    body->SetRotation(transform->GetRotation(), teleport, true);
            }
        }
        if (const uint64_t systems = colliderSystems; systems != 0)
        {
            dispatch->GetAndClearChangedTransformsPair(systems, changed, masks);
            for (size_t i = 0; i < changed.size(); ++i)
            {
                Transform* transform = changed[i].hierarchy->transforms[changed[i].index];
                GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
                if (go == nullptr)
                    continue;
                // One game object can carry several colliders, and each of them has to learn of
                // the change. The mask tells it whether position or rotation, scale, or both
                // changed.
                for (size_t c = 0; c < go->GetComponentCount(); ++c)
                    if (Vezoz::Component* component = go->GetComponentAtIndex(c); component != nullptr && component->Is<Collider>())
                        static_cast<Collider*>(component)->TransformChanged(HasBit(masks[i], gColliderChangeHandle_TR),
                                                                            HasBit(masks[i], gColliderChangeHandle_S), false);
            }
        }
    }
}

void PhysicsManager::SyncTransforms()
{
    // Without physics the changes are not taken, so they stay marked in the dispatcher.
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || !IsPhysicsLoaded())
        return;
    // Every fixed step asks; most find no body's or collider's transform
    // moved, and then nothing is taken or cleared.
    const uint64_t bodySystems = BodySystems();
    const uint64_t colliderSystems = ColliderSystems();
    const uint64_t systems = bodySystems | colliderSystems;
    // The test of the system mask comes first, so that the count over the transforms is made only
    // when one of these systems has reported a change.
    if ((dispatch->GetChangedSystems() & systems) == 0 || dispatch->CountChangedTransforms(systems) == 0)
        return;
    SyncChangedTransforms(dispatch, bodySystems, colliderSystems);
}

// With the setting off, edits wait for the next Simulate, an interpolating Update or a direct call
// of SyncTransforms.
void PhysicsManager::AutoSyncTransforms()
{
    if (m_AutoSyncTransforms)
        SyncTransforms();
}

// Gives the share of the step that has passed, limited to 0 to 1. With a step of 0.02, an elapsed
// time of 0.005 gives 0.25 and 0.03 gives 1. A length of zero, as before a first step, gives 1,
// which selects the body's current pose.
float PhysicsManager::InterpolationFactor(double elapsed, float stepLength)
{
    if (!(stepLength > 0.0f))
        return 1.0f;
    const float factor = static_cast<float>(elapsed / stepLength);
    return factor < 0.0f ? 0.0f : std::min(factor, 1.0f);
}

// Moves the transforms of interpolated bodies to poses suited to the current frame time. The
// bodies themselves are not moved; only edits made to transforms are passed on to them.
void PhysicsManager::Update()
{
    if (!m_InterpolationEnabled)
        return;
    PhysicsSceneData* scene = GetPhysicsScene(GetDefaultPhysicsSceneHandle());
    if (scene == nullptr || scene->m_Interpolation.empty())
        return;
    // Edits go to the bodies first, because the poses written below would otherwise replace them
    // before any body had seen them.
    SyncTransforms();
    const TimeManager* time = GetTimeManagerPtr();
    const double elapsed = (time != nullptr ? time->GetCurTime() : 0.0) - scene->m_LastStepTime;
    const float factor = InterpolationFactor(elapsed, scene->m_LastStepLength);

    // Keeps the depth beside the entry, so that it is fetched once per body and not at every
    // comparison of the sort.
    struct Ordered
    {
        InterpolationEntry* entry;
        int depth;
    };
    // Up to 124 entries are sorted in a stack array; with 125 the temporary allocation is used.
    // The flag set below records which of the two happened.
    constexpr size_t kStackEntries = 124;
    const size_t count = scene->m_Interpolation.size();
    Ordered stackArray[kStackEntries];
    dynamic_array<Ordered> heapArray(kMemTempAlloc);
    Ordered* ordered = stackArray;
    m_LastInterpolationUsedHeap = count > kStackEntries;
    if (m_LastInterpolationUsedHeap)
    {
        heapArray.resize_uninitialized(count);
        ordered = heapArray.data();
    }
    for (size_t i = 0; i < count; ++i)
    {
        InterpolationEntry* entry = scene->m_Interpolation[i];
        Transform* transform = entry->body != nullptr ? entry->body->GetTransformPtr() : nullptr;
        // An entry without a body or transform gets depth 0 just to have a place in the order;
        // InterpolateRigidbody skips it.
        ordered[i] = Ordered{entry, transform != nullptr ? transform->GetDepth() : 0};
    }
    // Parents come before their children, since setting a parent's pose moves the children too.
    // Entries of equal depth cannot be parent and child, so their order does not matter.
    std::sort(ordered, ordered + count, [](const Ordered& a, const Ordered& b) { return a.depth < b.depth; });
    for (size_t i = 0; i < count; ++i)
        InterpolateRigidbody(*ordered[i].entry, factor, static_cast<float>(elapsed));
    // The poses just written are for display and must not return to the bodies as edits.
    ClearStepTransformChanges();
}

// Starts from the body's current pose. Mode 1 blends towards it from the pose before the step,
// mode 2 carries it forward by the velocities, and any other mode leaves the transform untouched.
void PhysicsManager::InterpolateRigidbody(InterpolationEntry& entry, float factor, float elapsed)
{
    Rigidbody* body = entry.body;
    // A nonzero skip keeps the entry out until the next step clears it. A sleeping body has no
    // motion to smooth.
    if (entry.skip != 0 || body == nullptr || body->IsSleeping())
        return;
    Transform* transform = body->GetTransformPtr();
    if (transform == nullptr)
        return;
    Vector3f p;
    Quaternionf q;
    body->GetPose(p, q);
    if (body->GetInterpolation() == 1)
    {
        // With a factor of 0.25, a previous x of 1 and a current x of 2, the drawn x is 2 * 0.25 +
        // 1 * 0.75 = 1.25. The drawn pose thus trails the simulation by up to one step.
        p = p * factor + entry.previousPosition * (1.0f - factor);
        q = QuaternionSlerp(entry.previousRotation, q, factor);
    }
    else if (body->GetInterpolation() == 2)
    {
        // Uses the elapsed time itself, not the limited factor: a velocity of 2 and 0.01 seconds
        // since the step move the drawn position by 0.02.
        p = p + body->GetVelocity() * elapsed;
        const Vector3f w = body->GetAngularVelocity();
        const float m = Magnitude(w);
        Quaternionf d(0.0f, 0.0f, 0.0f, 1.0f);
        // A body that hardly turns keeps its rotation; this also keeps the division by m below
        // away from zero.
        if (m > 1e-5f)
        {
            // A turn by the angle m * elapsed about the axis w / m; a quaternion holds the sine
            // and cosine of half that angle. At 2 radians per second and 0.01 seconds the angle is
            // 0.02 and the half angle 0.01.
            const float s = std::sin(m * elapsed * 0.5f);
            d = Quaternionf(w.x / m * s, w.y / m * s, w.z / m * s, std::cos(m * elapsed * 0.5f));
            // Brings the quaternion back to unit length after rounding; one too short to divide by
            // is replaced by no rotation.
            const float norm = Magnitude(d);
            d = norm < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : d / norm;
        }
        // Multiplied from the left, so the extra turn is about world axes and not about the body's
        // own.
        q = d * q;
    }
    else
        return;
    transform->SetPositionAndRotation(p, q);
}

// Puts the transforms back to the bodies' simulated poses, undoing what Update drew. Sleeping
// bodies are passed over, as they are in the interpolation.
void PhysicsManager::ResetInterpolatedTransformPosition()
{
    PhysicsSceneData* scene = GetPhysicsScene(GetDefaultPhysicsSceneHandle());
    if (scene == nullptr || scene->m_Interpolation.empty())
        return;
    // As in Update, pending edits must reach the bodies before the body poses are written over
    // them.
    SyncTransforms();
    for (InterpolationEntry* entry : scene->m_Interpolation)
    {
        Rigidbody* body = entry->body;
        Transform* transform = body != nullptr ? body->GetTransformPtr() : nullptr;
        if (transform == nullptr || body->IsSleeping())
            continue;
        Vector3f p;
        Quaternionf q;
        body->GetPose(p, q);
        transform->SetPositionAndRotation(p, q);
    }
    ClearStepTransformChanges();
}

// Gives each empty scene a new kit scene in place of the old one. The record, its handle and its
// place in the map stay, so pointers to the record, including the registry's default, remain
// valid.
void PhysicsManager::ReleaseEmptyScenes()
{
    if (!IsPhysicsLoaded())
        return;
    IntKeyHashMap<PhysicsSceneData*>* scenes = GetPhysicsSceneRegistry().scenes;
    if (scenes == nullptr)
        return;
    for (auto& entry : *scenes)
    {
        PhysicsSceneData* scene = entry.second;
        if (scene == nullptr || !scene->IsEmpty())
            continue;
        scene->ReleaseKitScene();
        scene->CreateKitScene();
        // A fresh scene takes the gravity and threshold of the settings.
        if (const PhysicsManager* manager = GetPhysicsManagerPtr(); manager != nullptr && scene->m_KitScene != nullptr)
        {
            scene->m_KitScene->setGravity(kit3d::Vec3{manager->m_Gravity.x, manager->m_Gravity.y, manager->m_Gravity.z});
            scene->m_KitScene->setBounceThresholdVelocity(manager->m_BounceThreshold);
        }
    }
}

// Takes the default scene when the object belongs to no loaded scene, and again when its scene's
// handle names no record. The result is null only if the default scene is missing as well.
PhysicsSceneData* PhysicsManager::GetPhysicsSceneOfGameObject(const GameObject& gameObject)
{
    const Transform* transform = gameObject.QueryComponent<Transform>();
    const RuntimeScene* loaded = transform != nullptr ? transform->GetScene() : nullptr;
    PhysicsSceneHandle handle = loaded != nullptr ? loaded->GetPhysicsScene() : GetPhysicsSceneRegistry().defaultScene;
    PhysicsSceneData* scene = GetPhysicsScene(handle);
    return scene != nullptr ? scene : GetPhysicsScene(GetPhysicsSceneRegistry().defaultScene);
}

// Switches the change tracking of one transform on or off for the collider systems. Each switch is
// compared with its present state first, so repeating a call changes nothing.
void PhysicsManager::SetColliderTransformInterest(Transform& transform, bool on)
{
    const TransformAccess access = transform.GetTransformAccess();
    // Without a hierarchy there is no place to record the interest, so the call has no effect.
    if (access.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        for (TransformChangeSystemHandle system : {gColliderChangeHandle_S, gColliderChangeHandle_TR})
            if (system >= 0 && dispatch->IsSystemInterested(*access.hierarchy, access.index, system) != on)
                dispatch->SetSystemInterested(*access.hierarchy, access.index, system, on);
    // Changes of parenting are tracked by a separate dispatcher and have to be switched along with
    // the other two.
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && gColliderHierarchyChangeHandle >= 0)
        if (hierarchy->IsSystemInterested(*access.hierarchy, access.index, gColliderHierarchyChangeHandle) != on)
            hierarchy->SetSystemInterested(*access.hierarchy, access.index, gColliderHierarchyChangeHandle, on);
}

// Counts colliders per game object, so that they share one transform registration. With two
// colliders the count goes 1, 2, 1, 0: tracking starts at the first and stops only when the last
// is removed.
void PhysicsManager::ChangeColliderCount(Collider& collider, bool add)
{
    GameObject* go = collider.GetGameObjectPtr();
    // Colliders without a game object are counted together under ID 0; they have no transform to
    // track.
    const int32_t id = go != nullptr ? go->GetInstanceID() : 0;
    auto it = std::find_if(m_ColliderCounts.begin(), m_ColliderCounts.end(), [id](const std::pair<int32_t, int32_t>& e) { return e.first == id; });
    if (add)
    {
        if (it == m_ColliderCounts.end())
        {
            m_ColliderCounts.push_back(std::make_pair(id, 1));
            if (go != nullptr)
                if (Transform* transform = go->QueryComponent<Transform>())
                    SetColliderTransformInterest(*transform, true);
        }
        else
            ++it->second;
        return;
    }
    // Removing a collider from an object that has no count is ignored, so the count cannot fall
    // below zero.
    if (it == m_ColliderCounts.end())
        return;
    if (--it->second > 0)
        return;
    // The entry is erased at zero, so that the next collider added counts as the first one and
    // switches tracking on again.
    m_ColliderCounts.erase(it);
    if (go != nullptr)
        if (Transform* transform = go->QueryComponent<Transform>())
            SetColliderTransformInterest(*transform, false);
}

// A null game object reads the count kept under ID 0, the same key that ChangeColliderCount uses
// for colliders without one.
int PhysicsManager::GetColliderCount(const GameObject* gameObject) const
{
    const int32_t id = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    for (const auto& entry : m_ColliderCounts)
        if (entry.first == id)
            return entry.second;
    return 0;
}

// The counterpart for bodies, without a count: the latest call decides for the transform. The
// animation system is included, which is how SyncTransforms can tell animated moves apart.
void PhysicsManager::SetRigidbodyInterest(Rigidbody& body, bool on)
{
    Transform* transform = body.GetTransformPtr();
    if (transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        for (TransformChangeSystemHandle system : {gBodyChangeHandleT, gBodyChangeHandleR, gBodyPhysisAnimationHandle})
            if (system >= 0 && dispatch->IsSystemInterested(*access.hierarchy, access.index, system) != on)
                dispatch->SetSystemInterested(*access.hierarchy, access.index, system, on);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && gRigidbodyHierarchyChangeHandle >= 0)
        if (hierarchy->IsSystemInterested(*access.hierarchy, access.index, gRigidbodyHierarchyChangeHandle) != on)
            hierarchy->SetSystemInterested(*access.hierarchy, access.index, gRigidbodyHierarchyChangeHandle, on);
}

// One collider ignoring the other is enough, whichever of the two holds the entry, so the order of
// the arguments does not matter.
bool PhysicsManager::GetIgnoreCollision(const kit3d::FilterData& a, const kit3d::FilterData& b)
{
    const Collider* first = Collider::FromFilterData(a);
    const Collider* second = Collider::FromFilterData(b);
    // Filter data that leads to no collider cannot be ignored, and the pair is treated as
    // colliding.
    if (first == nullptr || second == nullptr)
        return false;
    return first->IsIgnoring(second) || second->IsIgnoring(first);
}

// Queues the message by address, not as a copy. It must therefore stay alive until it has been
// logged or taken out with RemoveDeferredMessage. The linked flag keeps it from being queued twice
// without a search of the list.
void PhysicsManager::AddDeferredMessage(DeferredPhysicsMessage& message)
{
    if (message.linked)
        return;
    m_DeferredMessages.push_back(&message);
    message.linked = true;
}

// May be called for a message that is not queued; the list then stays as it is and the flag ends
// up false.
void PhysicsManager::RemoveDeferredMessage(DeferredPhysicsMessage& message)
{
    auto it = std::find(m_DeferredMessages.begin(), m_DeferredMessages.end(), &message);
    if (it != m_DeferredMessages.end())
        m_DeferredMessages.erase(it);
    message.linked = false;
}

void PhysicsManager::LogDeferredMessages()
{
    if (m_DeferredMessages.empty())
        return;
    dynamic_array<DeferredPhysicsMessage*> pending(kMemTempAlloc);
    // The list is taken over whole, leaving an empty one behind. A message queued while these are
    // being logged goes into the new list and waits for the next call, and the loop's own list
    // does not change under it.
    pending.swap(m_DeferredMessages);
    for (DeferredPhysicsMessage* message : pending)
    {
        // Cleared before logging, so that the same message can be queued again from here on.
        message->linked = false;
        core::string text(message->message != nullptr ? message->message : "");
        core::string details = GetHierarchyPathDescription(message->object);
        // A mesh collider's message also names the details of its mesh, if it has one, separated
        // by a comma only when a path came first.
        if (message->object != nullptr && message->object->Is<MeshCollider>())
            if (const Mesh* mesh = static_cast<MeshCollider*>(message->object)->GetSharedMesh())
            {
                if (!details.empty())
                    details += ", ";
                details += MeshDetailsForMessages(*mesh);
            }
        text += " ";
        text += details;
        LogMessageOnce(text, message->warning ? 512u : 256u, message->object != nullptr ? message->object->GetInstanceID() : 0);
    }
}

// Null while the slot holds no manager; callers test for it, as ReleaseEmptyScenes does.
PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerFromSlotOrNull(kPhysicsManagerSlot));
}
