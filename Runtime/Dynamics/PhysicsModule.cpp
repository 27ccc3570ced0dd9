#include "Runtime/Dynamics/PhysicsModule.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/PhysicsScriptingClasses.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SimulationReports.h"

namespace
{
    PhysicsModule* s_PhysicsModule = nullptr;

    const Rigidbody* AsRigidbody(const Vezoz::Component& body)
    {
        return body.Is<Rigidbody>() ? static_cast<const Rigidbody*>(&body) : nullptr;
    }
}

void PhysicsModule::GetGravity(float gravity[3])
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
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
    return rigidbody == nullptr || rigidbody->GetIsKinematic();
}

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
    return ::CreateKitMeshFromCookedBytes(convex, bytes, size);
}

void PhysicsModule::FreeCookedBytes(void* buffer)
{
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
    void* memory = AllocateWithOptions(sizeof(PhysicsModule), 16, kMemPhysics, 0);
    s_PhysicsModule = new (memory) PhysicsModule();
    SetIPhysics(s_PhysicsModule);
}

void UnregisterPhysicsModuleInterface()
{
    if (s_PhysicsModule == nullptr)
        return;
    if (GetIPhysics() == s_PhysicsModule)
        SetIPhysics(nullptr);
    s_PhysicsModule->~PhysicsModule();
    FreeWithLabel(s_PhysicsModule, kMemPhysics);
    s_PhysicsModule = nullptr;
}
