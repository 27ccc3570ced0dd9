#pragma once

// The older stored layouts of the particle values and main settings, for
// the readers' conversion tests and fuzz target (the curve value of version 1
// kept its two constants in the curves' first keys, the colour value its
// colours as bytes), and the read of one layout's bytes as another.

#include <cstdint>
#include <vector>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

struct OldMinMaxCurve
{
    std::uint16_t mode = 3;
    float scalar = 2.0f;
    float minScalar = 9.0f;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;
    static const char* GetTypeString() { return "MinMaxCurve"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mode, "minMaxState");
        transfer.Align();
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(minScalar, "minScalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
    }
};

struct OldMinMaxGradient
{
    std::uint16_t mode = 2;
    ColorRGBA32 minColor = ColorRGBA32(0, 0, 255, 128);
    ColorRGBA32 maxColor = ColorRGBA32(255, 0, 0, 128);
    Gradient maxGradient;
    Gradient minGradient;
    bool withMaxColor = true;
    static const char* GetTypeString() { return "MinMaxGradient"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mode, "minMaxState");
        transfer.Align();
        transfer.Transfer(minColor, "minColor");
        if (withMaxColor)
            transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
    }
};

// The settings inside an object of the system's current version.
struct SystemObject
{
    ParticleSystemReadOnlyState state;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(6);
        state.Transfer(transfer);
    }
};

// Older stored forms: the start delay a float up to version 1, the space a
// bool up to version 4, no scaling mode up to version 1.
struct OldSystemObject
{
    int version = 4;
    float lengthInSec = 5.0f;
    float simulationSpeed = 1.0f;
    std::int32_t stopAction = 0, cullingMode = 0, ringBufferMode = 0;
    Vector2f ringBufferLoopRange = Vector2f(0.0f, 1.0f);
    bool looping = true, prewarm = false, playOnAwake = true, useUnscaledTime = false, autoRandomSeed = true,
         useRigidbodyForVelocity = true;
    float startDelayValue = 0.0f;
    MinMaxCurve startDelay;
    bool moveWithTransformBool = true;
    std::int32_t moveWithTransform = 0;
    PPtr<Transform> moveWithCustomTransform;
    std::int32_t scalingMode = 1;
    std::int32_t randomSeed = 0;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(simulationSpeed, "simulationSpeed");
        transfer.Transfer(stopAction, "stopAction");
        transfer.Transfer(cullingMode, "cullingMode");
        transfer.Transfer(ringBufferMode, "ringBufferMode");
        transfer.Transfer(ringBufferLoopRange, "ringBufferLoopRange");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(useUnscaledTime, "useUnscaledTime");
        transfer.Transfer(autoRandomSeed, "autoRandomSeed");
        transfer.Transfer(useRigidbodyForVelocity, "useRigidbodyForVelocity");
        transfer.Align();
        if (version <= 1)
            transfer.Transfer(startDelayValue, "startDelay");
        else
            transfer.Transfer(startDelay, "startDelay");
        transfer.Align();
        if (version <= 4)
            transfer.Transfer(moveWithTransformBool, "moveWithTransform");
        else
            transfer.Transfer(moveWithTransform, "moveWithTransform");
        transfer.Align();
        transfer.Transfer(moveWithCustomTransform, "moveWithCustomTransform");
        if (version > 1)
            transfer.Transfer(scalingMode, "scalingMode");
        transfer.Transfer(randomSeed, "randomSeed");
    }
};

// The stored form of versions 1 and 2: the gravity modifier one number,
// version 1 with "inheritVelocity" after "rotation3D".
struct OldInitialModule
{
    int version = 2;
    bool enabled = true;
    MinMaxCurve curves[9];
    MinMaxGradient startColor;
    float randomizeRotationDirection = 0.0f;
    std::int32_t maxNumParticles = 1000;
    bool size3D = false, rotation3D = false;
    float inheritVelocity = 0.0f;
    float gravityModifier = 0.0f;
    static const char* GetTypeString() { return "InitialModule"; }
    template<class T>
    void Transfer(T& transfer)
    {
        static const char* const kNames[9] = {"startLifetime", "startSpeed", "startSize", "startSizeY", "startSizeZ",
                                              "startRotationX", "startRotationY", "startRotation", nullptr};
        transfer.SetVersion(version);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(curves[0], kNames[0]);
        transfer.Transfer(curves[1], kNames[1]);
        transfer.Transfer(startColor, "startColor");
        for (int i = 2; i < 8; ++i)
            transfer.Transfer(curves[i], kNames[i]);
        transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
        transfer.Transfer(size3D, "size3D");
        transfer.Transfer(rotation3D, "rotation3D");
        if (version <= 1)
            transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Align();
        transfer.Transfer(gravityModifier, "gravityModifier");
    }
};

// The stored shape module of versions 2 to 5: the box size in "boxX",
// "boxY", "boxZ" and the shell types up to version 4, radius and arc plain
// numbers up to version 3, "randomDirection" a bool up to version 2.
struct OldShapeModule
{
    int version = 4;
    bool enabled = true;
    std::int32_t type = 4;
    float angle = 25.0f;
    float radiusThickness = 1.0f;
    bool withBox = false;
    float boxX = 1.0f, boxY = 1.0f;
    float radius = 1.0f, arc = 360.0f;
    bool randomDirection = false;
    static const char* GetTypeString() { return "ShapeModule"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(radiusThickness, "radiusThickness");
        if (withBox)
        {
            transfer.Transfer(boxX, "boxX");
            transfer.Transfer(boxY, "boxY");
        }
        if (version <= 3)
        {
            transfer.Transfer(radius, "radius");
            transfer.Transfer(arc, "arc");
        }
        else
        {
            MultiModeParameter r(true, kMemTempAlloc), a(true, kMemTempAlloc);
            r.value = radius;
            a.value = arc;
            a.mode = 2;
            transfer.Transfer(r, "radius");
            transfer.Transfer(a, "arc");
        }
        if (version <= 2)
        {
            transfer.Transfer(randomDirection, "randomDirection");
            transfer.Align();
        }
    }
};

// A burst stored at version 1: its count as two whole numbers.
struct OldBurst
{
    float time = 0.5f;
    std::uint32_t minCount = 4, maxCount = 9;
    static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(time, "time");
        transfer.Transfer(minCount, "minCount");
        transfer.Transfer(maxCount, "maxCount");
    }
};

// The stored emission module of versions 1 to 3: one rate of a kind up to
// version 2, four numbered bursts up to version 3.
struct OldEmissionModule
{
    int version = 3;
    std::int32_t kind = 0;
    MinMaxCurve rate;
    std::int32_t burstCount = 1;
    std::vector<OldBurst> bursts = std::vector<OldBurst>(1);
    std::int32_t cnt[4] = {5, 6, 7, 8};
    std::int32_t cntmax[4] = {5, 16, 7, 8};
    float time[4] = {1.0f, -2.0f, 3.0f, 4.0f};
    static const char* GetTypeString() { return "EmissionModule"; }
    template<class T>
    void Transfer(T& transfer)
    {
        static const char* const kNames[3][4] = {{"cnt0", "cnt1", "cnt2", "cnt3"}, {"cntmax0", "cntmax1", "cntmax2", "cntmax3"},
                                                 {"time0", "time1", "time2", "time3"}};
        transfer.SetVersion(version);
        transfer.Transfer(burstCount, "m_BurstCount");
        transfer.Transfer(bursts, "m_Bursts");
        if (version <= 2)
        {
            transfer.Transfer(kind, "m_Type");
            transfer.Transfer(rate, "rate");
        }
        for (int i = 0; i < 4; ++i)
        {
            transfer.Transfer(cnt[i], kNames[0][i]);
            transfer.Transfer(cntmax[i], kNames[1][i]);
            transfer.Transfer(time[i], kNames[2][i]);
        }
    }
};

// A whole system below its component fields.
struct WholeSystemObject
{
    ParticleSystemReadOnlyState state;
    ParticleSystemModules modules;
    ParticleSystemState runtime;
    ParticleSystemProceduralCheck check = nullptr;
    bool restart = false;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template<class T>
    void Transfer(T& transfer)
    {
        restart = TransferParticleSystem(transfer, state, modules, runtime, check);
    }
};

// An older whole system: its main settings in their older form, its start
// settings of version 1 or 2, its emission of version 1 to 3 and no other
// module.
// The collision module before version 3: version 1 kept dampen and bounce
// as plain numbers.
struct OldCollisionModule
{
    int version = 1;
    std::int32_t type = 0, collisionMode = 0;
    float dampen = 0.5f, bounce = 3.0f, radiusScale = 1.0f;
    static const char* GetTypeString() { return "CollisionModule"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(type, "type");
        transfer.Transfer(collisionMode, "collisionMode");
        if (version <= 1)
        {
            transfer.Transfer(dampen, "dampen");
            transfer.Transfer(bounce, "bounce");
        }
        transfer.Transfer(radiusScale, "radiusScale");
    }
};

struct OldWholeSystemObject
{
    OldSystemObject settings;
    OldInitialModule initial;
    OldEmissionModule emission;
    // An older collision module too, when set.
    bool withCollision = false;
    OldCollisionModule collision;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template<class T>
    void Transfer(T& transfer)
    {
        settings.Transfer(transfer);
        transfer.Transfer(initial, "InitialModule");
        transfer.Transfer(emission, "EmissionModule");
        if (withCollision)
            transfer.Transfer(collision, "CollisionModule");
    }
};

// Writes stored and reads its bytes into into under stored's type tree.
template<class Stored, class T>
bool ReadAsStored(Stored& stored, T& into, const char* className)
{
    TypeTree tree;
    BuildTypeTreeForValue(stored, className, tree);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(stored, data);
    return ReadValueWithTypeTree(into, className, tree, data);
}
