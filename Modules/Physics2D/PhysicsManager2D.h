#pragma once

// The engine-wide owner of the 2D physics scenes and the IPhysics2D interface
// through which other modules reach 2D physics. Once per fixed update it
// moves bodies whose transforms game code changed, steps the default scene's
// world, writes the poses back into the transforms parents first, and checks
// the joints; once per frame it interpolates poses between fixed steps.

#include <cstdint>

#include "Modules/Physics2D/PhysicsSceneData2D.h"
#include "Modules/Physics2D/Public/PhysicsSceneHandle2D.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/DenseHashMap.h"

class PhysicsManager2D : public IPhysics2D
{
public:
    explicit PhysicsManager2D(MemLabelId label);
    ~PhysicsManager2D() override;

    // IPhysics2D.
    void FixedUpdate() override;
    void Update() override;
    void SyncTransforms() override;
    void SetAutoSyncTransforms(bool on) override;
    bool GetAutoSyncTransforms() override;
    int CreatePhysicsScene() override;
    void DestroyPhysicsScene(int handle) override;
    bool IsDefaultPhysicsScene(int handle) override { return handle == m_DefaultSceneHandle; }
    int GetDefaultPhysicsSceneHandle() override { return m_DefaultSceneHandle; }
    int GetPhysicsSceneHandle(const GameObject& gameObject) override;
    // Transforms reach the bodies first when automatic sync is on.
    void GetRigidbodyVelocity(const Rigidbody2DLink& rigidbody, float velocity[2]) override;
    bool IsRigidbodyKinematic(const Rigidbody2DLink& rigidbody) override { return rigidbody.m_BodyType == kRigidbodyKinematic; }
    IPhysics2D* GetInterface() override { return this; }
    // The argument of a 2D collision message: a pair snapshot.
    ScriptingObjectPtr ConvertCollisionToManaged(void* collision) override;
    // The nearest collider a camera's picking ray meets on the colliders'
    // levels in the camera's 2D physics scene: its game object, or null.
    GameObject* RaycastClosestGameObject(const GameObject& from, const Ray& ray, float distance, uint32_t layerMask) override;
    void FindParticleCollisions(int sceneHandle, float timeStep, const ParticleCollisionBlock* blocks, int particleCount,
                                const ParticleCollisionParams& params, ParticleCollisionHitList& hits,
                                ParticleColliderForceList& forces) override;
    void SegmentHitsColliders(ParticleSegmentBlock* blocks, int blockCount, Collider2D* const* colliders, int colliderCount) override;
    void ApplyParticleForces(const ParticleColliderForce2D* forces, size_t count) override;

    // Null for a handle that names no scene.
    PhysicsSceneData2D* GetPhysicsScene(PhysicsSceneHandle2D handle) const;
    PhysicsSceneData2D* GetDefaultPhysicsScene() const { return m_DefaultScene; }
    PhysicsSceneData2D* GetGameObjectPhysicsScene(const GameObject& gameObject) { return GetPhysicsScene(GetPhysicsSceneHandle(gameObject)); }
    size_t GetPhysicsSceneCount() const { return m_Scenes.size(); }

    // One step; false when refused (a negative or non-finite step, or a call
    // from inside a step), true when it ran or had nothing to do.
    bool Simulate(PhysicsSceneData2D* scene, float timeStep);
    // The step's write-back: every body's pose into its transform, bucket by
    // bucket (parents first), the interpolation list rebuilt when asked.
    void WriteBackPoses(PhysicsSceneData2D& scene);
    // Bodies follow the transforms game code moved since the last step.
    void SyncTransformChanges();
    void ClearTransformChanges();
    // The in-between poses of one scene's interpolation list for the
    // fraction t and the elapsed time; the job count follows the worker
    // count given.
    static void InterpolatePoses(PhysicsSceneData2D& scene, float t, float elapsed, int workerCount);

    // The rigid body registered for the transform, if any.
    Rigidbody2DLink* GetRigidbodyOf(const Transform* transform) const { return FindRigidbody(transform); }
    // A rigid body joins (on) or leaves the simulation of a scene: its depth
    // bucket and its transform's interest in the change systems.
    void RegisterRigidbody(Rigidbody2DLink& body, PhysicsSceneData2D& scene, bool on);
    // The body leaves its scene and the manager without touching its
    // transform (which may be gone); its transform's interest stays.
    void ForgetRigidbody(Rigidbody2DLink& body);
    // Counts colliders per game object; the first and the last change the
    // transform's interest in the collider systems.
    void AddColliderTransform(Transform& transform);
    void RemoveColliderTransform(Transform& transform);
    // Every world gets the gravity; a non-zero gravity wakes every dynamic
    // body whose gravity scale is not 0.
    void SetGravity(const Vector2f& gravity);
    // Every scene's world takes the solver tunables.
    void SetSolverSettings(const b2::b2SolverSettings& settings);

    // The player-loop systems, the global callbacks, the change systems and
    // the default scene; and their removal.
    void RegisterCallbacks();
    void UnregisterCallbacks();
    // After a scene unload: empty scenes get fresh worlds.
    void ResetAllScenes();

    TransformChangeSystemHandle GetRigidbodyPositionSystem() const { return m_RigidbodyTransformChangeSystemHandle_T; }
    TransformChangeSystemHandle GetRigidbodyAnimSystem() const { return m_RigidbodyTransformChangeSystemHandle_Anim; }
    TransformChangeSystemHandle GetColliderSystem() const { return m_ColliderTransformChangeSystemHandle_TRS; }
    bool CallbacksRegistered() const { return m_CallbacksRegistered; }
    bool ReportedNonFiniteStep() const { return m_ReportedNonFiniteStep; }

private:
    void SyncRigidbody(Rigidbody2DLink& body, uint64_t mask);
    void WriteBack(PhysicsSceneData2D& scene, Rigidbody2DLink& body, int depth);
    static void OnRigidbodyParentChanged(const TransformAccess* accesses, uint32_t count);
    static void OnColliderParentChanged(const TransformAccess* accesses, uint32_t count);
    Rigidbody2DLink* FindRigidbody(const Transform* transform) const;
    // The bits of the four rigid-body change systems.
    uint64_t RigidbodySystems() const;
    void SetColliderInterest(Transform& transform, bool on);

    MemLabelId m_Label;
    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_T = -1;
    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_R = -1;
    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_S = -1;
    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_Anim = -1;
    TransformChangeSystemHandle m_ColliderTransformChangeSystemHandle_TRS = -1;
    TransformHierarchyChangeSystemHandle m_RigidbodyTransformChangeParentHierarchy = -1;
    TransformHierarchyChangeSystemHandle m_ColliderTransformChangeParentHierarchy = -1;
    // Collider components per game object instance id.
    IntKeyHashMap<int32_t> m_ColliderCounts;
    // Rigid bodies by their transform's instance id.
    IntKeyHashMap<Rigidbody2DLink*> m_Rigidbodies;
    IntKeyHashMap<PhysicsSceneData2D*> m_Scenes;
    uint32_t m_NextSceneHandle = 0;
    PhysicsSceneHandle2D m_DefaultSceneHandle = kInvalidPhysicsSceneHandle2D;
    // The default handle's scene, looked up once: every fixed step asks for it.
    PhysicsSceneData2D* m_DefaultScene = nullptr;
    bool m_CallbacksRegistered = false;
    bool m_ReportedNonFiniteStep = false;
    dynamic_array<TransformAccess> m_ChangedTransforms;
    dynamic_array<uint64_t> m_ChangedMasks;
};

// The registered manager; null before the module initialises.
PhysicsManager2D* GetPhysicsManager2D();
void CreatePhysicsManager2D();
void DestroyPhysicsManager2D();
// The transform's z angle in radians (the quaternion taken with w >= 0).
float GetZAngle(const Quaternionf& rotation);
// The rotation with its z angle replaced by the angle, its tilt kept.
Quaternionf RotateAboutZToAngle(const Quaternionf& rotation, float angle);
