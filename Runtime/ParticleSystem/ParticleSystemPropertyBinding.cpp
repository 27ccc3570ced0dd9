/*
 * Connects the property names stored in animation clips to reads and writes on a particle system's
 * modules. A constexpr table lists the names, and compile-time checks guard its size, its hash
 * keys and its numbering. One binding object turns the rows into entries sorted by name hash.
 * Making or binding a curve looks the hash up there, and reading or writing a value repeats that
 * lookup to reach the module's binding object and the property's index within the module. The
 * object is created once, when the animation interface is available, and is unregistered before it
 * is deleted.
 */
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

#include <algorithm>
#include <string_view>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/ParticleSystem/LabelledAllocation.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

namespace particle_property_binding
{
// Rows store the address of a shared value type, and BindValue passes that same address on to its
// caller. The kind is stated row by row and cannot be told from what a property means:
// EmissionModule.m_BurstCount and the bursts' cycleCount are counts, yet they are animated as
// floats.
constexpr const AnimationValueType* kBool = &kAnimationBoolValue;
constexpr const AnimationValueType* kFloat = &kAnimationFloatValue;

// Every animatable property of a particle system. The names are what clips
// store; each module's rows stay together and in index order, and the main
// settings' three lead the initial module's rows.
constexpr ParticlePropertyDefinition kDefinitions[] = {
    // ClampVelocityModule
    {ParticlePropertyModule::ClampVelocity, kBool, 0, "ClampVelocityModule.enabled"},
    {ParticlePropertyModule::ClampVelocity, kFloat, 1, "ClampVelocityModule.x.scalar"},
    {ParticlePropertyModule::ClampVelocity, kFloat, 2, "ClampVelocityModule.x.minScalar"},
    {ParticlePropertyModule::ClampVelocity, kFloat, 3, "ClampVelocityModule.y.scalar"},
    {ParticlePropertyModule::ClampVelocity, kFloat, 4, "ClampVelocityModule.y.minScalar"},
    {ParticlePropertyModule::ClampVelocity, kFloat, 5, "ClampVelocityModule.z.scalar"},
    {ParticlePropertyModule::ClampVelocity, kFloat, 6, "ClampVelocityModule.z.minScalar"},
    {ParticlePropertyModule::ClampVelocity, kFloat, 7, "ClampVelocityModule.magnitude.scalar"},
    {ParticlePropertyModule::ClampVelocity, kFloat, 8, "ClampVelocityModule.magnitude.minScalar"},
    {ParticlePropertyModule::ClampVelocity, kFloat, 9, "ClampVelocityModule.dampen"},
    {ParticlePropertyModule::ClampVelocity, kFloat, 10, "ClampVelocityModule.drag.scalar"},
    {ParticlePropertyModule::ClampVelocity, kFloat, 11, "ClampVelocityModule.drag.minScalar"},
    // CollisionModule
    {ParticlePropertyModule::Collision, kBool, 0, "CollisionModule.enabled"},
    {ParticlePropertyModule::Collision, kFloat, 1, "CollisionModule.m_Dampen.scalar"},
    {ParticlePropertyModule::Collision, kFloat, 2, "CollisionModule.m_Dampen.minScalar"},
    {ParticlePropertyModule::Collision, kFloat, 3, "CollisionModule.m_Bounce.scalar"},
    {ParticlePropertyModule::Collision, kFloat, 4, "CollisionModule.m_Bounce.minScalar"},
    {ParticlePropertyModule::Collision, kFloat, 5, "CollisionModule.m_EnergyLossOnCollision.scalar"},
    {ParticlePropertyModule::Collision, kFloat, 6, "CollisionModule.m_EnergyLossOnCollision.minScalar"},
    {ParticlePropertyModule::Collision, kFloat, 7, "CollisionModule.minKillSpeed"},
    {ParticlePropertyModule::Collision, kFloat, 8, "CollisionModule.maxKillSpeed"},
    {ParticlePropertyModule::Collision, kFloat, 9, "CollisionModule.collidesWithDynamic"},
    {ParticlePropertyModule::Collision, kFloat, 10, "CollisionModule.radiusScale"},
    {ParticlePropertyModule::Collision, kFloat, 11, "CollisionModule.colliderForce"},
    // ColorBySpeedModule
    {ParticlePropertyModule::ColorBySpeed, kBool, 0, "ColorBySpeedModule.enabled"},
    {ParticlePropertyModule::ColorBySpeed, kFloat, 1, "ColorBySpeedModule.gradient.minColor.r"},
    {ParticlePropertyModule::ColorBySpeed, kFloat, 2, "ColorBySpeedModule.gradient.minColor.g"},
    {ParticlePropertyModule::ColorBySpeed, kFloat, 3, "ColorBySpeedModule.gradient.minColor.b"},
    {ParticlePropertyModule::ColorBySpeed, kFloat, 4, "ColorBySpeedModule.gradient.minColor.a"},
    {ParticlePropertyModule::ColorBySpeed, kFloat, 5, "ColorBySpeedModule.gradient.maxColor.r"},
    {ParticlePropertyModule::ColorBySpeed, kFloat, 6, "ColorBySpeedModule.gradient.maxColor.g"},
    {ParticlePropertyModule::ColorBySpeed, kFloat, 7, "ColorBySpeedModule.gradient.maxColor.b"},
    {ParticlePropertyModule::ColorBySpeed, kFloat, 8, "ColorBySpeedModule.gradient.maxColor.a"},
    {ParticlePropertyModule::ColorBySpeed, kFloat, 9, "ColorBySpeedModule.range.x"},
    {ParticlePropertyModule::ColorBySpeed, kFloat, 10, "ColorBySpeedModule.range.y"},
    // ColorModule
    {ParticlePropertyModule::Color, kBool, 0, "ColorModule.enabled"},
    {ParticlePropertyModule::Color, kFloat, 1, "ColorModule.gradient.minColor.r"},
    {ParticlePropertyModule::Color, kFloat, 2, "ColorModule.gradient.minColor.g"},
    {ParticlePropertyModule::Color, kFloat, 3, "ColorModule.gradient.minColor.b"},
    {ParticlePropertyModule::Color, kFloat, 4, "ColorModule.gradient.minColor.a"},
    {ParticlePropertyModule::Color, kFloat, 5, "ColorModule.gradient.maxColor.r"},
    {ParticlePropertyModule::Color, kFloat, 6, "ColorModule.gradient.maxColor.g"},
    {ParticlePropertyModule::Color, kFloat, 7, "ColorModule.gradient.maxColor.b"},
    {ParticlePropertyModule::Color, kFloat, 8, "ColorModule.gradient.maxColor.a"},
    // CustomDataModule
    {ParticlePropertyModule::CustomData, kBool, 0, "CustomDataModule.enabled"},
    {ParticlePropertyModule::CustomData, kFloat, 1, "CustomDataModule.vector0_0.scalar"},
    {ParticlePropertyModule::CustomData, kFloat, 2, "CustomDataModule.vector0_0.minScalar"},
    {ParticlePropertyModule::CustomData, kFloat, 3, "CustomDataModule.vector0_1.scalar"},
    {ParticlePropertyModule::CustomData, kFloat, 4, "CustomDataModule.vector0_1.minScalar"},
    {ParticlePropertyModule::CustomData, kFloat, 5, "CustomDataModule.vector0_2.scalar"},
    {ParticlePropertyModule::CustomData, kFloat, 6, "CustomDataModule.vector0_2.minScalar"},
    {ParticlePropertyModule::CustomData, kFloat, 7, "CustomDataModule.vector0_3.scalar"},
    {ParticlePropertyModule::CustomData, kFloat, 8, "CustomDataModule.vector0_3.minScalar"},
    {ParticlePropertyModule::CustomData, kFloat, 9, "CustomDataModule.vector1_0.scalar"},
    {ParticlePropertyModule::CustomData, kFloat, 10, "CustomDataModule.vector1_0.minScalar"},
    {ParticlePropertyModule::CustomData, kFloat, 11, "CustomDataModule.vector1_1.scalar"},
    {ParticlePropertyModule::CustomData, kFloat, 12, "CustomDataModule.vector1_1.minScalar"},
    {ParticlePropertyModule::CustomData, kFloat, 13, "CustomDataModule.vector1_2.scalar"},
    {ParticlePropertyModule::CustomData, kFloat, 14, "CustomDataModule.vector1_2.minScalar"},
    {ParticlePropertyModule::CustomData, kFloat, 15, "CustomDataModule.vector1_3.scalar"},
    {ParticlePropertyModule::CustomData, kFloat, 16, "CustomDataModule.vector1_3.minScalar"},
    {ParticlePropertyModule::CustomData, kFloat, 17, "CustomDataModule.color0.minColor.r"},
    {ParticlePropertyModule::CustomData, kFloat, 18, "CustomDataModule.color0.minColor.g"},
    {ParticlePropertyModule::CustomData, kFloat, 19, "CustomDataModule.color0.minColor.b"},
    {ParticlePropertyModule::CustomData, kFloat, 20, "CustomDataModule.color0.minColor.a"},
    {ParticlePropertyModule::CustomData, kFloat, 21, "CustomDataModule.color0.maxColor.r"},
    {ParticlePropertyModule::CustomData, kFloat, 22, "CustomDataModule.color0.maxColor.g"},
    {ParticlePropertyModule::CustomData, kFloat, 23, "CustomDataModule.color0.maxColor.b"},
    {ParticlePropertyModule::CustomData, kFloat, 24, "CustomDataModule.color0.maxColor.a"},
    {ParticlePropertyModule::CustomData, kFloat, 25, "CustomDataModule.color1.minColor.r"},
    {ParticlePropertyModule::CustomData, kFloat, 26, "CustomDataModule.color1.minColor.g"},
    {ParticlePropertyModule::CustomData, kFloat, 27, "CustomDataModule.color1.minColor.b"},
    {ParticlePropertyModule::CustomData, kFloat, 28, "CustomDataModule.color1.minColor.a"},
    {ParticlePropertyModule::CustomData, kFloat, 29, "CustomDataModule.color1.maxColor.r"},
    {ParticlePropertyModule::CustomData, kFloat, 30, "CustomDataModule.color1.maxColor.g"},
    {ParticlePropertyModule::CustomData, kFloat, 31, "CustomDataModule.color1.maxColor.b"},
    {ParticlePropertyModule::CustomData, kFloat, 32, "CustomDataModule.color1.maxColor.a"},
    // ExternalForcesModule
    {ParticlePropertyModule::ExternalForces, kBool, 0, "ExternalForcesModule.enabled"},
    {ParticlePropertyModule::ExternalForces, kFloat, 1, "ExternalForcesModule.multiplier"},
    // EmissionModule
    {ParticlePropertyModule::Emission, kBool, 0, "EmissionModule.enabled"},
    {ParticlePropertyModule::Emission, kFloat, 1, "EmissionModule.rateOverTime.scalar"},
    {ParticlePropertyModule::Emission, kFloat, 2, "EmissionModule.rateOverTime.minScalar"},
    {ParticlePropertyModule::Emission, kFloat, 3, "EmissionModule.rateOverDistance.scalar"},
    {ParticlePropertyModule::Emission, kFloat, 4, "EmissionModule.rateOverDistance.minScalar"},
    {ParticlePropertyModule::Emission, kFloat, 5, "EmissionModule.m_Bursts.Array.data[0].countCurve.scalar"},
    {ParticlePropertyModule::Emission, kFloat, 6, "EmissionModule.m_Bursts.Array.data[0].countCurve.minScalar"},
    {ParticlePropertyModule::Emission, kFloat, 7, "EmissionModule.m_Bursts.Array.data[1].countCurve.scalar"},
    {ParticlePropertyModule::Emission, kFloat, 8, "EmissionModule.m_Bursts.Array.data[1].countCurve.minScalar"},
    {ParticlePropertyModule::Emission, kFloat, 9, "EmissionModule.m_Bursts.Array.data[2].countCurve.scalar"},
    {ParticlePropertyModule::Emission, kFloat, 10, "EmissionModule.m_Bursts.Array.data[2].countCurve.minScalar"},
    {ParticlePropertyModule::Emission, kFloat, 11, "EmissionModule.m_Bursts.Array.data[3].countCurve.scalar"},
    {ParticlePropertyModule::Emission, kFloat, 12, "EmissionModule.m_Bursts.Array.data[3].countCurve.minScalar"},
    {ParticlePropertyModule::Emission, kFloat, 13, "EmissionModule.m_Bursts.Array.data[4].countCurve.scalar"},
    {ParticlePropertyModule::Emission, kFloat, 14, "EmissionModule.m_Bursts.Array.data[4].countCurve.minScalar"},
    {ParticlePropertyModule::Emission, kFloat, 15, "EmissionModule.m_Bursts.Array.data[5].countCurve.scalar"},
    {ParticlePropertyModule::Emission, kFloat, 16, "EmissionModule.m_Bursts.Array.data[5].countCurve.minScalar"},
    {ParticlePropertyModule::Emission, kFloat, 17, "EmissionModule.m_Bursts.Array.data[6].countCurve.scalar"},
    {ParticlePropertyModule::Emission, kFloat, 18, "EmissionModule.m_Bursts.Array.data[6].countCurve.minScalar"},
    {ParticlePropertyModule::Emission, kFloat, 19, "EmissionModule.m_Bursts.Array.data[7].countCurve.scalar"},
    {ParticlePropertyModule::Emission, kFloat, 20, "EmissionModule.m_Bursts.Array.data[7].countCurve.minScalar"},
    {ParticlePropertyModule::Emission, kFloat, 21, "EmissionModule.m_Bursts.Array.data[0].time"},
    {ParticlePropertyModule::Emission, kFloat, 22, "EmissionModule.m_Bursts.Array.data[1].time"},
    {ParticlePropertyModule::Emission, kFloat, 23, "EmissionModule.m_Bursts.Array.data[2].time"},
    {ParticlePropertyModule::Emission, kFloat, 24, "EmissionModule.m_Bursts.Array.data[3].time"},
    {ParticlePropertyModule::Emission, kFloat, 25, "EmissionModule.m_Bursts.Array.data[4].time"},
    {ParticlePropertyModule::Emission, kFloat, 26, "EmissionModule.m_Bursts.Array.data[5].time"},
    {ParticlePropertyModule::Emission, kFloat, 27, "EmissionModule.m_Bursts.Array.data[6].time"},
    {ParticlePropertyModule::Emission, kFloat, 28, "EmissionModule.m_Bursts.Array.data[7].time"},
    {ParticlePropertyModule::Emission, kFloat, 29, "EmissionModule.m_Bursts.Array.data[0].cycleCount"},
    {ParticlePropertyModule::Emission, kFloat, 30, "EmissionModule.m_Bursts.Array.data[1].cycleCount"},
    {ParticlePropertyModule::Emission, kFloat, 31, "EmissionModule.m_Bursts.Array.data[2].cycleCount"},
    {ParticlePropertyModule::Emission, kFloat, 32, "EmissionModule.m_Bursts.Array.data[3].cycleCount"},
    {ParticlePropertyModule::Emission, kFloat, 33, "EmissionModule.m_Bursts.Array.data[4].cycleCount"},
    {ParticlePropertyModule::Emission, kFloat, 34, "EmissionModule.m_Bursts.Array.data[5].cycleCount"},
    {ParticlePropertyModule::Emission, kFloat, 35, "EmissionModule.m_Bursts.Array.data[6].cycleCount"},
    {ParticlePropertyModule::Emission, kFloat, 36, "EmissionModule.m_Bursts.Array.data[7].cycleCount"},
    {ParticlePropertyModule::Emission, kFloat, 37, "EmissionModule.m_Bursts.Array.data[0].repeatInterval"},
    {ParticlePropertyModule::Emission, kFloat, 38, "EmissionModule.m_Bursts.Array.data[1].repeatInterval"},
    {ParticlePropertyModule::Emission, kFloat, 39, "EmissionModule.m_Bursts.Array.data[2].repeatInterval"},
    {ParticlePropertyModule::Emission, kFloat, 40, "EmissionModule.m_Bursts.Array.data[3].repeatInterval"},
    {ParticlePropertyModule::Emission, kFloat, 41, "EmissionModule.m_Bursts.Array.data[4].repeatInterval"},
    {ParticlePropertyModule::Emission, kFloat, 42, "EmissionModule.m_Bursts.Array.data[5].repeatInterval"},
    {ParticlePropertyModule::Emission, kFloat, 43, "EmissionModule.m_Bursts.Array.data[6].repeatInterval"},
    {ParticlePropertyModule::Emission, kFloat, 44, "EmissionModule.m_Bursts.Array.data[7].repeatInterval"},
    {ParticlePropertyModule::Emission, kFloat, 45, "EmissionModule.m_Bursts.Array.data[0].probability"},
    {ParticlePropertyModule::Emission, kFloat, 46, "EmissionModule.m_Bursts.Array.data[1].probability"},
    {ParticlePropertyModule::Emission, kFloat, 47, "EmissionModule.m_Bursts.Array.data[2].probability"},
    {ParticlePropertyModule::Emission, kFloat, 48, "EmissionModule.m_Bursts.Array.data[3].probability"},
    {ParticlePropertyModule::Emission, kFloat, 49, "EmissionModule.m_Bursts.Array.data[4].probability"},
    {ParticlePropertyModule::Emission, kFloat, 50, "EmissionModule.m_Bursts.Array.data[5].probability"},
    {ParticlePropertyModule::Emission, kFloat, 51, "EmissionModule.m_Bursts.Array.data[6].probability"},
    {ParticlePropertyModule::Emission, kFloat, 52, "EmissionModule.m_Bursts.Array.data[7].probability"},
    {ParticlePropertyModule::Emission, kFloat, 53, "EmissionModule.m_BurstCount"},
    // ForceModule
    {ParticlePropertyModule::Force, kBool, 0, "ForceModule.enabled"},
    {ParticlePropertyModule::Force, kFloat, 1, "ForceModule.x.scalar"},
    {ParticlePropertyModule::Force, kFloat, 2, "ForceModule.x.minScalar"},
    {ParticlePropertyModule::Force, kFloat, 3, "ForceModule.y.scalar"},
    {ParticlePropertyModule::Force, kFloat, 4, "ForceModule.y.minScalar"},
    {ParticlePropertyModule::Force, kFloat, 5, "ForceModule.z.scalar"},
    {ParticlePropertyModule::Force, kFloat, 6, "ForceModule.z.minScalar"},
    {ParticlePropertyModule::Force, kBool, 7, "ForceModule.randomizePerFrame"},
    // InheritVelocityModule
    {ParticlePropertyModule::InheritVelocity, kBool, 0, "InheritVelocityModule.enabled"},
    {ParticlePropertyModule::InheritVelocity, kFloat, 1, "InheritVelocityModule.m_Curve.scalar"},
    {ParticlePropertyModule::InheritVelocity, kFloat, 2, "InheritVelocityModule.m_Curve.minScalar"},
    // InitialModule
    {ParticlePropertyModule::Initial, kBool, 0, "looping"},
    {ParticlePropertyModule::Initial, kFloat, 1, "simulationSpeed"},
    {ParticlePropertyModule::Initial, kFloat, 2, "startDelay"},
    {ParticlePropertyModule::Initial, kFloat, 3, "InitialModule.startLifetime.scalar"},
    {ParticlePropertyModule::Initial, kFloat, 4, "InitialModule.startLifetime.minScalar"},
    {ParticlePropertyModule::Initial, kFloat, 5, "InitialModule.startSpeed.scalar"},
    {ParticlePropertyModule::Initial, kFloat, 6, "InitialModule.startSpeed.minScalar"},
    {ParticlePropertyModule::Initial, kFloat, 7, "InitialModule.startSize.scalar"},
    {ParticlePropertyModule::Initial, kFloat, 8, "InitialModule.startSize.minScalar"},
    {ParticlePropertyModule::Initial, kFloat, 9, "InitialModule.startSizeY.scalar"},
    {ParticlePropertyModule::Initial, kFloat, 10, "InitialModule.startSizeY.minScalar"},
    {ParticlePropertyModule::Initial, kFloat, 11, "InitialModule.startSizeZ.scalar"},
    {ParticlePropertyModule::Initial, kFloat, 12, "InitialModule.startSizeZ.minScalar"},
    {ParticlePropertyModule::Initial, kFloat, 13, "InitialModule.startRotationX.scalar"},
    {ParticlePropertyModule::Initial, kFloat, 14, "InitialModule.startRotationX.minScalar"},
    {ParticlePropertyModule::Initial, kFloat, 15, "InitialModule.startRotationY.scalar"},
    {ParticlePropertyModule::Initial, kFloat, 16, "InitialModule.startRotationY.minScalar"},
    {ParticlePropertyModule::Initial, kFloat, 17, "InitialModule.startRotation.scalar"},
    {ParticlePropertyModule::Initial, kFloat, 18, "InitialModule.startRotation.minScalar"},
    {ParticlePropertyModule::Initial, kFloat, 19, "InitialModule.startColor.minColor.r"},
    {ParticlePropertyModule::Initial, kFloat, 20, "InitialModule.startColor.minColor.g"},
    {ParticlePropertyModule::Initial, kFloat, 21, "InitialModule.startColor.minColor.b"},
    {ParticlePropertyModule::Initial, kFloat, 22, "InitialModule.startColor.minColor.a"},
    {ParticlePropertyModule::Initial, kFloat, 23, "InitialModule.startColor.maxColor.r"},
    {ParticlePropertyModule::Initial, kFloat, 24, "InitialModule.startColor.maxColor.g"},
    {ParticlePropertyModule::Initial, kFloat, 25, "InitialModule.startColor.maxColor.b"},
    {ParticlePropertyModule::Initial, kFloat, 26, "InitialModule.startColor.maxColor.a"},
    {ParticlePropertyModule::Initial, kFloat, 27, "InitialModule.randomizeRotationDirection"},
    {ParticlePropertyModule::Initial, kFloat, 28, "InitialModule.gravityModifier.scalar"},
    {ParticlePropertyModule::Initial, kFloat, 29, "InitialModule.gravityModifier.minScalar"},
    // LightsModule
    {ParticlePropertyModule::Lights, kBool, 0, "LightsModule.enabled"},
    {ParticlePropertyModule::Lights, kFloat, 1, "LightsModule.ratio"},
    {ParticlePropertyModule::Lights, kBool, 2, "LightsModule.randomDistribution"},
    {ParticlePropertyModule::Lights, kBool, 3, "LightsModule.useParticleColor"},
    {ParticlePropertyModule::Lights, kBool, 4, "LightsModule.sizeAffectsRange"},
    {ParticlePropertyModule::Lights, kBool, 5, "LightsModule.alphaAffectsIntensity"},
    {ParticlePropertyModule::Lights, kFloat, 6, "LightsModule.rangeCurve.scalar"},
    {ParticlePropertyModule::Lights, kFloat, 7, "LightsModule.rangeCurve.minScalar"},
    {ParticlePropertyModule::Lights, kFloat, 8, "LightsModule.intensityCurve.scalar"},
    {ParticlePropertyModule::Lights, kFloat, 9, "LightsModule.intensityCurve.minScalar"},
    // NoiseModule
    {ParticlePropertyModule::Noise, kBool, 0, "NoiseModule.enabled"},
    {ParticlePropertyModule::Noise, kFloat, 1, "NoiseModule.strength.scalar"},
    {ParticlePropertyModule::Noise, kFloat, 2, "NoiseModule.strength.minScalar"},
    {ParticlePropertyModule::Noise, kFloat, 3, "NoiseModule.strengthY.scalar"},
    {ParticlePropertyModule::Noise, kFloat, 4, "NoiseModule.strengthY.minScalar"},
    {ParticlePropertyModule::Noise, kFloat, 5, "NoiseModule.strengthZ.scalar"},
    {ParticlePropertyModule::Noise, kFloat, 6, "NoiseModule.strengthZ.minScalar"},
    {ParticlePropertyModule::Noise, kFloat, 7, "NoiseModule.frequency"},
    {ParticlePropertyModule::Noise, kBool, 8, "NoiseModule.damping"},
    {ParticlePropertyModule::Noise, kFloat, 9, "NoiseModule.octaveMultiplier"},
    {ParticlePropertyModule::Noise, kFloat, 10, "NoiseModule.octaveScale"},
    {ParticlePropertyModule::Noise, kFloat, 11, "NoiseModule.scrollSpeed.scalar"},
    {ParticlePropertyModule::Noise, kFloat, 12, "NoiseModule.scrollSpeed.minScalar"},
    {ParticlePropertyModule::Noise, kFloat, 13, "NoiseModule.remap.scalar"},
    {ParticlePropertyModule::Noise, kFloat, 14, "NoiseModule.remap.minScalar"},
    {ParticlePropertyModule::Noise, kFloat, 15, "NoiseModule.remapY.scalar"},
    {ParticlePropertyModule::Noise, kFloat, 16, "NoiseModule.remapY.minScalar"},
    {ParticlePropertyModule::Noise, kFloat, 17, "NoiseModule.remapZ.scalar"},
    {ParticlePropertyModule::Noise, kFloat, 18, "NoiseModule.remapZ.minScalar"},
    {ParticlePropertyModule::Noise, kFloat, 19, "NoiseModule.positionAmount.scalar"},
    {ParticlePropertyModule::Noise, kFloat, 20, "NoiseModule.positionAmount.minScalar"},
    {ParticlePropertyModule::Noise, kFloat, 21, "NoiseModule.rotationAmount.scalar"},
    {ParticlePropertyModule::Noise, kFloat, 22, "NoiseModule.rotationAmount.minScalar"},
    {ParticlePropertyModule::Noise, kFloat, 23, "NoiseModule.sizeAmount.scalar"},
    {ParticlePropertyModule::Noise, kFloat, 24, "NoiseModule.sizeAmount.minScalar"},
    // RotationBySpeedModule
    {ParticlePropertyModule::RotationBySpeed, kBool, 0, "RotationBySpeedModule.enabled"},
    {ParticlePropertyModule::RotationBySpeed, kFloat, 1, "RotationBySpeedModule.x.scalar"},
    {ParticlePropertyModule::RotationBySpeed, kFloat, 2, "RotationBySpeedModule.x.minScalar"},
    {ParticlePropertyModule::RotationBySpeed, kFloat, 3, "RotationBySpeedModule.y.scalar"},
    {ParticlePropertyModule::RotationBySpeed, kFloat, 4, "RotationBySpeedModule.y.minScalar"},
    {ParticlePropertyModule::RotationBySpeed, kFloat, 5, "RotationBySpeedModule.curve.scalar"},
    {ParticlePropertyModule::RotationBySpeed, kFloat, 6, "RotationBySpeedModule.curve.minScalar"},
    {ParticlePropertyModule::RotationBySpeed, kFloat, 7, "RotationBySpeedModule.range.x"},
    {ParticlePropertyModule::RotationBySpeed, kFloat, 8, "RotationBySpeedModule.range.y"},
    // RotationModule
    {ParticlePropertyModule::Rotation, kBool, 0, "RotationModule.enabled"},
    {ParticlePropertyModule::Rotation, kFloat, 1, "RotationModule.x.scalar"},
    {ParticlePropertyModule::Rotation, kFloat, 2, "RotationModule.x.minScalar"},
    {ParticlePropertyModule::Rotation, kFloat, 3, "RotationModule.y.scalar"},
    {ParticlePropertyModule::Rotation, kFloat, 4, "RotationModule.y.minScalar"},
    {ParticlePropertyModule::Rotation, kFloat, 5, "RotationModule.curve.scalar"},
    {ParticlePropertyModule::Rotation, kFloat, 6, "RotationModule.curve.minScalar"},
    // ShapeModule
    {ParticlePropertyModule::Shape, kBool, 0, "ShapeModule.enabled"},
    {ParticlePropertyModule::Shape, kFloat, 1, "ShapeModule.radius.value"},
    {ParticlePropertyModule::Shape, kFloat, 2, "ShapeModule.radius.spread"},
    {ParticlePropertyModule::Shape, kFloat, 3, "ShapeModule.radius.speed.scalar"},
    {ParticlePropertyModule::Shape, kFloat, 4, "ShapeModule.radius.speed.minScalar"},
    {ParticlePropertyModule::Shape, kFloat, 5, "ShapeModule.radiusThickness"},
    {ParticlePropertyModule::Shape, kFloat, 6, "ShapeModule.angle"},
    {ParticlePropertyModule::Shape, kFloat, 7, "ShapeModule.length"},
    {ParticlePropertyModule::Shape, kFloat, 8, "ShapeModule.boxThickness.x"},
    {ParticlePropertyModule::Shape, kFloat, 9, "ShapeModule.boxThickness.y"},
    {ParticlePropertyModule::Shape, kFloat, 10, "ShapeModule.boxThickness.z"},
    {ParticlePropertyModule::Shape, kFloat, 11, "ShapeModule.arc.value"},
    {ParticlePropertyModule::Shape, kFloat, 12, "ShapeModule.arc.spread"},
    {ParticlePropertyModule::Shape, kFloat, 13, "ShapeModule.arc.speed.scalar"},
    {ParticlePropertyModule::Shape, kFloat, 14, "ShapeModule.arc.speed.minScalar"},
    {ParticlePropertyModule::Shape, kFloat, 15, "ShapeModule.m_MeshMaterialIndex"},
    {ParticlePropertyModule::Shape, kFloat, 16, "ShapeModule.m_MeshNormalOffset"},
    {ParticlePropertyModule::Shape, kFloat, 17, "ShapeModule.m_MeshSpawn.value"},
    {ParticlePropertyModule::Shape, kFloat, 18, "ShapeModule.m_MeshSpawn.spread"},
    {ParticlePropertyModule::Shape, kFloat, 19, "ShapeModule.m_MeshSpawn.speed.scalar"},
    {ParticlePropertyModule::Shape, kFloat, 20, "ShapeModule.m_MeshSpawn.speed.minScalar"},
    {ParticlePropertyModule::Shape, kBool, 21, "ShapeModule.alignToDirection"},
    {ParticlePropertyModule::Shape, kFloat, 22, "ShapeModule.randomDirectionAmount"},
    {ParticlePropertyModule::Shape, kFloat, 23, "ShapeModule.sphericalDirectionAmount"},
    {ParticlePropertyModule::Shape, kFloat, 24, "ShapeModule.randomPositionAmount"},
    {ParticlePropertyModule::Shape, kBool, 25, "ShapeModule.m_UseMeshMaterialIndex"},
    {ParticlePropertyModule::Shape, kBool, 26, "ShapeModule.m_UseMeshColors"},
    {ParticlePropertyModule::Shape, kFloat, 27, "ShapeModule.m_Position.x"},
    {ParticlePropertyModule::Shape, kFloat, 28, "ShapeModule.m_Position.y"},
    {ParticlePropertyModule::Shape, kFloat, 29, "ShapeModule.m_Position.z"},
    {ParticlePropertyModule::Shape, kFloat, 30, "ShapeModule.m_Rotation.x"},
    {ParticlePropertyModule::Shape, kFloat, 31, "ShapeModule.m_Rotation.y"},
    {ParticlePropertyModule::Shape, kFloat, 32, "ShapeModule.m_Rotation.z"},
    {ParticlePropertyModule::Shape, kFloat, 33, "ShapeModule.m_Scale.x"},
    {ParticlePropertyModule::Shape, kFloat, 34, "ShapeModule.m_Scale.y"},
    {ParticlePropertyModule::Shape, kFloat, 35, "ShapeModule.m_Scale.z"},
    {ParticlePropertyModule::Shape, kFloat, 36, "ShapeModule.m_TextureClipThreshold"},
    // SizeBySpeedModule
    {ParticlePropertyModule::SizeBySpeed, kBool, 0, "SizeBySpeedModule.enabled"},
    {ParticlePropertyModule::SizeBySpeed, kFloat, 1, "SizeBySpeedModule.curve.scalar"},
    {ParticlePropertyModule::SizeBySpeed, kFloat, 2, "SizeBySpeedModule.curve.minScalar"},
    {ParticlePropertyModule::SizeBySpeed, kFloat, 3, "SizeBySpeedModule.y.scalar"},
    {ParticlePropertyModule::SizeBySpeed, kFloat, 4, "SizeBySpeedModule.y.minScalar"},
    {ParticlePropertyModule::SizeBySpeed, kFloat, 5, "SizeBySpeedModule.z.scalar"},
    {ParticlePropertyModule::SizeBySpeed, kFloat, 6, "SizeBySpeedModule.z.minScalar"},
    {ParticlePropertyModule::SizeBySpeed, kFloat, 7, "SizeBySpeedModule.range.x"},
    {ParticlePropertyModule::SizeBySpeed, kFloat, 8, "SizeBySpeedModule.range.y"},
    // SizeModule
    {ParticlePropertyModule::Size, kBool, 0, "SizeModule.enabled"},
    {ParticlePropertyModule::Size, kFloat, 1, "SizeModule.curve.scalar"},
    {ParticlePropertyModule::Size, kFloat, 2, "SizeModule.curve.minScalar"},
    {ParticlePropertyModule::Size, kFloat, 3, "SizeModule.y.scalar"},
    {ParticlePropertyModule::Size, kFloat, 4, "SizeModule.y.minScalar"},
    {ParticlePropertyModule::Size, kFloat, 5, "SizeModule.z.scalar"},
    {ParticlePropertyModule::Size, kFloat, 6, "SizeModule.z.minScalar"},
    // TrailModule
    {ParticlePropertyModule::Trail, kBool, 0, "TrailModule.enabled"},
    {ParticlePropertyModule::Trail, kFloat, 1, "TrailModule.ratio"},
    {ParticlePropertyModule::Trail, kFloat, 2, "TrailModule.lifetime.scalar"},
    {ParticlePropertyModule::Trail, kFloat, 3, "TrailModule.lifetime.minScalar"},
    {ParticlePropertyModule::Trail, kFloat, 4, "TrailModule.minVertexDistance"},
    {ParticlePropertyModule::Trail, kBool, 5, "TrailModule.dieWithParticles"},
    {ParticlePropertyModule::Trail, kBool, 6, "TrailModule.sizeAffectsWidth"},
    {ParticlePropertyModule::Trail, kBool, 7, "TrailModule.sizeAffectsLifetime"},
    {ParticlePropertyModule::Trail, kBool, 8, "TrailModule.inheritParticleColor"},
    {ParticlePropertyModule::Trail, kFloat, 9, "TrailModule.colorOverLifetime.minColor.r"},
    {ParticlePropertyModule::Trail, kFloat, 10, "TrailModule.colorOverLifetime.minColor.g"},
    {ParticlePropertyModule::Trail, kFloat, 11, "TrailModule.colorOverLifetime.minColor.b"},
    {ParticlePropertyModule::Trail, kFloat, 12, "TrailModule.colorOverLifetime.minColor.a"},
    {ParticlePropertyModule::Trail, kFloat, 13, "TrailModule.colorOverLifetime.maxColor.r"},
    {ParticlePropertyModule::Trail, kFloat, 14, "TrailModule.colorOverLifetime.maxColor.g"},
    {ParticlePropertyModule::Trail, kFloat, 15, "TrailModule.colorOverLifetime.maxColor.b"},
    {ParticlePropertyModule::Trail, kFloat, 16, "TrailModule.colorOverLifetime.maxColor.a"},
    {ParticlePropertyModule::Trail, kFloat, 17, "TrailModule.widthOverTrail.scalar"},
    {ParticlePropertyModule::Trail, kFloat, 18, "TrailModule.widthOverTrail.minScalar"},
    {ParticlePropertyModule::Trail, kFloat, 19, "TrailModule.colorOverTrail.minColor.r"},
    {ParticlePropertyModule::Trail, kFloat, 20, "TrailModule.colorOverTrail.minColor.g"},
    {ParticlePropertyModule::Trail, kFloat, 21, "TrailModule.colorOverTrail.minColor.b"},
    {ParticlePropertyModule::Trail, kFloat, 22, "TrailModule.colorOverTrail.minColor.a"},
    {ParticlePropertyModule::Trail, kFloat, 23, "TrailModule.colorOverTrail.maxColor.r"},
    {ParticlePropertyModule::Trail, kFloat, 24, "TrailModule.colorOverTrail.maxColor.g"},
    {ParticlePropertyModule::Trail, kFloat, 25, "TrailModule.colorOverTrail.maxColor.b"},
    {ParticlePropertyModule::Trail, kFloat, 26, "TrailModule.colorOverTrail.maxColor.a"},
    {ParticlePropertyModule::Trail, kFloat, 27, "TrailModule.shadowBias"},
    // TriggerModule
    {ParticlePropertyModule::Trigger, kBool, 0, "TriggerModule.enabled"},
    {ParticlePropertyModule::Trigger, kFloat, 1, "TriggerModule.radiusScale"},
    // UVModule
    {ParticlePropertyModule::UV, kBool, 0, "UVModule.enabled"},
    {ParticlePropertyModule::UV, kFloat, 1, "UVModule.frameOverTime.scalar"},
    {ParticlePropertyModule::UV, kFloat, 2, "UVModule.frameOverTime.minScalar"},
    {ParticlePropertyModule::UV, kFloat, 3, "UVModule.startFrame.scalar"},
    {ParticlePropertyModule::UV, kFloat, 4, "UVModule.startFrame.minScalar"},
    {ParticlePropertyModule::UV, kFloat, 5, "UVModule.fps"},
    {ParticlePropertyModule::UV, kFloat, 6, "UVModule.speedRange.x"},
    {ParticlePropertyModule::UV, kFloat, 7, "UVModule.speedRange.y"},
    // VelocityModule
    {ParticlePropertyModule::Velocity, kBool, 0, "VelocityModule.enabled"},
    {ParticlePropertyModule::Velocity, kFloat, 1, "VelocityModule.x.scalar"},
    {ParticlePropertyModule::Velocity, kFloat, 2, "VelocityModule.x.minScalar"},
    {ParticlePropertyModule::Velocity, kFloat, 3, "VelocityModule.y.scalar"},
    {ParticlePropertyModule::Velocity, kFloat, 4, "VelocityModule.y.minScalar"},
    {ParticlePropertyModule::Velocity, kFloat, 5, "VelocityModule.z.scalar"},
    {ParticlePropertyModule::Velocity, kFloat, 6, "VelocityModule.z.minScalar"},
    {ParticlePropertyModule::Velocity, kFloat, 7, "VelocityModule.orbitalX.scalar"},
    {ParticlePropertyModule::Velocity, kFloat, 8, "VelocityModule.orbitalX.minScalar"},
    {ParticlePropertyModule::Velocity, kFloat, 9, "VelocityModule.orbitalY.scalar"},
    {ParticlePropertyModule::Velocity, kFloat, 10, "VelocityModule.orbitalY.minScalar"},
    {ParticlePropertyModule::Velocity, kFloat, 11, "VelocityModule.orbitalZ.scalar"},
    {ParticlePropertyModule::Velocity, kFloat, 12, "VelocityModule.orbitalZ.minScalar"},
    {ParticlePropertyModule::Velocity, kFloat, 13, "VelocityModule.orbitalOffsetX.scalar"},
    {ParticlePropertyModule::Velocity, kFloat, 14, "VelocityModule.orbitalOffsetX.minScalar"},
    {ParticlePropertyModule::Velocity, kFloat, 15, "VelocityModule.orbitalOffsetY.scalar"},
    {ParticlePropertyModule::Velocity, kFloat, 16, "VelocityModule.orbitalOffsetY.minScalar"},
    {ParticlePropertyModule::Velocity, kFloat, 17, "VelocityModule.orbitalOffsetZ.scalar"},
    {ParticlePropertyModule::Velocity, kFloat, 18, "VelocityModule.orbitalOffsetZ.minScalar"},
    {ParticlePropertyModule::Velocity, kFloat, 19, "VelocityModule.radial.scalar"},
    {ParticlePropertyModule::Velocity, kFloat, 20, "VelocityModule.radial.minScalar"},
    {ParticlePropertyModule::Velocity, kFloat, 21, "VelocityModule.speedModifier.scalar"},
    {ParticlePropertyModule::Velocity, kFloat, 22, "VelocityModule.speedModifier.minScalar"},
};

// The CRC-32 of the zlib library (reflected 0x04C11DB7, initial and final
// complement), bit by bit so that the compiler can check the table.
constexpr std::uint32_t NameCrc32(std::string_view name)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    // The view ends before the string's terminator, so the hash covers the characters of the name
    // and no trailing zero byte.
    for (const char c : name)
    {
        // Plain char may be signed. Without the cast a byte of 0x80 or more would be sign-extended
        // and would flip the upper 24 bits of the register as well, giving a different CRC on such
        // platforms.
        crc ^= std::uint8_t(c);
        // One step per bit, lowest bit first, as the reflected form requires. The subtraction
        // builds a mask instead of a branch: a low bit of 1 gives 0u - 1 = 0xFFFFFFFF and the
        // polynomial is mixed in, a low bit of 0 gives 0 and the step is a plain shift. So a
        // register of 1 becomes 0xEDB88320, and a register of 2 becomes 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// True when no two names in the table hash to the same value. At run time a property is known by
// its hash alone, so two names with one hash could not be told apart. The run-time keys come from
// AnimationPropertyNameHash, so this result holds for them as long as that function yields the
// same CRC-32 as NameCrc32.
constexpr bool KeysAreDistinct()
{
    constexpr size_t n = sizeof(kDefinitions) / sizeof(kDefinitions[0]);
    // The keys go into a local array because the sort below must move them, while the definitions
    // are constant and have to keep their grouped order.
    std::uint32_t keys[n] = {};
    for (size_t i = 0; i < n; ++i)
        keys[i] = NameCrc32(kDefinitions[i].name);
    // Sorting puts equal keys next to each other, so a single pass over neighbours finds a
    // duplicate. Comparing each pair of the 339 rows would take 57,291 comparisons in the
    // compiler's constant evaluation. Calling std::sort in a constant expression needs C++20.
    std::sort(keys, keys + n);
    // Starts at 1 because each step looks back at the key before it.
    for (size_t i = 1; i < n; ++i)
        if (keys[i] == keys[i - 1])
            return false;
    return true;
}

// Each module's rows together, numbered from 0 without gaps, in the order
// of the module-binding objects.
constexpr bool RowsAreGrouped()
{
    constexpr size_t n = sizeof(kDefinitions) / sizeof(kDefinitions[0]);
    // Walks neighbouring rows and judges each by the one before. ForceModule shows the pattern:
    // its eight rows run from 0 to 7, then InheritVelocityModule starts again at 0. If the row
    // numbered 3 were deleted, the row numbered 4 would follow 2, and 4 != 2 + 1 would fail the
    // check.
    for (size_t i = 0; i < n; ++i)
    {
        // A row opens a group when it is the very first or when its module differs from the
        // previous row's. The test for i == 0 has to come first, since it keeps the expression
        // from reading the row before the start of the table.
        const bool first = i == 0 || kDefinitions[i].module != kDefinitions[i - 1].module;
        // Index 0 is the module's "enabled" flag in every group but the initial module's, where
        // "looping" takes that place.
        if (first && kDefinitions[i].index != 0)
            return false;
        // Inside a group the index must grow by exactly one, which rules out gaps, repeats and
        // swapped rows alike.
        if (!first && (kDefinitions[i].index != kDefinitions[i - 1].index + 1 ||
                       std::uint8_t(kDefinitions[i].module) < std::uint8_t(kDefinitions[i - 1].module)))
            return false;
        // A new group must belong to the enumerator directly after the previous group's. This also
        // catches a split module: rows that return to an earlier module after another one has
        // begun would step backwards and fail, as would a module left out in the middle. The first
        // group has no predecessor and is exempt.
        if (first && i > 0 && std::uint8_t(kDefinitions[i].module) != std::uint8_t(kDefinitions[i - 1].module) + 1)
            return false;
    }
    // The steps above compare neighbours and would accept a table that stops early, so the last
    // row must belong to the velocity module, which closes the order.
    return n > 0 && kDefinitions[n - 1].module == ParticlePropertyModule::Velocity;
}

// Ties the table to the constant that the constructor uses to reserve its entries. To add a
// property, give its row the next index in the module's group, raise the constant, and make the
// module's ReadProperty and WriteProperty handle the new index, which is what they receive to tell
// the properties apart. Inserting a row in the middle renumbers those after it, and the module's
// code has to follow.
static_assert(sizeof(kDefinitions) / sizeof(kDefinitions[0]) == kParticleSystemPropertyCount);
// With equal keys the search in Find would stop at one of the two entries, and the other property
// could not be reached by a curve. If this fires after a new row was added, the new name collides
// with an existing one.
static_assert(KeysAreDistinct(), "two particle property names share a CRC-32 key");
// AppendModuleProperties filters the entire table by module and would work with scattered rows.
// The numbering matters more, because the index in a row is what the module's binding object is
// later called with.
static_assert(RowsAreGrouped(), "a module's property rows are split or misnumbered");

// The one binding object, owned by the create and destroy functions below. It stays null until a
// creation succeeds, and both functions use that null to decide whether there is work to do.
ParticleSystemPropertyBinding* s_Binding = nullptr;
} // namespace particle_property_binding

// Gives access to the definition rows in their table order, not in the hash order that the binding
// object searches. The rows are constants with static storage, so the pointer stays valid for the
// whole run and the caller must not free it.
const ParticlePropertyDefinition* GetParticlePropertyDefinitions(size_t& count)
{
    using namespace particle_property_binding;
    count = sizeof(kDefinitions) / sizeof(kDefinitions[0]);
    return kDefinitions;
}

// Adds an entry for each definition row of the given module to the end of the table, leaving what
// is already there. Each entry keeps a pointer to this object, through which values are later read
// and written, so this object must outlive the table. The entries come in definition order, and
// the constructor sorts them once the modules have registered.
void IParticleSystemModulePropertyBindings::AppendModuleProperties(dynamic_array<ParticlePropertyEntry>& table,
                                                                   ParticlePropertyModule module) const
{
    // The scan covers all rows, whichever module is asked for, which is cheap enough for work done
    // while the binding object is built. The unsigned name hash is turned into a signed key here,
    // so a hash of 0x80000000 or more becomes negative. Find's callers convert in the same way,
    // and the two must stay alike or those properties would not be found.
    for (const ParticlePropertyDefinition& row : particle_property_binding::kDefinitions)
        if (row.module == module)
            table.push_back(ParticlePropertyEntry{std::int32_t(AnimationPropertyNameHash(row.name)), this,
                                                  row.valueType, row.index});
}

// Builds the lookup data once: the module objects append their entries, the entries are sorted by
// key, and the keys are then copied into a separate array. The entries point at module objects
// that are members of this same object, so a bytewise or member-wise copy of it would hold entries
// that still refer to the original's members.
ParticleSystemPropertyBinding::ParticleSystemPropertyBinding() : m_Table(kMemParticles), m_Keys(kMemParticles)
{
    // Reserving the known number of properties up front lets the table fill without growing and
    // moving its entries on the way.
    m_Table.reserve(kParticleSystemPropertyCount);
    // In member order; the sort below makes the order of equal keys moot,
    // and the names have none.
    const IParticleSystemModulePropertyBindings* const modules[] = {
        &m_ClampVelocity, &m_Collision, &m_ColorBySpeed,    &m_Color,    &m_CustomData, &m_ExternalForces,
        &m_Emission,      &m_Force,     &m_InheritVelocity, &m_Initial,  &m_Lights,     &m_Noise,
        &m_RotationBySpeed, &m_Rotation, &m_Shape,          &m_SizeBySpeed, &m_Size,    &m_Trail,
        &m_Trigger,       &m_UV,        &m_Velocity,
    };
    // The array of pointers is just a way to loop over the members and is gone after the
    // constructor. It names 21 modules, the same 21 that have rows in the definition table. The
    // sub module has no animatable properties and so appears in neither.
    for (const IParticleSystemModulePropertyBindings* module : modules)
        module->RegisterProperties(m_Table);
    // Find halves its range by key and depends on this ascending order. The comparison is between
    // signed keys, both here and in Find: a hash of 0xFFFFFFFF is the key -1 and sorts before 0.
    // Comparing as unsigned in one of the two places would break the search for about half of the
    // possible hashes.
    std::sort(m_Table.begin(), m_Table.end(),
              [](const ParticlePropertyEntry& a, const ParticlePropertyEntry& b) { return a.key < b.key; });
    // Copied after the sort, so that position i in the keys belongs to position i in the table.
    // Find turns a key's position straight into an entry's, so neither array may be reordered,
    // extended or cut without the other.
    m_Keys.reserve(m_Table.size());
    for (const ParticlePropertyEntry& entry : m_Table)
        m_Keys.push_back(entry.key);
}

// Returns the entry for a name hash, or null when no property has it. The pointer leads into the
// table owned by this object, so the caller must not keep it past the object's life. It is the
// shared first step of generating, binding, reading and writing.
const ParticlePropertyEntry* ParticleSystemPropertyBinding::Find(std::int32_t key) const
{
    // The first key not less than the wanted one. The keys sit apart from
    // the entries, so the search stays in a few cache lines; playback looks
    // up every bound property every frame, mostly in the same order, which
    // the comparisons' branches learn.
    size_t count = m_Keys.size();
    // The loop below assumes at least one key, and the final comparison reads one without further
    // checks, so an empty table has to be answered here.
    if (count == 0)
        return nullptr;
    const std::int32_t* first = m_Keys.data();
    // The wanted key, if present, stays within the count keys that start at first. Each round
    // removes half of them, rounded down, whatever the comparison says, so the number of rounds
    // depends on the size alone: 339 keys shrink to 170, 85, 43, 22, 11, 6, 3, 2 and 1, which is
    // nine rounds.
    while (count > 1)
    {
        const size_t half = count / 2;
        // Looks at the last key of the lower half. If even that one is too small, the lower half
        // is skipped, otherwise the start stays. With keys 10, 20, 30, 40, 50 and a wanted 40,
        // half is 2 and 20 < 40 moves the start to 30, leaving three; then 30 < 40 moves it to 40,
        // leaving two; then 40 < 40 is false and one is left. Since count is above 1, half is at
        // least 1 and the index cannot be negative.
        first += first[half - 1] < key ? half : 0;
        count -= half;
    }
    // One candidate remains and may still be the wrong one. Searching 10, 20, 30, 40, 50 for 35
    // ends at 40, and searching for 60 ends at the last key, 50, so equality has to be tested
    // before the position is used for the table.
    return *first == key ? &m_Table[size_t(first - m_Keys.data())] : nullptr;
}

// Reads the current value of a bound property. Despite its name, propertyIndex holds the name hash
// that BindValue stored, while the index given to the module is the one from the row. For
// "ForceModule.y.scalar" the hash finds the entry whose module binding is the force module's and
// whose index is 3.
float ParticleSystemPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const ParticlePropertyEntry* entry = Find(bound.propertyIndex);
    // A curve that was not bound, or whose property is unknown, reads as 0. The caller cannot tell
    // this from a property that really is 0.
    if (entry == nullptr || bound.targetObject == nullptr)
        return 0.0f;
    // The cast is unchecked, so the target must be a ParticleSystem. That rests on the
    // registration below, which ties this binding to the ParticleSystem type, and on BindValue
    // being given such an object.
    return entry->moduleBindings->ReadProperty(static_cast<const ParticleSystem&>(*bound.targetObject), entry->index);
}

// Writes an animated value by the same route as the read. Boolean properties arrive as a float
// too, since this is the one write path for values, and it is left to the module's WriteProperty
// to turn the number into what the property holds.
void ParticleSystemPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    const ParticlePropertyEntry* entry = Find(bound.propertyIndex);
    // An unknown property or a missing target makes the write a no-op with no report to the
    // caller, so a stale curve leaves the system untouched.
    if (entry == nullptr || bound.targetObject == nullptr)
        return;
    entry->moduleBindings->WriteProperty(static_cast<ParticleSystem&>(*bound.targetObject), entry->index, value);
}

// No particle property is an object reference, and BindValue turns such curves down, so there is
// nothing to store. The empty body satisfies the interface.
void ParticleSystemPropertyBinding::SetPPtrValue(const BoundCurve&, InstanceID) const {}

// The counterpart of the empty setter: with no reference properties, the answer is the instance ID
// 0 whatever the curve.
InstanceID ParticleSystemPropertyBinding::GetPPtrValue(const BoundCurve&) const
{
    return 0;
}

// Turns a property name into the attribute of a generic binding and answers whether a particle
// system has that property. The match is made on the hash, and the text is not compared again. The
// unnamed bool has no influence on the result.
bool ParticleSystemPropertyBinding::GenerateBinding(const char* propertyName, bool, GenericBinding& binding) const
{
    const std::uint32_t hash = AnimationPropertyNameHash(propertyName);
    // Stored before the lookup, so the attribute holds the name's hash even when the answer is
    // false. The caller has to go by the return value, not by whether the attribute was filled in.
    binding.attribute = hash;
    const ParticlePropertyEntry* entry = Find(std::int32_t(hash));
    // An entry without a value type counts as unknown here, since BindValue would return that null
    // pointer and so signal failure for it.
    return entry != nullptr && entry->valueType != nullptr;
}

// Prepares a curve for playback from a stored binding. On success it fills in the key, the target
// and the value type and returns the type; null means the curve cannot be bound. The entry itself
// is not kept in the curve, so each later read or write searches for it again by key.
const AnimationValueType* ParticleSystemPropertyBinding::BindValue(Object& target, const GenericBinding& binding,
                                                                   BoundCurve& bound) const
{
    // Checked before anything is written, so a curve of object references leaves the bound curve
    // exactly as it came in.
    if (binding.isPPtrCurve != 0)
        return nullptr;
    // The unsigned attribute becomes the signed key that the table is sorted by. An attribute of
    // 0xFFFFFFFF is looked up as -1, the same conversion that AppendModuleProperties applied when
    // it made the entry.
    bound.propertyIndex = std::int32_t(binding.attribute);
    const ParticlePropertyEntry* entry = Find(bound.propertyIndex);
    // By now the key has been written to the bound curve, but its target and value type have not
    // been touched. A caller that gets null must not treat the curve as bound.
    if (entry == nullptr)
        return nullptr;
    // Keeps a plain pointer without taking ownership. The reads and writes test it for null and
    // nothing more, so the target has to stay alive for as long as the curve is in use.
    bound.targetObject = &target;
    bound.valueType = entry->valueType;
    return entry->valueType;
}

// Offers no translation from serialized paths: both arguments are ignored and the result is an
// empty string, whatever the path.
core::string ParticleSystemPropertyBinding::SerializedPropertyPathToCurveAttribute(Object&, const char*) const
{
    return core::string(kMemString);
}

// The reverse direction is not translated either. The bound curve carries a hash, from which the
// name cannot be computed back, and no search of the definitions is made here.
core::string ParticleSystemPropertyBinding::CurveAttributeToSerializedPath(const BoundCurve&) const
{
    return core::string(kMemString);
}

// Creates the binding object and hands it to the animation interface for the ParticleSystem type.
// Repeated calls are harmless while the object exists.
void CreateParticleSystemPropertyBinding()
{
    using namespace particle_property_binding;
    IAnimation* animation = GetIAnimation();
    // Without the animation interface nothing is created and the pointer stays null, so a later
    // call can still succeed once the interface is there. An existing binding is kept, since
    // replacing it would leak the old object and leave the new one registered in its place.
    if (animation == nullptr || s_Binding != nullptr)
        return;
    // The constructor fills and sorts the lookup table, so the object is complete before the next
    // line makes it known to the animation interface. The label given here must match the one used
    // for deletion.
    s_Binding = NewWithLabel<ParticleSystemPropertyBinding>(kMemParticles, alignof(ParticleSystemPropertyBinding));
    // The interface receives the pointer, but the object still belongs to this code, which deletes
    // it in DestroyParticleSystemPropertyBinding. The type and kind together name the slot, and
    // the same pair is needed to clear it.
    animation->RegisterAnimationBinding(ParticleSystem::GetTypeStatic(), kParticleSystemBindingKind, s_Binding);
}

// Undoes the creation in reverse order: first the registration is cleared, then the object is
// deleted. Curves bound through it must no longer be played by then, since their reads and writes
// go through this object's table.
void DestroyParticleSystemPropertyBinding()
{
    using namespace particle_property_binding;
    // Covers a creation that was not called or that found no animation interface: with no object
    // there is neither a registration to clear nor memory to free.
    if (s_Binding == nullptr)
        return;
    // The animation module's table would otherwise keep a binding that is
    // gone.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(ParticleSystem::GetTypeStatic(), kParticleSystemBindingKind, nullptr);
    // Runs even when the animation interface is already gone, because the object has its own
    // allocation and does not depend on the interface. Its entries, its keys and the module
    // objects they point to go with it, so pointers from Find end here too.
    DeleteWithLabel(s_Binding, kMemParticles);
}

// Lends out the binding object without passing on ownership. The result is null before a
// successful creation, which includes a run where the animation interface was not available, so
// callers must test it.
ParticleSystemPropertyBinding* GetParticleSystemPropertyBinding()
{
    return particle_property_binding::s_Binding;
}
