#pragma once

// What a pass application hands a threadable device with its programs: the
// prepared values of each stage's parameters (the stream format of
// GpuProgramParameters.h), built on the thread that applies the pass.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

struct ShaderParamData
{
    dynamic_array<uint8_t> values[6];
};
