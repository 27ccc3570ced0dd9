#pragma once

// What the particle system's 3D world collisions exchange with the 3D
// physics module: particles four at a time with their paths and radii, the
// four answers of the collider test, and the pushes the hits give bodies.
// The settings and the hit record are those of the 2D exchange
// (ParticleCollisionRecords.h).

#include <cstdint>

#include "Runtime/BaseClasses/ParticleCollisionRecords.h"

struct ParticleWorldCollisionBlock
{
    int32_t indices[4];
    float previousX[4];
    float previousY[4];
    float previousZ[4];
    float currentX[4];
    float currentY[4];
    float currentZ[4];
    float radii[4];
};
static_assert(sizeof(ParticleWorldCollisionBlock) == 128, "128 bytes");

struct ParticleColliderTestBlock
{
    float unused[4];
    float previousX[4];
    float previousY[4];
    float previousZ[4];
    float currentX[4];
    float currentY[4];
    float currentZ[4];
    float radii[4];
    // 1 when the lane's path touches a collider, else 0.
    int32_t results[4];
};
static_assert(sizeof(ParticleColliderTestBlock) == 144, "144 bytes");

// A push on a 3D rigid body, applied after the particle step.
struct ParticleCollisionForce
{
    float force[3];
    float point[3];
    void* rigidbody;
};
