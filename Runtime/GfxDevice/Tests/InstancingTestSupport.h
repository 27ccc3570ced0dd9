#pragma once

// Instancing layouts for device tests.

#include <cstdint>

#include "Runtime/GfxDevice/ShaderInstancing.h"

namespace InstancingTestSupport
{
    // One constant buffer of the given key holding one object-to-world
    // matrix per instance, 64 bytes apart.
    inline void MakeMatrixPerInstanceLayout(InstancingLayout& layout, uint64_t key, uint32_t maxInstances, bool flexible)
    {
        layout.flexibleArraySize = flexible;
        layout.maxInstances = maxInstances;
        layout.bufferKeys.push_back(key);
        layout.largestPropertyOfBuffer.push_back(0);
        InstancedProperty matrix{};
        matrix.type = uint8_t(kInstancedMatrix << 4);
        matrix.components = 16;
        matrix.stride = 64;
        layout.properties.push_back(matrix);
    }
}
