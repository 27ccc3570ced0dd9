#pragma once

// Components that drive an object's particle system from scripts: an
// attractor that takes over the live particles after a delay and pulls them
// to a target, slowing near it, and a stepper that keeps a system animating
// on unscaled time while the game is nearly paused.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/ParticleSystem/ParticleSystem.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    class ParticleAttractor : public CommonBehaviour
    {
        MRT_CLASS(ParticleAttractor, CommonBehaviour)
    public:
        static constexpr const char* kRotatedError = "ParticleAttractor must not be rotated.";
        using Particles = mrt::Array<VezozEngine::ParticleSystem::Particle>;

        ParticleAttractor();
        ~ParticleAttractor() override;

        mrt::Ref<Logger> logger;
        // Seconds of scaled time between BeginAttraction and the capture.
        float initDelay = 1.0f;
        VezozEngine::Vector3 targetOffset;
        float speed = 2.5f;

        VezozEngine::Vector3 get_TargetPosition() const { return m_TargetPosition; }
        void set_TargetPosition(VezozEngine::Vector3 value) { m_TargetPosition = value; }
        bool get_IsAttracting() const { return m_IsAttracting; }
        void set_IsAttracting(bool value) { m_IsAttracting = value; }
        mrt::Ref<VezozEngine::ParticleSystem> get_AttractedSystem() const { return m_AttractedSystem; }
        void set_AttractedSystem(const mrt::Ref<VezozEngine::ParticleSystem>& value) { m_AttractedSystem = value; }
        mrt::Ref<mrt::List<float>> get_SpeedFactors() const { return m_SpeedFactors; }
        void set_SpeedFactors(const mrt::Ref<mrt::List<float>>& value) { m_SpeedFactors = value; }
        bool get_HasArrived() const { return m_HasArrived; }
        void set_HasArrived(bool value) { m_HasArrived = value; }
        // The captured records, null before the capture.
        mrt::Ref<Particles> get_CapturedParticles() const { return m_Captured; }

        // Raised once, when the first captured particle reaches the target.
        void add_Arrived(const mrt::Ref<mrt::Action<>>& handler);
        void remove_Arrived(const mrt::Ref<mrt::Action<>>& handler);

        // At initialisation: the factor list, the system of this object and
        // the rotation check (a rotated attractor only reports it).
        void CheckRotation();
        // At start: the capture after initDelay.
        void BeginAttraction();
        mrt::Enumerator InitAfterDelay();
        // A copy of the live particles and one random factor in [1, 2] each.
        void CaptureParticles();
        // Every frame while attracting: each captured particle moves towards
        // the target and the array is written back whole.
        void MoveParticles();

        static void Bind(mrt::ClassBuilder<ParticleAttractor>& c);

    private:
        mrt::Ref<mrt::Action<>> LoadArrived() const;
        template<class F>
        void ExchangeArrived(F combine);

        VezozEngine::Vector3 m_TargetPosition;
        mrt::detail::Atomic<mrt::Action<>*> m_Arrived{nullptr};
        VezozEngine::Vector3 m_ComputedTarget;
        bool m_IsAttracting = false;
        mrt::Ref<VezozEngine::ParticleSystem> m_AttractedSystem;
        mrt::Ref<Particles> m_Captured;
        mrt::Ref<mrt::List<float>> m_SpeedFactors;
        bool m_HasArrived = false;
    };

    class UnscaledTimeParticles : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(UnscaledTimeParticles, VezozEngine::MonoBehaviour)
    public:
        // At or below this time scale the system is stepped here.
        float timeScaleThreshold = 0.1f;

        void Awake();
        void Update();

        static void Bind(mrt::ClassBuilder<UnscaledTimeParticles>& c);

    private:
        mrt::Ref<VezozEngine::ParticleSystem> m_System;
    };

    void RegisterEffectsClasses(mrt::Assembly& assembly);
}
