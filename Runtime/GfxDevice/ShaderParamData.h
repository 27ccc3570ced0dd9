#pragma once

// What a pass application hands a threadable device with its programs: the
// prepared values of each stage's parameters (the stream format of
// GpuProgramParameters.h), built on the thread that applies the pass.

#include <cstdint>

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
};
