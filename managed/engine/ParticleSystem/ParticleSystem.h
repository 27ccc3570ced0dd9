#pragma once

// The managed face of the particle system module
// ("VezozEngine.ParticleSystemModule.dll"): play, simulate and emit, the live
// particles read and written as 124-byte records, and two module handles
// whose getters forward with the system they came from. The particles
// themselves live in the engine.

#include <cstddef>
#include <cstdint>

#include "managed/engine/Graphics/Renderer.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    inline constexpr const char* kParticleSystemModuleAssembly = "VezozEngine.ParticleSystemModule.dll";

    enum class ParticleSystemSimulationSpace : int32_t
    {
        Local = 0,
        World = 1,
        Custom = 2,
    };

    enum class ParticleSystemScalingMode : int32_t
    {
        Hierarchy = 0,
        Local = 1,
        Shape = 2,
    };

    enum class ParticleSystemAnimationType : int32_t
    {
        WholeSheet = 0,
        SingleRow = 1,
    };

    class ParticleSystem final : public Component
    {
        MRT_CLASS(ParticleSystem, Component)
    public:
        // One particle as the engine exchanges it (a wire format: the engine
        // reads and writes these bytes in place). Setters change this copy.
        struct Particle
        {
            Vector3 m_Position;
            Vector3 m_Velocity;
            // Kept by the engine; nothing here touches them.
            Vector3 m_AnimatedVelocity;
            Vector3 m_InitialVelocity;
            Vector3 m_AxisOfRotation;
            // Radians.
            Vector3 m_Rotation;
            Vector3 m_AngularVelocity;
            Vector3 m_StartSize;
            Color32 m_StartColor;
            uint32_t m_RandomSeed;
            float m_Lifetime;
            float m_StartLifetime;
            // Used only by the engine.
            float m_EmitAccumulator0;
            float m_EmitAccumulator1;
            // Bit 1: a three-component rotation or angular velocity was given.
            uint32_t m_Flags;

            static constexpr uint32_t kFlagRotation3D = 2u;

            Vector3 get_position() const { return m_Position; }
            void set_position(Vector3 value) { m_Position = value; }
            void set_velocity(Vector3 value) { m_Velocity = value; }
            float get_remainingLifetime() const { return m_Lifetime; }
            void set_remainingLifetime(float value) { m_Lifetime = value; }
            void set_lifetime(float value) { m_Lifetime = value; }
            float get_startLifetime() const { return m_StartLifetime; }
            void set_startLifetime(float value) { m_StartLifetime = value; }
            void set_startColor(Color32 value) { m_StartColor = value; }
            void set_randomSeed(uint32_t value) { m_RandomSeed = value; }
            void set_startSize(float value) { m_StartSize = Vector3(value, value, value); }
            // Degrees about z.
            float get_rotation() const { return m_Rotation.z * 57.29578f; }
            // Degrees; stored in radians.
            void set_rotation3D(Vector3 value);
            // Degrees per second; stored in radians per second.
            void set_angularVelocity3D(Vector3 value);
            // The start size and colour through the system's enabled size and
            // colour modules; a null system raises NullReferenceException.
            float GetCurrentSize(const mrt::Ref<ParticleSystem>& system) const;
            Color32 GetCurrentColor(const mrt::Ref<ParticleSystem>& system) const;

            static void Bind(mrt::ClassBuilder<Particle>& c);
        };

        // A particle and which of its values the script gives; the engine
        // draws the others.
        struct EmitParams
        {
            Particle m_Particle{};
            bool m_PositionSet = false;
            bool m_VelocitySet = false;
            bool m_AxisOfRotationSet = false;
            bool m_RotationSet = false;
            bool m_AngularVelocitySet = false;
            bool m_StartSizeSet = false;
            bool m_StartColorSet = false;
            bool m_RandomSeedSet = false;
            bool m_StartLifetimeSet = false;
            bool m_ApplyShapeToPosition = false;

            static void Bind(mrt::ClassBuilder<EmitParams>& c);
        };

        // The main settings of the system it was obtained from.
        struct MainModule
        {
            mrt::Ref<ParticleSystem> m_ParticleSystem;

            ParticleSystemSimulationSpace get_simulationSpace() const;
            ParticleSystemScalingMode get_scalingMode() const;
            // NullReferenceException on a handle not obtained from a live system.
            void set_scalingMode(ParticleSystemScalingMode value);
            int32_t get_maxParticles() const;

            static void Bind(mrt::ClassBuilder<MainModule>& c);
        };

        // The texture-sheet settings of the system it was obtained from.
        struct TextureSheetAnimationModule
        {
            mrt::Ref<ParticleSystem> m_ParticleSystem;

            bool get_enabled() const;
            int32_t get_numTilesX() const;
            int32_t get_numTilesY() const;
            ParticleSystemAnimationType get_animationType() const;
            int32_t get_cycleCount() const;
            int32_t get_rowIndex() const;

            static void Bind(mrt::ClassBuilder<TextureSheetAnimationModule>& c);
        };

        int32_t get_particleCount();
        MainModule get_main();
        TextureSheetAnimationModule get_textureSheetAnimation();
        int32_t get_maxParticles();
        ParticleSystemSimulationSpace get_simulationSpace();
        ParticleSystemScalingMode get_scalingMode();
        void set_scalingMode(ParticleSystemScalingMode value);

        // A negative size means the whole array; the records replace the
        // live particles from the offset on.
        void SetParticles(const mrt::Ref<mrt::Array<Particle>>& particles, int32_t size, int32_t offset);
        void SetParticles(const mrt::Ref<mrt::Array<Particle>>& particles, int32_t size) { SetParticles(particles, size, 0); }
        // The number copied; a null array raises ArgumentNullException for
        // "particles".
        int32_t GetParticles(const mrt::Ref<mrt::Array<Particle>>& particles, int32_t size, int32_t offset);
        int32_t GetParticles(const mrt::Ref<mrt::Array<Particle>>& particles, int32_t size) { return GetParticles(particles, size, 0); }
        int32_t GetParticles(const mrt::Ref<mrt::Array<Particle>>& particles) { return GetParticles(particles, -1, 0); }

        void Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep);
        void Simulate(float t, bool withChildren, bool restart) { Simulate(t, withChildren, restart, true); }
        void Play(bool withChildren);
        void Play() { Play(true); }

        void Emit(int32_t count);
        void Emit(const EmitParams& emitParams, int32_t count);
        void Emit(const Particle& particle);
        void Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color);

        static void Bind(mrt::ClassBuilder<ParticleSystem>& c);

    private:
        // Members answered by module calls still refuse a destroyed system.
        void CheckAlive();
    };

    class ParticleSystemRenderer final : public Renderer
    {
        MRT_CLASS(ParticleSystemRenderer, Renderer)
    public:
        // How many of the renderer's mesh slots hold a live mesh.
        int32_t Internal_GetMeshCount();

        static void Bind(mrt::ClassBuilder<ParticleSystemRenderer>& c);
    };

    void RegisterParticleSystemModuleClasses(mrt::Assembly& particleSystemModule);
}
