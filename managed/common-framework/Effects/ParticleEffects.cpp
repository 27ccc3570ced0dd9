/*
 * Pulls captured particles of a particle system towards a target, and steps a system by real frame
 * time while the time scale is low. For the attractor, Awake fetches the system and makes the
 * factor list, Start launches the coroutine that waits and then captures, and Update moves the
 * captured copy and writes it back. The capture has to precede the attracting flag, because the
 * move dereferences the captured array. Bind ties CheckRotation, BeginAttraction and MoveParticles
 * to the engine's Awake, Start and Update.
 */
#include "managed/common-framework/Effects/ParticleEffects.h"

#include <algorithm>

#include "managed/engine/Application/Time.h"
#include "managed/engine/Object.h"
#include "managed/engine/PlayerPrefs.h"

namespace TallowinCommonCore
{
    // ParticleAttractor ------------------------------------------------------

    ParticleAttractor::ParticleAttractor() : logger(Logger::For<ParticleAttractor>())
    {
        logger->set_DebugEnabled(true);
        logger->set_LogEnabled(true);
        logger->set_WarningEnabled(true);
        logger->set_ErrorEnabled(true);
        logger->set_CriticalEnabled(true);
    }

    // The handler chain sits in an atomic as a raw pointer, so the count the field owns has to be
    // given back by hand here.
    ParticleAttractor::~ParticleAttractor()
    {
        if (mrt::Action<>* held = m_Arrived.LoadAcquire())
            mrt::detail::Release(held);
    }

    mrt::Ref<mrt::Action<>> ParticleAttractor::LoadArrived() const { return mrt::Ref<mrt::Action<>>(m_Arrived.LoadAcquire()); }

    // The handler chain is replaced only while the field still holds the
    // chain the new one was made from; otherwise the change is made again
    // from the newer chain. (Handlers come and go on the main thread.)
    template<class F>
    void ParticleAttractor::ExchangeArrived(F combine)
    {
        for (;;)
        {
            // This reference keeps the old chain alive while combine reads it, whatever happens to
            // the field meanwhile. A null chain is a normal value: it means no handlers.
            const mrt::Ref<mrt::Action<>> current = LoadArrived();
            mrt::Ref<mrt::Action<>> next = combine(current);
            mrt::Action<>* expected = current.Get();
            if (m_Arrived.CompareExchangeStrong(expected, next.Get()))
            {
                // The field now owns the count that next held, so Detach gives it up without
                // releasing. The field's former count on the old chain is released by hand, apart
                // from the one current drops at the end of its scope. After a failed exchange
                // neither happens, and next frees its unused chain itself.
                next.Detach();
                if (current)
                    mrt::detail::Release(current.Get());
                return;
            }
        }
    }

    void ParticleAttractor::add_Arrived(const mrt::Ref<mrt::Action<>>& handler)
    {
        ExchangeArrived([&](const mrt::Ref<mrt::Action<>>& current) { return mrt::Action<>::Combine(current, handler); });
    }

    void ParticleAttractor::remove_Arrived(const mrt::Ref<mrt::Action<>>& handler)
    {
        ExchangeArrived([&](const mrt::Ref<mrt::Action<>>& current) { return mrt::Action<>::Remove(current, handler); });
    }

    void ParticleAttractor::CheckRotation()
    {
        m_SpeedFactors = mrt::New<mrt::List<float>>();
        m_IsAttracting = false;
        m_AttractedSystem = GetComponent<VezozEngine::ParticleSystem>();
        // Positions are compared in the system's own space, which a rotation
        // would turn away from the target's offset.
        const VezozEngine::Vector3 angles = get_CachedTransform()->get_localEulerAngles();
        // The tolerance is in degrees: a z angle of 0.05 passes, 1.0 is reported.
        if (VezozEngine::Vector3::Distance(angles, VezozEngine::Vector3(0.0f, 0.0f, 0.0f)) > 0.1f)
            logger->Error(mrt::Str(kRotatedError));
    }

    void ParticleAttractor::BeginAttraction() { StartCoroutine(InitAfterDelay()); }

    mrt::Enumerator ParticleAttractor::InitAfterDelay()
    {
        // initDelay is read once, when the coroutine gets here, so a later change does not alter a
        // wait already begun.
        co_yield mrt::Ref<mrt::Object>(mrt::New<VezozEngine::WaitForSeconds>(initDelay));
        // If the capture throws, as it does without a particle system, the flag below stays false
        // and MoveParticles keeps returning early.
        CaptureParticles();
        m_IsAttracting = true;
    }

    void ParticleAttractor::CaptureParticles()
    {
        // The array is sized to the live count, since MoveParticles takes its Length as the number
        // of particles to move and write back. With no live particles it is empty rather than
        // null, and the move loop runs zero times.
        const int32_t n = m_AttractedSystem->get_particleCount();
        m_Captured = Particles::New(n);
        const int32_t copied = m_AttractedSystem->GetParticles(m_Captured);
        // Factor i belongs to record i. It is drawn once per capture, so a particle keeps its own
        // pace from frame to frame.
        for (int32_t i = 0; i < copied; ++i)
            m_SpeedFactors->Add(VezozEngine::Random::Range(1.0f, 2.0f));
    }

    void ParticleAttractor::MoveParticles()
    {
        if (!m_IsAttracting)
            return;
        // Worked out again each frame, so a moving target or attractor is followed. Target (5, 2,
        // 0), attractor at (1, 0, 0) and offset (0, 1, 0) give (4, 3, 0).
        m_ComputedTarget = m_TargetPosition - get_CachedTransform()->get_position() + targetOffset;
        const float dt = VezozEngine::Time::get_deltaTime();
        Particles& particles = *m_Captured;
        const mrt::List<float>& factors = *m_SpeedFactors;
        VezozEngine::ParticleSystem::Particle* records = particles.begin();
        const int32_t count = particles.Length();
        for (int32_t i = 0; i < count; ++i)
        {
            VezozEngine::ParticleSystem::Particle& particle = records[i];
            const VezozEngine::Vector3 p = particle.get_position();
            const float d = VezozEngine::Vector3::Distance(m_ComputedTarget, p);
            // Within 0.1 of the target the factor stays 1, which also avoids dividing by a
            // distance of zero.
            float f = 1.0f;
            if (d > 0.1f)
                f = 10.0f / d * (factors[i] * speed);
            // f is a share of the remaining way per second, and being proportional to 1 / d it
            // gives a constant speed between the clamps. With factor 1.5 and speed 2.5 that is
            // 37.5 units per second: at d = 20, f = 1.875, and at d = 40, f = 0.9375. The upper
            // clamp cuts in below d = 0.375, the lower one beyond d = 375.
            f = std::clamp(f, 0.1f, 100.0f);
            particle.set_position(VezozEngine::Vector3::Lerp(p, m_ComputedTarget, f * dt));
            // d was measured before this frame's move, so a particle that has just come within
            // reach is noticed on the next frame.
            if (d < 0.1f && !m_HasArrived)
            {
                // Set before the call, so a handler already sees HasArrived as true and a second
                // particle in this loop cannot raise the event again.
                m_HasArrived = true;
                if (const mrt::Ref<mrt::Action<>> arrived = LoadArrived())
                    arrived->Invoke();
            }
        }
        // The captured array is the master copy: it replaces the system's particles each frame, so
        // ones emitted after the capture are dropped.
        m_AttractedSystem->SetParticles(m_Captured, particles.Length());
    }

    void ParticleAttractor::Bind(mrt::ClassBuilder<ParticleAttractor>& c)
    {
        c.Field("logger", &ParticleAttractor::logger);
        c.Field("initDelay", &ParticleAttractor::initDelay);
        c.Field("targetOffset", &ParticleAttractor::targetOffset);
        c.Field("speed", &ParticleAttractor::speed);
        c.Method("get_TargetPosition", &ParticleAttractor::get_TargetPosition);
        c.Method("set_TargetPosition", &ParticleAttractor::set_TargetPosition, {"value"});
        c.Method("get_IsAttracting", &ParticleAttractor::get_IsAttracting);
        c.Method("get_HasArrived", &ParticleAttractor::get_HasArrived);
        c.Method("add_Arrived", &ParticleAttractor::add_Arrived, {"value"});
        c.Method("remove_Arrived", &ParticleAttractor::remove_Arrived, {"value"});
        // The capture starts with the object; the particles move in the
        // Update, before the frame's particle update is scheduled.
        c.Method("Awake", &ParticleAttractor::CheckRotation);
        c.Method("Start", &ParticleAttractor::BeginAttraction);
        c.Method("Update", &ParticleAttractor::MoveParticles);
        c.Method("InitAfterDelay", &ParticleAttractor::InitAfterDelay);
        c.Method("CaptureParticles", &ParticleAttractor::CaptureParticles);
    }

    // UnscaledTimeParticles --------------------------------------------------

    void UnscaledTimeParticles::Awake() { m_System = GetComponent<VezozEngine::ParticleSystem>(); }

    void UnscaledTimeParticles::Update()
    {
        if (VezozEngine::Time::get_timeScale() > timeScaleThreshold || !VezozEngine::Object::op_Implicit(m_System))
            return;
        // Children too, continuing (no restart), by the real frame time.
        const bool withChildren = true, restart = false, fixedTimeStep = false;
        // At time scale 0.05 a real frame of 0.1 s advances the system by 0.1 s, not 0.005 s.
        m_System->Simulate(VezozEngine::Time::get_unscaledDeltaTime(), withChildren, restart, fixedTimeStep);
    }

    void UnscaledTimeParticles::Bind(mrt::ClassBuilder<UnscaledTimeParticles>& c)
    {
        c.Field("timeScaleThreshold", &UnscaledTimeParticles::timeScaleThreshold);
        c.Method("Awake", &UnscaledTimeParticles::Awake);
        c.Method("Update", &UnscaledTimeParticles::Update);
    }

    void RegisterEffectsClasses(mrt::Assembly& assembly)
    {
        const char* ns = "TallowinCommonCore";
        assembly.Register<ParticleAttractor>(ns, "ParticleAttractor");
        assembly.Register<UnscaledTimeParticles>(ns, "UnscaledTimeParticles");
    }
}
