#pragma once

// The graphics memory a device reports when the system gives no figure of
// its own: the physical memory raised to a power of two, divided by 4.

#include <cstdint>

int32_t GraphicsMemoryEstimateForPhysicalMB(int32_t physicalMB);
