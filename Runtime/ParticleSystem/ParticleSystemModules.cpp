/*
 * Handles a particle system's modules as one unit: builds them with one memory label, resets them
 * together and hands them to a visitor in a fixed order. TransferParticleSystem takes the whole
 * system through a visitor, main settings first and modules second. When the visitor reads, it
 * then derives runtime state from the loaded values and upgrades data of older versions. The
 * instantiations at the end are needed because the template bodies are defined here.
 */
#include "Runtime/ParticleSystem/ParticleSystemModules.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleTransferInstances.h"

ParticleSystemModules::ParticleSystemModules(MemLabelId label)
    : initial(label), shape(label), emission(label), size(label), rotation(label), color(label), uv(label), velocity(label),
      inheritVelocity(label), force(label), externalForces(label), clampVelocity(label), noise(label), sizeBySpeed(label),
      rotationBySpeed(label), colorBySpeed(label), collision(label), trail(label), trigger(label), sub(label), lights(label),
      customData(label)
{
}

void ParticleSystemModules::Reset()
{
    // Resets through the base class's virtual call; a module missing from this list would keep its
    // old values.
    for (ParticleSystemModule* module : std::initializer_list<ParticleSystemModule*>{
             &initial, &shape, &emission, &size, &rotation, &color, &uv, &velocity, &inheritVelocity, &force, &externalForces,
             &clampVelocity, &noise, &sizeBySpeed, &rotationBySpeed, &colorBySpeed, &collision, &trail, &trigger, &sub, &lights,
             &customData})
        module->Reset();
}

template<class TransferFunction>
void ParticleSystemModules::Transfer(TransferFunction& transfer)
{
    // The call order is the order in which a visitor meets the modules, so moving a line changes
    // the stored layout. It is not the order of Reset: trail comes after lights here.
    transfer.Transfer(initial, "InitialModule");
    transfer.Transfer(shape, "ShapeModule");
    transfer.Transfer(emission, "EmissionModule");
    transfer.Transfer(size, "SizeModule");
    transfer.Transfer(rotation, "RotationModule");
    transfer.Transfer(color, "ColorModule");
    transfer.Transfer(uv, "UVModule");
    transfer.Transfer(velocity, "VelocityModule");
    transfer.Transfer(inheritVelocity, "InheritVelocityModule");
    transfer.Transfer(force, "ForceModule");
    transfer.Transfer(externalForces, "ExternalForcesModule");
    transfer.Transfer(clampVelocity, "ClampVelocityModule");
    transfer.Transfer(noise, "NoiseModule");
    transfer.Transfer(sizeBySpeed, "SizeBySpeedModule");
    transfer.Transfer(rotationBySpeed, "RotationBySpeedModule");
    transfer.Transfer(colorBySpeed, "ColorBySpeedModule");
    transfer.Transfer(collision, "CollisionModule");
    transfer.Transfer(trigger, "TriggerModule");
    transfer.Transfer(sub, "SubModule");
    transfer.Transfer(lights, "LightsModule");
    transfer.Transfer(trail, "TrailModule");
    transfer.Transfer(customData, "CustomDataModule");
}

template<class TransferFunction>
bool TransferParticleSystem(TransferFunction& transfer, ParticleSystemReadOnlyState& mainSettings, ParticleSystemModules& modules,
                            ParticleSystemState& state, ParticleSystemProceduralCheck proceduralCheck)
{
    transfer.SetVersion(6);
    // Taken before the transfer, since a reading visitor overwrites these fields and the
    // comparisons below need the old values.
    const std::int32_t cullingBefore = mainSettings.cullingMode;
    const std::int32_t spaceBefore = mainSettings.moveWithTransform;
    const std::int32_t scalingBefore = mainSettings.scalingMode;
    mainSettings.Transfer(transfer);
    modules.Transfer(transfer);
    // Visitors that don't read leave the state untouched and report no change.
    if (!transfer.IsReading())
        return false;

    // Without a check function the update is not procedural. The culling upgrade below depends on
    // this result.
    state.proceduralUpdate = proceduralCheck != nullptr && proceduralCheck(mainSettings, modules);
    state.settingsChanged = true;
    // Or-ed in, so a refresh already pending survives a read that changes neither setting.
    state.transformRefreshPending |= mainSettings.scalingMode != scalingBefore || mainSettings.moveWithTransform != spaceBefore;
    if (transfer.IsVersionAtMost(1) && modules.initial.legacyInheritVelocity > 0.0f)
    {
        // A version 1 value of 0.5 becomes an enabled module with a constant curve of 0.5; at 0 or
        // below the module stays as loaded.
        modules.inheritVelocity.enabled = true;
        modules.inheritVelocity.m_Curve.Reset(MinMaxCurveMode::Constant, modules.initial.legacyInheritVelocity);
    }
    if (transfer.IsVersionAtMost(5))
        mainSettings.cullingMode = state.proceduralUpdate ? 1 : 3;
    // True only on a change into mode 3, upgrade included: 1 to 3 gives true, 3 to 3 false.
    return cullingBefore != 3 && mainSettings.cullingMode == 3;
}

VZ_PARTICLE_TRANSFER_INSTANCES(ParticleSystemModules)

#define VZ_PARTICLE_SYSTEM_TRANSFER(Visitor)                                                                                      \
    template bool TransferParticleSystem(Visitor&, ParticleSystemReadOnlyState&, ParticleSystemModules&, ParticleSystemState&, \
                                         ParticleSystemProceduralCheck);
VZ_PARTICLE_SYSTEM_TRANSFER(BinaryReadVisitor)
VZ_PARTICLE_SYSTEM_TRANSFER(BinaryWriteVisitor)
VZ_PARTICLE_SYSTEM_TRANSFER(TypeTreeBuildVisitor)
VZ_PARTICLE_SYSTEM_TRANSFER(TypeTreeReadVisitor)
VZ_PARTICLE_SYSTEM_TRANSFER(PPtrRemapVisitor)
