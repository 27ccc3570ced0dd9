#pragma once

// Scripts and the scene loader name 3D physics scenes by this handle. Handles
// count from 0 and are never given out twice in a process.

#include <cstdint>

typedef int32_t PhysicsSceneHandle;

constexpr PhysicsSceneHandle kInvalidPhysicsSceneHandle = -1;
