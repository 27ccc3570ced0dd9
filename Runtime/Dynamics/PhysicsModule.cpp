/*
 * Passes the engine's 3D physics requests on to whichever object holds the answer: the physics
 * manager, the scene registry, the raycaster, a rigid body or the kit. One object does this.
 * Registering builds it in physics memory and publishes it through SetIPhysics; unregistering
 * withdraws and frees it. It has no state of its own, so the manager or registry is looked up
 * afresh on each call, and a missing manager gives a neutral result such as an invalid handle or
 * false. Kit meshes and collision records cross the interface as void pointers, so the caller must
 * pass the right kind.
 */
#include "Runtime/Dynamics/PhysicsModule.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/PhysicsScriptingClasses.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SimulationReports.h"

namespace
{
    // Owns the one module object; null while unregistered, which is also how the two functions at
    // the end detect a repeated call.
    PhysicsModule* s_PhysicsModule = nullptr;

    const Rigidbody* AsRigidbody(const Vezoz::Component& body)
    {
        return body.Is<Rigidbody>() ? static_cast<const Rigidbody*>(&body) : nullptr;
    }
}

// Fills the description for box and mesh colliders and answers false for other kinds. The
// collider, rotation and mesh fields are written before the kind is known, so after a false answer
// the description may be half filled and must not be read.
bool PhysicsModule::DescribeCollider(Vezoz::Component* component, PhysicsColliderDescription& description)
{
    if (component == nullptr || !component->Is<Collider>())
        return false;
    Transform* transform = component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return false;
    auto put = [](float out[], const Vector3f& v) {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    };
    const Quaternionf rotation = transform->GetRotation();
    description.collider = component;
    description.rotation[0] = rotation.x;
    description.rotation[1] = rotation.y;
    description.rotation[2] = rotation.z;
    description.rotation[3] = rotation.w;
    description.mesh = nullptr;
    if (component->Is<BoxCollider>())
    {
        auto* box = static_cast<BoxCollider*>(component);
        description.kind = 1;
        put(description.position, transform->TransformPoint(box->GetCenter()));
        // Doubles the extents into full edge lengths: extents of 0.5, 1 and 2 give a size of 1, 2
        // and 4.
        put(description.size, box->GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f)) * 2.0f);
        return true;
    }
    if (component->Is<MeshCollider>())
    {
        Mesh* mesh = static_cast<MeshCollider*>(component)->GetSharedMesh();
        if (mesh == nullptr)
            return false;
        const Matrix4x4f m = transform->GetLocalToWorldMatrix();
        description.kind = 0;
        put(description.position, transform->GetPosition());
        put(description.size, Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2)));
        description.mesh = reinterpret_cast<Object*>(mesh);
        return true;
    }
    return false;
}

// Appends to the caller's list without clearing it, so results of several calls can be gathered.
// The filter works on a temporary list and leaves entries already in the caller's list alone.
void PhysicsModule::GetCollidersOfGameObject(GameObject& gameObject, bool includeInactive, bool includeDisabled,
                                             dynamic_array<Vezoz::Component*>& colliders)
{
    dynamic_array<Vezoz::Component*> found(kMemTempAlloc);
    GetComponentsInChildren(gameObject, includeInactive, Collider::GetTypeStatic(), found);
    if (!includeDisabled)
        for (size_t i = 0; i < found.size();)
        {
            if (!static_cast<Collider*>(found[i])->GetEnabled())
            {
                // The last entry fills the gap and the index stays put, so the moved entry is
                // tested next. With B disabled, A B C D becomes A D C: cheap, but the order is not
                // kept.
                found[i] = found.back();
                found.pop_back();
            }
            else
                ++i;
        }
    for (Vezoz::Component* collider : found)
        colliders.push_back(collider);
}

void PhysicsModule::GetGravity(float gravity[3])
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager the caller still gets a usable gravity, 9.81 downwards on y.
    const Vector3f g = manager != nullptr ? manager->m_Gravity : Vector3f(0.0f, -9.81f, 0.0f);
    gravity[0] = g.x;
    gravity[1] = g.y;
    gravity[2] = g.z;
}

ScriptingObjectPtr PhysicsModule::ConvertCollisionToManaged(void* collision)
{
    if (collision == nullptr)
        return nullptr;
    return ::ConvertCollisionToManaged(*static_cast<const CollisionRecord*>(collision));
}

int PhysicsModule::CreatePhysicsScene()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->CreatePhysicsScene() : kInvalidPhysicsSceneHandle;
}

void PhysicsModule::DestroyPhysicsScene(int handle)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->DestroyPhysicsScene(handle);
}

int PhysicsModule::GetDefaultPhysicsSceneHandle()
{
    // Read from the registry and not the manager, so it answers even while no manager is loaded.
    return GetPhysicsSceneRegistry().defaultScene;
}

void PhysicsModule::GetRigidbodyVelocity(const Vezoz::Component& body, float velocity[3])
{
    const Rigidbody* rigidbody = AsRigidbody(body);
    const Vector3f v = rigidbody != nullptr ? rigidbody->GetVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
    velocity[0] = v.x;
    velocity[1] = v.y;
    velocity[2] = v.z;
}

bool PhysicsModule::IsRigidbodyUnusableForVelocity(const Vezoz::Component& body)
{
    const Rigidbody* rigidbody = AsRigidbody(body);
    // A component that is no rigid body counts as unusable too; that test comes first and keeps
    // the null pointer from being followed.
    return rigidbody == nullptr || rigidbody->GetIsKinematic();
}

// The game object only selects the physics scene to search; the origin and direction come from the
// ray. Null means no scene, no raycaster or no hit, and the caller can't tell these apart.
GameObject* PhysicsModule::RaycastClosestGameObject(const GameObject& from, const Ray& ray, float distance, uint32_t layerMask)
{
    const PhysicsSceneData* scene = PhysicsManager::GetPhysicsSceneOfGameObject(from);
    IRaycast* raycast = GetIRaycast();
    if (scene == nullptr || raycast == nullptr)
        return nullptr;
    RaycastHit hit;
    if (!raycast->Raycast(scene->m_Handle, ray, layerMask, 0, hit, distance))
        return nullptr;
    return raycast->GetHitGameObject(hit);
}

void PhysicsModule::PrebakeCollisionMesh(Mesh& mesh)
{
    // Only while the kit runs: a mesh loading without it cooks nothing.
    if (GetKitPhysics() != nullptr)
        ::PrebakeCollisionMesh(mesh);
}

// The pointer carries no type, so triangle and convex meshes have a release method each; passing
// one kind to the other's method would cast it to the wrong class.
void PhysicsModule::ReleaseKitTriangleMesh(void* mesh)
{
    if (mesh != nullptr)
        static_cast<kit3d::TriangleMesh*>(mesh)->release();
}

void PhysicsModule::ReleaseKitConvexMesh(void* mesh)
{
    if (mesh != nullptr)
        static_cast<kit3d::ConvexMesh*>(mesh)->release();
}

void* PhysicsModule::CreateKitMeshFromCookedBytes(bool convex, const void* bytes, uint32_t size)
{
    // The leading :: selects the free function. Without it the name would find this method, whose
    // parameters are the same, and the call would recurse without end.
    return ::CreateKitMeshFromCookedBytes(convex, bytes, size);
}

void PhysicsModule::FreeCookedBytes(void* buffer)
{
    // The buffer must come from new uint8_t[]; null is allowed, since delete[] ignores it.
    delete[] static_cast<uint8_t*>(buffer);
}

void PhysicsModule::AutoSyncTransforms()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AutoSyncTransforms();
}

bool PhysicsModule::GetAutoSyncTransforms()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetAutoSyncTransforms();
}

void PhysicsModule::SetAutoSyncTransforms(bool on)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetAutoSyncTransforms(on);
}

bool PhysicsModule::IsDefaultPhysicsSceneHandle(int handle)
{
    return handle == GetPhysicsSceneRegistry().defaultScene;
}

int PhysicsModule::GetPhysicsSceneHandleOfGameObject(const GameObject& gameObject)
{
    const PhysicsSceneData* scene = PhysicsManager::GetPhysicsSceneOfGameObject(gameObject);
    return scene != nullptr ? scene->m_Handle : GetPhysicsSceneRegistry().defaultScene;
}

void RegisterPhysicsModuleInterface()
{
    if (s_PhysicsModule != nullptr)
        return;
    // Memory and object are made in two steps, so the object can't be given to delete:
    // UnregisterPhysicsModuleInterface runs the destructor and frees under the same label.
    void* memory = AllocateWithOptions(sizeof(PhysicsModule), 16, kMemPhysics, 0);
    s_PhysicsModule = new (memory) PhysicsModule();
    SetIPhysics(s_PhysicsModule);
}

void UnregisterPhysicsModuleInterface()
{
    if (s_PhysicsModule == nullptr)
        return;
    // Clears the interface only if it still points to this object, so another implementation set
    // since stays in place. This comes before the destructor, so the slot never points to a
    // destroyed object.
    if (GetIPhysics() == s_PhysicsModule)
        SetIPhysics(nullptr);
    s_PhysicsModule->~PhysicsModule();
    FreeWithLabel(s_PhysicsModule, kMemPhysics);
    s_PhysicsModule = nullptr;
}
