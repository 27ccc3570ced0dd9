#pragma once

// Facts about the machine the player runs on: processors, memory, uptime and
// its identifier, read from the system and the process clock of the
// application shell's layer, so the engine needs no player shell for them.

#include <cstdint>

// Number of processors this process may run on; asked once and cached.
int32_t GetProcessorCount();
// Physical memory of the machine in megabytes (bytes >> 20); asked on every call.
int32_t GetPhysicalMemoryMB();

// Seconds since the machine booted, from the process clock (the stepped clock
// when tests or the headless driver have switched to it).
double GetSecondsSinceBoot();
// A stable identifier of this machine as zero-terminated text, valid for the
// whole process (empty when the system has none).
const char* GetDeviceUniqueIdentifier();
