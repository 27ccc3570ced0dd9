#pragma once

// The project's 3D physics settings, loaded from the global managers into
// manager slot 9: world gravity, the default material, thresholds, solver
// iteration defaults, query options, contact generation, the broad phase and
// its world bounds, which pairs of the 32 layers may touch and the
// simulation switches. Its class initialisation starts the physics kit and
// its clean-up stops it (PhysicsModuleStartup.cpp).

#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Public/PhysicsSceneHandle.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class Collider;
class GameObject;
class PhysicsSceneData;
class Rigidbody;
class Transform;
struct DeferredPhysicsMessage;
struct InterpolationEntry;
namespace kit3d
{
class Cooking;
struct FilterData;
}

// A reference to a physics material; stored under the material's type name.
// The material class is not part of this build yet, so it never resolves.
struct PhysicMaterialPPtr : public PPtr<Object>
{
    static const char* GetTypeString() { return "PPtr<PhysicMaterial>"; }
};

class PhysicsManager : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kVersion = 10;
    static constexpr int kLayerCount = 32;

    explicit PhysicsManager(MemLabelId label);
    ~PhysicsManager() override;

    void Reset() override;
    void AwakeAfterLoad(int mode) override;

    // Start-up and shutdown of the kit (PhysicsModuleStartup.cpp).
    static void InitializeClass();
    static void CleanupClass();

    // A value of zero or below logs an error and keeps the old one; nothing
    // while physics is not loaded.
    void SetDefaultContactOffset(float offset);
    void SetClothInterCollisionDistance(float distance);
    void SetClothInterCollisionStiffness(float stiffness);
    // True when the two layers must not touch. A layer outside 0..31 logs an
    // error and answers false (the pair collides).
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // The default material onto the kit's first material, else the built-in
    // 0.6 / 0.6 / 0.
    void ApplyDefaultMaterial();

    // Scenes by handle; handles count on and are never given out twice.
    virtual PhysicsSceneHandle CreatePhysicsScene();
    virtual void DestroyPhysicsScene(PhysicsSceneHandle handle);
    virtual bool IsDefaultPhysicsSceneHandle(PhysicsSceneHandle handle) const;
    virtual PhysicsSceneHandle GetDefaultPhysicsSceneHandle() const;
    static PhysicsSceneData* GetPhysicsScene(PhysicsSceneHandle handle);

    // The scene of the game object's loaded scene, else the default one.
    static PhysicsSceneData* GetPhysicsSceneOfGameObject(const GameObject& gameObject);
    // Scenes whose kit scene holds no actor get a fresh one.
    static void ReleaseEmptyScenes();

    // The fixed step of the default scene while automatic simulation is on.
    void FixedUpdate();
    // One step of the scene: deferred messages, transform sync, the kit step
    // on the job queue while the main thread waits, the fetch, the pose
    // write-back by depth and the reports.
    void Simulate(PhysicsSceneHandle handle, float step);
    // Pending transform edits to the kit.
    void SyncTransforms();
    void AutoSyncTransforms();
    // Interpolated and extrapolated poses between steps (default scene).
    void Update();
    void ResetInterpolatedTransformPosition();
    void InterpolateRigidbody(InterpolationEntry& entry, float factor, float elapsed);
    // Elapsed time over the last step's length, in 0..1.
    static float InterpolationFactor(double elapsed, float stepLength);
    // Jobs that may read the kit scene; none run between steps here.
    void CompletePendingJobs() {}

    // Enabled colliders per game object switch its transform's collider
    // interests on with the first and off with the last.
    void ChangeColliderCount(Collider& collider, bool add);
    int GetColliderCount(const GameObject* gameObject) const;
    void SetRigidbodyInterest(Rigidbody& body, bool on);
    // True when either shape's collider ignores the other's.
    static bool GetIgnoreCollision(const kit3d::FilterData& a, const kit3d::FilterData& b);

    void AddDeferredMessage(DeferredPhysicsMessage& message);
    void RemoveDeferredMessage(DeferredPhysicsMessage& message);
    size_t GetDeferredMessageCount() const { return m_DeferredMessages.size(); }
    // Whether the last interpolation sorted its bodies in a heap block.
    bool LastInterpolationUsedHeap() const { return m_LastInterpolationUsedHeap; }

    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    int32_t GetDefaultSolverIterations() const { return m_DefaultSolverIterations; }
    int32_t GetDefaultSolverVelocityIterations() const { return m_DefaultSolverVelocityIterations; }
    bool GetAutoSyncTransforms() const { return m_AutoSyncTransforms; }
    void SetAutoSyncTransforms(bool on) { m_AutoSyncTransforms = on; }
    bool GetReuseCollisionCallbacks() const { return m_ReuseCollisionCallbacks; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    Object* GetDefaultMaterialObject() const { return m_DefaultMaterialObject; }

    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    PhysicMaterialPPtr m_DefaultMaterial;
    int32_t m_DefaultSolverIterations;
    int32_t m_DefaultSolverVelocityIterations;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    bool m_InterpolationEnabled;
    int32_t m_ContactsGeneration;
    bool m_QueriesHitBackfaces;
    bool m_AutoSimulation;
    bool m_AutoSyncTransforms;
    bool m_ReuseCollisionCallbacks;
    float m_ClothInterCollisionDistance;
    float m_ClothInterCollisionStiffness;
    bool m_ClothInterCollisionSettingsToggle;
    int32_t m_ContactPairsMode;
    int32_t m_BroadphaseType;
    AABB m_WorldBounds;
    int32_t m_WorldSubdivisions;
    int32_t m_FrictionType;
    bool m_EnableEnhancedDeterminism;
    bool m_EnableUnifiedHeightmaps;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The manager's own cooking object (made with the manager, from the
    // kit's foundation; none while there is no foundation).
    kit3d::Cooking* GetFastCooker() const { return m_FastCooker; }

private:
    void LogDeferredMessages();
    void WriteBackPoses(PhysicsSceneData& scene);
    void ClearStepTransformChanges();
    void SetColliderTransformInterest(Transform& transform, bool on);

    Object* m_DefaultMaterialObject = nullptr;
    kit3d::Cooking* m_FastCooker = nullptr;
    dynamic_array<DeferredPhysicsMessage*> m_DeferredMessages;
    dynamic_array<std::pair<int32_t, int32_t>> m_ColliderCounts;
    bool m_LastInterpolationUsedHeap = false;
};

// The manager of slot 9; null while none is loaded.
PhysicsManager* GetPhysicsManagerPtr();
void RegisterPhysicsManagerType();
// The physics module's component requirements and load callbacks.
void RegisterPhysicsModule();
