// Reads arbitrary bytes as a stored character controller (the first byte
// picks the reader: bit 0 the type tree, bit 1 with it the other byte
// order), then gives the settings to a live controller over a floor and
// moves it. Whatever the settings, a controller that exists must have a
// positive, finite capsule, and moves must leave the transform finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    CharacterController* stored = CreateObjectOfType<CharacterController>();
    stored->Reset();
    ReadStoredObject(*stored, data, size);
    stored->CheckConsistency();

    GameObject* floor = CreateGameObject("FuzzedFloor", true, 0, "Transform", nullptr);
    static_cast<BoxCollider*>(AddComponent(*floor, BoxCollider::GetTypeStatic(), nullptr, nullptr))->SetSize(Vector3f(50, 1, 50));
    GameObject* go = CreateGameObject("FuzzedController", true, 0, "Transform", nullptr);
    go->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 3, 0));
    go->SetActive(false);
    auto* controller = static_cast<CharacterController*>(AddComponent(*go, CharacterController::GetTypeStatic(), nullptr, nullptr));
    // The stored settings, as a loaded controller has them.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*stored, bytes);
    ReadObjectFromBuffer(*controller, bytes);
    go->SetActive(true);
    if (controller->GetKitController() != nullptr)
    {
        float radius = 0.0f, height = 0.0f;
        controller->GetScaledRadiusAndHeight(radius, height);
        if (!(radius > 0.0f) || !(height > 0.0f) || !std::isfinite(radius) || !std::isfinite(height))
            std::abort();
        for (const Vector3f& move : {Vector3f(0, -5, 0), Vector3f(2, -0.1f, 1), Vector3f(0, 1, 0)})
        {
            controller->Move(move);
            const Vector3f p = go->QueryComponent<Transform>()->GetPosition();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                std::abort();
        }
        controller->GetWorldBounds();
    }
    DestroyObjectHighLevel(go, true);
    DestroyObjectHighLevel(floor, true);
    DestroySingleObject(stored);
    return 0;
}
