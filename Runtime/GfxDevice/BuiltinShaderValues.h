#pragma once

// The small records of the device base state: the built-in shader parameter
// values and the frame statistics.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

enum
{
    kShaderVecCount = 121,
    kShaderMatCount = 21,
    kShaderTexEnvCount = 25,
};

// The numbers of the values the device base itself maintains.
enum
{
    kShaderVecProjectionParams = 38,
    kShaderMatProj = 0,
    kShaderMatView = 1,
    kShaderMatInvView = 2,
    kShaderMatViewProj = 3,
};

struct BuiltinTextureValue
{
    uint64_t words[3];
};

struct BuiltinShaderParamValues
{
    uint8_t isDirty;
    Vector4f vectors[kShaderVecCount];
    Matrix4x4f matrices[kShaderMatCount];
    BuiltinTextureValue textures[kShaderTexEnvCount];
};

// Every matrix all zero (not identity), every vector zero but the x of 8 to
// 15, which is 1; textures 0, 1 and a third word with its high half all ones.
void ResetBuiltinParameterValues(BuiltinShaderParamValues& values);

struct FrameStats
{
    // Counters the base writes; a reset zeroes them.
    int32_t dynamicBatches;
    int32_t dynamicBatchedMeshes;
    uint64_t dynamicBatchedPrimitives;
    uint64_t dynamicBatchedVertices;
    uint64_t passChanges;
    uint64_t dynamicBatchingTicks;
    uint64_t renderTextureBytes;
    // The real device's draw counters.
    uint64_t drawCalls;
    uint64_t batches;
    uint64_t primitives;
    uint64_t triangles;
    uint64_t vertices;
    uint64_t uploadedBytes;
    // Fixed defaults: set once, never reset or copied.
    uint32_t defaultA[2];
    uint32_t defaultB[2];
    uint64_t defaultC;
    uint64_t defaultD;
    uint64_t defaultE;
    uint32_t counterGroups[4][4];
    double timerStart;
    uint32_t counterAfterTimerStart;
    float timerTotal;
    bool timerRunning;

    // Zeroes everything, then writes the fixed defaults.
    void InitDefaults();
    // Zeroes the counters and the counter groups; the fixed defaults and
    // the timer stay.
    void Reset();
    // The threaded client's reset: only the last three 64-bit counters and
    // the counter after the timer start.
    void ResetClient();
    void BeginTimer();
    FrameStatsTimerResult EndTimer();
    void Synchronize() {}
    // Everything but the fixed defaults, the timer start and the running flag.
    static void Copy(FrameStats& destination, const FrameStats& source);
};
