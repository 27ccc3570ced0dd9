#pragma once

// Prepared effect objects (the player's direct children, each with an
// EffectItem giving its duration) shown one at a time on request for their
// duration in real time. The state machine plays its transitions here.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{

    class EffectItem : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(EffectItem, VezozEngine::MonoBehaviour)
    public:
        float duration = 2.0f;
        float get_Duration() const { return duration; }
        static void Bind(mrt::ClassBuilder<EffectItem>& c);
    };

    class EffectPlayer : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(EffectPlayer, VezozEngine::MonoBehaviour)
    public:
        EffectPlayer();

        bool get_IsPlaying() const { return m_IsPlaying; }
        void set_IsPlaying(bool value) { m_IsPlaying = value; }

        // Runs at the behaviour's wake-up: registers and hides the children.
        void RegisterEffects();
        // Half the effect's duration; 0 with an error for an unknown name.
        float Play(const mrt::Ref<mrt::String>& effectName);
        float GetHalfDuration(const mrt::Ref<mrt::String>& effectName);
        mrt::Enumerator DeactivateAfter(mrt::Ref<EffectItem> effect, float seconds);

        static void Bind(mrt::ClassBuilder<EffectPlayer>& c);

    private:
        mrt::Ref<Logger> m_Logger;
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<EffectItem>>> m_Effects;
        bool m_IsPlaying = false;
    };
}
