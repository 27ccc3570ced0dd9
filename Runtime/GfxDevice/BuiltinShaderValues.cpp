/*
 * Puts the built-in shader values and the frame statistics into their starting states, and times
 * spans of a frame. The statistics have three levels of clearing: InitDefaults wipes the whole
 * object, Reset clears the counters, and ResetClient a small set of its own. BeginTimer and
 * EndTimer work as a pair that adds to a running total.
 */
#include "Runtime/GfxDevice/BuiltinShaderValues.h"

#include <cstring>

#include "Runtime/Utilities/EngineVersion.h"

void ResetBuiltinParameterValues(BuiltinShaderParamValues& values)
{
    for (BuiltinTextureValue& texture : values.textures)
    {
        texture.words[0] = 0;
        texture.words[1] = 1;
        texture.words[2] = 0xFFFFFFFF00000000ull;
    }
    std::memset(static_cast<void*>(values.vectors), 0, sizeof(values.vectors));
    std::memset(static_cast<void*>(values.matrices), 0, sizeof(values.matrices));
    // Slots 8 to 15 are vezoz_LightPosition0 to 7 in the name table. They become (1, 0, 0, 0), so
    // this must follow the memset.
    for (int i = 8; i <= 15; ++i)
        values.vectors[i].x = 1.0f;
    values.isDirty = 0;
}

void FrameStats::InitDefaults()
{
    // Wipes the whole object, timer included, so the non-zero defaults have to be set afterwards.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    defaultA[0] = 64;
    defaultA[1] = 64;
    defaultB[0] = 4;
    defaultB[1] = 4;
    defaultC = 4;
    defaultD = 0xC000;
    defaultE = 0;
}

// Leaves the timer fields, counterAfterTimerStart and the defaults as they are.
void FrameStats::Reset()
{
    dynamicBatches = 0;
    dynamicBatchedMeshes = 0;
    dynamicBatchedPrimitives = 0;
    dynamicBatchedVertices = 0;
    passChanges = 0;
    dynamicBatchingTicks = 0;
    renderTextureBytes = 0;
    drawCalls = batches = primitives = triangles = vertices = uploadedBytes = 0;
    std::memset(counterGroups, 0, sizeof(counterGroups));
}

// Not simply a part of Reset: counterAfterTimerStart is cleared here and not there.
void FrameStats::ResetClient()
{
    passChanges = 0;
    dynamicBatchingTicks = 0;
    renderTextureBytes = 0;
    counterAfterTimerStart = 0;
}

void FrameStats::BeginTimer()
{
    timerRunning = true;
    timerStart = GetTimeSinceStartup();
}

FrameStatsTimerResult FrameStats::EndTimer()
{
    const double now = GetTimeSinceStartup();
    timerRunning = false;
    const float previous = timerTotal;
    // Needs a BeginTimer before it, as it measures from timerStart. Spans add up: a total of 0.5
    // and a span of 0.25 return 0.75 with 0.5 as the previous total. Subtracting as doubles keeps
    // short spans precise long after start-up.
    timerTotal += (float)(now - timerStart);
    return FrameStatsTimerResult{timerTotal, previous, now};
}

// Copies the counters and the timer total. The destination keeps its own timerRunning, timerStart
// and defaults, so a timer running there is not disturbed.
void FrameStats::Copy(FrameStats& destination, const FrameStats& source)
{
    destination.dynamicBatches = source.dynamicBatches;
    destination.dynamicBatchedMeshes = source.dynamicBatchedMeshes;
    destination.dynamicBatchedPrimitives = source.dynamicBatchedPrimitives;
    destination.dynamicBatchedVertices = source.dynamicBatchedVertices;
    destination.passChanges = source.passChanges;
    destination.dynamicBatchingTicks = source.dynamicBatchingTicks;
    destination.renderTextureBytes = source.renderTextureBytes;
    destination.drawCalls = source.drawCalls;
    destination.batches = source.batches;
    destination.primitives = source.primitives;
    destination.triangles = source.triangles;
    destination.vertices = source.vertices;
    destination.uploadedBytes = source.uploadedBytes;
    std::memcpy(destination.counterGroups, source.counterGroups, sizeof(source.counterGroups));
    destination.counterAfterTimerStart = source.counterAfterTimerStart;
    destination.timerTotal = source.timerTotal;
}
