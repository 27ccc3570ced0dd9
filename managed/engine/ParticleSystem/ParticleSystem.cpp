/*
 * Carries script calls on a particle system over to the engine and registers the types and members
 * that scripts see. Records cross as raw addresses, so the checks at the top pin their layout.
 * Module handles hold a reference to their system and pass it on at each call, so they read live
 * settings and not a snapshot. The system's own shortcuts to main-module settings first refuse a
 * destroyed object, because the getters behind them answer 0 for a missing system. The Bind
 * functions describe the members, and the registration function at the end names the types.
 */
#include "managed/engine/ParticleSystem/ParticleSystem.h"

// Has to stand before the include below, since a macro must exist by the time the header that uses
// it is read.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ParticleSystemModule.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    // Eight vectors of 12 bytes make 96, and the seven four-byte values after them add 28, which
    // gives 124. A field added, removed or widened on this side alone stops the build here.
    static_assert(sizeof(ParticleSystem::Particle) == 124, "the engine's particle record");
    // The size alone would miss two swapped fields of equal width, so four offsets are pinned as
    // well: five vectors precede the rotation (60), all eight precede the colour (96), and the
    // flags are the last four bytes.
    static_assert(offsetof(ParticleSystem::Particle, m_Rotation) == 60 && offsetof(ParticleSystem::Particle, m_StartColor) == 96 &&
                      offsetof(ParticleSystem::Particle, m_Lifetime) == 104 && offsetof(ParticleSystem::Particle, m_Flags) == 120,
                  "the engine's particle layout");
    // The ten one-byte flags follow the record without a gap, from 124 to 133. Inserting or
    // reordering a flag moves the ones after it away from where the engine looks.
    static_assert(offsetof(ParticleSystem::EmitParams, m_PositionSet) == 124 &&
                      offsetof(ParticleSystem::EmitParams, m_ApplyShapeToPosition) == 133,
                  "the engine reads the flags after the record");

    namespace
    {
        // Pi divided by 180. The getter in the header multiplies by the inverse, 57.29578, so 90
        // degrees is stored as about 1.5708 and comes back as 90 within float rounding.
        constexpr float kParticleDegreesToRadians = 0.017453292f;

        // Both three-component setters convert through here, so rotation and angular velocity
        // share one unit rule.
        Vector3 ParticleRadians(Vector3 degrees)
        {
            return Vector3(degrees.x * kParticleDegreesToRadians, degrees.y * kParticleDegreesToRadians, degrees.z * kParticleDegreesToRadians);
        }
    }

    // Particle ---------------------------------------------------------------

    void ParticleSystem::Particle::set_rotation3D(Vector3 value)
    {
        m_Rotation = ParticleRadians(value);
        // Or-ing keeps whatever other bits the engine has put in the flags. The bit is set even
        // for a zero vector, and no setter of this struct clears it again.
        m_Flags |= kFlagRotation3D;
    }

    void ParticleSystem::Particle::set_angularVelocity3D(Vector3 value)
    {
        m_AngularVelocity = ParticleRadians(value);
        // The same bit serves rotation and angular velocity, so setting either one marks the whole
        // particle as three-component.
        m_Flags |= kFlagRotation3D;
    }

    // The engine computes the size from this record and the system's modules, so the particle need
    // not be one of the system's live ones. The record is handed over by address and must keep the
    // engine's layout.
    float ParticleSystem::Particle::GetCurrentSize(const mrt::Ref<ParticleSystem>& system) const
    {
        // The system is an argument here and not the object called on, so a null reference has to
        // be refused before its pointer is taken.
        if (!system)
            mrt::Throw<mrt::NullReferenceException>();
        return icall::ParticleSystem::GetParticleCurrentSize(system.Get(), this);
    }

    Color32 ParticleSystem::Particle::GetCurrentColor(const mrt::Ref<ParticleSystem>& system) const
    {
        if (!system)
            mrt::Throw<mrt::NullReferenceException>();
        // The colour comes back through an out parameter, and it starts at zero so that it has a
        // defined value before the call.
        Color32 color(0, 0, 0, 0);
        icall::ParticleSystem::GetParticleCurrentColor_Injected(system.Get(), this, &color);
        return color;
    }

    // The strings are the names scripts look up. They are separate from the C++ identifiers, so
    // renaming a member here does not rename it for scripts, and the names in braces follow the
    // order of the parameters.
    void ParticleSystem::Particle::Bind(mrt::ClassBuilder<Particle>& c)
    {
        c.Field("m_Position", &Particle::m_Position);
        c.Field("m_Velocity", &Particle::m_Velocity);
        c.Field("m_AnimatedVelocity", &Particle::m_AnimatedVelocity);
        c.Field("m_InitialVelocity", &Particle::m_InitialVelocity);
        c.Field("m_AxisOfRotation", &Particle::m_AxisOfRotation);
        c.Field("m_Rotation", &Particle::m_Rotation);
        c.Field("m_AngularVelocity", &Particle::m_AngularVelocity);
        c.Field("m_StartSize", &Particle::m_StartSize);
        c.Field("m_StartColor", &Particle::m_StartColor);
        c.Field("m_RandomSeed", &Particle::m_RandomSeed);
        c.Field("m_Lifetime", &Particle::m_Lifetime);
        c.Field("m_StartLifetime", &Particle::m_StartLifetime);
        c.Field("m_EmitAccumulator0", &Particle::m_EmitAccumulator0);
        c.Field("m_EmitAccumulator1", &Particle::m_EmitAccumulator1);
        c.Field("m_Flags", &Particle::m_Flags);
        c.Method("get_position", &Particle::get_position);
        c.Method("set_position", &Particle::set_position, {"value"});
        c.Method("set_velocity", &Particle::set_velocity, {"value"});
        c.Method("get_remainingLifetime", &Particle::get_remainingLifetime);
        c.Method("set_remainingLifetime", &Particle::set_remainingLifetime, {"value"});
        c.Method("set_lifetime", &Particle::set_lifetime, {"value"});
        c.Method("get_startLifetime", &Particle::get_startLifetime);
        c.Method("set_startLifetime", &Particle::set_startLifetime, {"value"});
        c.Method("set_startColor", &Particle::set_startColor, {"value"});
        c.Method("set_randomSeed", &Particle::set_randomSeed, {"value"});
        c.Method("set_startSize", &Particle::set_startSize, {"value"});
        c.Method("get_rotation", &Particle::get_rotation);
        c.Method("set_rotation3D", &Particle::set_rotation3D, {"value"});
        c.Method("set_angularVelocity3D", &Particle::set_angularVelocity3D, {"value"});
        c.Method("GetCurrentSize", &Particle::GetCurrentSize, {"system"});
        c.Method("GetCurrentColor", &Particle::GetCurrentColor, {"system"});
    }

    // Just fields are bound, with no setters: whoever fills in a value of the nested particle must
    // also raise the matching flag, or the engine draws that value itself.
    void ParticleSystem::EmitParams::Bind(mrt::ClassBuilder<EmitParams>& c)
    {
        c.Field("m_Particle", &EmitParams::m_Particle);
        c.Field("m_PositionSet", &EmitParams::m_PositionSet);
        c.Field("m_VelocitySet", &EmitParams::m_VelocitySet);
        c.Field("m_AxisOfRotationSet", &EmitParams::m_AxisOfRotationSet);
        c.Field("m_RotationSet", &EmitParams::m_RotationSet);
        c.Field("m_AngularVelocitySet", &EmitParams::m_AngularVelocitySet);
        c.Field("m_StartSizeSet", &EmitParams::m_StartSizeSet);
        c.Field("m_StartColorSet", &EmitParams::m_StartColorSet);
        c.Field("m_RandomSeedSet", &EmitParams::m_RandomSeedSet);
        c.Field("m_StartLifetimeSet", &EmitParams::m_StartLifetimeSet);
        c.Field("m_ApplyShapeToPosition", &EmitParams::m_ApplyShapeToPosition);
    }

    // Module handles ---------------------------------------------------------

    ParticleSystemSimulationSpace ParticleSystem::MainModule::get_simulationSpace() const
    {
        // The handle's reference goes over as it is, even when empty. The getters then yield 0,
        // which reads as the first enumerator, here Local.
        return ParticleSystemSimulationSpace(icall::ParticleSystem_MainModule::GetSimulationSpace(m_ParticleSystem.Get()));
    }

    ParticleSystemScalingMode ParticleSystem::MainModule::get_scalingMode() const
    {
        return ParticleSystemScalingMode(icall::ParticleSystem_MainModule::GetScalingMode(m_ParticleSystem.Get()));
    }

    void ParticleSystem::MainModule::set_scalingMode(ParticleSystemScalingMode value)
    {
        // No range check is made on this side. The refusal of an empty handle also comes from the
        // call, unlike in the getters, where such a handle gives 0.
        icall::ParticleSystem_MainModule::SetScalingMode(m_ParticleSystem.Get(), int32_t(value));
    }

    int32_t ParticleSystem::MainModule::get_maxParticles() const
    {
        return icall::ParticleSystem_MainModule::GetMaxParticles(m_ParticleSystem.Get());
    }

    void ParticleSystem::MainModule::Bind(mrt::ClassBuilder<MainModule>& c)
    {
        c.Field("m_ParticleSystem", &MainModule::m_ParticleSystem);
        c.Method("get_simulationSpace", &MainModule::get_simulationSpace);
        c.Method("get_scalingMode", &MainModule::get_scalingMode);
        c.Method("set_scalingMode", &MainModule::set_scalingMode, {"value"});
        c.Method("get_maxParticles", &MainModule::get_maxParticles);
    }

    bool ParticleSystem::TextureSheetAnimationModule::get_enabled() const
    {
        // An empty handle reads as a disabled module, so callers that test this first skip the
        // tile values.
        return icall::ParticleSystem_TextureSheetAnimationModule::GetEnabled(m_ParticleSystem.Get());
    }

    int32_t ParticleSystem::TextureSheetAnimationModule::get_numTilesX() const
    {
        return icall::ParticleSystem_TextureSheetAnimationModule::GetNumTilesX(m_ParticleSystem.Get());
    }

    int32_t ParticleSystem::TextureSheetAnimationModule::get_numTilesY() const
    {
        return icall::ParticleSystem_TextureSheetAnimationModule::GetNumTilesY(m_ParticleSystem.Get());
    }

    ParticleSystemAnimationType ParticleSystem::TextureSheetAnimationModule::get_animationType() const
    {
        // The engine keeps the type as a plain integer, and the cast relies on the enum's values
        // matching it: 1 becomes SingleRow.
        return ParticleSystemAnimationType(icall::ParticleSystem_TextureSheetAnimationModule::GetAnimationType(m_ParticleSystem.Get()));
    }

    int32_t ParticleSystem::TextureSheetAnimationModule::get_cycleCount() const
    {
        // The engine's cycle setting is a float, and the whole part is what arrives here: 2.9
        // cycles read as 2.
        return icall::ParticleSystem_TextureSheetAnimationModule::GetCycleCount(m_ParticleSystem.Get());
    }

    int32_t ParticleSystem::TextureSheetAnimationModule::get_rowIndex() const
    {
        return icall::ParticleSystem_TextureSheetAnimationModule::GetRowIndex(m_ParticleSystem.Get());
    }

    void ParticleSystem::TextureSheetAnimationModule::Bind(mrt::ClassBuilder<TextureSheetAnimationModule>& c)
    {
        c.Field("m_ParticleSystem", &TextureSheetAnimationModule::m_ParticleSystem);
        c.Method("get_enabled", &TextureSheetAnimationModule::get_enabled);
        c.Method("get_numTilesX", &TextureSheetAnimationModule::get_numTilesX);
        c.Method("get_numTilesY", &TextureSheetAnimationModule::get_numTilesY);
        c.Method("get_animationType", &TextureSheetAnimationModule::get_animationType);
        c.Method("get_cycleCount", &TextureSheetAnimationModule::get_cycleCount);
        c.Method("get_rowIndex", &TextureSheetAnimationModule::get_rowIndex);
    }

    // ParticleSystem ---------------------------------------------------------

    void ParticleSystem::CheckAlive()
    {
        // The managed object can outlive its engine counterpart, and the cached pointer is what
        // tells the two states apart. Without this test a destroyed system would report 0 through
        // the shortcuts below, just as its module handle does, instead of raising an error.
        if (GetCachedPtr() == nullptr)
            mrt::Throw<mrt::NullReferenceException>();
    }

    // No check is needed before this call: it raises the null-reference error itself for a
    // destroyed system, as do the particle, simulate, play and emit calls below.
    int32_t ParticleSystem::get_particleCount() { return icall::ParticleSystem::get_particleCount(this); }

    // Makes a small handle around a reference to this system. It works on a destroyed system too,
    // so the handle's own members decide what happens then.
    ParticleSystem::MainModule ParticleSystem::get_main() { return MainModule{mrt::Ref<ParticleSystem>(this)}; }

    ParticleSystem::TextureSheetAnimationModule ParticleSystem::get_textureSheetAnimation()
    {
        return TextureSheetAnimationModule{mrt::Ref<ParticleSystem>(this)};
    }

    int32_t ParticleSystem::get_maxParticles()
    {
        // Must come before the module call, which would answer 0 and hide the destruction.
        CheckAlive();
        return icall::ParticleSystem_MainModule::GetMaxParticles(this);
    }

    ParticleSystemSimulationSpace ParticleSystem::get_simulationSpace()
    {
        CheckAlive();
        return ParticleSystemSimulationSpace(icall::ParticleSystem_MainModule::GetSimulationSpace(this));
    }

    ParticleSystemScalingMode ParticleSystem::get_scalingMode()
    {
        CheckAlive();
        return ParticleSystemScalingMode(icall::ParticleSystem_MainModule::GetScalingMode(this));
    }

    void ParticleSystem::set_scalingMode(ParticleSystemScalingMode value)
    {
        CheckAlive();
        icall::ParticleSystem_MainModule::SetScalingMode(this, int32_t(value));
    }

    void ParticleSystem::SetParticles(const mrt::Ref<mrt::Array<Particle>>& particles, int32_t size, int32_t offset)
    {
        // The array goes over unchecked, and the engine limits the size to its length: a size of
        // 100 with an array of three writes three records. Records with no remaining lifetime do
        // not survive the write.
        icall::ParticleSystem::SetParticles(this, particles.Get(), size, offset);
    }

    int32_t ParticleSystem::GetParticles(const mrt::Ref<mrt::Array<Particle>>& particles, int32_t size, int32_t offset)
    {
        // The offset counts live particles and not array slots. With 8 live, a size of 10 and an
        // offset of 5, three records are copied and live particle 5 lands in slot 0.
        return icall::ParticleSystem::GetParticles(this, particles.Get(), size, offset);
    }

    void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep)
    {
        // Three bools in a row convert silently if swapped, so their order has to match the engine
        // call.
        icall::ParticleSystem::Simulate(this, t, withChildren, restart, fixedTimeStep);
    }

    void ParticleSystem::Play(bool withChildren) { icall::ParticleSystem::Play(this, withChildren); }

    void ParticleSystem::Emit(int32_t count) { icall::ParticleSystem::Emit_Internal(this, count); }

    void ParticleSystem::Emit(const EmitParams& emitParams, int32_t count) { icall::ParticleSystem::Emit_Injected(this, &emitParams, count); }

    // The record is taken as given, including its lifetimes, so a zero-filled particle adds
    // nothing to the live count.
    void ParticleSystem::Emit(const Particle& particle) { icall::ParticleSystem::Internal_EmitOld(this, &particle); }

    void ParticleSystem::Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color)
    {
        // The braces zero the whole record, so the fields without a setter call below, such as the
        // axis of rotation and the emit accumulators, go over as 0 and not as stack leftovers.
        Particle particle{};
        particle.set_position(position);
        particle.set_velocity(velocity);
        particle.set_lifetime(lifetime);
        // Remaining and starting lifetime are equal, so the particle begins at age zero. Leaving
        // either at 0 would give the engine a particle without a consistent age.
        particle.set_startLifetime(lifetime);
        particle.set_startSize(size);
        // The values are zero already; what these two calls add is the three-component flag.
        particle.set_rotation3D(Vector3(0.0f, 0.0f, 0.0f));
        particle.set_angularVelocity3D(Vector3(0.0f, 0.0f, 0.0f));
        particle.set_startColor(color);
        // The seed is the same for each particle made this way, so it does not set one call's
        // particle apart from another's.
        particle.set_randomSeed(5u);
        icall::ParticleSystem::Internal_EmitOld(this, &particle);
    }

    void ParticleSystem::Bind(mrt::ClassBuilder<ParticleSystem>& c)
    {
        c.Method("get_particleCount", &ParticleSystem::get_particleCount);
        c.Method("get_main", &ParticleSystem::get_main);
        c.Method("get_textureSheetAnimation", &ParticleSystem::get_textureSheetAnimation);
        c.Method("get_maxParticles", &ParticleSystem::get_maxParticles);
        c.Method("get_simulationSpace", &ParticleSystem::get_simulationSpace);
        c.Method("get_scalingMode", &ParticleSystem::get_scalingMode);
        c.Method("set_scalingMode", &ParticleSystem::set_scalingMode, {"value"});
        using ParticleArray = const mrt::Ref<mrt::Array<Particle>>&;
        // The name is overloaded, so its address is ambiguous until the cast picks a signature.
        // The same holds for the other casts below.
        c.Method("SetParticles", static_cast<void (ParticleSystem::*)(ParticleArray, int32_t, int32_t)>(&ParticleSystem::SetParticles),
                 {"particles", "size", "offset"});
        c.Method("GetParticles", static_cast<int32_t (ParticleSystem::*)(ParticleArray, int32_t, int32_t)>(&ParticleSystem::GetParticles),
                 {"particles", "size", "offset"});
        c.Method("Simulate", static_cast<void (ParticleSystem::*)(float, bool, bool, bool)>(&ParticleSystem::Simulate),
                 {"t", "withChildren", "restart", "fixedTimeStep"});
        c.Method("Play", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Play), {"withChildren"});
        // Of the four Emit overloads, the count form is the one bound here.
        c.Method("Emit", static_cast<void (ParticleSystem::*)(int32_t)>(&ParticleSystem::Emit), {"count"});
    }

    // ParticleSystemRenderer -------------------------------------------------

    int32_t ParticleSystemRenderer::Internal_GetMeshCount() { return icall::ParticleSystemRenderer::Internal_GetMeshCount(this); }

    void ParticleSystemRenderer::Bind(mrt::ClassBuilder<ParticleSystemRenderer>& c)
    {
        c.Method("Internal_GetMeshCount", &ParticleSystemRenderer::Internal_GetMeshCount);
    }

    void RegisterParticleSystemModuleClasses(mrt::Assembly& particleSystemModule)
    {
        particleSystemModule.Register<ParticleSystemSimulationSpace>("VezozEngine", "ParticleSystemSimulationSpace");
        particleSystemModule.Register<ParticleSystemScalingMode>("VezozEngine", "ParticleSystemScalingMode");
        particleSystemModule.Register<ParticleSystemAnimationType>("VezozEngine", "ParticleSystemAnimationType");
        particleSystemModule.Register<ParticleSystem>("VezozEngine", "ParticleSystem");
        // Nested types are registered under the outer name, a slash and their own name. Code that
        // looks them up by text depends on that form.
        particleSystemModule.Register<ParticleSystem::Particle>("VezozEngine", "ParticleSystem/Particle");
        particleSystemModule.Register<ParticleSystem::EmitParams>("VezozEngine", "ParticleSystem/EmitParams");
        particleSystemModule.Register<ParticleSystem::MainModule>("VezozEngine", "ParticleSystem/MainModule");
        particleSystemModule.Register<ParticleSystem::TextureSheetAnimationModule>("VezozEngine", "ParticleSystem/TextureSheetAnimationModule");
        particleSystemModule.Register<ParticleSystemRenderer>("VezozEngine", "ParticleSystemRenderer");
    }
}
