// Reads arbitrary bytes as a stored mesh collider (the first byte picks the
// reader: bit 0 the type tree, bit 1 with it the other byte order), then
// gives what was read to live colliders on a kinematic body, on a dynamic
// body and on a static actor over a small mesh, and steps their scene. A
// concave collider must never end up with a shape on a dynamic body or as a
// trigger.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
    Mesh* MeshColliderFuzzMesh()
    {
        static const Vector3f points[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
        static const uint32_t triangles[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 4};
        Mesh* mesh = CreateObjectOfType<Mesh>();
        mesh->SetVertices(points, 5);
        mesh->SetIndices(triangles, 12, 0, kMeshTopologyTriangles, 0, 0);
        return mesh;
    }

    void CheckMeshCollider(const MeshCollider& collider)
    {
        if (collider.GetShape() == nullptr || collider.GetConvex())
            return;
        if (collider.GetIsTrigger())
            std::abort();
        const Rigidbody* body = collider.GetAttachedRigidbody();
        if (body != nullptr && !body->GetIsKinematic())
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    MeshCollider* stored = CreateObjectOfType<MeshCollider>();
    stored->Reset();
    ReadStoredObject(*stored, data, size);
    stored->CheckConsistency();

    Mesh* mesh = MeshColliderFuzzMesh();
    GameObject* kinematic = CreateGameObject("FuzzedKinematic", true, 0, "Transform", nullptr);
    static_cast<Rigidbody*>(AddComponent(*kinematic, Rigidbody::GetTypeStatic(), nullptr, nullptr))->SetIsKinematic(true);
    GameObject* moving = CreateGameObject("FuzzedBody", true, 0, "Transform", nullptr);
    AddComponent(*moving, Rigidbody::GetTypeStatic(), nullptr, nullptr);
    GameObject* still = CreateGameObject("FuzzedStatic", true, 0, "Transform", nullptr);
    for (GameObject* go : {kinematic, moving, still})
    {
        auto* collider = static_cast<MeshCollider*>(AddComponent(*go, MeshCollider::GetTypeStatic(), nullptr, nullptr));
        collider->SetCookingOptions(stored->GetCookingOptions());
        collider->SetConvex(stored->GetConvex());
        collider->SetIsTrigger(stored->GetIsTrigger());
        collider->SetSharedMesh(mesh->GetInstanceID());
        CheckMeshCollider(*collider);
        collider->ClosestPoint(Vector3f(2, 2, 2));
        collider->GetWorldBounds();
    }
    static_cast<Rigidbody*>(kinematic->QueryComponent<Rigidbody>())->SetIsKinematic(false);
    CheckMeshCollider(*kinematic->QueryComponent<MeshCollider>());
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Simulate(manager->GetDefaultPhysicsSceneHandle(), 0.02f);
    DestroyObjectHighLevel(kinematic, true);
    DestroyObjectHighLevel(moving, true);
    DestroyObjectHighLevel(still, true);
    DestroySingleObject(mesh);
    DestroySingleObject(stored);
    return 0;
}
