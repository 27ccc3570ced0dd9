#pragma once

// Holds the particle system the office plays for its effect.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/ParticleSystem/ParticleSystem.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    // Holds the particle system the office plays.
    class EffectHolder : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(EffectHolder, VezozEngine::MonoBehaviour)
    public:
        mrt::Ref<VezozEngine::ParticleSystem> particles;
        // With its children; a missing or destroyed system plays nothing.
        void Play();
        static void Bind(mrt::ClassBuilder<EffectHolder>& c);
    };
}
