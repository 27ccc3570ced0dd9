// Reads arbitrary bytes as a stored rigid body (the first byte picks the
// reader: bit 0 the type tree, bit 1 with it the other byte order), runs the
// consistency check a load runs, then applies what was read to a live body
// with a box on an active game object and steps its scene twice. A damaged
// mass must become one the kit takes; damaged modes, constraints and
// interpolation must not reach the kit as anything but its own values.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    Rigidbody* stored = CreateObjectOfType<Rigidbody>();
    stored->Reset();
    ReadStoredObject(*stored, data, size);
    stored->CheckConsistency();
    if (!(stored->GetMass() >= 1e-7f))
        std::abort();

    PhysicsManager* manager = GetPhysicsManagerPtr();
    GameObject* go = CreateGameObject("Fuzzed", true, 0, "Transform", nullptr);
    auto* body = static_cast<Rigidbody*>(AddComponent(*go, Rigidbody::GetTypeStatic(), nullptr, nullptr));
    AddComponent(*go, BoxCollider::GetTypeStatic(), nullptr, nullptr);
    body->SetMass(stored->GetMass());
    body->SetDrag(stored->GetDrag());
    body->SetAngularDrag(stored->GetAngularDrag());
    body->SetUseGravity(stored->GetUseGravity());
    body->SetIsKinematic(stored->GetIsKinematic());
    body->SetInterpolation(stored->GetInterpolation());
    body->SetConstraints(stored->GetConstraints());
    body->SetCollisionDetectionMode(stored->GetCollisionDetectionMode());
    if (!(body->GetMass() >= 1e-7f && body->GetMass() <= 1e9f))
        std::abort();
    if (manager != nullptr)
    {
        manager->Simulate(manager->GetDefaultPhysicsSceneHandle(), 0.02f);
        manager->Simulate(manager->GetDefaultPhysicsSceneHandle(), 0.02f);
        manager->Update();
    }
    DestroyObjectHighLevel(go, true);
    DestroySingleObject(stored);
    return 0;
}
