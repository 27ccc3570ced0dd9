#pragma once

// Whether the main surface's depth may live in memoryless storage. The player
// setting "framebufferDepthMemorylessMode" says always (1) or automatic (2);
// in the automatic mode the flag says whether nothing since the device last
// looked needs the depth kept: it starts set, a scene unload sets it again,
// and a Metal grab that would need the depth stored clears it.

#include <cstdint>

struct MemorylessDepthFlag
{
    static void Set();
    static void Clear();
    static bool IsSet();
};

// The player setting asks for memoryless depth always.
bool IsMemorylessDepthForced();
// Always, or automatic while the flag is set.
bool IsMemorylessDepthInUse();
