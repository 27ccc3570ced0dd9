// Reads arbitrary bytes as a stored box collider (the first byte picks the
// reader: bit 0 the type tree, bit 1 with it the other byte order), then
// gives what was read to a live box on a body and to a static one and steps
// their scene. Whatever the stored size and centre, the kit's box must have
// finite half extents of at least 2^-23.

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

namespace
{
    void CheckBox(const BoxCollider& box)
    {
        if (box.GetShape() == nullptr)
            return;
        const kit3d::Vec3 half = box.GetShape()->getBoxGeometry().halfExtents;
        for (float h : {half.x, half.y, half.z})
            if (!std::isfinite(h) || h < 1.1920929e-7f)
                std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    BoxCollider* stored = CreateObjectOfType<BoxCollider>();
    stored->Reset();
    ReadStoredObject(*stored, data, size);
    stored->CheckConsistency();

    GameObject* moving = CreateGameObject("FuzzedBody", true, 0, "Transform", nullptr);
    AddComponent(*moving, Rigidbody::GetTypeStatic(), nullptr, nullptr);
    GameObject* still = CreateGameObject("FuzzedStatic", true, 0, "Transform", nullptr);
    for (GameObject* go : {moving, still})
    {
        auto* box = static_cast<BoxCollider*>(AddComponent(*go, BoxCollider::GetTypeStatic(), nullptr, nullptr));
        box->SetIsTrigger(stored->GetIsTrigger());
        box->SetSize(stored->GetSize());
        box->SetCenter(stored->GetCenter());
        box->SetEnabled(stored->GetEnabled());
        box->SetEnabled(true);
        CheckBox(*box);
        box->GetWorldBounds();
    }
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Simulate(manager->GetDefaultPhysicsSceneHandle(), 0.02f);
    DestroyObjectHighLevel(moving, true);
    DestroyObjectHighLevel(still, true);
    DestroySingleObject(stored);
    return 0;
}
