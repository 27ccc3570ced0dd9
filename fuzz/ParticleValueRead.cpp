// Arbitrary bytes as a stored particle curve value, colour value or main
// settings record, through the binary read or the read under a type tree of
// the current or an older version. A damaged value is refused or read
// clamped; whatever is read then evaluates through every path (one particle,
// the block loop in its variant, the ranges and integrals, the colour tables)
// without reaching a curve or gradient that was never made, and writes again.
//
// First byte: bit 0 colour value, bit 1 type-tree read, bit 2 the older
// tree (version 1), bit 3 a record of the system instead: with bit 0 the
// initial module (bit 4 picks the older version 1 or 2), else the main
// settings (bits 4 and 5 pick the older version 1, 3 or 4). Bit 6: a whole
// system with its 22 modules instead (with bit 2 an older one of version 1,
// 2 or 5 by bits 4 and 5, its emission module of version 1, 2 or 3; with
// bit 3 one of version 5 holding a collision module of version 1 or 2 by
// bit 4, which then collides a few particles with a plane); its lights select
// and its custom data fill a few particles. Bit 7:
// the shape module instead (with bit 2 an older one of version 2 to 5 by
// bits 4 and 5), which then emits a batch and gives its bounds. A whole
// system's emission module counts particles over a few steps.
#include <cstdarg>
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/ParticleSystem/CurvePolynomials.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/Tests/OldValueLayouts.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }

struct Trees
{
    TypeTree curve[2];
    TypeTree gradient[2];
    // Versions 1, 3, 4 and the current one.
    TypeTree settings[4];
    // Versions 1, 2 and the current one.
    TypeTree initial[3];
    // Versions 1, 2, 5 and the current one.
    TypeTree system[4];
    // Version 5 with a collision module of version 1 or 2.
    TypeTree collisionSystem[2];
    // Versions 2 to 5 and the current one.
    TypeTree shape[5];
};

const Trees& GetTrees()
{
    static const Trees* trees = [] {
        Trees* t = new Trees();
        OldMinMaxCurve oldCurve;
        MinMaxCurve curve;
        OldMinMaxGradient oldGradient;
        MinMaxGradient gradient;
        BuildTypeTreeForValue(oldCurve, "Value", t->curve[0]);
        BuildTypeTreeForValue(curve, "Value", t->curve[1]);
        BuildTypeTreeForValue(oldGradient, "Value", t->gradient[0]);
        BuildTypeTreeForValue(gradient, "Value", t->gradient[1]);
        const int versions[3] = {1, 3, 4};
        for (int i = 0; i < 3; ++i)
        {
            OldSystemObject old;
            old.version = versions[i];
            BuildTypeTreeForValue(old, "ParticleSystem", t->settings[i]);
        }
        SystemObject current;
        BuildTypeTreeForValue(current, "ParticleSystem", t->settings[3]);
        for (int i = 0; i < 2; ++i)
        {
            OldInitialModule old;
            old.version = i + 1;
            BuildTypeTreeForValue(old, "InitialModule", t->initial[i]);
        }
        InitialModule initial;
        BuildTypeTreeForValue(initial, "InitialModule", t->initial[2]);
        const int systemVersions[3] = {1, 2, 5};
        for (int i = 0; i < 3; ++i)
        {
            OldWholeSystemObject old;
            old.settings.version = systemVersions[i];
            old.initial.version = i == 0 ? 1 : 2;
            old.emission.version = i + 1;
            BuildTypeTreeForValue(old, "ParticleSystem", t->system[i]);
        }
        WholeSystemObject system;
        BuildTypeTreeForValue(system, "ParticleSystem", t->system[3]);
        for (int i = 0; i < 2; ++i)
        {
            OldWholeSystemObject old;
            old.settings.version = 5;
            old.withCollision = true;
            old.collision.version = i + 1;
            BuildTypeTreeForValue(old, "ParticleSystem", t->collisionSystem[i]);
        }
        for (int i = 0; i < 4; ++i)
        {
            OldShapeModule old;
            old.version = i + 2;
            old.withBox = true;
            BuildTypeTreeForValue(old, "ShapeModule", t->shape[i]);
        }
        ShapeModule shape;
        BuildTypeTreeForValue(shape, "ShapeModule", t->shape[4]);
        return t;
    }();
    return *trees;
}

const float kTimes[4] = {0.0f, 0.3f, 0.75f, 1.0f};
const float kRandoms[4] = {0.0f, 0.5f, 0.9f, 1.0f};

void Exercise(MinMaxCurve& curve)
{
    for (int l = 0; l < 4; ++l)
        curve.Evaluate(kTimes[l], kRandoms[l]);
    const std::uint32_t seeds[8] = {0, 1, 2, 3, 4, 5, 6, 0xFFFFFFFFu};
    const float ages[8] = {0.0f, 12.5f, 30.0f, 50.0f, 75.0f, 99.0f, 100.0f, 100.00001f};
    float out[8];
    EvaluateLifetimeCurve(curve, seeds, ages, 0, 5, 0x13740583u, out);
    curve.FindMinMax();
    curve.FindIntegralMinMax();
    curve.FindDoubleIntegralMinMax();
    MultiSegmentPolynomialPair pair;
    MultiSegmentPolynomialPair::FromMinMaxCurve(curve, pair);
    pair.DoubleIntegrate();
    pair.max.EvaluateDoubleIntegral4(kTimes, out);
    curve.ClampScalarsAngle();
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToVector(curve, again);
}

void Exercise(MinMaxGradient& gradient)
{
    ColorRGBA32 out[4];
    gradient.Evaluate4(kTimes, kRandoms, out);
    GradientColorTable first, second;
    gradient.BuildColorTables(first, second);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToVector(gradient, again);
}

void Exercise(SystemObject& system)
{
    system.state.CheckConsistency();
    Exercise(system.state.startDelay);
    ParticleSystemState clock;
    clock.AdvanceCycleTime(system.state, 0.5f);
}

void Exercise(InitialModule& module)
{
    for (MinMaxCurve* curve : {&module.startLifetime, &module.startSpeed, &module.startSize, &module.startRotation, &module.gravityModifier})
        Exercise(*curve);
    Exercise(module.startColor);
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleStorage storage(kMemTempAlloc);
    storage.Reserve(32);
    storage.SetSize(5);
    std::fill(storage.Get(ParticleStorage::kVelocityY), storage.Get(ParticleStorage::kVelocityY) + 8, 0.0f);
    std::fill(storage.Get(ParticleStorage::kRandomSeed), storage.Get(ParticleStorage::kRandomSeed) + 8, 3u);
    const float dt[8] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    module.Update(settings, state, storage, 0, 5, dt, true);
}

bool NeverProcedural(const ParticleSystemReadOnlyState&, const ParticleSystemModules&) { return false; }

void Exercise(ShapeModule& shape)
{
    Exercise(shape.radius.speed);
    Exercise(shape.arc.speed);
    Exercise(shape.m_MeshSpawn.speed);
    // Whatever was read emits a batch, sweeps and bounds without reading
    // outside the particles; a legacy type kept by a current read too.
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    shape.AdvancePhases(settings, state, 0.1f);
    ParticleStorage particles(kMemTempAlloc);
    particles.SetSize(8);
    particles.Enable3DRotation();
    particles.EnsureAxis();
    ShapeEmission emission;
    emission.particles = &particles;
    emission.count = 7;
    emission.first = 1;
    emission.n = 6;
    emission.step = 0.2f;
    emission.setAxis = true;
    shape.GenerateParticles(emission);
    Vector3f lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f);
    const float distances[2] = {1.0f, 4.0f};
    shape.CalculateBounds(lo, hi, Vector3f(1.0f, 1.0f, 1.0f), distances);
    shape.ResetToDefaults();
}

// The stored bursts and rates count over a wrapped and a plain step, before
// and after the consistency check, whatever their times and intervals.
void Exercise(EmissionModule& emission, float duration)
{
    ParticleSystemEmissionState state;
    state.Reset(7u);
    std::uint32_t rate = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        EmissionModule::EmitOverTime(state, emission.data, 0.0f, 0.5f, duration, rate);
        EmissionModule::EmitOverTime(state, emission.data, 0.9f * duration, 0.1f, duration, rate);
        EmissionModule::EmitOverDistance(state, emission.data, Vector3f(1.0f, 2.0f, 0.0f), 0.3f, 0.1f, duration);
        emission.CheckConsistency(duration);
    }
}

// The stored response settings on five particles just through a floor, of
// ages from new to already dead.
void ExerciseCollision(CollisionModule& collision, ParticleSystemReadOnlyState& settings, ParticleSystemState& state)
{
    typedef ParticleStorage S;
    ParticleStorage storage(kMemTempAlloc);
    storage.Reserve(8);
    storage.SetSize(5);
    dynamic_array<ParticleCollisionHit> hits(kMemTempAlloc);
    for (size_t i = 0; i < 5; ++i)
    {
        for (S::FloatChannel c : {S::kPositionX, S::kPositionZ, S::kVelocityX, S::kVelocityZ, S::kAnimatedVelocityX,
                                  S::kAnimatedVelocityY, S::kAnimatedVelocityZ, S::kStartSizeX})
            storage.Get(c)[i] = 0.0f;
        storage.Get(S::kPositionY)[i] = -0.01f * float(i);
        storage.Get(S::kVelocityY)[i] = -1.0f - float(i);
        storage.Get(S::kAgePercent)[i] = 30.0f * float(i);
        storage.Get(S::kInvStartLifetime)[i] = 1.0f;
        storage.Get(S::kRandomSeed)[i] = std::uint32_t(i);
        hits.push_back(ParticleCollisionHit{std::int32_t(i), {0, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 0}, 1, 1});
    }
    storage.SetCollectCollisionEvents(collision.collisionMessages);
    ParticleSystemUpdateContext context;
    context.settings = &settings;
    context.state = &state;
    CollisionQueryParameters params;
    collision.FillQueryParameters(context, 0, 5, params);
    params.cache = nullptr;
    collision.ApplyCollisionResponse(context, storage, hits.data(), hits.size(), 0.1f, params);
}

// The stored lights selection and custom data over six particles of ages
// from new to past their end, one of them over two emissions.
void ExerciseLightsAndCustomData(ParticleSystemModules& modules)
{
    typedef ParticleStorage S;
    ParticleStorage storage(kMemTempAlloc);
    storage.Reserve(8);
    storage.SetSize(6);
    storage.EnsureCustomData(0);
    storage.EnsureCustomData(1);
    for (size_t i = 0; i < 8; ++i)
    {
        storage.Get(S::kAgePercent)[i] = 25.0f * float(i);
        storage.Get(S::kRandomSeed)[i] = std::uint32_t(i * 2654435761u);
    }
    modules.lights.SeedRandom(7u);
    modules.lights.SelectParticles(storage, 0, 3);
    modules.lights.SelectParticles(storage, 3, 3);
    modules.customData.Update(storage, 0, 6);
    modules.customData.Update(storage, 2, 3);
}

void Exercise(WholeSystemObject& system)
{
    ExerciseLightsAndCustomData(system.modules);
    ExerciseCollision(system.modules.collision, system.state, system.runtime);
    system.state.CheckConsistency();
    Exercise(system.state.startDelay);
    Exercise(system.modules.initial);
    Exercise(system.modules.inheritVelocity.m_Curve);
    Exercise(system.modules.emission, system.state.lengthInSec);
    system.modules.Reset();
}

template<class T>
const char* RootName()
{
    if constexpr (std::is_same_v<T, ShapeModule> || std::is_same_v<T, InitialModule>)
        return T::GetTypeString();
    else if constexpr (std::is_same_v<T, SystemObject> || std::is_same_v<T, WholeSystemObject>)
        return "ParticleSystem";
    else
        return "Value";
}

template<class T>
void ReadAndExercise(const dynamic_array<uint8_t>& bytes, bool typeTree, const TypeTree& tree)
{
    T value;
    if constexpr (std::is_same_v<T, WholeSystemObject>)
        value.check = &NeverProcedural;
    const char* name = RootName<T>();
    const bool read = typeTree ? ReadValueWithTypeTree(value, name, tree, bytes) : ReadObjectFromVector(value, bytes);
    // A refused read may leave part of the value read: it still evaluates.
    (void)read;
    Exercise(value);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    if (size < 1)
        return 0;
    const Trees& trees = GetTrees();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    const bool typeTree = (data[0] & 2) != 0;
    const int version = (data[0] & 4) != 0 ? 0 : 1;
    if ((data[0] & 0x80) != 0)
        ReadAndExercise<ShapeModule>(bytes, typeTree, trees.shape[(data[0] & 4) != 0 ? (data[0] >> 4) % 4 : 4]);
    else if ((data[0] & 0x48) == 0x48)
        ReadAndExercise<WholeSystemObject>(bytes, typeTree, trees.collisionSystem[(data[0] >> 4) & 1]);
    else if ((data[0] & 0x40) != 0)
        ReadAndExercise<WholeSystemObject>(bytes, typeTree, trees.system[(data[0] & 4) != 0 ? (data[0] >> 4) % 3 : 3]);
    else if ((data[0] & 9) == 9)
        ReadAndExercise<InitialModule>(bytes, typeTree, trees.initial[(data[0] & 4) != 0 ? (data[0] >> 4) % 2 : 2]);
    else if ((data[0] & 8) != 0)
        ReadAndExercise<SystemObject>(bytes, typeTree, trees.settings[(data[0] & 4) != 0 ? (data[0] >> 4) % 3 : 3]);
    else if ((data[0] & 1) != 0)
        ReadAndExercise<MinMaxGradient>(bytes, typeTree, trees.gradient[version]);
    else
        ReadAndExercise<MinMaxCurve>(bytes, typeTree, trees.curve[version]);
    return 0;
}
