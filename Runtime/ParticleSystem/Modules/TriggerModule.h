#pragma once

// What happens to particles inside or outside a set of colliders, and when
// they enter or leave them.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

#include "Runtime/Utilities/DynamicArray.h"

namespace Vezoz
{
class Component;
}
class ParticleStorage;
struct ParticleSystemUpdateContext;

class TriggerModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxCollisionShapes = 6;

    explicit TriggerModule(MemLabelId = kMemParticles) { TriggerModule::Reset(); }

    static const char* GetTypeString() { return "TriggerModule"; }

    // The colliders are kept.
    void Reset() override
    {
        enabled = false;
        inside = 1;
        outside = enter = exit = 0;
        radiusScale = 1.0f;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kShapes[kMaxCollisionShapes] = {"collisionShape0", "collisionShape1", "collisionShape2",
                                                                  "collisionShape3", "collisionShape4", "collisionShape5"};
        transfer.SetVersion(1);
        TransferEnabled(transfer);
        for (int i = 0; i < kMaxCollisionShapes; ++i)
            transfer.Transfer(collisionShapes[i], kShapes[i]);
        for (auto [action, name] : {std::pair<std::int32_t*, const char*>{&inside, "inside"}, {&outside, "outside"}, {&enter, "enter"}, {&exit, "exit"}})
        {
            transfer.Transfer(*action, name);
            *action = std::clamp(*action, 0, 2);
        }
        transfer.Transfer(radiusScale, "radiusScale");
        if (radiusScale < 0.0001f)
            radiusScale = 0.0001f;
    }

    // Classifies the particles [first, end) against the volumes and applies
    // the four actions (update job).
    void Update(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end, float dt) const;
    // Appends the index to list (when given) and fires the trigger
    // sub-emitters for the particle.
    static void RecordParticle(dynamic_array<std::uint32_t>* list, size_t index, ParticleSystemUpdateContext& context,
                               ParticleStorage& storage);
    // The colliders of the six references, at most one per reference: the
    // first 3D or 2D collider of the referenced component's game object.
    int GatherColliders(Vezoz::Component* colliders3D[kMaxCollisionShapes], int& count3D,
                        Vezoz::Component* colliders2D[kMaxCollisionShapes], int& count2D) const;

    // 0 ignore, 1 kill, 2 callback.
    std::int32_t inside;
    std::int32_t outside;
    std::int32_t enter;
    std::int32_t exit;
    float radiusScale;
    PPtr<Vezoz::Component> collisionShapes[kMaxCollisionShapes];
};
