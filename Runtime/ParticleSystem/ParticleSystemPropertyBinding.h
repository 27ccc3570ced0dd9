#pragma once

// Animation clips drive single numbers of a particle system by name:
// "looping", "simulationSpeed", "startDelay", each module's "enabled" flag,
// the scalars of its curves, the components of its colours and ranges. The
// one binding of the particle module holds every animatable property in a
// table keyed by the CRC-32 of its name, sorted for a binary search; each
// module has a small object that reads and writes its properties by index
// (Modules/<Module>PropertyBindings.cpp), with the clamps its stored form
// uses.

#include <cstddef>
#include <cstdint>

#include "Runtime/Transform/AnimationBinding.h"
#include "Runtime/Utilities/DynamicArray.h"

class ParticleSystem;
class IParticleSystemModulePropertyBindings;

// The particle system's custom binding kind with the animation module.
inline constexpr int kParticleSystemBindingKind = 27;
inline constexpr size_t kParticleSystemPropertyCount = 339;

// The module-binding objects, in the order the binding holds them.
enum class ParticlePropertyModule : std::uint8_t
{
    ClampVelocity,
    Collision,
    ColorBySpeed,
    Color,
    CustomData,
    ExternalForces,
    Emission,
    Force,
    InheritVelocity,
    Initial,
    Lights,
    Noise,
    RotationBySpeed,
    Rotation,
    Shape,
    SizeBySpeed,
    Size,
    Trail,
    Trigger,
    UV,
    Velocity,
    Count,
};

// One row of the constant property list: the module-binding object it
// belongs to, the value type handed to the animation system, the number
// within that object and the attribute name.
struct ParticlePropertyDefinition
{
    ParticlePropertyModule module;
    const AnimationValueType* valueType;
    std::uint32_t index;
    const char* name;
};

// The 339 rows, each module's rows together and in index order.
const ParticlePropertyDefinition* GetParticlePropertyDefinitions(size_t& count);

// One property of the binding's table.
struct ParticlePropertyEntry
{
    // The bits of the name's CRC-32, compared as a signed number.
    std::int32_t key;
    const IParticleSystemModulePropertyBindings* moduleBindings;
    const AnimationValueType* valueType;
    std::uint32_t index;
};

// Reads and writes the properties of one module by index; an index it does
// not know reads 0 and writes nothing. Writes first wait for the system's
// pending update job.
class IParticleSystemModulePropertyBindings
{
public:
    // Appends one entry per row of this module, in row order.
    virtual void RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const = 0;
    virtual float ReadProperty(const ParticleSystem& system, std::uint32_t index) const = 0;
    virtual void WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const = 0;

protected:
    ~IParticleSystemModulePropertyBindings() = default;
    // The entries of the rows of module.
    void AppendModuleProperties(dynamic_array<ParticlePropertyEntry>& table, ParticlePropertyModule module) const;
};

#define VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(Module)                                                       \
    class Module##PropertyBindings final : public IParticleSystemModulePropertyBindings                   \
    {                                                                                                      \
    public:                                                                                                \
        void RegisterProperties(dynamic_array<ParticlePropertyEntry>& table) const override;               \
        float ReadProperty(const ParticleSystem& system, std::uint32_t index) const override;              \
        void WriteProperty(ParticleSystem& system, std::uint32_t index, float value) const override;       \
    };

VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(ClampVelocityModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(CollisionModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(ColorBySpeedModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(ColorModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(CustomDataModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(ExternalForcesModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(EmissionModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(ForceModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(InheritVelocityModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(InitialModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(LightsModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(NoiseModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(RotationBySpeedModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(RotationModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(ShapeModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(SizeBySpeedModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(SizeModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(TrailModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(TriggerModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(UVModule)
VZ_PARTICLE_MODULE_PROPERTY_BINDINGS(VelocityModule)

#undef VZ_PARTICLE_MODULE_PROPERTY_BINDINGS

// The particle module's animation binding. A bound curve keeps only the key
// (in its property index), so it stays bound while its target lives.
class ParticleSystemPropertyBinding final : public IAnimationBinding
{
public:
    ParticleSystemPropertyBinding();

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    // Object-reference curves are not bound: writes do nothing, reads 0.
    void SetPPtrValue(const BoundCurve& bound, InstanceID value) const override;
    InstanceID GetPPtrValue(const BoundCurve& bound) const override;
    // Stores the name's CRC-32 in the binding whether or not it names a
    // property; true when it does.
    bool GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const override;
    // The property's value type, null for an object-reference curve or a
    // key the table does not hold.
    const AnimationValueType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const override;
    core::string CurveAttributeToSerializedPath(const BoundCurve& bound) const override;

    // The entry of key, null when the table does not hold it.
    const ParticlePropertyEntry* Find(std::int32_t key) const;
    const dynamic_array<ParticlePropertyEntry>& GetTable() const { return m_Table; }

private:
    dynamic_array<ParticlePropertyEntry> m_Table;
    // The entries' keys in the same order, searched on their own.
    dynamic_array<std::int32_t> m_Keys;
    ClampVelocityModulePropertyBindings m_ClampVelocity;
    CollisionModulePropertyBindings m_Collision;
    ColorBySpeedModulePropertyBindings m_ColorBySpeed;
    ColorModulePropertyBindings m_Color;
    CustomDataModulePropertyBindings m_CustomData;
    ExternalForcesModulePropertyBindings m_ExternalForces;
    EmissionModulePropertyBindings m_Emission;
    ForceModulePropertyBindings m_Force;
    InheritVelocityModulePropertyBindings m_InheritVelocity;
    InitialModulePropertyBindings m_Initial;
    LightsModulePropertyBindings m_Lights;
    NoiseModulePropertyBindings m_Noise;
    RotationBySpeedModulePropertyBindings m_RotationBySpeed;
    RotationModulePropertyBindings m_Rotation;
    ShapeModulePropertyBindings m_Shape;
    SizeBySpeedModulePropertyBindings m_SizeBySpeed;
    SizeModulePropertyBindings m_Size;
    TrailModulePropertyBindings m_Trail;
    TriggerModulePropertyBindings m_Trigger;
    UVModulePropertyBindings m_UV;
    VelocityModulePropertyBindings m_Velocity;
};

// Run by the particle system type's start: made and registered under kind
// 27 only when an animation module is present; a second call does nothing.
void CreateParticleSystemPropertyBinding();
// Run by the type's clean-up: the registration withdrawn, the binding freed.
void DestroyParticleSystemPropertyBinding();
// Null while no binding exists.
ParticleSystemPropertyBinding* GetParticleSystemPropertyBinding();
