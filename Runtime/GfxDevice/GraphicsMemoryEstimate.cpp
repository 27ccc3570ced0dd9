/*
 * Turns physical megabytes into a graphics estimate: 3000 becomes 4096 / 4 = 1024.
 */
#include "Runtime/GfxDevice/GraphicsMemoryEstimate.h"

int32_t GraphicsMemoryEstimateForPhysicalMB(int32_t physicalMB)
{
    // 64 bits wide because the power can reach 2^31, past int32_t.
    int64_t power = 1;
    while (power < physicalMB)
        power <<= 1;
    return (int32_t)(power / 4);
}
