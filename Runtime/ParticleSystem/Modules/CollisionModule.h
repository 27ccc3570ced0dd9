#pragma once

// Collisions of the particles with up to six planes or with the physics
// world: how they bounce, slow down and lose lifetime, and which colliders
// and layers they meet.

#include <algorithm>
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/serialize/BitField.h"

class Transform;

class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;

    explicit CollisionModule(MemLabelId label = kMemParticles) : m_Dampen(label), m_Bounce(label), m_EnergyLossOnCollision(label)
    {
        CollisionModule::Reset();
    }

    static const char* GetTypeString() { return "CollisionModule"; }

    // The planes are kept.
    void Reset() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // 0 planes, 1 world.
    std::int32_t type;
    // 0 3D, 1 2D.
    std::int32_t collisionMode;
    float colliderForce;
    bool multiplyColliderForceByCollisionAngle;
    bool multiplyColliderForceByParticleSpeed;
    bool multiplyColliderForceByParticleSize;
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed;
    float maxKillSpeed;
    float radiusScale;
    bool collidesWithDynamic;
    std::int32_t maxCollisionShapes;
    bool interiorCollisions;
    BitField collidesWith;
    // 0 high, 1 medium, 2 low.
    std::int32_t quality;
    float voxelSize;
    bool collisionMessages;
    PPtr<Transform> planes[kMaxPlanes];
};
