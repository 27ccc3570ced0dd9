#pragma once

// The fixed block of a particle system's 22 modules, always present and
// switched by their "enabled" flags, and the stored form of a whole system
// below its component fields: version 6, the main settings, then every
// module as a field named after its class. Storage and stored order differ
// in one place: the trails are stored after the lights.

#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/CustomDataModule.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/LightsModule.h"
#include "Runtime/ParticleSystem/Modules/NoiseModule.h"
#include "Runtime/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/TrailModule.h"
#include "Runtime/ParticleSystem/Modules/TriggerModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"

class ParticleSystemReadOnlyState;
struct ParticleSystemState;

class ParticleSystemModules
{
public:
    // Built in storage order, destroyed in reverse; each module gets its
    // reset's values.
    explicit ParticleSystemModules(MemLabelId label = kMemParticles);
    ParticleSystemModules(const ParticleSystemModules&) = delete;
    ParticleSystemModules& operator=(const ParticleSystemModules&) = delete;

    // Every module back to its reset's values.
    void Reset();

    // The 22 modules in stored order.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    InheritVelocityModule inheritVelocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    NoiseModule noise;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    TrailModule trail;
    TriggerModule trigger;
    SubModule sub;
    LightsModule lights;
    CustomDataModule customData;
};

// Whether a system may use the closed-form update; the system supplies it.
using ParticleSystemProceduralCheck = bool (*)(const ParticleSystemReadOnlyState&, const ParticleSystemModules&);

// The system's stored form after its component fields. After a read the
// state's flags are set (procedural update by the check, none without one;
// settings changed; transforms to refresh when the space or scaling changed)
// and older data converted: a version-1 start "inheritVelocity" above 0
// enables the inherit-velocity module with it, a culling mode stored before
// version 6 follows the procedural update. Answers whether the read turned
// the culling mode into 3, which restarts the system.
template<class TransferFunction>
bool TransferParticleSystem(TransferFunction& transfer, ParticleSystemReadOnlyState& mainSettings, ParticleSystemModules& modules,
                            ParticleSystemState& state, ParticleSystemProceduralCheck proceduralCheck);
