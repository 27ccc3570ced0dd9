#pragma once

// What a pass application hands a threadable device with its programs: the
// prepared values of each stage's parameters (the stream format of
// GpuProgramParameters.h), built on the thread that applies the pass.

#include <cstdint>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Utilities/DynamicArray.h"

// The per-stage arrays a pass application hands the device run by pass
// stage: slot 1 the vertex stage, 2 the fragment stage (0 is not a stage).
enum
{
    kShaderPassVertexStage = 1,
    kShaderPassFragmentStage = 2,
};

struct ShaderParamData
{
    dynamic_array<uint8_t> values[6];
    // Filled only while the device records a display list: where the values
    // that a replay must look up again lie in each stage's block, and whether
    // a texture was not found (such a block cannot be replayed).
    GpuProgramPatchRecorder patches[6];
    bool unresolvedTexture = false;
};
