#pragma once

#include <cstdint>

// Number of processors this process may run on; asked once and cached.
int32_t GetProcessorCount();
// Physical memory of the machine in megabytes (bytes >> 20); asked on every call.
int32_t GetPhysicalMemoryMB();
