#pragma once

// Scripts and the scene loader name a 2D physics scene by this handle; the
// physics manager counts them up from 0 and never reuses one.

#include <cstdint>

typedef int32_t PhysicsSceneHandle2D;

inline constexpr PhysicsSceneHandle2D kInvalidPhysicsSceneHandle2D = -1;
