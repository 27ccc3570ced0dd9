// Bringing the physics kit up and down once per process, the module's
// player-loop callbacks, its transform-change systems and its component
// requirements.

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/PhysicsScriptingClasses.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/serialize/TypeConversions.h"

// The module's transform-change systems; -1 while not registered.
TransformChangeSystemHandle gColliderChangeHandle_S = -1;
// Position and rotation share one system for colliders; scale has the system above to itself.
TransformChangeSystemHandle gColliderChangeHandle_TR = -1;
// Bodies, unlike colliders, get separate systems for position and rotation, so a move and a turn
// can be told apart.
TransformChangeSystemHandle gBodyChangeHandleT = -1;
TransformChangeSystemHandle gBodyChangeHandleR = -1;
TransformChangeSystemHandle gBodyPhysisAnimationHandle = -1;
// These two belong to the hierarchy dispatch and not the change dispatch above, so they must be
// unregistered there.
TransformHierarchyChangeSystemHandle gColliderHierarchyChangeHandle = -1;
TransformHierarchyChangeSystemHandle gRigidbodyHierarchyChangeHandle = -1;

namespace
{
    constexpr uint32_t kPhysicsErrorLevel = 0xFFFFFF7Du;
    // The loop systems are addressed by these paths. Start and clean-up use the same constants, so
    // each callback is removed from the very place it was set.
    constexpr const char* kFixedUpdateSystem = "FixedUpdate/PhysicsFixedUpdate";
    constexpr const char* kUpdateSystem = "PreUpdate/PhysicsUpdate";
    constexpr const char* kResetInterpolationSystem = "EarlyUpdate/PhysicsResetInterpolatedTransformPosition";

    // A parent change above a collider may give it another body; a body's
    // parent link follows its ancestors.
    void ColliderHierarchyChanged(const TransformAccess* accesses, uint32_t count)
    {
        TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
        for (uint32_t i = 0; i < count; ++i)
        {
            Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
            GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            if (go == nullptr)
                continue;
            bool recreated = false;
            // A game object may hold several colliders and each must be checked. The call stands
            // left of the || for that reason: with the operands swapped, the first true would
            // short-circuit and the remaining colliders would keep their old body.
            for (size_t c = 0; c < go->GetComponentCount(); ++c)
                if (Vezoz::Component* component = go->GetComponentAtIndex(c); component != nullptr && component->Is<Collider>())
                    recreated = static_cast<Collider*>(component)->ReattachIfRigidbodyChanged() || recreated;
            if (recreated && dispatch != nullptr)
            {
                // The new shape already stands where the transform is.
                for (TransformChangeSystemHandle system : {gColliderChangeHandle_S, gColliderChangeHandle_TR})
                    if (system >= 0 && dispatch->IsSystemInterested(*accesses[i].hierarchy, accesses[i].index, system))
                    {
                        // Only systems that were already interested get here, so switching off and
                        // on again leaves the transform's interests as they were and gives it no
                        // new one.
                        dispatch->SetSystemInterested(*accesses[i].hierarchy, accesses[i].index, system, false);
                        dispatch->SetSystemInterested(*accesses[i].hierarchy, accesses[i].index, system, true);
                    }
            }
        }
    }

    void RigidbodyHierarchyChanged(const TransformAccess* accesses, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
            GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            if (go == nullptr)
                continue;
            // A parent change moves no kit shape here: each body on the object only looks up its
            // parent body again, and no transform interest is touched.
            for (size_t c = 0; c < go->GetComponentCount(); ++c)
                if (Vezoz::Component* component = go->GetComponentAtIndex(c); component != nullptr && component->Is<Rigidbody>())
                    static_cast<Rigidbody*>(component)->FindParentRigidbody(nullptr);
        }
    }

    void PhysicsFixedUpdateCallback()
    {
        // The manager is looked up on each call because the callbacks are set at class
        // initialisation, when no manager need be loaded yet.
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager == nullptr)
            return;
        // While the loop's updates are off no step runs.
        if (PlayerLoopUpdatesEnabled())
            manager->FixedUpdate();
    }

    // Unlike the fixed step, this doesn't ask whether the loop's updates are enabled.
    void PhysicsUpdateCallback()
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->Update();
    }

    void PhysicsResetInterpolatedTransformPositionCallback()
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->ResetInterpolatedTransformPosition();
    }


    // A named function, so that InitializeClass and CleanupClass can register and unregister the
    // same address; the clean-up also calls it directly.
    void ReleaseManagedCaches() { ReleasePhysicsScriptingCaches(); }

    // Makes the scene record, its kit scene and the map entry, then names it the default in the
    // registry. It is called whether or not the kit came up, so a default handle exists in both
    // cases.
    PhysicsSceneHandle CreateDefaultScene()
    {
        PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
        // A shutdown after a failed start keeps the map and its records.
        if (registry.scenes == nullptr)
        {
            void* memory = AllocateWithOptions(sizeof(IntKeyHashMap<PhysicsSceneData*>),
                                               alignof(IntKeyHashMap<PhysicsSceneData*>), kMemPhysics, 0);
            registry.scenes = new (memory) IntKeyHashMap<PhysicsSceneData*>(kMemPhysics);
        }
        // The counter is never set back in this code, so a restart gets a new handle: if the first
        // default scene was 5 and no other was made, the next is 6. A record kept from a failed
        // start can then stay in the map beside the new one until CleanupClass frees it.
        const PhysicsSceneHandle handle = registry.nextScene++;
        void* sceneMemory = AllocateWithOptions(sizeof(PhysicsSceneData), alignof(PhysicsSceneData), kMemPhysics, 0);
        auto* scene = new (sceneMemory) PhysicsSceneData(kMemPhysics, handle);
        scene->CreateKitScene();
        registry.scenes->Insert(handle, scene);
        registry.defaultScene = handle;
        registry.defaultSceneData = scene;
        return handle;
    }

    // Takes a scene out of the registry and frees it. The map must exist, which the caller checks;
    // an unknown handle does nothing. The default handle itself is left as it is, so the caller
    // must reset it.
    void DestroySceneRecord(PhysicsSceneHandle handle)
    {
        PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
        auto it = registry.scenes->Find(handle);
        if (it == registry.scenes->end())
            return;
        PhysicsSceneData* scene = it->second;
        // The record leaves the map and the default pointer before its destructor runs, so a
        // lookup during the teardown can't return a scene that is being destroyed. The pointer was
        // copied out first because erasing ends the iterator's validity.
        registry.scenes->Erase(handle);
        if (scene == registry.defaultSceneData)
            registry.defaultSceneData = nullptr;
        scene->~PhysicsSceneData();
        FreeWithLabel(scene, kMemPhysics);
    }

    // The visual debugger: only in an interactive run, and only when the
    // default scene offers a client, which no kit of this system does.
    void ConnectVisualDebugger()
    {
        PhysicsSDKState& state = GetPhysicsSDKState();
        PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(GetPhysicsSceneRegistry().defaultScene);
        if (scene == nullptr || scene->m_KitScene == nullptr || scene->m_KitScene->getScenePvdClient() == nullptr)
            return;
        if (state.visualDebuggerTransport != nullptr || !IsInteractiveRun())
            return;
    }

    // Registers the module's seven systems. The first handle stands for all of them in the check
    // below; if the dispatch was absent it is still -1, and a later call tries again.
    void RegisterTransformSystems()
    {
        // A shutdown after a failed start leaves them registered.
        if (gColliderChangeHandle_S != -1)
            return;
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        {
            // The masks decide which system hears of an edit: scaling a collider's transform marks
            // only the _S system, while moving or turning it marks only _TR.
            gColliderChangeHandle_S = dispatch->RegisterSystem("gColliderChangeHandle_S", kTransformChangeScale);
            gColliderChangeHandle_TR = dispatch->RegisterSystem("gColliderChangeHandle_TR", kTransformChangePosition | kTransformChangeRotation);
            gBodyChangeHandleT = dispatch->RegisterSystem("gBodyChangeHandleT", kTransformChangePosition);
            gBodyChangeHandleR = dispatch->RegisterSystem("gBodyChangeHandleR", kTransformChangeRotation);
            gBodyPhysisAnimationHandle = dispatch->RegisterSystem("gBodyPhysisAnimationHandle", kTransformChangeAnimated);
        }
        if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        {
            gColliderHierarchyChangeHandle =
                hierarchy->RegisterSystem("gColliderHierarchyChangeHandle", kHierarchyParentChanged, &ColliderHierarchyChanged);
            gRigidbodyHierarchyChangeHandle =
                hierarchy->RegisterSystem("gRigidbodyHierarchyChangeHandle", kHierarchyParentChanged, &RigidbodyHierarchyChanged);
        }
    }

    // Skips handles that are still -1, since those were never registered.
    void UnregisterTransformSystems()
    {
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            for (TransformChangeSystemHandle* handle : {&gColliderChangeHandle_S, &gColliderChangeHandle_TR, &gBodyChangeHandleT,
                                                        &gBodyChangeHandleR, &gBodyPhysisAnimationHandle})
                if (*handle != -1)
                    dispatch->UnregisterSystem(*handle);
        if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
            for (TransformHierarchyChangeSystemHandle* handle : {&gColliderHierarchyChangeHandle, &gRigidbodyHierarchyChangeHandle})
                if (*handle != -1)
                    hierarchy->UnregisterSystem(*handle);
        // Reset even when a dispatch is already gone; otherwise RegisterTransformSystems would
        // take the stale first handle as a sign that nothing is left to do.
        gColliderChangeHandle_S = gColliderChangeHandle_TR = gBodyChangeHandleT = gBodyChangeHandleR = -1;
        gBodyPhysisAnimationHandle = -1;
        gColliderHierarchyChangeHandle = gRigidbodyHierarchyChangeHandle = -1;
    }

    template<class List>
    void RegisterOnce(List& list, void (*function)())
    {
        // The cast fits a plain function into the list's generic type. Both user arguments are
        // null, and removal goes by the function's address.
        RegisterCallbackInList(list, reinterpret_cast<CallbackArrayBase::GenericFunction>(function), nullptr, nullptr);
    }
}

// Brings the kit up in order of dependence: foundation, physics, extensions, cooking, then the
// default scene that builds on them. A failure is logged and does not stop the rest, so scene,
// transform systems and callbacks are set up even without a kit.
void PhysicsManager::InitializeClass()
{
    // Maps field names found in stored data to the members' present names, so settings saved under
    // the old names still load. Two old names lead to the velocity iterations.
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterFieldRename("PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations");
    RegisterFieldRename("PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations");
    RegisterFieldRename("PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations");

    // An engine start that failed before its clean-up left the kit up: the
    // kit allows one foundation per process, so it goes before a new one.
    if (GetPhysicsSDKState().physics != nullptr || GetIRaycast() != nullptr)
        CleanupClass();

    // The raycaster is made before the kit and does not depend on its success. It is therefore
    // also the trace of a failed start that the check above looks for when there is no physics
    // object.
    void* raycastMemory = AllocateWithOptions(sizeof(PhysXRaycast), alignof(PhysXRaycast), kMemPhysics, 0);
    SetIRaycast(new (raycastMemory) PhysXRaycast());

    PhysicsSDKState& state = GetPhysicsSDKState();
    kit3d::Kit& kit = kit3d::GetActiveKit();
    state.kit = &kit;
    // The allocator and error stream belong to the SDK state and not to this function, so they are
    // still there when the foundation uses them later.
    state.foundation = kit.createFoundation(kit3d::kFoundationVersion, state.allocator, state.errorStream);
    if (state.foundation == nullptr)
        ErrorString("Couldn't load physics");
    if (state.foundation != nullptr)
    {
        // May be null; it is passed on to the physics object and the extensions as it is, and the
        // start goes on without it.
        state.visualDebugger = kit.createPvd(*state.foundation);
        if (state.visualDebugger != nullptr)
            LogString("PVD is available in this build of Vezoz.");
        state.foundation->setErrorLevel(kPhysicsErrorLevel);
        state.physics = kit.createPhysics(kit3d::kPhysicsVersion, *state.foundation, kit3d::ToleranceScale(), false,
                                          state.visualDebugger);
    }
    if (state.physics == nullptr)
    {
        // Only logged when the foundation exists: without one the same message has already been
        // written above.
        if (state.foundation != nullptr)
            ErrorString("Couldn't load physics");
    }
    else if (state.foundation != nullptr)
    {
        if (!kit.initExtensions(*state.physics, state.visualDebugger))
            ErrorString("PxInitExtensions failed!");
        kit3d::CookingParams params;
        // Cooking takes its scale from the running physics object, so meshes are cooked to the
        // same tolerances they are simulated with.
        params.scale = state.physics->getTolerancesScale();
        state.cooking = kit.createCooking(kit3d::kPhysicsVersion, *state.foundation, params);
    }

    CreateDefaultScene();
    ConnectVisualDebugger();
    RegisterTransformSystems();
    SetPlayerLoopSystemCallback(kFixedUpdateSystem, &PhysicsFixedUpdateCallback);
    SetPlayerLoopSystemCallback(kUpdateSystem, &PhysicsUpdateCallback);
    SetPlayerLoopSystemCallback(kResetInterpolationSystem, &PhysicsResetInterpolatedTransformPositionCallback);
    RegisterOnce(GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>(), &ReleaseEmptyScenes);
    RegisterOnce(GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>(), &ReleaseManagedCaches);
    // Set last, once scene, systems and callbacks stand; CleanupClass clears it first.
    GetPhysicsSceneRegistry().initialized = true;
}

// Works in two stages. The managed caches, raycaster and callbacks go in any case; the transform
// systems, scenes and kit objects go only if a physics object was made. The second stage runs
// against the order of creation, because kit objects must go before the physics object and
// foundation they came from.
void PhysicsManager::CleanupClass()
{
    PhysicsSceneRegistry& registry = GetPhysicsSceneRegistry();
    registry.initialized = false;
    ReleaseManagedCaches();
    if (IRaycast* raycast = GetIRaycast())
    {
        // Built in place in labelled memory, so it is destroyed by hand and freed under the label
        // it was allocated with. The slot is emptied afterwards, which lets InitializeClass see
        // that nothing is left over.
        raycast->~IRaycast();
        FreeWithLabel(raycast, kMemPhysics);
        SetIRaycast(nullptr);
    }

    // The player loop no longer calls into a module on its way down.
    SetPlayerLoopSystemCallback(kFixedUpdateSystem, nullptr);
    SetPlayerLoopSystemCallback(kUpdateSystem, nullptr);
    SetPlayerLoopSystemCallback(kResetInterpolationSystem, nullptr);
    GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>().Unregister(&ReleaseEmptyScenes);
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Unregister(&ReleaseManagedCaches);

    PhysicsSDKState& state = GetPhysicsSDKState();
    // After a start without a physics object the transform systems and the scene map stay.
    // CreateDefaultScene and RegisterTransformSystems check for this and reuse them.
    if (state.physics == nullptr)
        return;
    // Physics materials hold kit materials: none exist while their class is
    // not part of the build.
    UnregisterTransformSystems();
    state.visualDebuggerTransport = nullptr;
    // Components that outlive the module let go of their kit objects first:
    // colliders before bodies, so no shape is left on a released body.
    if (HasTypeRegistry())
        for (const RuntimeTypeRecord* type : {Collider::GetTypeStatic(), Rigidbody::GetTypeStatic()})
        {
            // A new list for each pass, so it holds one kind of object only; the casts below
            // choose by the pass's type and rely on that.
            dynamic_array<Object*> live(kMemTempAlloc);
            Object::FindObjectsOfType(type, live, false);
            for (Object* object : live)
            {
                if (type == Collider::GetTypeStatic())
                    static_cast<Collider*>(object)->Cleanup();
                else
                    static_cast<Rigidbody*>(object)->ReleaseKitBody(false);
            }
        }
    if (registry.scenes != nullptr)
    {
        // Erases the default scene from the map as well, so the loop below can't meet it and free
        // it a second time.
        DestroySceneRecord(registry.defaultScene);
        registry.defaultScene = kInvalidPhysicsSceneHandle;
        // Scenes made after the default one go with the map.
        for (auto& entry : *registry.scenes)
            if (PhysicsSceneData* scene = entry.second)
            {
                scene->~PhysicsSceneData();
                FreeWithLabel(scene, kMemPhysics);
            }
        // The map stores bare pointers, so its destructor would not free the scenes; the loop has
        // to come first.
        registry.scenes->~IntKeyHashMap<PhysicsSceneData*>();
        FreeWithLabel(registry.scenes, kMemPhysics);
        // Null tells the next CreateDefaultScene to build a new map.
        registry.scenes = nullptr;
    }
    // Cooking may be missing, as its creation is not checked at the start.
    if (state.cooking != nullptr)
    {
        state.cooking->release();
        state.cooking = nullptr;
    }
    // The extensions were opened on the physics object, so they are closed while it still exists.
    // The kit pointer is set whenever physics is, which the early return above has established.
    state.kit->closeExtensions();
    state.physics->release();
    state.physics = nullptr;
    state.visualDebugger = nullptr;
    if (state.foundation != nullptr)
    {
        // Last of all, since physics and cooking were created from it.
        state.foundation->release();
        state.foundation = nullptr;
    }
}

namespace
{
    // Seven component classes that need a Transform and seven that need a
    // Rigidbody; pairs whose classes are not part of the build are skipped.
    const char* const kRequirementNames[14][2] = {
        {"Rigidbody", "Transform"},          {"Collider", "Transform"},         {"BoxCollider", "Transform"},
        {"SphereCollider", "Transform"},     {"CapsuleCollider", "Transform"},  {"MeshCollider", "Transform"},
        {"CharacterController", "Transform"}, {"ConstantForce", "Rigidbody"},   {"Joint", "Rigidbody"},
        {"HingeJoint", "Rigidbody"},         {"FixedJoint", "Rigidbody"},       {"SpringJoint", "Rigidbody"},
        {"CharacterJoint", "Rigidbody"},     {"ConfigurableJoint", "Rigidbody"},
    };
    // Empty until RegisterPhysicsModule fills it. The descriptor below points straight at this
    // array, so it must live as long as the process does.
    ComponentRequirement s_Requirements[14] = {};
    // Its address also identifies the module in the list of registered descriptors.
    ModuleComponentRequirements s_Descriptor = {s_Requirements, 14};

    void ModuleRegistered() {}
    // Stays true across an unload. For load, unload, load the interface object is built twice,
    // because the clean-up frees it, but the script bindings are registered once.
    bool s_BindingsRegistered = false;
    void ModuleInitialize()
    {
        RegisterPhysicsModuleInterface();
        if (s_BindingsRegistered)
            return;
        s_BindingsRegistered = true;
        RegisterPhysicsScriptingBindings();
    }
    void ModuleCleanup() { UnregisterPhysicsModuleInterface(); }
}

void RegisterPhysicsModule()
{
    // A second call finds the descriptor's address in the list and leaves, so the module's
    // callbacks are not registered twice.
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == &s_Descriptor)
            return;
    for (int i = 0; i < 14; ++i)
    {
        // Names are resolved now and not again later, so the component types must be registered
        // before this call. A name that isn't found, or a missing registry, leaves null in the
        // entry.
        s_Requirements[i].component = HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(kRequirementNames[i][0]) : nullptr;
        s_Requirements[i].required = HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(kRequirementNames[i][1]) : nullptr;
    }
    RegisterModuleLifecycle(&s_Descriptor, &ModuleRegistered, &ModuleInitialize, &ModuleCleanup);
}

// Registers the component types before the manager's own. The manager's record carries
// InitializeClass and CleanupClass, so the kit's start and stop follow the type's class
// initialisation and clean-up.
void RegisterPhysicsManagerType()
{
    RegisterRigidbodyType();
    RegisterColliderTypes();
    RegisterMeshColliderType();
    RegisterCharacterControllerType();
    RegisterTypeWithModule(PhysicsManager::s_TypeRecord, "Physics", ProduceHelper<PhysicsManager>, &PhysicsManager::InitializeClass,
                           nullptr, &PhysicsManager::CleanupClass);
}
