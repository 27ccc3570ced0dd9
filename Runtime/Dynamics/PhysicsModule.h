#pragma once

// The 3D physics module as the rest of the engine reaches it: one object,
// registered as the IPhysics interface while the module is loaded, that
// forwards to the physics manager, the rigid body and the managed collision.

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"

class PhysicsModule : public IPhysics
{
public:
    bool DescribeCollider(Vezoz::Component* collider, PhysicsColliderDescription& description) override;
    void GetCollidersOfGameObject(GameObject& gameObject, bool includeInactive, bool includeDisabled,
                                  dynamic_array<Vezoz::Component*>& colliders) override;
    void GetGravity(float gravity[3]) override;
    ScriptingObjectPtr ConvertCollisionToManaged(void* collision) override;
    int CreatePhysicsScene() override;
    void DestroyPhysicsScene(int handle) override;
    int GetDefaultPhysicsSceneHandle() override;
    void GetRigidbodyVelocity(const Vezoz::Component& body, float velocity[3]) override;
    bool IsRigidbodyUnusableForVelocity(const Vezoz::Component& body) override;
    GameObject* RaycastClosestGameObject(const GameObject& from, const Ray& ray, float distance, uint32_t layerMask) override;
    void PrebakeCollisionMesh(Mesh& mesh) override;
    void ReleaseKitTriangleMesh(void* mesh) override;
    void ReleaseKitConvexMesh(void* mesh) override;
    void* CreateKitMeshFromCookedBytes(bool convex, const void* bytes, uint32_t size) override;
    void FreeCookedBytes(void* buffer) override;
    void AutoSyncTransforms() override;
    bool GetAutoSyncTransforms() override;
    void SetAutoSyncTransforms(bool on) override;
    bool IsDefaultPhysicsSceneHandle(int handle) override;
    int GetPhysicsSceneHandleOfGameObject(const GameObject& gameObject) override;
};

// Registers the module's object as the interface once; the unload frees it.
void RegisterPhysicsModuleInterface();
void UnregisterPhysicsModuleInterface();
