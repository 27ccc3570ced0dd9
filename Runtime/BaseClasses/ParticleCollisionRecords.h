#pragma once

// What the particle system's world collisions exchange with the physics
// modules: particles four at a time, the collision settings, and the hits
// and forces the physics fills in.

#include <cstdint>

class Rigidbody2DLink;

// Four particles side by side: their indices, the positions before and
// after the particle step and their radii.
struct ParticleCollisionBlock
{
    int32_t indices[4];
    float startX[4];
    float startY[4];
    float z[4];
    float endX[4];
    float endY[4];
    float reserved[4];
    float radii[4];
};
static_assert(sizeof(ParticleCollisionBlock) == 32 * 4, "32 values");

// Four particle paths for the segment test and its four answers.
struct ParticleSegmentBlock
{
    float reserved0[4];
    float startX[4];
    float startY[4];
    float reserved1[4];
    float endX[4];
    float endY[4];
    float reserved2[8];
    int32_t hits[4];
};
static_assert(sizeof(ParticleSegmentBlock) == 36 * 4, "36 values");

struct ParticleCollisionParams
{
    uint32_t collidesWith = 0xFFFFFFFFu;
    int32_t maxCollisionShapes = 0;
    float colliderForce = 0.0f;
    uint8_t collidesWithDynamic = 0;
    uint8_t multiplyColliderForceByParticleSize = 0;
    uint8_t multiplyColliderForceByParticleSpeed = 0;
    uint8_t multiplyColliderForceByCollisionAngle = 0;
};
static_assert(sizeof(ParticleCollisionParams) == 16, "16 bytes");

// One particle's hit: where it started, its direction of motion (zero for a
// particle that hardly moved), the surface normal and the pushed-out place
// of impact; the collider and its body (the collider's own id without one).
struct ParticleCollisionHit
{
    int32_t particleIndex;
    float start[3];
    float direction[3];
    float normal[3];
    float position[3];
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;
};
static_assert(sizeof(ParticleCollisionHit) == 60, "60 bytes");

// A push of a particle on a 2D rigid body, applied after the particle step.
struct ParticleColliderForce2D
{
    float force[3];
    float point[3];
    Rigidbody2DLink* rigidbody;
};
static_assert(sizeof(ParticleColliderForce2D) == 24 + sizeof(void*), "force, point and body");
