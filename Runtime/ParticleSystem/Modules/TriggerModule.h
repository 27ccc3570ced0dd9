#pragma once

// What happens to particles inside or outside a set of colliders, and when
// they enter or leave them.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

namespace Vezoz
{
class Component;
}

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

    // 0 ignore, 1 kill, 2 callback.
    std::int32_t inside;
    std::int32_t outside;
    std::int32_t enter;
    std::int32_t exit;
    float radiusScale;
    PPtr<Vezoz::Component> collisionShapes[kMaxCollisionShapes];
};
